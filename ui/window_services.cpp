// Kestrov — the services a conversion run gets from the window.

#include "window_services.h"
#include "form1.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>

namespace Kestrov {

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

WindowServices::WindowServices(Form1& form, Options options)
    : form_(form), options_(std::move(options)) {
    if (!options_.end)
        options_.end = EndProcess;
}

void WindowServices::SetProgressText(std::string_view text) {
    form_.Label3->setText(FromUtf8(text));
    form_.Label3->repaint();
}

bool WindowServices::PumpEvents() {
    // The run calls this once per block of input, a fraction of a millisecond
    // of work, so the window answers at once.
    if (!ending_) {
        ++pumpDepth_;
        QCoreApplication::processEvents();
        --pumpDepth_;
    }
    return !ending_; // Exit or Esc may have come in among those events
}

void WindowServices::ShowMessage(std::string_view text, MessageIcon icon) {
    ShowMessageBox(text, icon, form_.isVisible() ? &form_ : nullptr);
}

void WindowServices::EndProgram(int status) {
    ending_ = true;
    endStatus_ = status;
    // Exit or Esc during a run: the run stops at its next event pump and
    // removes its temporary file; the program ends once it has returned.
    EndIfAsked();
}

void WindowServices::EndIfAsked() {
    if (ending_ && pumpDepth_ == 0 && !ended_) {
        ended_ = true; // the real end never returns; a test's does
        options_.end(endStatus_);
    }
}

void ShowMessageBox(std::string_view text, MessageIcon icon, QWidget* parent) {
    const auto boxIcon =
        icon == MessageIcon::Critical ? QMessageBox::Critical : QMessageBox::Warning;
    QMessageBox box(boxIcon, QStringLiteral("Kestrov"), FromUtf8(text), QMessageBox::Ok, parent);
    box.exec();
}

void EndProcess(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace Kestrov
