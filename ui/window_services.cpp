// Kestrov — the Qt window's side of the window session.

#include "window_services.h"
#include "form1.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSpacerItem>

#include <cstdlib>

#include <xcb/xcb.h>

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

// The window's session while its window lives, for a toolkit that ends the
// process itself.
WindowSession* liveSession = nullptr;

// Qt ends the process with exit() when its X connection breaks, past the
// window's own end: the runs are stopped and waited for first, so that none
// writes after the window has gone or leaves a temporary.
void StopRunsAtExit() {
    if (liveSession)
        liveSession->StopJobs();
}

} // namespace

// Another X client destroyed the window (no close request comes): the
// program ends as a close ends it.
class WindowServices::WindowGone : public QAbstractNativeEventFilter {
  public:
    explicit WindowGone(WindowServices& services) : services_(services) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
            return false;
        const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
        if (services_.form_.testAttribute(Qt::WA_WState_Created) &&
            destroyed->window == static_cast<xcb_window_t>(services_.form_.winId()))
            services_.EndProgram(ExitWritten);
        return false;
    }

  private:
    WindowServices& services_;
};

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
      }),
      windowGone_(std::make_unique<WindowGone>(*this)) {
    QCoreApplication::instance()->installNativeEventFilter(windowGone_.get());
    static const bool atExit = std::atexit(StopRunsAtExit) == 0;
    (void)atExit;
    liveSession = &session_;
}

WindowServices::~WindowServices() {
    liveSession = nullptr;
    QCoreApplication::instance()->removeNativeEventFilter(windowGone_.get());
}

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
