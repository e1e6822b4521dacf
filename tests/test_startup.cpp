// The command line: the batch switch and the path after it.

#include "startup.h"

#include <QTest>

using namespace Kestrov;

class TestStartup : public QObject {
    Q_OBJECT

  private slots:
    void commandLine_data();
    void commandLine();
};

// Each row gives a command line, whether it is a batch run, and the path expected then. The rows
// show the switch is five characters, matched in any case and only at the very start. The path is
// taken from the seventh character on, so the one after the switch is dropped whatever it is:
// "/NOUIa.fen" gives ".fen", and a second blank stays.
void TestStartup::commandLine_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<QString>("path");
    QTest::newRow("switch and path")
        << "/NOUI C:\\Problems\\set1.fen" << true << "C:\\Problems\\set1.fen";
    QTest::newRow("any case") << "/noUi a.fen" << true << "a.fen";
    QTest::newRow("quotes stay for the run") << "/NOUI \"my set.fen\"" << true << "\"my set.fen\"";
    QTest::newRow("two blanks keep one") << "/NOUI  a.fen" << true << " a.fen";
    QTest::newRow("no blank loses a character") << "/NOUIa.fen" << true << ".fen";
    QTest::newRow("one character after") << "/NOUI " << true << "";
    QTest::newRow("the switch alone") << "/NOUI" << true << "";
    QTest::newRow("too short") << "/NOU" << false << "";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("not at the head") << " /NOUI a.fen" << false << "";
    QTest::newRow("a path without the switch") << "a.fen" << false << "";
}

void TestStartup::commandLine() {
    QFETCH(QString, commandLine);
    QFETCH(bool, batch);
    QFETCH(QString, path);
    // BatchInputPath is checked only for batch rows, since the other rows give no path to compare.
    QCOMPARE(IsBatchMode(commandLine), batch);
    if (batch)
        QCOMPARE(BatchInputPath(commandLine), path);
}

// QTEST_APPLESS_MAIN runs the test slots without creating a QApplication.
QTEST_APPLESS_MAIN(TestStartup)
#include "test_startup.moc"
