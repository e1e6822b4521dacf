// The board's context menu: the output format for the conversions to come,
// remembered between runs in the user's settings.

#include "form1.h"
#include "qt_files.h"
#include "startup.h"
#include "window_services.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

using namespace Kestrov;
using namespace Kestrov::QtTesting;

class TestFormatMenu : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void menuChoosesAndRemembersTheFormat();
    void keysOpenTheMenu_data();
    void keysOpenTheMenu();

  private:
    QTemporaryDir settingsFolder_; // never the user's own settings
};

void TestFormatMenu::initTestCase() {
    QVERIFY(settingsFolder_.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder_.path());
    NameApplication();
}

// Opens the menu and clicks its one entry: whether the entry was checked
// before the click, or nothing when the menu did not show it.
static std::optional<bool> ToggleFromMenu(Form1& form) {
    bool wasChecked = false;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || menu->actions().size() != 1)
            return;
        QAction* action = menu->actions().front();
        seen = action->text() == u"Standard PGN for other programs" && action->isCheckable();
        wasChecked = action->isChecked();
        action->trigger();
        menu->close();
    });
    emit form.customContextMenuRequested(QPoint(150, 120));
    return seen ? std::optional<bool>(wasChecked) : std::nullopt;
}

void TestFormatMenu::menuChoosesAndRemembersTheFormat() {
    QTemporaryDir dir;
    QVERIFY(WriteFile(dir.filePath("set1.fen"), WorkedExample));
    // A position that every reader sets up, so that the standard format's
    // run has no word to say (the worked example's second study has the side
    // not to move in check).
    QVERIFY(
        WriteFile(dir.filePath("legal.fen"), "[Event \"Study 1\"]\r\n8/8/8/8/8/8/6k1/4K2R\r\n"));
    {
        Form1 form;
        WindowServices services(form, {.end = [](int) {}});
        WireWindow(form, services);
        QCOMPARE(form.contextMenuPolicy(), Qt::CustomContextMenu);
        QCOMPARE(services.Format(), OutputFormat::Original); // the default
        QCOMPARE(ToggleFromMenu(form), std::optional<bool>(false));
        QCOMPARE(services.Format(), OutputFormat::Standard);
        services.Convert(QFile::encodeName(dir.filePath("legal.fen")).toStdString());
        QTRY_COMPARE(services.Session().Running(), std::size_t{0});
        QVERIFY(ReadFile(dir.filePath("LEGAL.PGN")).contains("[SetUp \"1\"]"));
    }
    // The next start remembers; the menu turns it off again.
    Form1 form;
    WindowServices services(form, {.end = [](int) {}});
    WireWindow(form, services);
    QCOMPARE(services.Format(), OutputFormat::Standard);
    QCOMPARE(ToggleFromMenu(form), std::optional<bool>(true));
    QCOMPARE(services.Format(), OutputFormat::Original);
    services.Convert(QFile::encodeName(dir.filePath("set1.fen")).toStdString());
    QTRY_COMPARE(services.Session().Running(), std::size_t{0});
    QCOMPARE(ReadFile(dir.filePath("SET1.PGN")), WorkedOutput);
    QCOMPARE(QSettings().value("standardFormat").toBool(), false);
}

void TestFormatMenu::keysOpenTheMenu_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
}

void TestFormatMenu::keysOpenTheMenu() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Form1 form;
    WindowServices services(form, {.end = [](int) {}});
    WireWindow(form, services);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QString shown;
    QTimer::singleShot(0, [&shown] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            shown = menu->actions().value(0)->text();
            menu->close();
        }
    });
    QTest::keyClick(&form, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(shown, QStringLiteral("Standard PGN for other programs"));
}

QTEST_MAIN(TestFormatMenu)
#include "test_format_menu.moc"
