// The built program in batch mode with no display: exit statuses, messages on
// standard error, and the files it leaves.

#include "test_files.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Kestrov::Testing;

namespace {

// Run returns this struct with its defaults when the program did not exit normally in time, so a
// hang or crash fails every status comparison, since the expected statuses are 0 to 4.
struct Result {
    int status = -1;
    QByteArray errors;
};

// Runs the program in `folder` as if from a shell with no display at all.
Result Run(const QString& folder, const QStringList& arguments) {
    // Removing these three variables from the inherited environment leaves the child no display
    // and no forced platform, as in a shell without a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(KESTROV_PROGRAM), arguments);
    // A program still running after 60 seconds, or one that crashed, gives the default Result; the
    // exit code and standard error are read only after a normal exit.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardError()};
}

} // namespace

class TestBatch : public QObject {
    Q_OBJECT

  private slots:
    void run_data();
    void run();
    void windowWithoutDisplay();
};

// Each row gives the arguments, the exit status, the exact bytes on standard error, and the files
// the folder must hold afterwards in name order.
void TestBatch::run_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("errors");
    QTest::addColumn<QStringList>("folderAfter");

    // These are the three inputs that run() writes, so a failing row must leave no other file
    // behind.
    const QStringList untouched{"empty.fen", "my set.fen", "set1.fen"};
    // The output is named after the input, upper-cased with the extension PGN, so set1.fen gives
    // SET1.PGN; in name order that upper-case name comes ahead of the lower-case inputs.
    QTest::newRow("converts") << QStringList{"/NOUI", "set1.fen"} << 0 << QByteArray()
                              << QStringList{"SET1.PGN", "empty.fen", "my set.fen", "set1.fen"};
    QTest::newRow("switch in any case, blanks in the path")
        << QStringList{"/nouI", "my set.fen"} << 0 << QByteArray()
        << QStringList{"MY SET.PGN", "empty.fen", "my set.fen", "set1.fen"};
    QTest::newRow("quoted path") << QStringList{"/NOUI", "\"set1.fen\""} << 0 << QByteArray()
                                 << QStringList{"SET1.PGN", "empty.fen", "my set.fen", "set1.fen"};
    QTest::newRow("wrong extension") << QStringList{"/NOUI", "set1.fenx"} << 2
                                     << QByteArray("Please enter a FEN file!\n") << untouched;
    QTest::newRow("the switch alone")
        << QStringList{"/NOUI"} << 2 << QByteArray("Please enter a FEN file!\n") << untouched;
    // empty.fen holds only an empty line and a Site tag, and neither of them gives a record.
    QTest::newRow("nothing to convert")
        << QStringList{"/NOUI", "empty.fen"} << 3
        << QByteArray("Conversion failed due to invalid FEN file!\n") << untouched;
    // The expected text pairs the system's error number with its message.
    QTest::newRow("missing input")
        << QStringList{"/NOUI", "none.fen"} << 1
        << QByteArray("Error 2\nNo such file or directory\n") << untouched;
}

// Each row starts in a fresh temporary folder with the same three inputs.
void TestBatch::run() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, errors);
    QFETCH(QStringList, folderAfter);

    QTemporaryDir dir;
    QVERIFY(WriteFile(dir.filePath("set1.fen"), WorkedExample));
    QVERIFY(WriteFile(dir.filePath("my set.fen"), WorkedExample));
    QVERIFY(WriteFile(dir.filePath("empty.fen"), "\r\n[Site \"x\"]\r\n"));

    const Result result = Run(dir.path(), arguments);
    QCOMPARE(result.status, status);
    QCOMPARE(result.errors, errors);
    // The listing takes only files, hidden ones included, so a stray file left behind would fail
    // the comparison.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), folderAfter);
    // Both convertible inputs hold the worked example, so every PGN file must equal WorkedOutput
    // byte for byte.
    for (const QString& name : folderAfter) {
        if (name.endsWith(".PGN")) {
            QFile output(dir.filePath(name));
            QVERIFY(output.open(QIODevice::ReadOnly));
            QCOMPARE(output.readAll(), WorkedOutput);
        }
    }
}

// Without the /NOUI switch a window is asked for. The folder is empty, so status 4 with one line
// naming the missing display is expected instead of the status 1 a missing input gives.
void TestBatch::windowWithoutDisplay() {
    QTemporaryDir dir;
    const Result result = Run(dir.path(), {"set1.fen"});
    QCOMPARE(result.status, 4);
    QVERIFY2(result.errors.contains("no display"), result.errors.constData());
    QCOMPARE(result.errors.count('\n'), 1);
}

// A GUI-less main lets this test itself run without any display.
QTEST_GUILESS_MAIN(TestBatch)
#include "test_batch.moc"
