// The built program in batch mode against bad input and a failing system:
// each case checks the message, the exit status, the folder's exact contents
// afterwards and the bytes of an existing ".PGN", which must never be lost.

#include "program_run.h"
#include "qt_files.h"

#include <algorithm>
#include <csignal>
#include <optional>
#include <string_view>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Kestrov;
using Kestrov::Testing::Outcome;
using Kestrov::Testing::ProgramRun;
using Kestrov::Testing::RunProgram;

using namespace Kestrov::QtTesting;

namespace {

// An earlier conversion's output, which a failed run must leave as it is.
const QByteArray OldOutput = "[Event \"Old\"]\r\n[White \"White to move\"]\r\n"
                             "[FEN \"8/8/8/8/8/8/8/K1k5 w\"]\r\n*\r\n";

bool IsRoot() {
    return geteuid() == 0;
}

QStringList Sorted(QStringList names) {
    std::sort(names.begin(), names.end());
    return names;
}

// About a MiB of ordinary records, whole, and the PGN they convert into,
// written out record by record here rather than by the rules.
struct PositionPiece {
    QByteArray input;
    QByteArray output;
};

const PositionPiece& OneMegabyte() {
    static const PositionPiece piece = [] {
        PositionPiece made;
        constexpr char Board[] = "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR";
        for (int i = 0; made.input.size() < (1 << 20); ++i) {
            const QByteArray event = "[Event \"Study " + QByteArray::number(i) + "\"]\r\n";
            made.input +=
                event + "[Site \"Here\"]\r\n[White \"Mate in 2\"]\r\n" + Board + "\r\n\r\n";
            made.output +=
                event + "[White \"White to move\"]\r\n[FEN \"" + Board + " w\"]\r\n*\r\n";
        }
        return made;
    }();
    return piece;
}

// A file of `megabytes` such pieces; returns what it converts into.
QByteArray WriteOrdinaryRecords(const QString& path, int megabytes) {
    const PositionPiece& piece = OneMegabyte();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return "<not written>";
    for (int i = 0; i < megabytes; ++i)
        if (file.write(piece.input) != piece.input.size())
            return "<not written>";
    return piece.output.repeated(megabytes);
}

// A tiny tmpfs mounted for one test and unmounted whatever the test's outcome.
class SmallFileSystem {
  public:
    SmallFileSystem(const QString& folder, const QByteArray& options)
        : folder_(QFile::encodeName(folder)) {
        mounted_ = mount("tmpfs", folder_.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                         (options + ",mode=0755").constData()) == 0;
    }
    ~SmallFileSystem() {
        if (mounted_)
            umount(folder_.constData());
    }
    bool Mounted() const { return mounted_; }

  private:
    QByteArray folder_;
    bool mounted_ = false;
};

// Waits until the child has its input open, that is, it is reading.
bool WaitUntilReading(const ProgramRun& run, const QString& input) {
    const QString target = QFileInfo(input).canonicalFilePath();
    const QString fds = QStringLiteral("/proc/%1/fd").arg(run.Pid());
    while (run.Running()) {
        for (const QString& fd :
             QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            if (QFile::symLinkTarget(fds + u'/' + fd) == target)
                return true;
        usleep(1000);
    }
    return false;
}

// True while the child holds `path` open.
bool HoldsOpen(pid_t pid, const QString& path) {
    const QString target = QFileInfo(path).canonicalFilePath();
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd :
         QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (QFile::symLinkTarget(fds + u'/' + fd) == target)
            return true;
    return false;
}

// The output temporary the child has open in `folder`, as "/proc/PID/fd/N"
// (stat() on it reaches the file), or an empty text. It has no name while it
// is written ("/folder/#1234 (deleted)"), or a short hidden one.
QString OpenTemporary(pid_t pid, const QString& folder) {
    const QByteArray inFolder = QFile::encodeName(QFileInfo(folder).canonicalFilePath()) + '/';
    const QByteArray fds = "/proc/" + QByteArray::number(pid) + "/fd/";
    DIR* entries = opendir(fds.constData());
    if (!entries)
        return {};
    QString found;
    while (const dirent* entry = readdir(entries)) {
        char target[4096];
        const QByteArray link = fds + entry->d_name;
        const ssize_t size = readlink(link.constData(), target, sizeof target);
        const std::string_view name(target, size > 0 ? static_cast<std::size_t>(size) : 0);
        if (!name.starts_with(std::string_view(inFolder.constData(), inFolder.size())))
            continue;
        const std::string_view inside = name.substr(inFolder.size());
        if ((inside.starts_with('#') && inside.ends_with(" (deleted)")) ||
            (inside.starts_with('.') && inside.ends_with(".tmp"))) {
            found = QFile::decodeName(link);
            break;
        }
    }
    closedir(entries);
    return found;
}

// Waits until the child has its output temporary open, that is, it has
// started to write its output; gives its "/proc/PID/fd/N".
QString WaitUntilWriting(const ProgramRun& run, const QString& folder) {
    while (run.Running()) {
        if (const QString temporary = OpenTemporary(run.Pid(), folder); !temporary.isEmpty())
            return temporary;
        usleep(1000);
    }
    return {};
}

QString Strace() {
    return QStandardPaths::findExecutable("strace");
}

// A wrapper that runs the program as on a file system without unnamed files
// (vfat, exFAT, CIFS): its temporaries have names from the start. `settings`
// go into its environment too.
QStringList NamedTemporaries(const QStringList& settings = {}) {
    return QStringList{QStandardPaths::findExecutable("env"),
                       QStringLiteral("LD_PRELOAD=" KESTROV_NAMED_TEMPORARIES)} +
           settings;
}

} // namespace

class TestFaults : public QObject {
    Q_OBJECT

  private slots:
    void badInput_data();
    void badInput();
    void binaryInput();
    void outputNameIsADirectory();
    void outputNameIsALink_data();
    void outputNameIsALink();
    void diskFull_data();
    void diskFull();
    void writeFailsOnTheSecondBlock();
    void oneHugeLineWithoutTerminator();
    void writeBackOnlyForTheOutput();
    void unusualPaths_data();
    void unusualPaths();
    void stoppedBySignal_data();
    void stoppedBySignal();
    void inputChangedWhileRead_data();
    void inputChangedWhileRead();
    void inputIsAFifo();
    void endlessLine();
    void endlessLineStopsAtItsLimit_data();
    void endlessLineStopsAtItsLimit();
    void signalBetweenLinkAndRename_data();
    void signalBetweenLinkAndRename();
    void folderFlushFails();
    void attributesCannotBeKept_data();
    void attributesCannotBeKept();
    void failureBesideTheRules_data();
    void failureBesideTheRules();
    void writableButUnreadableFolder();
    void longNames_data();
    void longNames();
    void folderMovedDuringRun_data();
    void folderMovedDuringRun();
    void staleTemporaries();
    void namedTemporaryIsLockedBeforeTheSweepSeesIt();
    void killedBeforeItsLock();
    void permissionsKept_data();
    void permissionsKept();
    void largeAccessControlListKept();
    void userAttributesKept();
    void temporaryIsNeverWiderThanTheReplacedFile();
    void neverWiderThanBefore_data();
    void neverWiderThanBefore();
};

void TestFaults::badInput_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("errors");

    QTest::newRow("input is a directory")
        << "directory" << QByteArray("kestrov: set.fen: Error 21 Is a directory\n");
    // There reading a directory fails differently; the message must not.
    QTest::newRow("input is a directory on a tmpfs")
        << "directory on a tmpfs" << QByteArray("kestrov: set.fen: Error 21 Is a directory\n");
    QTest::newRow("input is missing")
        << "missing" << QByteArray("kestrov: set.fen: Error 2 No such file or directory\n");
    QTest::newRow("input is unreadable")
        << "unreadable" << QByteArray("kestrov: set.fen: Error 13 Permission denied\n");
    QTest::newRow("folder is read-only")
        << "read-only folder" << QByteArray("kestrov: set.fen: Error 13 Permission denied\n");
}

void TestFaults::badInput() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, errors);
    if ((kind == "unreadable" || kind == "read-only folder") && IsRoot())
        QSKIP("root reads and writes whatever the permissions say");

    QTemporaryDir dir;
    QString folder = dir.path();
    std::optional<SmallFileSystem> small;
    if (kind == "directory on a tmpfs") {
        if (!IsRoot())
            QSKIP("mounting a small file system needs root");
        folder = dir.filePath("small");
        QVERIFY(QDir(dir.path()).mkdir("small"));
        if (!small.emplace(folder, "size=256k").Mounted())
            QSKIP(qPrintable(QStringLiteral("could not mount a tmpfs: %1").arg(qt_error_string())));
    }

    const QString input = folder + "/set.fen";
    QVERIFY(WriteFile(folder + "/SET.PGN", OldOutput));
    QStringList before{"SET.PGN"};
    if (kind.startsWith("directory")) {
        QVERIFY(QDir(folder).mkdir("set.fen"));
        before << "set.fen";
    } else if (kind != "missing") {
        QVERIFY(WriteFile(input, WorkedExample));
        before << "set.fen";
    }
    if (kind == "unreadable")
        QVERIFY(QFile::setPermissions(input, QFile::WriteOwner));
    if (kind == "read-only folder")
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));

    const Outcome outcome = RunProgram(folder, {"/NOUI", "set.fen"});
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(outcome.errors, errors);
    QCOMPARE(outcome.status, 1);
    QCOMPARE(Entries(folder), Sorted(before));
    QCOMPARE(ReadFile(folder + "/SET.PGN"), OldOutput);
}

// Binary noise as a position file: NUL bytes, stray CRs and LFs and long runs
// without a line end, a few MiB of it, so that lines also cross the reader's
// block boundaries. The noise holds no "[" and no "/", so none of its lines
// is a tag or a position; records put between its runs are the output.
void TestFaults::binaryInput() {
    QByteArray bytes;
    QByteArray expected;
    std::uint32_t seed = 12345;
    for (int record = 0; record < 48; ++record) {
        for (int i = 0; i < 65536; ++i) {
            seed = seed * 1664525u + 1013904223u; // the same noise every run
            const char byte = static_cast<char>(seed >> 24);
            bytes += byte == '[' || byte == '/' ? '\0' : byte;
        }
        const QByteArray event = "[Event \"Noise " + QByteArray::number(record) + "\"]";
        bytes += "\r\n" + event + "\r\n8/8/8/8/8/8/6k1/4K2R\r\n";
        expected +=
            event + "\r\n[White \"Black to move\"]\r\n[FEN \"8/8/8/8/8/8/6k1/4K2R\"]\r\n*\r\n";
    }
    QTemporaryDir dir;
    const QString input = dir.filePath("noise.fen");
    QVERIFY(WriteFile(input, bytes));
    QVERIFY(WriteFile(dir.filePath("NOISE.PGN"), OldOutput));

    const Outcome outcome = RunProgram(dir.path(), {"/NOUI", "noise.fen"});
    QCOMPARE(outcome.errors, QByteArray());
    QCOMPARE(outcome.status, 0);
    QVERIFY(ReadFile(dir.filePath("NOISE.PGN")) == expected);
    QCOMPARE(Entries(dir.path()), QStringList({"NOISE.PGN", "noise.fen"}));
    QVERIFY(ReadFile(input) == bytes);
}

// Renaming over a directory fails; the directory and its contents stay.
void TestFaults::outputNameIsADirectory() {
    QTemporaryDir dir;
    QVERIFY(WriteFile(dir.filePath("set1.fen"), WorkedExample));
    QVERIFY(QDir(dir.path()).mkpath("SET1.PGN/inside"));

    const Outcome outcome = RunProgram(dir.path(), {"/NOUI", "set1.fen"});
    QCOMPARE(outcome.errors, QByteArray("kestrov: set1.fen: Error 21 Is a directory\n"));
    QCOMPARE(outcome.status, 1);
    QCOMPARE(Entries(dir.path()), QStringList({"SET1.PGN", "set1.fen"}));
    QCOMPARE(Entries(dir.filePath("SET1.PGN")), QStringList{"inside"});
}

void TestFaults::outputNameIsALink_data() {
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("link to a file") << true;
    QTest::newRow("dangling link") << false;
}

// The link is replaced by the new output; what it pointed to is never written.
void TestFaults::outputNameIsALink() {
    QFETCH(bool, targetExists);
    QTemporaryDir dir;
    QVERIFY(WriteFile(dir.filePath("set1.fen"), WorkedExample));
    if (targetExists)
        QVERIFY(WriteFile(dir.filePath("target.pgn"), OldOutput));
    QVERIFY(QFile::link("target.pgn", dir.filePath("SET1.PGN")));

    const Outcome outcome = RunProgram(dir.path(), {"/NOUI", "set1.fen"});
    QCOMPARE(outcome.errors, QByteArray());
    QCOMPARE(outcome.status, 0);
    QVERIFY(!QFileInfo(dir.filePath("SET1.PGN")).isSymLink());
    QCOMPARE(ReadFile(dir.filePath("SET1.PGN")), WorkedOutput);
    if (targetExists) {
        QCOMPARE(Entries(dir.path()), QStringList({"SET1.PGN", "set1.fen", "target.pgn"}));
        QCOMPARE(ReadFile(dir.filePath("target.pgn")), OldOutput);
    } else {
        QCOMPARE(Entries(dir.path()), QStringList({"SET1.PGN", "set1.fen"}));
    }
}

void TestFaults::diskFull_data() {
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<int>("inputKiB");

    // About 150 KiB of input leaves about 100 KiB for an output of about 180 KiB.
    QTest::newRow("the output does not fit") << QByteArray("size=256k") << 150;
    // The folder, the input and the old output take the three file entries.
    QTest::newRow("no file entry left") << QByteArray("size=256k,nr_inodes=3") << 1;
}

void TestFaults::diskFull() {
    QFETCH(QByteArray, options);
    QFETCH(int, inputKiB);
    if (!IsRoot())
        QSKIP("mounting a small file system needs root");
    QTemporaryDir dir;
    const QString mountPoint = dir.filePath("small");
    QVERIFY(QDir(dir.path()).mkdir("small"));
    const SmallFileSystem small(mountPoint, options);
    if (!small.Mounted())
        QSKIP(qPrintable(QStringLiteral("could not mount a tmpfs: %1").arg(qt_error_string())));

    QByteArray input;
    for (int i = 0; input.size() < inputKiB * 1024; ++i)
        input += "[Event \"Study " + QByteArray::number(i) + "\"]\r\n[White \"Mate in 2\"]\r\n" +
                 "8/8/8/8/8/8/6k1/4K2R\r\n";
    QVERIFY(WriteFile(mountPoint + "/set1.fen", input));
    QVERIFY(WriteFile(mountPoint + "/SET1.PGN", OldOutput));

    const Outcome outcome = RunProgram(mountPoint, {"/NOUI", "set1.fen"});
    QCOMPARE(outcome.errors, QByteArray("kestrov: set1.fen: Error 28 No space left on device\n"));
    QCOMPARE(outcome.status, 1);
    QCOMPARE(Entries(mountPoint), QStringList({"SET1.PGN", "set1.fen"}));
    QCOMPARE(ReadFile(mountPoint + "/SET1.PGN"), OldOutput);
    QVERIFY(ReadFile(mountPoint + "/set1.fen") == input);
}

// The output goes to disk in blocks of 2 MiB; a file size limit (ulimit -f)
// of one and a quarter blocks makes the second block's write fail, as a disk
// that fills up in the middle of a run would. The limit's signal, SIGXFSZ, must not
// end the program.
void TestFaults::writeFailsOnTheSecondBlock() {
    constexpr rlim_t Limit = 2560 * 1024;
    QTemporaryDir dir;
    QByteArray input;
    for (int i = 0; input.size() < 4 * 1024 * 1024; ++i)
        input += "[Event \"Study " + QByteArray::number(i) + "\"]\r\n[White \"Mate in 2\"]\r\n" +
                 "8/8/8/8/8/8/6k1/4K2R\r\n";
    QVERIFY(WriteFile(dir.filePath("set1.fen"), input));
    QVERIFY(WriteFile(dir.filePath("SET1.PGN"), OldOutput));

    const Outcome outcome = RunProgram(dir.path(), {"/NOUI", "set1.fen"}, Limit);
    QCOMPARE(outcome.signal, 0);
    QCOMPARE(outcome.errors, QByteArray("kestrov: set1.fen: Error 27 File too large\n"));
    QCOMPARE(outcome.status, 1);
    QCOMPARE(Entries(dir.path()), QStringList({"SET1.PGN", "set1.fen"}));
    QCOMPARE(ReadFile(dir.filePath("SET1.PGN")), OldOutput);

    // Without the limit the same file converts.
    QCOMPARE(RunProgram(dir.path(), {"/NOUI", "set1.fen"}).status, 0);
    QVERIFY(ReadFile(dir.filePath("SET1.PGN")).size() > qint64(Limit));
}

// 200 MB of one position line with no terminator: one record, and the memory
// it takes stays bounded (64 MiB) whatever the line's length: the line waits
// in a scratch file until its end shows what to write before it.
void TestFaults::oneHugeLineWithoutTerminator() {
    constexpr qint64 LineBytes = 200'000'000;
    const QByteArray piece = QByteArray("8/").repeated(1 << 19); // 1 MiB
    QTemporaryDir dir;
    {
        QFile file(dir.filePath("long.fen"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (qint64 left = LineBytes; left > 0; left -= piece.size())
            QVERIFY(file.write(piece.constData(), std::min<qint64>(left, piece.size())) > 0);
    }

    const Outcome outcome = RunProgram(dir.path(), {"/NOUI", "long.fen"});
    QCOMPARE(outcome.errors, QByteArray());
    QCOMPARE(outcome.status, 0);
    QCOMPARE(Entries(dir.path()), QStringList({"LONG.PGN", "long.fen"}));

    const QByteArray head = "[White \"Black to move\"]\r\n[FEN \"";
    const QByteArray tail = "\"]\r\n*\r\n";
    QFile output(dir.filePath("LONG.PGN"));
    QVERIFY(output.open(QIODevice::ReadOnly));
    QCOMPARE(output.size(), head.size() + LineBytes + tail.size());
    QCOMPARE(output.read(head.size()), head);
    for (qint64 left = LineBytes; left > 0; left -= piece.size()) {
        const QByteArray got = output.read(std::min<qint64>(left, piece.size()));
        QVERIFY2(got == piece.left(got.size()), "the line in the FEN tag differs");
    }
    QCOMPARE(output.readAll(), tail);

    const double peakMiB = outcome.peakKiB / 1024.0;
    const double lineMiB = LineBytes / 1048576.0;
    qInfo("peak memory %.0f MiB for a line of %.0f MiB (%.2f times)", peakMiB, lineMiB,
          peakMiB / lineMiB);
#ifndef KESTROV_SANITIZE
    // Sanitizer builds keep freed memory and are not measured.
    QVERIFY2(peakMiB <= 64, qPrintable(QString::number(peakMiB)));
#endif
    Q_UNUSED(lineMiB);
}

// The output's bytes are pushed towards the disk as they are written
// (sync_file_range), so that the flush at the end has little left; a long
// line's scratch file, read back once and thrown away, is not: on a USB
// stick that would double the writes. strace names each call's file; the
// output's is the one that becomes LONG.PGN.
void TestFaults::writeBackOnlyForTheOutput() {
    if (Strace().isEmpty())
        QSKIP("strace is not installed");
    QTemporaryDir dir;
    // 20 MiB of one position line: 8 MiB in memory, the rest in a scratch file.
    QVERIFY(WriteFile(dir.filePath("long.fen"), QByteArray("8/").repeated(10 << 20)));
    const QString log = dir.filePath("trace.log");
    const Outcome outcome =
        RunProgram(dir.path(), {"/NOUI", "long.fen"}, 0,
                   {Strace(), "-f", "-qq", "-y", "-o", log, "-e", "trace=sync_file_range"});
    QCOMPARE(outcome.errors, QByteArray());
    QCOMPARE(outcome.status, 0);
    struct stat output {};
    QCOMPARE(stat(QFile::encodeName(dir.filePath("LONG.PGN")).constData(), &output), 0);

    // "sync_file_range(3</folder/#1234>(deleted), 0, 1048576, ...": an
    // unnamed file, by its inode number.
    const QByteArray outputFile = "/#" + QByteArray::number(quint64(output.st_ino)) + '>';
    int forOutput = 0;
    QByteArrayList others;
    for (const QByteArray& line : ReadFile(log).split('\n')) {
        const qsizetype call = line.indexOf("sync_file_range(");
        if (call < 0)
            continue;
        const QByteArray file = line.mid(call, line.indexOf('>', call) + 1 - call);
        if (file.endsWith(outputFile))
            ++forOutput;
        else
            others << line;
    }
    QVERIFY2(others.isEmpty(), others.join('\n').constData());
    QVERIFY(forOutput >= 10);
}

void TestFaults::unusualPaths_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("output");

    QTest::newRow("blanks") << "my problems"
                            << "set one.fen"
                            << "my problems/set one.fen"
                            << "SET ONE.PGN";
    QTest::newRow("two blanks in a row, leading blank") << "  two  blanks"
                                                        << " set  two.fen"
                                                        << "  two  blanks/ set  two.fen"
                                                        << " SET  TWO.PGN";
    QTest::newRow("quoted path with blanks") << "my problems"
                                             << "set one.fen"
                                             << "\"my problems/set one.fen\""
                                             << "SET ONE.PGN";
    QTest::newRow("single quotes") << "Ann's sets"
                                   << "o'clock.fen"
                                   << "Ann's sets/o'clock.fen"
                                   << "O'CLOCK.PGN";
    // One character for one: "ß" has no single upper-case letter and stays.
    QTest::newRow("non-ASCII") << "Études d'échecs"
                               << "ströme ß ǆ.fen"
                               << "Études d'échecs/ströme ß ǆ.fen"
                               << "STRÖME ß Ǆ.PGN";
    QTest::newRow("non-ASCII, wider than two bytes") << "象棋"
                                                     << "残局 ♞.fen"
                                                     << "象棋/残局 ♞.fen"
                                                     << "残局 ♞.PGN";
    QTest::newRow("absolute path") << "ü x"
                                   << "a.Fen"
                                   << "<absolute>"
                                   << "A.PGN";
    // Quotes are legal in file names: a path that names a file as given is
    // that file, quotes and all, and never a sibling without them.
    QTest::newRow("double quote in the file name") << "plain"
                                                   << "say \"hi\".fen"
                                                   << "plain/say \"hi\".fen"
                                                   << "SAY \"HI\".PGN";
    QTest::newRow("double quote in the folder name") << "the \"best\""
                                                     << "a.fen"
                                                     << "the \"best\"/a.fen"
                                                     << "A.PGN";
    QTest::newRow("double quotes, with a sibling named without them")
        << "sets"
        << "Study \"Bristol\".fen"
        << "sets/Study \"Bristol\".fen"
        << "STUDY \"BRISTOL\".PGN";
}

void TestFaults::unusualPaths() {
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, argument);
    QFETCH(QString, output);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(folder));
    const QString inFolder = dir.filePath(folder);
    QVERIFY(WriteFile(inFolder + u'/' + name, WorkedExample));
    const QString sibling = QString(name).remove(u'"');
    const bool hasSibling =
        QTest::currentDataTag() == QByteArray("double quotes, with a sibling named without them");
    if (hasSibling)
        QVERIFY(WriteFile(inFolder + u'/' + sibling, "[Event \"Other\"]\r\n1/1\r\n"));
    if (argument == "<absolute>")
        argument = inFolder + u'/' + name;

    const Outcome outcome = RunProgram(dir.path(), {"/NOUI", argument});
    QCOMPARE(outcome.errors, QByteArray());
    QCOMPARE(outcome.status, 0);
    QCOMPARE(Entries(inFolder),
             hasSibling ? Sorted({name, sibling, output}) : Sorted({name, output}));
    QCOMPARE(ReadFile(inFolder + u'/' + output), WorkedOutput);
    QCOMPARE(Entries(dir.path()), QStringList{folder});
}

void TestFaults::stoppedBySignal_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("whileWriting");

    for (const auto& [signal, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"},
                                       std::pair{SIGHUP, "SIGHUP"}}) {
        QTest::addRow("%s while reading", name) << signal << false;
        QTest::addRow("%s while writing", name) << signal << true;
    }
    // Every other signal that ends a process, and SIGKILL, which no program
    // can catch.
    for (const auto& [signal, name] :
         {std::pair{SIGQUIT, "SIGQUIT"}, std::pair{SIGUSR1, "SIGUSR1"},
          std::pair{SIGUSR2, "SIGUSR2"}, std::pair{SIGALRM, "SIGALRM"},
          std::pair{SIGPIPE, "SIGPIPE"}, std::pair{SIGVTALRM, "SIGVTALRM"},
          std::pair{SIGXCPU, "SIGXCPU"}, std::pair{SIGKILL, "SIGKILL"}})
        QTest::addRow("%s while writing", name) << signal << true;
}

// A large conversion stopped by a signal: the program ends by that signal, the
// old ".PGN" stays as it was and no temporary is left behind.
void TestFaults::stoppedBySignal() {
    QFETCH(int, signal);
    QFETCH(bool, whileWriting);

    static QTemporaryDir shared;
    const QString big = shared.filePath("big.fen");
    static QByteArray expected;
    if (!QFile::exists(big))
        expected = WriteOrdinaryRecords(big, 120);

    // A signal meant for the write phase may come after the output is already
    // in place on a fast machine; such a round proves nothing and is repeated.
    constexpr int Rounds = 5;
    for (int round = 0; round < Rounds; ++round) {
        QTemporaryDir dir;
        QVERIFY(::link(QFile::encodeName(big).constData(),
                       QFile::encodeName(dir.filePath("big.fen")).constData()) == 0);
        QVERIFY(WriteFile(dir.filePath("BIG.PGN"), OldOutput));

        ProgramRun run(dir.path(), {"/NOUI", "big.fen"});
        const bool caught = whileWriting ? !WaitUntilWriting(run, dir.path()).isEmpty()
                                         : WaitUntilReading(run, dir.filePath("big.fen"));
        QVERIFY2(caught, "the program ended before the signal could be sent");
        kill(run.Pid(), signal);
        const Outcome outcome = run.Wait();

        QCOMPARE(outcome.errors, QByteArray());
        QCOMPARE(Entries(dir.path()), QStringList({"BIG.PGN", "big.fen"}));
        const QByteArray after = ReadFile(dir.filePath("BIG.PGN"));
        if (after == OldOutput) {
            QCOMPARE(outcome.signal, signal);
            return;
        }
        // Too late: the new output must then be in place whole.
        qInfo("round %d: the output was in place before the signal came", round + 1);
        QVERIFY(after == expected);
    }
    QFAIL("every round finished writing before the signal arrived");
}

void TestFaults::inputChangedWhileRead_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("shortened to its first MiB (truncate -s)") << "shorten";
    QTest::newRow("rewritten with a small file (cp small.fen big.fen)") << "rewrite";
    QTest::newRow("grown at its end") << "append";
}

// Another program changes the input while the run reads it: the run stops it
// in the middle of its read (SIGSTOP), changes the file and lets it go on.
// The run fails with a clear message; the old ".PGN" stays and no temporary
// is left.
void TestFaults::inputChangedWhileRead() {
    QFETCH(QString, change);
    QTemporaryDir dir;
    const QString big = dir.filePath("big.fen");
    // A stop that comes after the whole input was read proves nothing and the
    // round is repeated.
    constexpr int Rounds = 5;
    for (int round = 0; round < Rounds; ++round) {
        const QByteArray before = WriteOrdinaryRecords(big, 40); // what it converts into
        QVERIFY(WriteFile(dir.filePath("BIG.PGN"), OldOutput));

        ProgramRun run(dir.path(), {"/NOUI", "big.fen"});
        // Writing shows that the input was measured and is being read; its
        // open alone does not (the measuring follows it).
        QVERIFY2(!WaitUntilWriting(run, dir.path()).isEmpty(),
                 "the program ended before it could be stopped");
        kill(run.Pid(), SIGSTOP);
        siginfo_t info{};
        QCOMPARE(waitid(P_PID, static_cast<id_t>(run.Pid()), &info, WSTOPPED | WNOWAIT), 0);
        // What the changed input converts into, whole: the shortened one ends
        // at a record's end, and the worked example follows the last record.
        QByteArray after = WorkedOutput;
        if (change == "shorten") {
            QVERIFY(QFile::resize(big, OneMegabyte().input.size()));
            after = OneMegabyte().output;
        } else {
            if (change == "append")
                after = before + WorkedOutput;
            QFile file(big);
            QVERIFY(file.open(change == "rewrite" ? QIODevice::WriteOnly | QIODevice::Truncate
                                                  : QIODevice::Append));
            QVERIFY(file.write(WorkedExample) == WorkedExample.size());
        }
        kill(run.Pid(), SIGCONT);
        const Outcome outcome = run.Wait();

        QCOMPARE(Entries(dir.path()), QStringList({"BIG.PGN", "big.fen"}));
        if (outcome.status == 0) {
            // Stopped before it measured its input or after its last read: what
            // it wrote is the new input or the old one, whole.
            qInfo("round %d: the run saw only one version of its input", round + 1);
            const QByteArray output = ReadFile(dir.filePath("BIG.PGN"));
            QVERIFY(output == before || output == after);
            continue;
        }
        QCOMPARE(outcome.errors,
                 QByteArray("kestrov: big.fen: Error 116 The file changed while it was read\n"));
        QCOMPARE(outcome.status, 1);
        QCOMPARE(ReadFile(dir.filePath("BIG.PGN")), OldOutput);
        return;
    }
    QFAIL("every round read the whole input before it could be changed");
}

// A FIFO has no size to compare: what its writer sends converts.
void TestFaults::inputIsAFifo() {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("piped.fen");
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    ProgramRun run(dir.path(), {"/NOUI", "piped.fen"});
    {
        // Opening for writing waits for the program to open it for reading.
        QFile writer(fifo);
        QVERIFY(writer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        for (int i = 0; i < 2; ++i) {
            QVERIFY(writer.write(WorkedExample) == WorkedExample.size());
            QVERIFY(writer.flush());
        }
    }
    const Outcome outcome = run.Wait();
    QCOMPARE(outcome.errors, QByteArray());
    QCOMPARE(outcome.status, 0);
    QCOMPARE(ReadFile(dir.filePath("PIPED.PGN")), WorkedOutput + WorkedOutput);
}

// The bytes the child has read so far, from any file (a device such as
// /dev/zero keeps no position to ask instead).
qint64 BytesRead(pid_t pid) {
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = io.readLine(); !line.isEmpty(); line = io.readLine())
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// The child's peak resident memory so far, in KiB.
long PeakKiB(pid_t pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// /dev/zero linked as a position file: one endless line. The run keeps
// reading, in bounded memory; once 60 MB are read (short of the line's
// bound) it is stopped (SIGTERM) and leaves nothing behind.
void TestFaults::endlessLine() {
    QTemporaryDir dir;
    QVERIFY(QFile::link("/dev/zero", dir.filePath("zero.fen")));
    ProgramRun run(dir.path(), {"/NOUI", "zero.fen"});
    constexpr qint64 Read = 60'000'000;
    while (run.Running() && BytesRead(run.Pid()) < Read)
        usleep(1000);
    const long peakKiB = PeakKiB(run.Pid());
    kill(run.Pid(), SIGTERM);
    const Outcome outcome = run.Wait();
    QCOMPARE(outcome.errors, QByteArray());
    QCOMPARE(outcome.status, -1);
    QCOMPARE(outcome.signal, SIGTERM);
    QCOMPARE(Entries(dir.path()), QStringList{"zero.fen"});
    qInfo("peak memory %.1f MiB after 60 MB of one line", peakKiB / 1024.0);
#ifndef KESTROV_SANITIZE
    QVERIFY2(peakKiB > 0 && peakKiB <= 64 * 1024, qPrintable(QString::number(peakKiB)));
#endif
}

void TestFaults::endlessLineStopsAtItsLimit_data() {
    QTest::addColumn<QString>("start"); // what the FIFO's line starts with, then bytes for ever
    QTest::newRow("a device (/dev/zero)") << QString();
    QTest::newRow("a FIFO fed for ever") << "";
    QTest::newRow("an Event tag line fed for ever") << "[Event \"";
    QTest::newRow("an Ask tag line fed for ever") << "[Ask \"";
    QTest::newRow("a line the rules pass over, fed for ever") << "[Site \"";
}

// An endless line from a device or a pipe, whatever it starts with, stops at
// 64 MiB: there the run fails, and leaves nothing, having kept at most that
// much of it beside the input and written at most that much of the output.
// A file size limit of 96 MiB on the run guards the disk, and would fail a
// run that went on with another message. A file on a disk bounds its lines
// itself (see oneHugeLineWithoutTerminator).
void TestFaults::endlessLineStopsAtItsLimit() {
    QFETCH(QString, start);
    QTemporaryDir dir;
    const QString input = dir.filePath("zero.fen");
    QProcess feeder;
    if (!start.isNull()) {
        QCOMPARE(mkfifo(QFile::encodeName(input).constData(), 0600), 0);
        // The shell's open for writing waits for the program's for reading.
        feeder.start("sh", {"-c", "{ printf '%s' \"$1\"; exec tr '\\0' x </dev/zero; } >\"$0\"",
                            input, start});
    } else {
        QVERIFY(QFile::link("/dev/zero", input));
    }
    QVERIFY(WriteFile(dir.filePath("ZERO.PGN"), OldOutput));
    const Outcome outcome = RunProgram(dir.path(), {"/NOUI", "zero.fen"}, rlim_t{96} << 20);
    feeder.kill(); // ended already by SIGPIPE, unless the program never read
    feeder.waitForFinished(-1);

    QCOMPARE(outcome.errors,
             QByteArray("kestrov: zero.fen: Error 27 A line of the input is longer than 64 MiB\n"));
    QCOMPARE(outcome.status, 1);
    QCOMPARE(Entries(dir.path()), QStringList({"ZERO.PGN", "zero.fen"}));
    QCOMPARE(ReadFile(dir.filePath("ZERO.PGN")), OldOutput);
}

void TestFaults::signalBetweenLinkAndRename_data() {
    QTest::addColumn<int>("signal");
    for (const auto& [signal, name] :
         {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGQUIT, "SIGQUIT"},
          std::pair{SIGUSR1, "SIGUSR1"}, std::pair{SIGUSR2, "SIGUSR2"},
          std::pair{SIGALRM, "SIGALRM"}, std::pair{SIGPIPE, "SIGPIPE"},
          std::pair{SIGVTALRM, "SIGVTALRM"}, std::pair{SIGXCPU, "SIGXCPU"}})
        QTest::addRow("%s", name) << signal;
}

// The one moment a temporary has a name: complete, linked, and about to be
// renamed over the target. strace delivers the signal just as the rename is
// asked for (and fails that rename); the program ends by the signal and its
// temporary goes with it.
void TestFaults::signalBetweenLinkAndRename() {
    QFETCH(int, signal);
    if (Strace().isEmpty())
        QSKIP("strace is not installed");
    QTemporaryDir dir;
    QVERIFY(WriteFile(dir.filePath("set1.fen"), WorkedExample));
    QVERIFY(WriteFile(dir.filePath("SET1.PGN"), OldOutput));
    const QString renames = "rename,renameat,renameat2";
    const Outcome outcome =
        RunProgram(dir.path(), {"/NOUI", "set1.fen"}, 0,
                   {Strace(), "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + renames, "-e",
                    QStringLiteral("inject=%1:error=EINTR:signal=%2").arg(renames).arg(signal)});
    QCOMPARE(outcome.signal, signal);
    QCOMPARE(Entries(dir.path()), QStringList({"SET1.PGN", "set1.fen"}));
    QCOMPARE(ReadFile(dir.filePath("SET1.PGN")), OldOutput);
}

// The folder's flush after the rename fails (EIO, injected by strace into the
// second fsync; the first is the file's): the new name may not survive a
// crash, and the run says so, unlike the failures that keep the old file.
void TestFaults::folderFlushFails() {
    if (Strace().isEmpty())
        QSKIP("strace is not installed");
    QTemporaryDir dir;
    QVERIFY(WriteFile(dir.filePath("set1.fen"), WorkedExample));
    QVERIFY(WriteFile(dir.filePath("SET1.PGN"), OldOutput));
    const Outcome outcome = RunProgram(dir.path(), {"/NOUI", "set1.fen"}, 0,
                                       {Strace(), "-f", "-qq", "-o", "/dev/null", "-e",
                                        "trace=fsync", "-e", "inject=fsync:error=EIO:when=2"});
    QCOMPARE(outcome.errors,
             QByteArray("kestrov: set1.fen: Error 5 Input/output error (the new .PGN is in place, "
                        "but may not survive a crash: it could not be flushed to the disk)\n"));
    QCOMPARE(outcome.status, 1);
    QCOMPARE(Entries(dir.path()), QStringList({"SET1.PGN", "set1.fen"}));
    QCOMPARE(ReadFile(dir.filePath("SET1.PGN")), WorkedOutput);
}

void TestFaults::attributesCannotBeKept_data() {
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QStringList>("straceOptions");
    QTest::newRow("the permission bits")
        << "mode" << QStringList({"-e", "trace=fchmod", "-e", "inject=fchmod:error=EIO"});
    QTest::newRow("the access control list")
        << "acl" << QStringList({"-e", "trace=fsetxattr", "-e", "inject=fsetxattr:error=EIO"});
    QTest::newRow("a user attribute")
        << "user" << QStringList({"-e", "trace=fsetxattr", "-e", "inject=fsetxattr:error=ENOSPC"});
}

// The new .PGN cannot be given what the old one has (a failure injected by
// strace): the run fails before it writes, and the old file stays as it was.
void TestFaults::attributesCannotBeKept() {
    QFETCH(QString, kept);
    QFETCH(QStringList, straceOptions);
    if (Strace().isEmpty())
        QSKIP("strace is not installed");
    QTemporaryDir dir;
    const QByteArray output = QFile::encodeName(dir.filePath("SET1.PGN"));
    QVERIFY(WriteFile(dir.filePath("set1.fen"), WorkedExample));
    QVERIFY(WriteFile(dir.filePath("SET1.PGN"), OldOutput));
    QCOMPARE(chmod(output.constData(), 0640), 0);
    QByteArray error = "Input/output error";
    if (kept == "acl") {
        // Owner rw, user 65534 r, group none, mask r, others none.
        const QByteArray acl = QByteArray::fromHex("02000000"
                                                   "01000600ffffffff"
                                                   "02000400feff0000"
                                                   "04000000ffffffff"
                                                   "10000400ffffffff"
                                                   "20000000ffffffff");
        if (setxattr(output.constData(), "system.posix_acl_access", acl.constData(),
                     static_cast<size_t>(acl.size()), 0) != 0)
            QSKIP(qPrintable("this file system has no access control lists: " + qt_error_string()));
    }
    if (kept == "user") {
        if (setxattr(output.constData(), "user.checksum", "1a2b", 4, 0) != 0)
            QSKIP(qPrintable("this file system keeps no user attributes: " + qt_error_string()));
        error = "No space left on device";
    }

    const Outcome outcome =
        RunProgram(dir.path(), {"/NOUI", "set1.fen"}, 0,
                   QStringList({Strace(), "-f", "-qq", "-o", "/dev/null"}) + straceOptions);
    QCOMPARE(outcome.errors, "kestrov: set1.fen: Error " +
                                 QByteArray(kept == "user" ? "28 " : "5 ") + error +
                                 " (the new .PGN could not be given the permissions and "
                                 "attributes of the old one)\n");
    QCOMPARE(outcome.status, 1);
    QCOMPARE(Entries(dir.path()), QStringList({"SET1.PGN", "set1.fen"}));
    QCOMPARE(ReadFile(dir.filePath("SET1.PGN")), OldOutput);
}

void TestFaults::failureBesideTheRules_data() {
    QTest::addColumn<QStringList>("straceOptions");

    // The output reaches the disk as it grows (40 MB of input makes more
    // than one flush), written while the rules go on.
    QTest::newRow("a flush as the output grows")
        << QStringList({"-e", "trace=fsync", "-e", "inject=fsync:error=EIO:when=1"});
    // The input is read ahead of the rules; its third block cannot be.
    QTest::newRow("a read ahead of the rules")
        << QStringList({"-P", "INPUT", "-e", "trace=read", "-e", "inject=read:error=EIO:when=3"});
}

// A failure of the reading or the writing that goes on beside the rules ends
// the run with that failure, the old .PGN kept and no temporary left.
void TestFaults::failureBesideTheRules() {
    QFETCH(QStringList, straceOptions);
    if (Strace().isEmpty())
        QSKIP("strace is not installed");
    QTemporaryDir dir;
    QVERIFY(!WriteOrdinaryRecords(dir.filePath("big.fen"), 40).startsWith("<not"));
    QVERIFY(WriteFile(dir.filePath("BIG.PGN"), OldOutput));
    straceOptions.replaceInStrings("INPUT", dir.filePath("big.fen"));
    const Outcome outcome =
        RunProgram(dir.path(), {"/NOUI", "big.fen"}, 0,
                   QStringList({Strace(), "-f", "-qq", "-o", "/dev/null"}) + straceOptions);
    QCOMPARE(outcome.errors, QByteArray("kestrov: big.fen: Error 5 Input/output error\n"));
    QCOMPARE(outcome.status, 1);
    QCOMPARE(Entries(dir.path()), QStringList({"BIG.PGN", "big.fen"}));
    QCOMPARE(ReadFile(dir.filePath("BIG.PGN")), OldOutput);
}

// A folder that may be written and entered but not read (0300) cannot be
// opened for its flush: the conversion goes on there all the same, and the
// flush it could not have is reported as one that failed. Root runs the
// program without the capabilities that pass over permissions (setpriv).
void TestFaults::writableButUnreadableFolder() {
    QStringList wrapper;
    if (IsRoot()) {
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            QSKIP("root reads whatever the permissions say, and setpriv is not installed");
        wrapper = QStringList{setpriv, "--bounding-set", "-dac_override,-dac_read_search"};
    }
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("drop"));
    QVERIFY(WriteFile(dir.filePath("drop/set1.fen"), WorkedExample));
    QVERIFY(QFile::setPermissions(dir.filePath("drop"), QFile::WriteOwner | QFile::ExeOwner));
    const Outcome outcome = RunProgram(dir.path(), {"/NOUI", "drop/set1.fen"}, 0, wrapper);
    QVERIFY(QFile::setPermissions(dir.filePath("drop"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(outcome.errors,
             QByteArray("kestrov: drop/set1.fen: Error 13 Permission denied (the new .PGN is in "
                        "place, but may not survive a crash: it could not be flushed to the "
                        "disk)\n"));
    QCOMPARE(outcome.status, 1);
    QCOMPARE(Entries(dir.filePath("drop")), QStringList({"SET1.PGN", "set1.fen"}));
    QCOMPARE(ReadFile(dir.filePath("drop/SET1.PGN")), WorkedOutput);
}

void TestFaults::longNames_data() {
    QTest::addColumn<QString>("folder"); // relative to the working folder
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("output");

    const QString longest = QString(251, u'a');
    QTest::newRow("a name of 255 bytes") << "." << longest + ".fen" << longest.toUpper() + ".PGN";
    QTest::newRow("80 two-byte letters (244 bytes)")
        << "." << QString(80, QChar(0x0250)) + ".fen" << QString(80, QChar(0x2C6F)) + ".PGN";
    // Sixteen folders of 250 bytes: the path to the input is 4090 bytes.
    QString deep = ".";
    for (int i = 0; i < 16; ++i)
        deep += u'/' + QString(249, QChar(u'a' + i));
    const QString name = QString(4090 - deep.size() + 2 - 1 - 4, u'z') + ".fen";
    QTest::newRow("a path of 4090 bytes")
        << deep << name << name.left(name.size() - 4).toUpper() + ".PGN";
}

// The output's name fits the system's limit (255 bytes, and 4096 for a path):
// the temporary's name is short whatever the output's, and relative to the
// folder.
void TestFaults::longNames() {
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, output);
    QTemporaryDir dir;
    // The test itself works relative to the scratch folder: there a path of
    // 4090 bytes stays within the system's limit, which it would not after
    // the scratch folder's own path.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
    const QString argument = folder == "." ? name : folder.mid(2) + u'/' + name;
    QCOMPARE(QFile::encodeName(argument).size() <= 4090, true);
    QCOMPARE(QFile::encodeName(name).size() <= 255, true);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(WriteFile(folder + u'/' + name, WorkedExample));

    const Outcome outcome = RunProgram(dir.path(), {"/NOUI", argument});
    QCOMPARE(outcome.errors, QByteArray());
    QCOMPARE(outcome.status, 0);
    QCOMPARE(Entries(folder), Sorted({name, output}));
    QCOMPARE(ReadFile(folder + u'/' + output), WorkedOutput);
    QVERIFY(QDir(folder.section(u'/', 0, 1)).removeRecursively());
}

void TestFaults::folderMovedDuringRun_data() {
    QTest::addColumn<bool>("replaced");
    QTest::newRow("moved away") << false;
    QTest::newRow("moved away, and another folder takes its name") << true;
}

// The folder of the input and output is moved in the middle of a run (the run
// is stopped with SIGSTOP meanwhile), and perhaps another takes its name: the
// output lands in the folder the run started in, and the other folder's
// ".PGN" is never touched.
void TestFaults::folderMovedDuringRun() {
    QFETCH(bool, replaced);
    QTemporaryDir dir;
    constexpr int Rounds = 5;
    for (int round = 0; round < Rounds; ++round) {
        QVERIFY(QDir(dir.path()).mkdir("sets"));
        const QByteArray expected = WriteOrdinaryRecords(dir.filePath("sets/big.fen"), 40);

        ProgramRun run(dir.path(), {"/NOUI", "sets/big.fen"});
        // By the time it writes, the run holds its folder.
        QVERIFY2(!WaitUntilWriting(run, dir.filePath("sets")).isEmpty(),
                 "the program ended before it could be stopped");
        kill(run.Pid(), SIGSTOP);
        siginfo_t info{};
        QCOMPARE(waitid(P_PID, static_cast<id_t>(run.Pid()), &info, WSTOPPED | WNOWAIT), 0);
        const bool stillReading = HoldsOpen(run.Pid(), dir.filePath("sets/big.fen"));
        QVERIFY(QDir(dir.path()).rename("sets", "moved"));
        if (replaced) {
            QVERIFY(QDir(dir.path()).mkdir("sets"));
            QVERIFY(WriteFile(dir.filePath("sets/BIG.PGN"), OldOutput));
        }
        kill(run.Pid(), SIGCONT);
        const Outcome outcome = run.Wait();

        QCOMPARE(outcome.errors, QByteArray());
        QCOMPARE(outcome.status, 0);
        QCOMPARE(Entries(dir.filePath("moved")), QStringList({"BIG.PGN", "big.fen"}));
        QVERIFY(ReadFile(dir.filePath("moved/BIG.PGN")) == expected);
        if (replaced) {
            QCOMPARE(Entries(dir.filePath("sets")), QStringList{"BIG.PGN"});
            QCOMPARE(ReadFile(dir.filePath("sets/BIG.PGN")), OldOutput);
        }
        if (stillReading)
            return;
        qInfo("round %d: the input was read whole before the move", round + 1);
        QVERIFY(QDir(dir.filePath("moved")).removeRecursively());
        QVERIFY(QDir(dir.filePath("sets")).removeRecursively());
    }
    QFAIL("every round read the whole input before the folder could be moved");
}

// Temporaries left by killed runs (".kestrov-", eight hex digits, and ".tmp"
// or ".new") go at the next run in their folder; one whose owner still holds its lock stays,
// and so does anything named otherwise.
void TestFaults::staleTemporaries() {
    QTemporaryDir dir;
    QVERIFY(WriteFile(dir.filePath("set1.fen"), WorkedExample));
    const QStringList kept{".kestrov-0000beef.tmp", ".kestrov-notmine.tmp", "kestrov-0000abcd.tmp",
                           ".SET1.PGN.0000abcd.tmp", ".kestrov-0000abcd.old"};
    for (const QString& name : kept + QStringList{".kestrov-0000abcd.tmp", ".kestrov-12345678.tmp",
                                                  ".kestrov-9abcdef0.new"})
        QVERIFY(WriteFile(dir.filePath(name), "half a record"));
    QFile owned(dir.filePath(".kestrov-0000beef.tmp"));
    QVERIFY(owned.open(QIODevice::ReadOnly));
    QCOMPARE(flock(owned.handle(), LOCK_EX | LOCK_NB), 0);

    const Outcome outcome = RunProgram(dir.path(), {"/NOUI", "set1.fen"});
    QCOMPARE(outcome.status, 0);
    QCOMPARE(Entries(dir.path()), Sorted(kept + QStringList{"SET1.PGN", "set1.fen"}));
    QCOMPARE(ReadFile(dir.filePath("SET1.PGN")), WorkedOutput);
}

// Where a temporary has a name from the start, another run's sweep must never
// take it for a stale one: it is locked before it gets a name the sweep looks
// at. The first run is held in the moment before its lock while a second run
// in the same folder, with its sweep, converts.
void TestFaults::namedTemporaryIsLockedBeforeTheSweepSeesIt() {
    QTemporaryDir dir;
    const QString sets = dir.filePath("sets");
    QVERIFY(QDir(dir.path()).mkdir("sets"));
    QVERIFY(WriteFile(sets + "/first.fen", WorkedExample));
    QVERIFY(WriteFile(sets + "/second.fen", WorkedExample));
    const QString hold = dir.filePath("hold");
    QCOMPARE(mkfifo(QFile::encodeName(hold).constData(), 0600), 0);

    ProgramRun first(sets, {"/NOUI", "first.fen"}, 0,
                     NamedTemporaries({"KESTROV_TEST_HOLD_LOCK=" + hold}));
    // The FIFO has a reader once the first run waits before its lock.
    int release = -1;
    while (first.Running() && (release = open(QFile::encodeName(hold).constData(),
                                              O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0)
        usleep(1000);
    QVERIFY2(release >= 0, "the first run ended before it took its lock");
    const Outcome second = RunProgram(sets, {"/NOUI", "second.fen"}, 0, NamedTemporaries());
    close(release);
    const Outcome outcome = first.Wait();

    QCOMPARE(second.errors, QByteArray());
    QCOMPARE(second.status, 0);
    QCOMPARE(outcome.errors, QByteArray());
    QCOMPARE(outcome.status, 0);
    QCOMPARE(Entries(sets), QStringList({"FIRST.PGN", "SECOND.PGN", "first.fen", "second.fen"}));
    QCOMPARE(ReadFile(sets + "/FIRST.PGN"), WorkedOutput);
    QCOMPARE(ReadFile(sets + "/SECOND.PGN"), WorkedOutput);
}

// A run with a named temporary killed (SIGKILL, which nothing catches) in
// the moment between making its file and locking it, held there by the test:
// the next run in the folder removes what it left.
void TestFaults::killedBeforeItsLock() {
    QTemporaryDir dir;
    const QString sets = dir.filePath("sets");
    QVERIFY(QDir(dir.path()).mkdir("sets"));
    QVERIFY(WriteFile(sets + "/first.fen", WorkedExample));
    QVERIFY(WriteFile(sets + "/second.fen", WorkedExample));
    const QString hold = dir.filePath("hold");
    QCOMPARE(mkfifo(QFile::encodeName(hold).constData(), 0600), 0);

    ProgramRun first(sets, {"/NOUI", "first.fen"}, 0,
                     NamedTemporaries({"KESTROV_TEST_HOLD_LOCK=" + hold}));
    int release = -1;
    while (first.Running() && (release = open(QFile::encodeName(hold).constData(),
                                              O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0)
        usleep(1000);
    QVERIFY2(release >= 0, "the first run ended before it took its lock");
    kill(first.Pid(), SIGKILL);
    const Outcome killed = first.Wait();
    close(release);
    QCOMPARE(killed.signal, SIGKILL);
    QCOMPARE(Entries(sets).size(), 3); // the inputs and what the killed run left

    const Outcome outcome = RunProgram(sets, {"/NOUI", "second.fen"}, 0, NamedTemporaries());
    QCOMPARE(outcome.errors, QByteArray());
    QCOMPARE(outcome.status, 0);
    QCOMPARE(Entries(sets), QStringList({"SECOND.PGN", "first.fen", "second.fen"}));
}

void TestFaults::permissionsKept_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("acl");
    QTest::addColumn<bool>("otherOwner");
    QTest::newRow("owner only (0600)") << 0600 << false << false;
    QTest::newRow("group may read (0640)") << 0640 << false << false;
    QTest::newRow("read-only for all (0444)") << 0444 << false << false;
    QTest::newRow("wider than the umask gives (0666)") << 0666 << false << false;
    QTest::newRow("0600 with an access control list") << 0600 << true << false;
    QTest::newRow("another owner and group (root)") << 0640 << false << true;
}

// The replaced ".PGN" keeps its permission bits, its access control list and,
// where the program may set them (root), its owner and group.
void TestFaults::permissionsKept() {
    QFETCH(int, mode);
    QFETCH(bool, acl);
    QFETCH(bool, otherOwner);
    if (otherOwner && !IsRoot())
        QSKIP("only root may give a file to another owner");
    QTemporaryDir dir;
    const QByteArray output = QFile::encodeName(dir.filePath("SET1.PGN"));
    QVERIFY(WriteFile(dir.filePath("set1.fen"), WorkedExample));
    QVERIFY(WriteFile(dir.filePath("SET1.PGN"), OldOutput));
    QCOMPARE(chmod(output.constData(), static_cast<mode_t>(mode)), 0);
    if (otherOwner)
        QCOMPARE(chown(output.constData(), 65534, 65534), 0);
    QByteArray aclBytes;
    if (acl) {
        // Version 2; owner rw, user 65534 r, group none, mask r, others none.
        const auto entry = [](quint16 tag, quint16 permissions, quint32 id) {
            QByteArray bytes(8, '\0');
            qToLittleEndian(tag, bytes.data());
            qToLittleEndian(permissions, bytes.data() + 2);
            qToLittleEndian(id, bytes.data() + 4);
            return bytes;
        };
        aclBytes = QByteArray::fromHex("02000000") + entry(0x01, 6, ~0u) + entry(0x02, 4, 65534) +
                   entry(0x04, 0, ~0u) + entry(0x10, 4, ~0u) + entry(0x20, 0, ~0u);
        if (setxattr(output.constData(), "system.posix_acl_access", aclBytes.constData(),
                     static_cast<size_t>(aclBytes.size()), 0) != 0)
            QSKIP(qPrintable("this file system has no access control lists: " + qt_error_string()));
    }
    struct stat before {};
    QCOMPARE(stat(output.constData(), &before), 0);

    const Outcome outcome = RunProgram(dir.path(), {"/NOUI", "set1.fen"});
    QCOMPARE(outcome.status, 0);
    QCOMPARE(ReadFile(dir.filePath("SET1.PGN")), WorkedOutput);
    struct stat after {};
    QCOMPARE(stat(output.constData(), &after), 0);
    QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    if (acl) {
        QByteArray got(256, '\0');
        const ssize_t size = getxattr(output.constData(), "system.posix_acl_access", got.data(),
                                      static_cast<size_t>(got.size()));
        QVERIFY(size > 0);
        got.resize(size);
        QCOMPARE(got.toHex(), aclBytes.toHex());
    }
}

// An access control list of more than 4 KiB (520 named users) is kept whole.
// Many file systems (ext4 without large attributes) cannot hold one; a
// tmpfs, mounted by root, can.
void TestFaults::largeAccessControlListKept() {
    const auto entry = [](quint16 tag, quint16 permissions, quint32 id) {
        QByteArray bytes(8, '\0');
        qToLittleEndian(tag, bytes.data());
        qToLittleEndian(permissions, bytes.data() + 2);
        qToLittleEndian(id, bytes.data() + 4);
        return bytes;
    };
    QByteArray acl = QByteArray::fromHex("02000000") + entry(0x01, 6, ~0u);
    for (quint32 user = 0; user < 520; ++user)
        acl += entry(0x02, 4, 100000 + user);
    acl += entry(0x04, 0, ~0u) + entry(0x10, 4, ~0u) + entry(0x20, 0, ~0u);
    QVERIFY(acl.size() > 4096);

    QTemporaryDir dir;
    QString folder = dir.path();
    std::optional<SmallFileSystem> small;
    const auto setAcl = [&] {
        return setxattr(QFile::encodeName(folder + "/SET1.PGN").constData(),
                        "system.posix_acl_access", acl.constData(), static_cast<size_t>(acl.size()),
                        0) == 0;
    };
    QVERIFY(WriteFile(folder + "/SET1.PGN", OldOutput));
    if (!setAcl()) {
        const QString why = qt_error_string();
        if (!IsRoot())
            QSKIP(qPrintable("this file system holds no such list (" + why +
                             "), and mounting a tmpfs needs root"));
        folder = dir.filePath("small");
        QVERIFY(QDir(dir.path()).mkdir("small"));
        if (!small.emplace(folder, "size=1m").Mounted())
            QSKIP(qPrintable(QStringLiteral("could not mount a tmpfs: %1").arg(qt_error_string())));
        QVERIFY(WriteFile(folder + "/SET1.PGN", OldOutput));
        if (!setAcl())
            QSKIP(qPrintable("a tmpfs holds no such list here: " + qt_error_string()));
    }
    QVERIFY(WriteFile(folder + "/set1.fen", WorkedExample));

    const Outcome outcome = RunProgram(folder, {"/NOUI", "set1.fen"});
    QCOMPARE(outcome.errors, QByteArray());
    QCOMPARE(outcome.status, 0);
    QCOMPARE(ReadFile(folder + "/SET1.PGN"), WorkedOutput);
    QByteArray got(65536, '\0');
    const ssize_t size =
        getxattr(QFile::encodeName(folder + "/SET1.PGN").constData(), "system.posix_acl_access",
                 got.data(), static_cast<size_t>(got.size()));
    QVERIFY(size > 0);
    got.resize(size);
    QVERIFY(got == acl);
}

// The old .PGN's extended attributes in the user's namespace (a checksum, a
// tag, a colour label that a file manager set) are kept, as an atomic save
// keeps them (cp --preserve=xattr). setfattr and getfattr (package attr) set
// them and read them back.
void TestFaults::userAttributesKept() {
    const QString setfattr = QStandardPaths::findExecutable("setfattr");
    const QString getfattr = QStandardPaths::findExecutable("getfattr");
    if (setfattr.isEmpty() || getfattr.isEmpty())
        QSKIP("setfattr and getfattr (package attr) are not installed");
    QTemporaryDir dir;
    QVERIFY(WriteFile(dir.filePath("set1.fen"), WorkedExample));
    QVERIFY(WriteFile(dir.filePath("SET1.PGN"), OldOutput));
    const auto run = [&](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(program, arguments);
        process.waitForFinished(-1);
        return std::pair{process.exitCode(),
                         process.readAllStandardOutput() + process.readAllStandardError()};
    };
    const QList<QStringList> settings{
        {"-n", "user.checksum", "-v", "sha256:9f86d081884c7d65"},
        {"-n", "user.xdg.tags", "-v", "studies,endgames"},
        {"-n", "user.binary", "-v", "0x00ff0a0d"},
        {"-n", "user.empty"},
        {"-n", "user.large", "-v", "0s" + QByteArray(3000, 'x').toBase64()},
    };
    for (const QStringList& setting : settings) {
        const auto [status, said] = run(setfattr, setting + QStringList{"SET1.PGN"});
        if (status != 0)
            QSKIP(qPrintable("this file system keeps no user attributes: " + said.trimmed()));
    }
    const QStringList dump{"--dump", "--match=^user\\.", "--encoding=hex", "SET1.PGN"};
    const auto [statusBefore, before] = run(getfattr, dump);
    QCOMPARE(statusBefore, 0);
    QCOMPARE(before.count("user."), 5);

    const Outcome outcome = RunProgram(dir.path(), {"/NOUI", "set1.fen"});
    QCOMPARE(outcome.errors, QByteArray());
    QCOMPARE(outcome.status, 0);
    QCOMPARE(ReadFile(dir.filePath("SET1.PGN")), WorkedOutput);
    const auto [statusAfter, after] = run(getfattr, dump);
    QCOMPARE(statusAfter, 0);
    QCOMPARE(after, before);
}

// The temporary of an owner-only ".PGN" is owner-only from the start, not
// only once it is in place.
void TestFaults::temporaryIsNeverWiderThanTheReplacedFile() {
    QTemporaryDir dir;
    QVERIFY(!WriteOrdinaryRecords(dir.filePath("big.fen"), 40).startsWith("<not"));
    QVERIFY(WriteFile(dir.filePath("BIG.PGN"), OldOutput));
    QVERIFY(QFile::setPermissions(dir.filePath("BIG.PGN"), QFile::ReadOwner | QFile::WriteOwner));
    ProgramRun run(dir.path(), {"/NOUI", "big.fen"});
    const QString temporary = WaitUntilWriting(run, dir.path());
    QVERIFY2(!temporary.isEmpty(), "the program ended before it wrote");
    struct stat status {};
    const int statted = stat(QFile::encodeName(temporary).constData(), &status);
    const Outcome outcome = run.Wait();
    QCOMPARE(statted, 0);
    QCOMPARE(status.st_mode & 0777, 0600u);
    QCOMPARE(outcome.status, 0);
}

void TestFaults::neverWiderThanBefore_data() {
    QTest::addColumn<bool>("link");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("fileAcl");   // setfacl's options for the old data
    QTest::addColumn<QStringList>("folderAcl"); // and for the folder
    QTest::newRow("a link to an owner-only file")
        << true << "600" << QStringList() << QStringList();
    QTest::newRow("a link to a file with an access control list")
        << true << "640" << QStringList({"-m", "u:nobody:r"}) << QStringList();
    QTest::newRow("a folder whose default list admits another user")
        << false << "640" << QStringList() << QStringList({"-d", "-m", "u:nobody:r"});
    QTest::newRow("a link, in such a folder")
        << true << "600" << QStringList() << QStringList({"-d", "-m", "u:nobody:r"});
}

// The new .PGN is readable and writable by exactly whom the old data was:
// its permission bits, access control list (getfacl, and stat, before and
// after) and user attributes are those of the old file, or of the file an
// old link points to; nothing comes from the folder's default list. The link
// itself is replaced, and the file it pointed to stays as it was.
void TestFaults::neverWiderThanBefore() {
    QFETCH(bool, link);
    QFETCH(QString, mode);
    QFETCH(QStringList, fileAcl);
    QFETCH(QStringList, folderAcl);
    const QString setfacl = QStandardPaths::findExecutable("setfacl");
    const QString getfacl = QStandardPaths::findExecutable("getfacl");
    if (setfacl.isEmpty() || getfacl.isEmpty())
        QSKIP("setfacl and getfacl (package acl) are not installed");
    QTemporaryDir dir;
    const auto run = [&](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        process.waitForFinished(-1);
        const QByteArray said = process.readAll();
        return process.exitCode() == 0 ? said : "failed: " + said;
    };
    const QString old = link ? "data.pgn" : "SET1.PGN";
    QVERIFY(WriteFile(dir.filePath("set1.fen"), WorkedExample));
    QVERIFY(WriteFile(dir.filePath(old), OldOutput));
    if (link)
        QVERIFY(QFile::link("data.pgn", dir.filePath("SET1.PGN")));
    QCOMPARE(run("chmod", {mode, old}), QByteArray());
    if (!fileAcl.isEmpty() || !folderAcl.isEmpty()) {
        const QByteArray set = run(setfacl, folderAcl.isEmpty() ? fileAcl + QStringList{old}
                                                                : folderAcl + QStringList{"."});
        if (set.startsWith("failed"))
            QSKIP(qPrintable("this file system has no access control lists: " + set));
    }
    const QByteArray attribute = QFile::encodeName(dir.filePath(old));
    const bool userAttributes = setxattr(attribute.constData(), "user.checksum", "1a2b", 4, 0) == 0;
    const QStringList acl{"--omit-header", "--absolute-names"};
    const QByteArray aclBefore = run(getfacl, acl + QStringList{"--logical", "SET1.PGN"});
    const QByteArray modeBefore = run("stat", {"--dereference", "--format=%a %u %g", "SET1.PGN"});
    const QByteArray oldAfter = run("stat", {"--format=%a", old});
    QVERIFY(!aclBefore.startsWith("failed"));

    const Outcome outcome = RunProgram(dir.path(), {"/NOUI", "set1.fen"});
    QCOMPARE(outcome.errors, QByteArray());
    QCOMPARE(outcome.status, 0);
    QVERIFY(!QFileInfo(dir.filePath("SET1.PGN")).isSymLink());
    QCOMPARE(ReadFile(dir.filePath("SET1.PGN")), WorkedOutput);
    QCOMPARE(run(getfacl, acl + QStringList{"SET1.PGN"}), aclBefore);
    QCOMPARE(run("stat", {"--format=%a %u %g", "SET1.PGN"}), modeBefore);
    if (userAttributes) {
        char value[8] = {};
        QCOMPARE(getxattr(QFile::encodeName(dir.filePath("SET1.PGN")).constData(), "user.checksum",
                          value, sizeof value),
                 ssize_t{4});
        QCOMPARE(QByteArray(value), QByteArray("1a2b"));
    }
    if (link) {
        QCOMPARE(ReadFile(dir.filePath("data.pgn")), OldOutput);
        QCOMPARE(run("stat", {"--format=%a", old}), oldAfter);
    }
}

QTEST_GUILESS_MAIN(TestFaults)
#include "test_faults.moc"
