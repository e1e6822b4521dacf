// The conversion run against a fake window: files, messages, progress, endings.

#include "fake_services.h"
#include "module1.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Kestrov;
using Kestrov::Testing::FakeServices;

using namespace Kestrov::Testing;

namespace {

const QString WrongExtension = QStringLiteral("critical Please enter a FEN file!");
const QString NothingToConvert =
    QStringLiteral("exclamation Conversion failed due to invalid FEN file!");

} // namespace

class TestModule1 : public QObject {
    Q_OBJECT

  private slots:
    void convertsBesideTheInput_data();
    void convertsBesideTheInput();
    void outputPath_data();
    void outputPath();
    void wrongExtensionEndsTheProgram_data();
    void wrongExtensionEndsTheProgram();
    void nothingToConvert_data();
    void nothingToConvert();
    void lineTerminators_data();
    void lineTerminators();
    void progressRoundsHalfToEven_data();
    void progressRoundsHalfToEven();
    void failuresReportTheSystemError();
    void existingOutputIsReplacedWhole();
    void programEndDuringRunWritesNothing();
    void runStartedFromThePumpKeepsItsOwnPaths();

  private:
    QTemporaryDir dir_;
    QString Path(const QString& name) const { return dir_.filePath(name); }
};

void TestModule1::convertsBesideTheInput_data() {
    QTest::addColumn<bool>("batchMode");
    QTest::newRow("interactive") << false;
    QTest::newRow("batch") << true;
}

void TestModule1::convertsBesideTheInput() {
    QFETCH(bool, batchMode);
    QTemporaryDir dir;
    WriteFile(dir.filePath("set1.fen"), WorkedExample);

    FakeServices services(batchMode);
    const ExitStatus status =
        Module1::ConvertFile(QLatin1Char('"') + dir.filePath("set1.fen") + u'"', services);

    QCOMPARE(status, ExitWritten);
    QCOMPARE(ReadFile(dir.filePath("SET1.PGN")), WorkedOutput);
    QCOMPARE(Entries(dir.path()), QStringList({"SET1.PGN", "set1.fen"}));
    QCOMPARE(services.progress.last(), QStringLiteral("100 %"));
    QCOMPARE(services.pumps, 6); // one per line
    QCOMPARE(services.endStatus, batchMode ? int(ExitWritten) : -1);
    QVERIFY(!services.log.join('\n').contains("critical"));
}

void TestModule1::outputPath_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::newRow("folder kept") << "/home/ann/Problems/set1.fen"
                                 << "/home/ann/Problems/SET1.PGN";
    QTest::newRow("mixed case") << "a.Fen"
                                << "A.PGN";
    QTest::newRow(".fen folder") << "/tmp/a.fen/b.fen"
                                 << "/tmp/a.fen/B.PGN";
    QTest::newRow("beyond ASCII") << u"/tmp/Études/straße ä.fen"_qs
                                  << u"/tmp/Études/STRASSE Ä.PGN"_qs;
}

void TestModule1::outputPath() {
    QFETCH(QString, input);
    QFETCH(QString, output);
    QCOMPARE(Module1::OutputPathFor(input), output);
}

void TestModule1::wrongExtensionEndsTheProgram_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("fenx") << "set1.fenx";
    QTest::newRow("no extension") << "set1";
    QTest::newRow("empty path") << "";
    QTest::newRow("pgn") << "set1.pgn";
}

void TestModule1::wrongExtensionEndsTheProgram() {
    QFETCH(QString, name);
    FakeServices services(false); // interactive mode too
    const ExitStatus status = Module1::ConvertFile(name.isEmpty() ? name : Path(name), services);
    QCOMPARE(status, ExitWrongExtension);
    QCOMPARE(services.log, QStringList({"progress 0%", WrongExtension, "end 2"}));
}

void TestModule1::nothingToConvert_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("batchMode");
    QTest::newRow("other tags only") << QByteArray("[Site \"x\"]\r\n[Round \"1\"]\r\n") << true;
    QTest::newRow("empty lines only") << QByteArray("\r\n\r\n\r\n") << false;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("9 characters") << QByteArray("[Event1\r\n") << true;
}

void TestModule1::nothingToConvert() {
    QFETCH(QByteArray, input);
    QFETCH(bool, batchMode);
    QTemporaryDir dir;
    WriteFile(dir.filePath("bad.fen"), input);
    WriteFile(dir.filePath("BAD.PGN"), "old output");

    FakeServices services(batchMode);
    QCOMPARE(Module1::ConvertFile(dir.filePath("bad.fen"), services), ExitNothingToConvert);

    QCOMPARE(ReadFile(dir.filePath("BAD.PGN")), QByteArray("old output"));
    QCOMPARE(Entries(dir.path()), QStringList({"BAD.PGN", "bad.fen"}));
    QVERIFY(services.log.contains(NothingToConvert));
    QCOMPARE(services.endStatus, batchMode ? int(ExitNothingToConvert) : -1);
    // The progress keeps its last percentage; only failures reset it.
    QVERIFY(!services.progress.contains("0%"));
}

void TestModule1::lineTerminators_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    const QByteArray record = "[Event1]\r\n[White \"Black to move\"]\r\n[FEN \"1/1\"]\r\n*\r\n";
    QTest::newRow("10 characters are written")
        << QByteArray("[Event12]") << QByteArray("[Event12]\r\n");
    QTest::newRow("LF") << QByteArray("[Event1]\n1/1\n") << record;
    QTest::newRow("lone CR") << QByteArray("[Event1]\r1/1\r") << record;
    QTest::newRow("no final terminator") << QByteArray("[Event1]\r\n1/1") << record;
    QTest::newRow("CR CR LF is an empty line between") << QByteArray("[Event1]\r\r\n1/1") << record;
    QTest::newRow("BOM is part of the first line")
        << QByteArray("\xef\xbb\xbf[Event1]\r\n1/1\r\n")
        << QByteArray("[White \"Black to move\"]\r\n[FEN \"1/1\"]\r\n*\r\n");
}

void TestModule1::lineTerminators() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QTemporaryDir dir;
    WriteFile(dir.filePath("t.fen"), input);
    FakeServices services;
    QCOMPARE(Module1::ConvertFile(dir.filePath("t.fen"), services), ExitWritten);
    QCOMPARE(ReadFile(dir.filePath("T.PGN")), output);
    QCOMPARE(services.progress.last(), QStringLiteral("100 %"));
}

void TestModule1::progressRoundsHalfToEven_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("progress");
    // Eighths of an 8-byte file: 12.5 and 62.5 go down, 37.5 goes up.
    QTest::newRow("eighths") << QByteArray("\n\n\n\n\n[Ev")
                             << QStringList({"12 %", "25 %", "38 %", "50 %", "62 %", "100 %"});
}

void TestModule1::progressRoundsHalfToEven() {
    QFETCH(QByteArray, input);
    QFETCH(QStringList, progress);
    QTemporaryDir dir;
    WriteFile(dir.filePath("p.fen"), input);
    FakeServices services;
    Module1::ConvertFile(dir.filePath("p.fen"), services);
    QCOMPARE(services.progress, progress);
}

void TestModule1::failuresReportTheSystemError() {
    QTemporaryDir dir;
    // The input is missing.
    FakeServices missing(true);
    QCOMPARE(Module1::ConvertFile(dir.filePath("none.fen"), missing), ExitRunFailure);
    QCOMPARE(missing.log, QStringList({"progress 0%",
                                       "critical Error 2\r\nNo such file or directory", "end 1"}));

    // The output name is taken by a folder: nothing is created, the folder stays.
    WriteFile(dir.filePath("set1.fen"), WorkedExample);
    QVERIFY(QDir(dir.path()).mkdir("SET1.PGN"));
    FakeServices blocked(false);
    QCOMPARE(Module1::ConvertFile(dir.filePath("set1.fen"), blocked), ExitRunFailure);
    QVERIFY(blocked.log.last().startsWith("critical Error 21\r\n"));
    QCOMPARE(blocked.progress.last(), QStringLiteral("0%"));
    QCOMPARE(blocked.endStatus, -1);
    QCOMPARE(Entries(dir.path()), QStringList({"SET1.PGN", "set1.fen"}));
    QVERIFY(QFileInfo(dir.filePath("SET1.PGN")).isDir());
}

void TestModule1::existingOutputIsReplacedWhole() {
    QTemporaryDir dir;
    WriteFile(dir.filePath("set1.fen"), WorkedExample);
    WriteFile(dir.filePath("target"), "keep me");
    QVERIFY(QFile::link(dir.filePath("target"), dir.filePath("SET1.PGN")));

    // Twice: the second run overwrites the first without asking.
    for (int run = 0; run < 2; ++run) {
        FakeServices services;
        QCOMPARE(Module1::ConvertFile(dir.filePath("set1.fen"), services), ExitWritten);
    }
    QCOMPARE(ReadFile(dir.filePath("SET1.PGN")), WorkedOutput);
    QVERIFY(!QFileInfo(dir.filePath("SET1.PGN")).isSymLink());
    QCOMPARE(ReadFile(dir.filePath("target")), QByteArray("keep me"));
    QCOMPARE(Entries(dir.path()), QStringList({"SET1.PGN", "set1.fen", "target"}));
}

void TestModule1::programEndDuringRunWritesNothing() {
    QTemporaryDir dir;
    WriteFile(dir.filePath("set1.fen"), WorkedExample);
    WriteFile(dir.filePath("SET1.PGN"), "old output");
    FakeServices services;
    services.onPump = [&] { return services.pumps < 3; }; // Esc during the third line
    Module1::ConvertFile(dir.filePath("set1.fen"), services);
    QCOMPARE(ReadFile(dir.filePath("SET1.PGN")), QByteArray("old output"));
    QCOMPARE(Entries(dir.path()), QStringList({"SET1.PGN", "set1.fen"}));
}

void TestModule1::runStartedFromThePumpKeepsItsOwnPaths() {
    QTemporaryDir dir;
    WriteFile(dir.filePath("first.fen"), WorkedExample);
    WriteFile(dir.filePath("second.fen"), "[Event \"Other\"]\r\n1/1\r\n");
    FakeServices services;
    bool dropped = false;
    services.onPump = [&] {
        if (!dropped) {
            dropped = true; // a second drop arrives while the first file is read
            FakeServices inner;
            Module1::ConvertFile(dir.filePath("second.fen"), inner);
        }
        return true;
    };
    QCOMPARE(Module1::ConvertFile(dir.filePath("first.fen"), services), ExitWritten);
    QCOMPARE(ReadFile(dir.filePath("FIRST.PGN")), WorkedOutput);
    QCOMPARE(
        ReadFile(dir.filePath("SECOND.PGN")),
        QByteArray("[Event \"Other\"]\r\n[White \"Black to move\"]\r\n[FEN \"1/1\"]\r\n*\r\n"));
}

QTEST_GUILESS_MAIN(TestModule1)
#include "test_module1.moc"
