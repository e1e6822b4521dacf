// The conversion run against a fake window: files, messages, progress, endings.

#include "check.h"
#include "fake_services.h"
#include "files.h"
#include "module1.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace Kestrov;
using namespace Kestrov::Testing;

namespace {

// Log entries begin with a kind word, then the text, as in "critical …", "exclamation …",
// "progress 0%" and "end 2".
constexpr std::string_view WrongExtension = "critical Please enter a FEN file!";
constexpr std::string_view NothingToConvert =
    "exclamation Conversion failed due to invalid FEN file!";

// Small blocks, so that lines, records and the output cross many block edges.
const Module1::RunOptions SmallBlocks{.inputBlock = 7, .outputBlock = 16};

// Exact match of a whole entry.
bool Contains(const std::vector<std::string>& texts, std::string_view text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Prefix match, for entries whose tail holds system text or more lines.
bool Logged(const FakeServices& services, std::string_view start) {
    return std::any_of(services.log.begin(), services.log.end(),
                       [&](const std::string& entry) { return entry.starts_with(start); });
}

// Many studies, so that the output spans many blocks.
std::string ManyStudies(int count, std::string* output) {
    // Each input study is an Event tag, a White tag, a bare board and an empty line. The expected
    // output copies the Event tag, replaces the White value with "White to move", puts the board
    // into a FEN tag with " w" added and ends with "*". The expected text is appended to
    // `*output`, which must not be null; callers pass an empty string.
    std::string input;
    for (int i = 0; i < count; ++i) {
        const std::string event = "[Event \"Set " + std::to_string(i) + "\"]\r\n";
        input += event + "[White \"W\"]\r\n8/8/8/8/8/8/6k1/4K2R\r\n\r\n";
        *output += event + "[White \"White to move\"]\r\n[FEN \"8/8/8/8/8/8/6k1/4K2R w\"]\r\n*\r\n";
    }
    return input;
}

} // namespace

TEST_CASE("run: converts beside the input and reports it written") {
    TempFolder dir;
    REQUIRE(WriteBytes(dir.File("set1.fen"), WorkedExample));
    FakeServices services;
    // Default run options: the output is written beside the input, under the upper-cased stem with
    // ".PGN".
    const RunReport report = Convert(dir.File("set1.fen"), services);
    CHECK_EQ(report.outcome, RunOutcome::Written);
    // A plain write gives no message, does not end the program and exits with ExitWritten.
    CHECK(!report.Message());
    CHECK(!report.EndsProgram());
    CHECK_EQ(report.Status(), ExitWritten);
    CHECK_EQ(ReadBytes(dir.File("SET1.PGN")), WorkedOutput);
    // Exactly two entries, so no temporary or other file remains once the run returns.
    CHECK_EQ(Entries(dir.Path()), Names({"SET1.PGN", "set1.fen"}));
    // Each line's percentage.
    const std::vector<std::string> progress{"16 %", "34 %", "53 %", "69 %", "82 %", "100 %"};
    CHECK_EQ(services.progress, progress);
}

TEST_CASE("run: a dropped path is a real path: quotes are part of the name") {
    // One-byte native characters mean byte names; wider ones mean the names of a system where
    // quotes are not allowed.
    if constexpr (sizeof(NativeChar) != 1) {
        SKIP("Windows names cannot hold quotes");
    } else {
        TempFolder dir;
        REQUIRE(WriteBytes(dir.File("Study \"Bristol\".fen"), WorkedExample));
        REQUIRE(WriteBytes(dir.File("Study Bristol.fen"), "[Event \"Other\"]\r\n1/1\r\n"));
        FakeServices services;
        CHECK_EQ(Convert(dir.File("Study \"Bristol\".fen"), services).outcome, RunOutcome::Written);
        CHECK_EQ(ReadBytes(dir.File("STUDY \"BRISTOL\".PGN")), WorkedOutput);
        // The similarly named file without quotes is not touched and gets no output of its own, so
        // the quotes were not stripped from the name.
        CHECK_EQ(Entries(dir.Path()),
                 Names({"STUDY \"BRISTOL\".PGN", "Study \"Bristol\".fen", "Study Bristol.fen"}));
    }
}

TEST_CASE("run: output spanning many blocks, read in small blocks") {
    std::string expected;
    // 40 studies with 16-byte output blocks put the output across many block edges, and 7-byte
    // input blocks do the same for lines.
    const std::string input = ManyStudies(40, &expected);
    TempFolder dir;
    REQUIRE(WriteBytes(dir.File("many.fen"), input));
    FakeServices services;
    CHECK_EQ(Convert(dir.File("many.fen"), services, SmallBlocks).outcome, RunOutcome::Written);
    CHECK_EQ(ReadBytes(dir.File("MANY.PGN")), expected);
    CHECK_EQ(Entries(dir.Path()), Names({"MANY.PGN", "many.fen"}));
    CHECK(!services.progress.empty() && services.progress.back() == "100 %");
}

TEST_CASE("run: a wrong extension ends the program, even with a window") {
    // Another extension, no extension, an empty name, the output's own extension and a name ending
    // in a separator are all refused.
    for (const char* name : {"set1.fenx", "set1", "", "set1.pgn", "a.fen/"}) {
        FakeServices services;
        const RunReport report = Convert(Native(name), services);
        CHECK_ROW(name, CHECK_EQ(report.outcome, RunOutcome::WrongExtension));
        // Exactly three entries in this order: progress reset to 0%, the refusal and an end with
        // code 2. Nothing is read before the refusal.
        CHECK_ROW(name, CHECK_EQ(services.log,
                                 (std::vector<std::string>{"progress 0%",
                                                           std::string(WrongExtension), "end 2"})));
    }
}

TEST_CASE("run: nothing to convert writes nothing, not even for a moment") {
    struct Row {
        const char* name;
        std::string input;
    };
    // None of these rows yields a record, so each ends with the same status and message.
    const Row rows[] = {
        {"other tags only", "[Site \"x\"]\r\n[Round \"1\"]\r\n"},
        {"empty lines only", "\r\n\r\n\r\n"},
        {"empty file", ""},
        {"9 characters", "[Event1\r\n"},
    };
    for (const Row& row : rows) {
        TempFolder dir;
        REQUIRE(WriteBytes(dir.File("bad.fen"), row.input));
        // An older output with the same name must survive a run that converts nothing.
        REQUIRE(WriteBytes(dir.File("BAD.PGN"), "old output"));
        FakeServices services;
        // A file that is created is seen from the progress event.
        bool created = false;
        // Called at each progress event: any count other than 2 would mean the run created a file,
        // even a short-lived one.
        services.onProgress = [&] { created = created || Entries(dir.Path()).size() != 2; };
        CHECK_ROW(row.name, CHECK_EQ(Convert(dir.File("bad.fen"), services, SmallBlocks).Status(),
                                     ExitNothingToConvert));
        CHECK_ROW(row.name, CHECK(!created));
        CHECK_ROW(row.name, CHECK_EQ(ReadBytes(dir.File("BAD.PGN")), "old output"));
        CHECK_ROW(row.name, CHECK_EQ(Entries(dir.Path()), Names({"BAD.PGN", "bad.fen"})));
        CHECK_ROW(row.name, CHECK(Contains(services.log, NothingToConvert)));
        // The refusal does not end the program; only the wrong-extension case logs an end.
        CHECK_ROW(row.name, CHECK(!Logged(services, "end")));
        // The progress keeps its last percentage; only failures reset it.
        CHECK_ROW(row.name, CHECK(!Contains(services.progress, "0%")));
    }
}

TEST_CASE("run: line terminators and the shortest output") {
    // The expected output for "[Event1]" followed by the board "1/1": a board without " w" is
    // taken as black to move and gets no marker in its FEN.
    const std::string record = "[Event1]\r\n[White \"Black to move\"]\r\n[FEN \"1/1\"]\r\n*\r\n";
    struct Row {
        const char* name;
        std::string input;
        std::string output;
    };
    // The BOM row shows the first-line rule: with three bytes before it, "[Event1]" is not taken
    // as a tag line and is absent from the output, while the board still converts.
    const Row rows[] = {
        {"10 characters are written", "[Event12]", "[Event12]\r\n"},
        {"LF", "[Event1]\n1/1\n", record},
        {"lone CR", "[Event1]\r1/1\r", record},
        {"no final terminator", "[Event1]\r\n1/1", record},
        {"CR CR LF is an empty line between", "[Event1]\r\r\n1/1", record},
        {"BOM is part of the first line", "\xef\xbb\xbf[Event1]\r\n1/1\r\n",
         "[White \"Black to move\"]\r\n[FEN \"1/1\"]\r\n*\r\n"},
    };
    for (const Row& row : rows) {
        // Each row runs with default blocks and with small ones, so a terminator split across a
        // block edge must give the same file.
        for (const Module1::RunOptions& options : {Module1::RunOptions{}, SmallBlocks}) {
            TempFolder dir;
            REQUIRE(WriteBytes(dir.File("t.fen"), row.input));
            FakeServices services;
            CHECK_ROW(row.name, CHECK_EQ(Convert(dir.File("t.fen"), services, options).Status(),
                                         ExitWritten));
            CHECK_ROW(row.name, CHECK_EQ(ReadBytes(dir.File("T.PGN")), row.output));
            CHECK_ROW(row.name,
                      CHECK(!services.progress.empty() && services.progress.back() == "100 %"));
        }
    }
}

TEST_CASE("run: progress shows each new percentage, rounded half to even") {
    TempFolder dir;
    // Eighths of an 8-byte file: 12.5 and 62.5 go down, 37.5 goes up.
    REQUIRE(WriteBytes(dir.File("p.fen"), "\n\n\n\n\n[Ev"));
    FakeServices services;
    (void)Convert(dir.File("p.fen"), services);
    CHECK_EQ(services.progress,
             (std::vector<std::string>{"12 %", "25 %", "38 %", "50 %", "62 %", "100 %"}));
}

TEST_CASE("run: failures report the system's error") {
    TempFolder dir;
    // The input is missing.
    FakeServices missing;
    CHECK_EQ(Convert(dir.File("none.fen"), missing).Status(), ExitRunFailure);
    // Exactly two entries: the reset progress, then a critical entry that starts with the system's
    // code and a CR LF.
    REQUIRE_EQ(missing.log.size(), 2u);
    CHECK_EQ(missing.log[0], std::string("progress 0%"));
    CHECK(missing.log[1].starts_with("critical Error 2\r\n"));

    // The input is a folder.
    std::filesystem::create_directory(dir.File("folder.fen"));
    FakeServices folder;
    CHECK_EQ(Convert(dir.File("folder.fen"), folder).Status(), ExitRunFailure);
    CHECK(Logged(folder, "critical Error "));

    // The output name is taken by a folder: nothing is created, the folder stays.
    REQUIRE(WriteBytes(dir.File("set1.fen"), WorkedExample));
    // A folder under the output name: the run fails, progress goes back to "0%", and the folder
    // stays with no file beside it.
    std::filesystem::create_directory(dir.File("SET1.PGN"));
    FakeServices blocked;
    CHECK_EQ(Convert(dir.File("set1.fen"), blocked).Status(), ExitRunFailure);
    REQUIRE(!blocked.log.empty());
    CHECK(blocked.log.back().starts_with("critical Error "));
    REQUIRE(!blocked.progress.empty());
    CHECK_EQ(blocked.progress.back(), std::string("0%"));
    CHECK_EQ(Entries(dir.Path()), Names({"SET1.PGN", "folder.fen", "set1.fen"}));
    CHECK(std::filesystem::is_directory(dir.File("SET1.PGN")));
}

TEST_CASE("run: an existing output is replaced whole, a link is not written through") {
    TempFolder dir;
    REQUIRE(WriteBytes(dir.File("set1.fen"), WorkedExample));
    REQUIRE(WriteBytes(dir.File("target"), "keep me"));
    std::error_code error;
    // The link at the output name points to a file that must not change. A system that cannot make
    // links skips the test.
    std::filesystem::create_symlink(dir.File("target"), dir.File("SET1.PGN"), error);
    if (error)
        SKIP("symbolic links cannot be made here: " + error.message());

    // Twice: the second run overwrites the first without asking.
    for (int run = 0; run < 2; ++run) {
        FakeServices services;
        CHECK_EQ(Convert(dir.File("set1.fen"), services).Status(), ExitWritten);
    }
    CHECK_EQ(ReadBytes(dir.File("SET1.PGN")), WorkedOutput);
    // The link itself was replaced by a regular file, and its target kept "keep me".
    CHECK(!std::filesystem::is_symlink(dir.File("SET1.PGN")));
    CHECK_EQ(ReadBytes(dir.File("target")), "keep me");
    CHECK_EQ(Entries(dir.Path()), Names({"SET1.PGN", "set1.fen", "target"}));
}

TEST_CASE("run: a program end during the run writes nothing and leaves no temporary") {
    std::string expected;
    const std::string input = ManyStudies(40, &expected);
    TempFolder dir;
    REQUIRE(WriteBytes(dir.File("set1.fen"), input));
    REQUIRE(WriteBytes(dir.File("SET1.PGN"), "old output"));
    FakeServices services;
    // Esc at the tenth progress text, when output is on its way to the disk
    // (in a temporary that has no name where the system allows that).
    services.onProgress = [&] {
        if (services.progress.size() == 10)
            services.stop.request_stop();
    };
    const RunReport report = Convert(dir.File("set1.fen"), services, SmallBlocks);
    CHECK_EQ(report.outcome, RunOutcome::Stopped);
    CHECK(report.EndsProgram());
    // A stopped run ends the program, yet its status is ExitWritten and it shows no message.
    CHECK_EQ(report.Status(), ExitWritten);
    CHECK(!report.Message());
    // The stop leaves the older output as it was: the new text never replaces it.
    CHECK_EQ(ReadBytes(dir.File("SET1.PGN")), "old output");
    // The writer is joined, its file gone, by the time the run returns.
    CHECK_EQ(Entries(dir.Path()), Names({"SET1.PGN", "set1.fen"}));
}

TEST_CASE("run: a run started from another run's progress event keeps its own paths") {
    TempFolder dir;
    REQUIRE(WriteBytes(dir.File("first.fen"), WorkedExample));
    REQUIRE(WriteBytes(dir.File("second.fen"), "[Event \"Other\"]\r\n1/1\r\n"));
    FakeServices services;
    bool dropped = false;
    // Starts a second run from inside the first run's progress event, only once. The inner run has
    // its own services with no progress hook, so it cannot nest further.
    services.onProgress = [&] {
        if (!dropped) {
            dropped = true; // a second run while the first file is read
            FakeServices inner;
            (void)Convert(dir.File("second.fen"), inner, SmallBlocks);
        }
    };
    CHECK_EQ(Convert(dir.File("first.fen"), services, SmallBlocks).Status(), ExitWritten);
    CHECK(dropped);
    // Each run wrote its own file in full, so neither run's paths were overwritten by the other.
    CHECK_EQ(ReadBytes(dir.File("FIRST.PGN")), WorkedOutput);
    CHECK_EQ(ReadBytes(dir.File("SECOND.PGN")),
             "[Event \"Other\"]\r\n[White \"Black to move\"]\r\n[FEN \"1/1\"]\r\n*\r\n");
}

TEST_CASE("run: a file name that is not UTF-8 keeps its bytes") {
    if constexpr (sizeof(NativeChar) != 1) {
        SKIP("names are UTF-16 on this system");
    } else {
        TempFolder dir;
        // A Latin-1 "é": one byte that UTF-8 cannot decode.
        REQUIRE(WriteBytes(dir.File("\xe9tude.fen"), WorkedExample));
        FakeServices services;
        CHECK_EQ(Convert(dir.File("\xe9tude.fen"), services).Status(), ExitWritten);
        // Only ASCII letters are upper-cased in the output name; the non-UTF-8 byte stays as it
        // was.
        CHECK_EQ(ReadBytes(dir.File("\xe9TUDE.PGN")), WorkedOutput);
        CHECK_EQ(Entries(dir.Path()), Names({"\xe9TUDE.PGN", "\xe9tude.fen"}));
    }
}

TEST_CASE("run: the standard format, chosen per run, counts the positions it leaves out") {
    constexpr std::string_view Input = "[Event \"Study 1\"]\r\n[White \"Mate in 2\"]\r\n"
                                       "8/8/8/8/8/8/6k1/4K2R\r\n[Event \"Broken\"]\r\n"
                                       "8/8/8/8/8/8/6k1\r\n[Event \"Study 2\"]\r\n"
                                       "[Black \"Draw\"]\r\n8/8/8/8/8/8/5kq1/7K b - - 0 1\r\n";
    // Standard-format records fill the seven standard tags with "?" where the input has none,
    // complete the FEN with castling, en passant and move fields, add SetUp "1", and put empty
    // lines around the "*" result.
    constexpr std::string_view Record1 =
        "[Event \"Study 1\"]\r\n[Site \"?\"]\r\n[Date \"????.??.??\"]\r\n[Round \"?\"]\r\n"
        "[White \"White to move\"]\r\n[Black \"?\"]\r\n[Result \"*\"]\r\n"
        "[FEN \"8/8/8/8/8/8/6k1/4K2R w - - 0 1\"]\r\n[SetUp \"1\"]\r\n\r\n*\r\n\r\n";
    constexpr std::string_view Record2 =
        "[Event \"Study 2\"]\r\n[Site \"?\"]\r\n[Date \"????.??.??\"]\r\n[Round \"?\"]\r\n"
        "[White \"Black to move\"]\r\n[Black \"?\"]\r\n[Result \"*\"]\r\n"
        "[FEN \"8/8/8/8/8/8/5kq1/7K b - - 0 1\"]\r\n[SetUp \"1\"]\r\n\r\n*\r\n\r\n";
    Module1::RunOptions standard = SmallBlocks;
    standard.format = OutputFormat::Standard;
    {
        TempFolder dir;
        REQUIRE(WriteBytes(dir.File("set.fen"), Input));
        FakeServices services;
        const RunReport report = Convert(dir.File("set.fen"), services, standard);
        CHECK_EQ(report.outcome, RunOutcome::Written);
        CHECK_EQ(report.positionsLeftOut, 1u);
        CHECK_EQ(ReadBytes(dir.File("SET.PGN")), std::string(Record1) + std::string(Record2));
        CHECK_EQ(Entries(dir.Path()), Names({"SET.PGN", "set.fen"}));
        // The written file comes with a word on what it lacks.
        CHECK(!Logged(services, "critical"));
        CHECK(Logged(services, "exclamation 1 position was left out: its line holds no valid "
                               "board (line 5: not eight ranks)."));
        // A written file with left-out positions gets an exclamation, not a critical one, and the
        // program does not end.
        CHECK(!Logged(services, "end"));
    }

    // The same file in the default format: as before, nothing counted.
    TempFolder dir;
    REQUIRE(WriteBytes(dir.File("set.fen"), Input));
    FakeServices services;
    const RunReport report = Convert(dir.File("set.fen"), services);
    CHECK_EQ(report.positionsLeftOut, 0u);
    CHECK(!report.Message());
    // The default format copies every record, the broken one too. It adds the side marker even to
    // a board that already has full FEN fields, as in "b - - 0 1 b".
    CHECK_EQ(ReadBytes(dir.File("SET.PGN")),
             "[Event \"Study 1\"]\r\n[White \"White to move\"]\r\n"
             "[FEN \"8/8/8/8/8/8/6k1/4K2R w\"]\r\n*\r\n[Event \"Broken\"]\r\n"
             "[White \"Black to move\"]\r\n[FEN \"8/8/8/8/8/8/6k1\"]\r\n*\r\n"
             "[Event \"Study 2\"]\r\n[White \"Black to move\"]\r\n"
             "[FEN \"8/8/8/8/8/8/5kq1/7K b - - 0 1 b\"]\r\n*\r\n");
}

TEST_CASE("run: the standard format's message names the faults and the first lines of each") {
    struct Row {
        const char* name;
        std::string input;
        std::string message; // empty: none
    };
    const std::string board = "8/8/8/8/8/8/6k1/4K2R\r\n";
    const Row rows[] = {
        {"nothing left out", board, ""},
        {"two lines, one fault", board + "8/8\r\n\r\n8/8/8\r\n",
         "2 positions were left out: their lines hold no valid board (lines 2 and 4: not eight "
         "ranks)."},
        {"three faults, in their order, and more lines than are named",
         "8/8/8/8/8/8/8/7X w\r\n" + board + "9/8\r\n8/8/8/8/8/8/8/8/8\r\n1/2\r\n" +
             "[Event \"x\"]\r\n8/8/8/8/8/8/7/8\r\n2/3\r\n4/5\r\n6/7\r\n1/1",
         "9 positions were left out: their lines hold no valid board (line 4: not eight ranks; "
         "lines 5, 7, 8, 9, 10 and 1 more: a rank not of eight squares; lines 1 and 3: a "
         "character that is no piece)."},
        {"positions that readers refuse, and a tag value cut",
         "8/8/8/8/8/8/8/8 w\r\n" + board + "[Site \"" + std::string(300, 's') +
             "\"]\r\n8/8/8/8/8/8/8/4K2K w KQ\r\n8/8/8/8/8/8/5k2/4K2R b\r\n8/8\r\n",
         "1 position was left out: its line holds no valid board (line 6: not eight ranks).\r\n"
         "3 positions were written that PGN readers may refuse (lines 1 and 4: no king of a "
         "side; line 4: more than one king of a side; line 5: the side not to move in check; "
         "line 4: castling rights without king and rook on their squares, dropped). 1 tag "
         "value was cut to fit a tag line of 255 bytes (line 3)."},
    };
    Module1::RunOptions standard = SmallBlocks;
    standard.format = OutputFormat::Standard;
    for (const Row& row : rows) {
        TempFolder dir;
        REQUIRE(WriteBytes(dir.File("set.fen"), row.input));
        FakeServices services;
        const RunReport report = Convert(dir.File("set.fen"), services, standard);
        CHECK_ROW(row.name, CHECK_EQ(report.outcome, RunOutcome::Written));
        CHECK_ROW(row.name,
                  CHECK_EQ(report.Message() ? report.Message()->Text("\r\n") : "", row.message));
        // The report's count of positions left out equals the total held in its left-out record.
        CHECK_ROW(row.name, CHECK_EQ(report.positionsLeftOut, report.leftOut.total));
        // A file written with a word on it ends with a status of its own.
        CHECK_ROW(row.name, CHECK_EQ(report.Status(),
                                     row.message.empty() ? ExitWritten : ExitWrittenWithWarning));
    }
}

TEST_CASE("run: in the standard format, a file without a valid board has nothing to convert") {
    struct Row {
        const char* name;
        std::string input;
        std::uint64_t leftOut;
        std::string named; // the lines the message names after its first; empty: none
    };
    // A file whose boards are all invalid, and one with Event lines only, both leave nothing to
    // convert. The first still names its faulty lines after the usual refusal.
    const Row rows[] = {
        {"no board is valid", "[Event \"A long event name\"]\r\n8/8/8\r\n[Event \"B\"]\r\nx/y\r\n",
         2,
         "2 positions were left out: their lines hold no valid board (line 2: not eight ranks; "
         "line 4: a character that is no piece)."},
        {"Event lines only", "[Event \"A long event name\"]\r\n[Event \"B\"]\r\n", 0, ""},
    };
    Module1::RunOptions standard = SmallBlocks;
    standard.format = OutputFormat::Standard;
    for (const Row& row : rows) {
        TempFolder dir;
        REQUIRE(WriteBytes(dir.File("bad.fen"), row.input));
        FakeServices services;
        const RunReport report = Convert(dir.File("bad.fen"), services, standard);
        CHECK_ROW(row.name, CHECK_EQ(report.Status(), ExitNothingToConvert));
        CHECK_ROW(row.name, CHECK_EQ(report.positionsLeftOut, row.leftOut));
        // The last log entry is the refusal, followed, after CR LF, by the fault text when any
        // position was left out.
        CHECK_ROW(row.name, CHECK_EQ(services.log.empty() ? "" : services.log.back(),
                                     std::string(NothingToConvert) +
                                         (row.named.empty() ? "" : "\r\n" + row.named)));
        // Only the input remains: no output is written, even though the Event tags could have been
        // copied.
        CHECK_ROW(row.name, CHECK_EQ(Entries(dir.Path()), Names({"bad.fen"})));
    }
}
