// Kestrov — the Qt window's side of the window session.

#include "window_services.h"
#include "form1.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSpacerItem>

namespace Kestrov {

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// What a window manager puts in a title bar beside the title: an icon and
// three buttons, with their margins (openbox's and most others' are 16 to
// 24 pixels each).
constexpr int TitleBarButtons = 4 * 28;

[[noreturn]] void EndProcess(int status) {
    Platform::EndProcess(status);
}

} // namespace

WindowServices::WindowServices(Form1& form, Options options)
    : form_(form),
      session_({
          // A queued call is safe from any thread and keeps the order.
          .post =
              [this](std::function<void()> task) {
                  QMetaObject::invokeMethod(&form_, std::move(task), Qt::QueuedConnection);
              },
          .showProgress = [this](std::string_view text) { form_.ShowProgress(FromUtf8(text)); },
          .showMessage =
              [this](const RunMessage& message, NativeView) {
                  ShowMessageBox(message, form_.isVisible() ? &form_ : nullptr);
              },
          .close =
              [this] {
                  // The window system hears of it now: the process itself
                  // lasts until its jobs have returned.
                  form_.hide();
                  QGuiApplication::sync();
              },
          .end = options.end ? std::move(options.end) : EndProcess,
      }) {}

void ShowMessageBox(const RunMessage& message, QWidget* parent) {
    const auto boxIcon =
        message.icon == MessageIcon::Critical ? QMessageBox::Critical : QMessageBox::Warning;
    const QString title = QStringLiteral("Kestrov");
    QMessageBox box(boxIcon, title, FromUtf8(message.Text("\r\n")), QMessageBox::Ok, parent);
    // A short message makes a box too narrow for its title beside the window
    // manager's buttons, which then cuts it ("Ke...ov"): a row as wide as
    // both, in a bold font as title bars use, keeps it whole. The box sizes
    // itself to its layout, whatever width it is given.
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(title) + TitleBarButtons;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
}

} // namespace Kestrov
