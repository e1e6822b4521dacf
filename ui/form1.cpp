// Kestrov — the program's one window.

#include "form1.h"
#include "uri_list.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QSysInfo>
#include <QUrl>

namespace Kestrov {

namespace {

constexpr QSize ClientSize(346, 206);
constexpr QRect Label1Geometry(288, 18, 46, 16);
constexpr QRect Label3Geometry(288, 87, 46, 16);
constexpr QColor LightGrey(192, 192, 192);
constexpr QColor Red(255, 0, 0);
constexpr QColor BevelLight(250, 250, 250);
constexpr QColor BevelDark(112, 112, 112);
constexpr int LabelFontPixels = 11;
constexpr int IconSizes[] = {16, 32, 48, 64, 128, 256};

// The label is named (`name`) before it has a caption, so that assistive
// technology, which may ask about it as soon as the caption is set, finds it
// by that name.
QLabel* MakeLabel(const QString& name, const QString& caption, QRect geometry,
                  QFrame::Shadow shadow, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setText(caption);
    label->setGeometry(geometry);
    label->setFrameStyle(QFrame::Panel | shadow); // one pixel, inside the label's area
    label->setAlignment(Qt::AlignCenter);
    label->setFocusPolicy(Qt::NoFocus);
    label->setMouseTracking(true); // button-less moves reach the label, not the window
    label->setAutoFillBackground(true);
    QFont font = label->font();
    font.setPixelSize(LabelFontPixels);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Light, BevelLight);
    palette.setColor(QPalette::Dark, BevelDark);
    label->setPalette(palette);
    return label;
}

// Text and background are set as a pair, so that the text stays readable
// whatever the system's colours. A label given no pair takes the system's
// window-text colour on its window colour, and follows them when they change.
void SetColours(QLabel* label, QColor background, QColor text) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    label->setPalette(palette);
}

void SetBackground(QLabel* label, QColor colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, colour);
    label->setPalette(palette);
}

constexpr char UriListFormat[] = "text/uri-list";

// What assistive technology (a screen reader, through AT-SPI on Linux) is
// told of the window and its labels. The window is a frame named by its
// title; "Exit" is a push button whose press does what a click does; the
// progress display is a progress bar named by its text, with the percentage
// as its value.

class ExitButtonAccessible : public QAccessibleWidget {
  public:
    ExitButtonAccessible(QLabel* label, Form1* form)
        : QAccessibleWidget(label, QAccessible::Button), form_(form) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name)
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& action) override {
        // Queued, so that the reader hears the press done before the end.
        if (action == pressAction())
            QMetaObject::invokeMethod(form_, &Form1::Label1Click, Qt::QueuedConnection);
    }

  private:
    QPointer<Form1> form_;
};

// A progress bar that shows and offers nothing to do: it has no value
// interface, since Qt's bridge adds Increase and Decrease actions to every
// object with a value, and they would report success and do nothing. Its
// name is its text ("42 %"), told at each change.
class ProgressAccessible : public QAccessibleWidget {
  public:
    explicit ProgressAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::ProgressBar) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name)
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* AccessibleOf(const QString&, QObject* object) {
    if (auto* form = qobject_cast<Form1*>(object))
        return new QAccessibleWidget(form, QAccessible::Window);
    auto* label = qobject_cast<QLabel*>(object);
    auto* form = label ? qobject_cast<Form1*>(label->parentWidget()) : nullptr;
    if (!form)
        return nullptr;
    if (label->objectName() == u"Label1")
        return new ExitButtonAccessible(label, form);
    if (label->objectName() == u"Label3")
        return new ProgressAccessible(label);
    return nullptr;
}

bool IsEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

std::vector<NativeString> DroppedFiles(const QMimeData* data) {
    if (!data)
        return {};
    // The list as the source sent it, read byte for byte; see uri_list.h.
    if (data->hasFormat(QLatin1String(UriListFormat))) {
        const QByteArray list = data->data(QLatin1String(UriListFormat));
        const QByteArray host = QSysInfo::machineHostName().toUtf8();
        return LocalFilesOfUriList({list.constData(), static_cast<std::size_t>(list.size())},
                                   {host.constData(), static_cast<std::size_t>(host.size())});
    }
    std::vector<NativeString> files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    return files;
}

QIcon KnightIcon() {
    QIcon icon;
    for (const int size : IconSizes)
        icon.addFile(QStringLiteral(":/kestrov/icon/kestrov-%1.png").arg(size), QSize(size, size));
    return icon;
}

Form1::Form1(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    // Before anything can ask about the window or its labels.
    static const bool accessible = (QAccessible::installFactory(AccessibleOf), true);
    Q_UNUSED(accessible);
    setWindowTitle(QStringLiteral("Kestrov"));
    // The picture's words, for those who cannot see it.
    setAccessibleDescription(
        QStringLiteral("Drop a FEN file on the chessboard, or press Enter to choose one, "
                       "to convert it into PGN."));
    setWindowIcon(KnightIcon());
    setFixedSize(ClientSize);
    setFocusPolicy(Qt::StrongFocus); // keys come to the window; the labels take none
    setMouseTracking(true);
    setAcceptDrops(true);

    picture_.load(QStringLiteral(":/kestrov/background.jpg"));
    if (picture2x_.load(QStringLiteral(":/kestrov/background@2x.jpg")))
        picture2x_.setDevicePixelRatio(2.0);

    Label1 = MakeLabel(QStringLiteral("Label1"), QStringLiteral("Exit"), Label1Geometry,
                       QFrame::Raised, this);
    SetColours(Label1, LightGrey, Qt::black);
    // The progress display has no colours of its own: the system's pair.
    Label3 = MakeLabel(QStringLiteral("Label3"), QStringLiteral("0%"), Label3Geometry,
                       QFrame::Sunken, this);
    Label1->installEventFilter(this);
    Label3->installEventFilter(this);

    // Centred on the screen; without a frame the window's area is all there is.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void Form1::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool sharp = devicePixelRatioF() > 1.0 && !picture2x_.isNull();
    painter.drawPixmap(rect(), sharp ? picture2x_ : picture_);
}

void Form1::mouseMoveEvent(QMouseEvent*) {
    SetBackground(Label1, LightGrey);
}

void Form1::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        ChooseFile();
}

void Form1::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        emit EscPressed();
    else if ((IsEnter(event) || event->matches(QKeySequence::Open)) && !event->isAutoRepeat())
        ChooseFile();
    // Every other key is ignored.
}

void Form1::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    emit CloseRequested();
}

void Form1::ChooseFile() {
    if (chooser_) {
        chooser_->raise();
        chooser_->activateWindow();
        return;
    }
    // A new chooser each time, so that a held Enter cannot accept a file
    // chosen before; it opens in the folder of the file converted last.
    chooser_ = new QFileDialog(this, QString(), chooserFolder_);
    chooser_->setAttribute(Qt::WA_DeleteOnClose);
    chooser_->setAcceptMode(QFileDialog::AcceptOpen);
    chooser_->setFileMode(QFileDialog::ExistingFile);
    chooser_->setNameFilters(
        {QStringLiteral("Position files (*.fen *.FEN)"), QStringLiteral("All files (*)")});
    // Converted once the chooser has gone, as a drop is once it is answered.
    connect(
        chooser_, &QFileDialog::fileSelected, this,
        [this](const QString& file) {
            chooserFolder_ = QFileInfo(file).path();
            emit FileDropped(QFile::encodeName(file).toStdString());
        },
        Qt::QueuedConnection);
    // Keys come back to the window, so that Esc ends the program again.
    connect(chooser_, &QFileDialog::finished, this, [this] {
        chooser_ = nullptr; // gone, or going
        activateWindow();
    });
    chooser_->open();
}

void Form1::RememberConvertedFile(const NativeString& path) {
    chooserFolder_ = QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).absolutePath();
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void Form1::dragMoveEvent(QDragMoveEvent* event) {
    if (!DroppedFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event) {
    const std::vector<NativeString> files = DroppedFiles(event->mimeData());
    if (files.empty())
        return; // text or a web address: nothing to convert
    event->acceptProposedAction();
    // Reported once the drop has been answered, so the program the file came
    // from is not held for the length of the conversion.
    QMetaObject::invokeMethod(
        this, [this, path = files.front()] { emit FileDropped(path); }, Qt::QueuedConnection);
}

// The pointer may leave the window straight from Exit, never moving over the
// window's own area, which turns it grey; moving on to the progress display
// inside the window leaves it as it is.
void Form1::leaveEvent(QEvent* event) {
    SetBackground(Label1, LightGrey);
    QWidget::leaveEvent(event);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label1) {
        if (event->type() == QEvent::MouseMove) {
            SetBackground(Label1, Red);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress)
            return true; // the release that follows is the click
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* release = static_cast<QMouseEvent*>(event);
            if (release->button() == Qt::LeftButton &&
                Label1->rect().contains(release->position().toPoint()))
                Label1Click();
            return true;
        }
    } else if (watched == Label3 && event->type() == QEvent::MouseMove) {
        return true; // moving over the progress display changes nothing
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::ShowProgress(const QString& text) {
    Label3->setText(text);
    Label3->repaint();
    QAccessibleEvent renamed(Label3, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
}

void Form1::Label1Click() {
    close();
    emit ExitClicked();
}

} // namespace Kestrov
