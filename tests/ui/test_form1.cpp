// The window under the offscreen platform: its look, the hover colours, the
// keys, "Exit", drops, the file chooser and the messages a dropped or chosen
// file can bring.

#include "drop.h"
#include "form1.h"
#include "qt_files.h"
#include "startup.h"
#include "window_services.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

using namespace Kestrov;

using namespace Kestrov::QtTesting;
using namespace Kestrov::Testing;

namespace {

constexpr QColor LightGrey(192, 192, 192);
constexpr QColor Red(255, 0, 0);
constexpr QPoint OverLabel1(311, 26);
constexpr QPoint OverLabel3(311, 95);
constexpr QPoint OverWindow(150, 120);

const QByteArray SmallInput = "[Event \"Study 1\"]\r\n[White \"Mate in 2\"]\r\n"
                              "8/8/8/8/8/8/6k1/4K2R\r\n";
const QByteArray SmallOutput = "[Event \"Study 1\"]\r\n[White \"White to move\"]\r\n"
                               "[FEN \"8/8/8/8/8/8/6k1/4K2R w\"]\r\n*\r\n";

// A file of `records` studies and what it converts into.
struct LargeFile {
    QByteArray input;
    QByteArray output;
};

LargeFile MakeLargeFile(int records) {
    LargeFile file;
    for (int i = 0; i < records; ++i) {
        const QByteArray event = "[Event \"Set " + QByteArray::number(i) + "\"]\r\n";
        const bool white = i % 2 == 0;
        file.input += event + "[Site \"Home\"]\r\n" +
                      (white ? "[White \"Mate in 2\"]\r\n" : "[Black \"Draw\"]\r\n") +
                      "8/8/8/8/8/8/6k1/4K2R\r\n\r\n";
        file.output += event +
                       (white ? "[White \"White to move\"]\r\n[FEN \"8/8/8/8/8/8/6k1/4K2R w\"]"
                              : "[White \"Black to move\"]\r\n[FEN \"8/8/8/8/8/8/6k1/4K2R b\"]") +
                       "\r\n*\r\n";
    }
    return file;
}

QColor Background(const QLabel* label) {
    return label->palette().color(QPalette::Window);
}

// The contrast ratio of two colours (1 to 21), as WCAG measures it.
double ContrastRatio(QColor a, QColor b) {
    const auto luminance = [](QColor colour) {
        const auto linear = [](double c) {
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How well the text in `area` stands out from its background: the contrast of
// the pixel that stands out most (the full ink of a stroke).
double TextContrast(const QImage& image, QRect area, QColor background) {
    double best = 1.0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, ContrastRatio(image.pixelColor(x, y), background));
    return best;
}

// Puts the application's colours back as they were when it goes.
struct SchemeGuard {
    ~SchemeGuard() { QApplication::setPalette(saved); }
    QPalette saved = QApplication::palette();
};

// The window with its real services, except that a program end is recorded
// instead of ending the test.
struct Window {
    Window() {
        WireWindow(form, services);
        form.show();
        exposed = QTest::qWaitForWindowExposed(&form);
    }

    bool exposed = false; // each test checks it first

    Form1 form;
    QList<int> ends;
    std::function<void()> onEnd; // runs when the program would end
    WindowServices services{form, {.end = [this](int status) {
                                ends << status;
                                if (onEnd)
                                    onEnd();
                            }}};
};

// Reads and dismisses every message box that comes up while it lives.
struct MessageCatcher {
    struct Message {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        int buttons;
    };

    MessageCatcher() {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            messages.append({box->windowTitle(), box->text(), box->icon(),
                             static_cast<int>(box->buttons().size())});
            box->button(QMessageBox::Ok)->click();
        });
        timer.start();
    }

    QTimer timer;
    QList<Message> messages;
};

QMimeData* FileData(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

// A list exactly as a drag source sent it: QMimeData::setData would parse a
// "text/uri-list" into URLs and encode them again.
class RawUriList : public QMimeData {
  public:
    explicit RawUriList(QByteArray list) : list_(std::move(list)) {}
    QStringList formats() const override { return {QStringLiteral("text/uri-list")}; }

  protected:
    QVariant retrieveData(const QString& format, QMetaType) const override {
        return format == u"text/uri-list" ? QVariant(list_) : QVariant();
    }

  private:
    QByteArray list_;
};

// The ways to open the file chooser.
enum class ChooserWay { CtrlO, Enter, KeypadEnter, DoubleClick, DoubleClickOnProgress };

void OpenChooser(Form1& form, ChooserWay way) {
    QWindow* window = form.windowHandle();
    switch (way) {
    case ChooserWay::CtrlO:
        return QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    case ChooserWay::Enter:
        return QTest::keyClick(window, Qt::Key_Return);
    case ChooserWay::KeypadEnter:
        return QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
    case ChooserWay::DoubleClick:
        return QTest::mouseDClick(window, Qt::LeftButton, {}, OverWindow);
    case ChooserWay::DoubleClickOnProgress:
        return QTest::mouseDClick(window, Qt::LeftButton, {}, OverLabel3);
    }
}

// The file chooser that is showing, if any.
QFileDialog* ShownChooser() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* chooser = qobject_cast<QFileDialog*>(widget); chooser && chooser->isVisible())
            return chooser;
    return nullptr;
}

// Drops `data` on the window as the platform would: enter, then drop.
// Returns whether the window accepted the drag.
bool Drop(Form1& form, const QMimeData* data) {
    return SyntheticDrop(form, data, OverWindow);
}

// Calls `action` once from the event pump of a running conversion, the first
// time the progress display is painted showing at least `from` per cent and
// not yet "100 %". The run repaints the display at each new percentage; the
// action is queued from that paint and runs at the run's next event pump.
class DuringRun : public QObject {
  public:
    DuringRun(const Form1& form, std::function<void()> action, int from = 1)
        : action_(std::move(action)), from_(from) {
        form.Label3->installEventFilter(this);
    }

    bool done = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || scheduled_)
            return false;
        const QString progress = static_cast<QLabel*>(watched)->text();
        const int percent = progress.endsWith(u" %") ? progress.chopped(2).toInt() : 0;
        if (percent >= from_ && percent < 100) {
            scheduled_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    done = true;
                    action_();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

  private:
    std::function<void()> action_;
    int from_;
    bool scheduled_ = false;
};

} // namespace

class TestForm1 : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void window();
    void labelsAtStart_data();
    void labelsAtStart();
    void defaultColoursUnchanged_data();
    void defaultColoursUnchanged();
    void readableInEveryScheme_data();
    void readableInEveryScheme();
    void hover_data();
    void hover();
    void keys_data();
    void keys();
    void exitClosesAndEnds();
    void drops_data();
    void drops();
    void chooser_data();
    void chooser();
    void chooserClosedByEsc();
    void chooserDuringConversion();
    void messages_data();
    void messages();
    void endDuringLargeConversionWritesNothing_data();
    void endDuringLargeConversionWritesNothing();
    void dropDuringConversion();
    void rawUriLists_data();
    void rawUriLists();
    void accessibleNamesAndRoles();
    void exitPressedThroughAccessibility();
    void progressReadThroughAccessibility();
};

void TestForm1::initTestCase() {
    // Qt's own chooser, a widget the test can reach, whatever the desktop.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestForm1::window() {
    Window window;
    QVERIFY(window.exposed);
    Form1& form = window.form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Kestrov"));
    QVERIFY(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(form.isWindow());
    QCOMPARE(form.size(), QSize(346, 206));
    QCOMPARE(form.minimumSize(), QSize(346, 206));
    QCOMPARE(form.maximumSize(), QSize(346, 206));
    const QRect screen = form.screen()->geometry();
    QCOMPARE(form.frameGeometry().topLeft(),
             screen.topLeft() + QPoint((screen.width() - 346) / 2, (screen.height() - 206) / 2));
    QVERIFY(form.windowIcon().availableSizes().contains(QSize(32, 32)));
    QVERIFY(form.acceptDrops());
    QVERIFY(form.hasMouseTracking()); // moves without a button reach it

    // The picture fills the window from its top-left corner.
    const QImage shown = form.grab().toImage();
    const QImage picture(QStringLiteral(":/kestrov/background.jpg"));
    QCOMPARE(picture.size(), QSize(346, 206));
    for (const QPoint at : {QPoint(0, 0), QPoint(20, 30), QPoint(345, 205), QPoint(200, 150)})
        QCOMPARE(shown.pixelColor(at), picture.pixelColor(at));
    QCOMPARE(QImage(QStringLiteral(":/kestrov/background@2x.jpg")).size(), QSize(692, 412));
}

void TestForm1::labelsAtStart_data() {
    const QPalette system = QApplication::palette();
    QTest::addColumn<int>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("foreground");
    QTest::newRow("Label1") << 1 << "Exit" << QRect(288, 18, 46, 16) << LightGrey
                            << QColor(Qt::black);
    QTest::newRow("Label3") << 3 << "0%" << QRect(288, 87, 46, 16) << system.color(QPalette::Window)
                            << system.color(QPalette::WindowText);
}

void TestForm1::labelsAtStart() {
    QFETCH(int, label);
    QFETCH(QString, text);
    QFETCH(QRect, geometry);
    QFETCH(QColor, background);
    QFETCH(QColor, foreground);
    Window window;
    QVERIFY(window.exposed);
    const QLabel* shown = label == 1 ? window.form.Label1 : window.form.Label3;
    QCOMPARE(shown->text(), text);
    QCOMPARE(shown->geometry(), geometry);
    QCOMPARE(Background(shown), background);
    QCOMPARE(shown->palette().color(QPalette::WindowText), foreground);
    QVERIFY(shown->autoFillBackground());
    QCOMPARE(shown->focusPolicy(), Qt::NoFocus);
    QVERIFY(shown->hasMouseTracking());

    // What the screen shows in a corner of the label, clear of its text.
    const QImage image = window.form.grab().toImage();
    QCOMPARE(image.pixelColor(geometry.topLeft() + QPoint(1, 1)), background);
}

void TestForm1::defaultColoursUnchanged_data() {
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::addColumn<QString>("reference");
    QTest::newRow("at start") << QList<QPoint>{} << ":/reference/form1.png";
    QTest::newRow("Exit under the pointer")
        << QList<QPoint>{OverLabel1} << ":/reference/form1-exit-lit.png";
}

void TestForm1::defaultColoursUnchanged() {
    QFETCH(QList<QPoint>, moves);
    QFETCH(QString, reference);
    Window window;
    QVERIFY(window.exposed);
    // The reference was drawn with the labels' font resolved to DejaVu Sans.
    const QString family = QFontInfo(window.form.Label1->font()).family();
    if (family != u"DejaVu Sans")
        QSKIP(
            qPrintable("the labels' font here is " + family + ", not the reference's DejaVu Sans"));
    for (const QPoint at : moves)
        QTest::mouseMove(window.form.windowHandle(), at);
    const QImage shown = window.form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_RGB32);
    // Left over the board: a first move onto Exit in the next test's window
    // would otherwise not reach the label.
    QTest::mouseMove(window.form.windowHandle(), OverWindow);
    QCOMPARE(shown.size(), expected.size());
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != expected.pixel(x, y))
                QFAIL(qPrintable(
                    QStringLiteral("(%1, %2) is %3, not %4")
                        .arg(x)
                        .arg(y)
                        .arg(shown.pixelColor(x, y).name(), expected.pixelColor(x, y).name())));
}

void TestForm1::readableInEveryScheme_data() {
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("windowText");
    QTest::addColumn<bool>("whileOpen"); // the scheme changes after the window opened
    QTest::newRow("dark") << QColor(0x2a, 0x2e, 0x32) << QColor(0xfc, 0xfc, 0xfc) << false;
    QTest::newRow("dark, switched to while open")
        << QColor(0x2a, 0x2e, 0x32) << QColor(0xfc, 0xfc, 0xfc) << true;
    QTest::newRow("high contrast, white on black")
        << QColor(Qt::black) << QColor(Qt::white) << false;
    QTest::newRow("high contrast, black on white")
        << QColor(Qt::white) << QColor(Qt::black) << false;
    QTest::newRow("light grey text on dark blue")
        << QColor(0x00, 0x00, 0x80) << QColor(0xc0, 0xc0, 0xc0) << true;
}

void TestForm1::readableInEveryScheme() {
    QFETCH(QColor, window);
    QFETCH(QColor, windowText);
    QFETCH(bool, whileOpen);
    QPalette scheme = QApplication::palette();
    scheme.setColor(QPalette::Window, window);
    scheme.setColor(QPalette::WindowText, windowText);
    const SchemeGuard guard;
    if (!whileOpen)
        QApplication::setPalette(scheme);
    Window shown;
    QVERIFY(shown.exposed);
    if (whileOpen) {
        QApplication::setPalette(scheme);
        // The window hears of the change through its events.
        QTRY_COMPARE(shown.form.Label3->palette().color(QPalette::Window), window);
    }

    // The progress display is the system's pair; Exit keeps its own. Both are
    // checked before the test fails, so that it names every unreadable label.
    const QImage image = shown.form.grab().toImage();
    struct Case {
        const QLabel* label;
        QColor background;
    };
    QStringList unreadable;
    for (const auto& [label, background] :
         {Case{shown.form.Label3, window}, Case{shown.form.Label1, LightGrey}}) {
        const QRect inside = label->geometry().adjusted(1, 1, -1, -1); // within the bevel
        const QColor shownBackground = image.pixelColor(inside.topLeft());
        const double contrast = TextContrast(image, inside, shownBackground);
        if (shownBackground != background || contrast < 4.5)
            unreadable << QStringLiteral("\"%1\" on %2 (to be %3): contrast %4")
                              .arg(label->text(), shownBackground.name(), background.name())
                              .arg(contrast);
    }
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(u"; ")));
}

void TestForm1::hover_data() {
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("no move yet") << QList<QPoint>{} << LightGrey;
    QTest::newRow("over Exit") << QList<QPoint>{OverLabel1} << Red;
    QTest::newRow("over Exit, then the window")
        << QList<QPoint>{OverLabel1, OverWindow} << LightGrey;
    QTest::newRow("over Exit, then the progress")
        << QList<QPoint>{OverLabel1, OverLabel3, OverLabel3 + QPoint(3, 0)} << Red;
    QTest::newRow("over the window, then the progress")
        << QList<QPoint>{OverWindow, OverLabel3} << LightGrey;
    QTest::newRow("back over Exit") << QList<QPoint>{OverLabel1, OverWindow, OverLabel1} << Red;
}

void TestForm1::hover() {
    QFETCH(QList<QPoint>, moves);
    QFETCH(QColor, colour);
    Window window;
    QVERIFY(window.exposed);
    // Through the window, as the platform delivers them: no button held.
    for (const QPoint at : moves)
        QTest::mouseMove(window.form.windowHandle(), at);
    QCOMPARE(Background(window.form.Label1), colour);
    const QImage image = window.form.grab().toImage();
    QCOMPARE(image.pixelColor(289, 19), colour);
}

void TestForm1::keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("ends");
    QTest::newRow("Esc") << int(Qt::Key_Escape) << true;
    QTest::newRow("a letter") << int(Qt::Key_Q) << false;
    QTest::newRow("space") << int(Qt::Key_Space) << false;
    QTest::newRow("F4") << int(Qt::Key_F4) << false;
}

void TestForm1::keys() {
    QFETCH(int, key);
    QFETCH(bool, ends);
    Window window;
    QVERIFY(window.exposed);
    QVERIFY(QTest::qWaitForWindowActive(&window.form));
    QTest::keyClick(window.form.windowHandle(), Qt::Key(key));
    QCOMPARE(window.ends, ends ? QList<int>{0} : QList<int>{});
    QVERIFY(!ShownChooser());
    QVERIFY(window.form.isVisible());
    QCOMPARE(Background(window.form.Label1), LightGrey);
    QCOMPARE(window.form.Label3->text(), QStringLiteral("0%"));
}

void TestForm1::exitClosesAndEnds() {
    Window window;
    QVERIFY(window.exposed);
    QTest::mouseClick(window.form.windowHandle(), Qt::LeftButton, {}, OverLabel1);
    QCOMPARE(window.ends, QList<int>{0});
    QVERIFY(!window.form.isVisible());
}

void TestForm1::drops_data() {
    QTest::addColumn<QStringList>("dropped"); // names in the folder, or whole URLs
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("folder"); // afterwards
    QTest::newRow("one file") << QStringList{"a.fen"} << true
                              << QStringList{"A.PGN", "a.fen", "b.fen", "c.fen"};
    QTest::newRow("three files, the first converted")
        << QStringList{"b.fen", "a.fen", "c.fen"} << true
        << QStringList{"B.PGN", "a.fen", "b.fen", "c.fen"};
    QTest::newRow("no file: text")
        << QStringList{} << false << QStringList{"a.fen", "b.fen", "c.fen"};
    QTest::newRow("no file: a web address") << QStringList{"https://example.org/a.fen"} << false
                                            << QStringList{"a.fen", "b.fen", "c.fen"};
}

void TestForm1::drops() {
    QFETCH(QStringList, dropped);
    QFETCH(bool, accepted);
    QFETCH(QStringList, folder);
    QTemporaryDir dir;
    for (const char* name : {"a.fen", "b.fen", "c.fen"})
        QVERIFY(WriteFile(dir.filePath(name), SmallInput));

    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& name : dropped)
        urls << (name.contains(u':') ? QUrl(name) : QUrl::fromLocalFile(dir.filePath(name)));
    if (urls.isEmpty())
        data->setText(QStringLiteral("a.fen"));
    else
        data->setUrls(urls);

    Window window;
    QVERIFY(window.exposed);
    MessageCatcher catcher;
    QCOMPARE(Drop(window.form, data.get()), accepted);
    // The run starts only after the drop has been answered, and ends within
    // one round of the event loop.
    QCOMPARE(Entries(dir.path()), QStringList({"a.fen", "b.fen", "c.fen"}));
    QCoreApplication::processEvents();
    QCOMPARE(Entries(dir.path()), folder);
    if (accepted) {
        QCOMPARE(ReadFile(dir.filePath(folder.first())), SmallOutput);
        QCOMPARE(window.form.Label3->text(), QStringLiteral("100 %"));
    } else {
        QCOMPARE(window.form.Label3->text(), QStringLiteral("0%"));
    }
    QCOMPARE(catcher.messages.size(), 0);
    QCOMPARE(window.ends, QList<int>{});
}

void TestForm1::chooser_data() {
    QTest::addColumn<ChooserWay>("way");
    QTest::addColumn<QString>("name");    // chosen in the folder
    QTest::addColumn<QString>("written"); // empty: nothing
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QList<int>>("ends");
    QTest::newRow("Ctrl+O") << ChooserWay::CtrlO << "a.fen"
                            << "A.PGN"
                            << ""
                            << "100 %" << QList<int>{};
    QTest::newRow("Enter") << ChooserWay::Enter << "a.fen"
                           << "A.PGN"
                           << ""
                           << "100 %" << QList<int>{};
    QTest::newRow("keypad Enter") << ChooserWay::KeypadEnter << "a.fen"
                                  << "A.PGN"
                                  << ""
                                  << "100 %" << QList<int>{};
    QTest::newRow("double-click") << ChooserWay::DoubleClick << "a.fen"
                                  << "A.PGN"
                                  << ""
                                  << "100 %" << QList<int>{};
    QTest::newRow("double-click on the progress") << ChooserWay::DoubleClickOnProgress << "a.fen"
                                                  << "A.PGN"
                                                  << ""
                                                  << "100 %" << QList<int>{};
    QTest::newRow("a name beyond ASCII") << ChooserWay::Enter << QString::fromUtf8("\u00e9tude.fen")
                                         << QString::fromUtf8("\u00c9TUDE.PGN") << ""
                                         << "100 %" << QList<int>{};
    // Through "All files (*)", as a wrong drop.
    QTest::newRow("wrong extension") << ChooserWay::CtrlO << "notes.txt"
                                     << ""
                                     << "Please enter a FEN file!"
                                     << "0%" << QList<int>{2};
}

void TestForm1::chooser() {
    QFETCH(ChooserWay, way);
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(QString, message);
    QFETCH(QString, progress);
    QFETCH(QList<int>, ends);
    QTemporaryDir dir;
    QVERIFY(WriteFile(dir.filePath(name), SmallInput));
    QVERIFY(WriteFile(dir.filePath("other.fen"), SmallInput));

    Window window;
    QVERIFY(window.exposed);
    QVERIFY(QTest::qWaitForWindowActive(&window.form));
    MessageCatcher catcher;
    OpenChooser(window.form, way);
    QFileDialog* chooser = ShownChooser();
    QVERIFY(chooser);
    QCOMPARE(chooser->parentWidget(), &window.form);
    QVERIFY(chooser->isModal());
    QCOMPARE(chooser->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(chooser->fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(chooser->nameFilters(),
             QStringList({"Position files (*.fen *.FEN)", "All files (*)"}));
    // The window itself is as it was.
    QVERIFY(window.form.isVisible());
    QCOMPARE(window.form.Label3->text(), QStringLiteral("0%"));
    QCOMPARE(Background(window.form.Label1), LightGrey);

    // As a keyboard user does: the name typed into the chooser, then Enter.
    auto* nameEdit = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(nameEdit);
    nameEdit->setText(dir.filePath(name));
    QTest::keyClick(nameEdit, Qt::Key_Return);
    // The run starts once the chooser has gone.
    QStringList folder{name, "other.fen"};
    folder.sort();
    QCOMPARE(Entries(dir.path()), folder);
    QVERIFY(!ShownChooser());
    QTRY_COMPARE(window.form.Label3->text(), progress);
    QTRY_COMPARE(catcher.messages.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(catcher.messages.first().text, message);
    if (!written.isEmpty())
        QCOMPARE(ReadFile(dir.filePath(written)), SmallOutput);
    if (!written.isEmpty())
        folder << written;
    folder.sort();
    QCOMPARE(Entries(dir.path()), folder);
    QCOMPARE(window.ends, ends);
}

void TestForm1::chooserClosedByEsc() {
    Window window;
    QVERIFY(window.exposed);
    QVERIFY(QTest::qWaitForWindowActive(&window.form));
    QTest::keyClick(window.form.windowHandle(), Qt::Key_Return);
    QFileDialog* chooser = ShownChooser();
    QVERIFY(chooser);
    QVERIFY(QTest::qWaitForWindowActive(chooser));
    // Esc in the chooser closes the chooser alone.
    QTest::keyClick(chooser->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(!ShownChooser());
    QCOMPARE(window.ends, QList<int>{});
    QVERIFY(window.form.isVisible());
    QCOMPARE(window.form.Label3->text(), QStringLiteral("0%"));
    // The window has the keys again: Esc ends the program.
    QVERIFY(QTest::qWaitForWindowActive(&window.form));
    QTest::keyClick(window.form.windowHandle(), Qt::Key_Escape);
    QCOMPARE(window.ends, QList<int>{0});
}

void TestForm1::chooserDuringConversion() {
    QTemporaryDir dir;
    const LargeFile large = MakeLargeFile(50000);
    QVERIFY(WriteFile(dir.filePath("large.fen"), large.input));
    QVERIFY(WriteFile(dir.filePath("small.fen"), SmallInput));

    Window window;
    QVERIFY(window.exposed);
    QVERIFY(QTest::qWaitForWindowActive(&window.form));
    DuringRun during(window.form, [&] {
        QTest::keyClick(window.form.windowHandle(), Qt::Key_O, Qt::ControlModifier);
    });
    const std::unique_ptr<QMimeData> data(FileData({dir.filePath("large.fen")}));
    Drop(window.form, data.get());
    // The run goes on to its end while the chooser is open.
    QTRY_VERIFY(QFile::exists(dir.filePath("LARGE.PGN")));
    QVERIFY(during.done);
    QFileDialog* chooser = ShownChooser();
    QVERIFY(chooser);
    QCOMPARE(ReadFile(dir.filePath("LARGE.PGN")), large.output);

    auto* nameEdit = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(nameEdit);
    nameEdit->setText(dir.filePath("small.fen"));
    QTest::keyClick(nameEdit, Qt::Key_Return);
    QTRY_VERIFY(QFile::exists(dir.filePath("SMALL.PGN")));
    QCOMPARE(ReadFile(dir.filePath("SMALL.PGN")), SmallOutput);
    QCOMPARE(window.ends, QList<int>{});
}

void TestForm1::messages_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // empty: no such file
    QTest::addColumn<QString>("text");       // the start of it for a system error
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QList<int>>("ends");
    QTest::newRow("wrong extension")
        << "notes.txt" << QByteArray(SmallInput) << "Please enter a FEN file!"
        << int(QMessageBox::Critical) << "0%" << QList<int>{2};
    QTest::newRow("nothing to convert") << "empty.fen" << QByteArray("[Site \"Home\"]\r\n\r\n")
                                        << "Conversion failed due to invalid FEN file!"
                                        << int(QMessageBox::Warning) << "100 %" << QList<int>{};
    QTest::newRow("missing file") << "gone.fen" << QByteArray() << "Error 2\r\n"
                                  << int(QMessageBox::Critical) << "0%" << QList<int>{};
}

void TestForm1::messages() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, text);
    QFETCH(int, icon);
    QFETCH(QString, progress);
    QFETCH(QList<int>, ends);
    QTemporaryDir dir;
    if (!content.isEmpty())
        QVERIFY(WriteFile(dir.filePath(name), content));

    Window window;
    QVERIFY(window.exposed);
    MessageCatcher catcher;
    const std::unique_ptr<QMimeData> data(FileData({dir.filePath(name)}));
    Drop(window.form, data.get());
    QTRY_COMPARE(catcher.messages.size(), 1);
    const MessageCatcher::Message& message = catcher.messages.first();
    QVERIFY2(message.text.startsWith(text), qPrintable(message.text));
    QCOMPARE(message.icon, QMessageBox::Icon(icon));
    QCOMPARE(message.title, QStringLiteral("Kestrov"));
    QCOMPARE(message.buttons, 1);
    QCOMPARE(window.form.Label3->text(), progress);
    QCOMPARE(window.ends, ends);
    for (const QString& entry : Entries(dir.path()))
        QVERIFY2(!entry.endsWith(u".PGN"), qPrintable(entry));
}

void TestForm1::endDuringLargeConversionWritesNothing_data() {
    QTest::addColumn<bool>("byEsc");
    QTest::newRow("Exit") << false;
    QTest::newRow("Esc") << true;
}

void TestForm1::endDuringLargeConversionWritesNothing() {
    QFETCH(bool, byEsc);
    QTemporaryDir dir;
    QVERIFY(WriteFile(dir.filePath("large.fen"), MakeLargeFile(50000).input));

    Window window;
    QVERIFY(window.exposed);
    QVERIFY(QTest::qWaitForWindowActive(&window.form));
    // Half-way, the output is on its way to the disk, in a temporary that has
    // no name until it is complete.
    QStringList duringRun;
    DuringRun during(
        window.form,
        [&] {
            duringRun = Entries(dir.path());
            if (byEsc)
                QTest::keyClick(window.form.windowHandle(), Qt::Key_Escape);
            else
                QTest::mouseClick(window.form.windowHandle(), Qt::LeftButton, {}, OverLabel1);
        },
        50);
    // The real program ends the process at this point: the temporary must be
    // gone by then, not only once the test has returned from the run.
    QStringList atEnd;
    window.onEnd = [&] { atEnd = Entries(dir.path()); };
    const std::unique_ptr<QMimeData> data(FileData({dir.filePath("large.fen")}));
    Drop(window.form, data.get());
    QTRY_COMPARE(window.ends, QList<int>{0});
    QVERIFY(during.done);
    QCOMPARE(duringRun, QStringList{"large.fen"});
    QVERIFY(window.form.Label3->text() != u"100 %");
    QCOMPARE(atEnd, QStringList{"large.fen"});
    QCOMPARE(Entries(dir.path()), QStringList{"large.fen"});
}

void TestForm1::dropDuringConversion() {
    QTemporaryDir dir;
    const LargeFile large = MakeLargeFile(50000);
    QVERIFY(WriteFile(dir.filePath("large.fen"), large.input));
    QVERIFY(WriteFile(dir.filePath("small.fen"), SmallInput));

    Window window;
    QVERIFY(window.exposed);
    const std::unique_ptr<QMimeData> second(FileData({dir.filePath("small.fen")}));
    DuringRun during(window.form, [&] { Drop(window.form, second.get()); });
    // The second file is done while the first is still being read: seen right
    // after its run returns, from a slot connected after the window's wiring.
    bool nested = false;
    QObject::connect(&window.form, &Form1::FileDropped, [&](const NativeString& path) {
        if (path.ends_with("small.fen"))
            nested = QFile::exists(dir.filePath("SMALL.PGN")) &&
                     !QFile::exists(dir.filePath("LARGE.PGN"));
    });

    const std::unique_ptr<QMimeData> first(FileData({dir.filePath("large.fen")}));
    Drop(window.form, first.get());
    QTRY_VERIFY(QFile::exists(dir.filePath("LARGE.PGN")));
    QVERIFY(during.done);
    QVERIFY(nested);
    QCOMPARE(ReadFile(dir.filePath("SMALL.PGN")), SmallOutput);
    QCOMPARE(ReadFile(dir.filePath("LARGE.PGN")), large.output);
    QCOMPARE(window.form.Label3->text(), QStringLiteral("100 %"));
    QCOMPARE(window.ends, QList<int>{});
}

void TestForm1::rawUriLists_data() {
    QTest::addColumn<QByteArray>("name");    // the file on disk, as bytes
    QTest::addColumn<QByteArray>("line");    // how the list names it, after "file://"
    QTest::addColumn<QByteArray>("written"); // the output's name
    QTest::newRow("# unencoded") << QByteArray("Set #2.fen") << QByteArray("Set #2.fen")
                                 << QByteArray("SET #2.PGN");
    QTest::newRow("? unencoded") << QByteArray("Mate in 2?.fen") << QByteArray("Mate in 2?.fen")
                                 << QByteArray("MATE IN 2?.PGN");
    QTest::newRow("# encoded") << QByteArray("Set #2.fen") << QByteArray("Set%20%232.fen")
                               << QByteArray("SET #2.PGN");
    QTest::newRow("raw UTF-8") << QByteArray("\xc3\xa9tude.fen") << QByteArray("\xc3\xa9tude.fen")
                               << QByteArray("\xc3\x89TUDE.PGN");
    QTest::newRow("Latin-1 byte, encoded")
        << QByteArray("\xe9tude.fen") << QByteArray("%E9tude.fen") << QByteArray("\xe9TUDE.PGN");
    QTest::newRow("Latin-1 byte, raw")
        << QByteArray("\xe9tude.fen") << QByteArray("\xe9tude.fen") << QByteArray("\xe9TUDE.PGN");
}

void TestForm1::rawUriLists() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, written);
    // Names that are not UTF-8 have no QString form: files by their bytes.
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString() + '/';
    {
        std::ofstream input(folder + name.toStdString(), std::ios::binary);
        input << SmallInput.toStdString();
    }

    // As Xfe sends it: a comment, then lines that are not percent-encoded.
    auto data = std::make_unique<RawUriList>(
        "# dropped\r\nfile://" + QByteArray::fromStdString(folder) + line + "\r\nfile://" +
        QByteArray::fromStdString(folder) + "other.fen\r\n");
    Window window;
    QVERIFY(window.exposed);
    MessageCatcher catcher;
    QVERIFY(Drop(window.form, data.get()));
    QCoreApplication::processEvents();
    QCOMPARE(catcher.messages.size(), 0);
    std::ifstream output(folder + written.toStdString(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(output), {}};
    output.close();
    // QTemporaryDir cannot remove what has no QString name.
    const bool removed = std::remove((folder + name.toStdString()).c_str()) == 0;
    std::remove((folder + written.toStdString()).c_str());
    QVERIFY(removed);
    QCOMPARE(QByteArray::fromStdString(bytes), SmallOutput);
}

void TestForm1::accessibleNamesAndRoles() {
    Window window;
    QVERIFY(window.exposed);
    QAccessibleInterface* form = QAccessible::queryAccessibleInterface(&window.form);
    QVERIFY(form);
    QCOMPARE(form->role(), QAccessible::Window);
    QCOMPARE(form->text(QAccessible::Name), QStringLiteral("Kestrov"));
    QVERIFY(form->text(QAccessible::Description).contains(u"Enter"));
    QCOMPARE(form->childCount(), 2);

    QAccessibleInterface* exit = QAccessible::queryAccessibleInterface(window.form.Label1);
    QCOMPARE(form->child(0), exit);
    QCOMPARE(exit->role(), QAccessible::Button);
    QCOMPARE(exit->text(QAccessible::Name), QStringLiteral("Exit"));
    QVERIFY(!exit->state().focusable); // the keys are the window's
    QVERIFY(exit->actionInterface());
    QCOMPARE(exit->actionInterface()->actionNames(),
             QStringList{QAccessibleActionInterface::pressAction()});

    QAccessibleInterface* progress = QAccessible::queryAccessibleInterface(window.form.Label3);
    QCOMPARE(form->child(1), progress);
    QCOMPARE(progress->role(), QAccessible::ProgressBar);
    QCOMPARE(progress->text(QAccessible::Name), QStringLiteral("0%"));
    // Nothing to do with it: no action, and no value, to which Qt's bridge
    // would add Increase and Decrease actions that do nothing.
    QVERIFY(!progress->actionInterface() || progress->actionInterface()->actionNames().isEmpty());
    QVERIFY(!progress->valueInterface());
}

void TestForm1::exitPressedThroughAccessibility() {
    Window window;
    QVERIFY(window.exposed);
    QAccessibleInterface* exit = QAccessible::queryAccessibleInterface(window.form.Label1);
    exit->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press is answered before the program ends.
    QCOMPARE(window.ends, QList<int>{});
    QTRY_COMPARE(window.ends, QList<int>{0});
    QVERIFY(!window.form.isVisible());
}

void TestForm1::progressReadThroughAccessibility() {
    QTemporaryDir dir;
    QVERIFY(WriteFile(dir.filePath("a.fen"), SmallInput));
    Window window;
    QVERIFY(window.exposed);
    const std::unique_ptr<QMimeData> data(FileData({dir.filePath("a.fen")}));
    QVERIFY(Drop(window.form, data.get()));
    QTRY_COMPARE(window.form.Label3->text(), QStringLiteral("100 %"));
    // What the reader asks for when told of the change (the telling itself
    // needs a platform with accessibility: tests/x11/x11_accessibility.sh).
    QAccessibleInterface* progress = QAccessible::queryAccessibleInterface(window.form.Label3);
    QCOMPARE(progress->text(QAccessible::Name), QStringLiteral("100 %"));
}

QTEST_MAIN(TestForm1)
#include "test_form1.moc"
