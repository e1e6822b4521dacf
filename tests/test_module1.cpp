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

constexpr std::string_view WrongExtension = "critical Please enter a FEN file!";
constexpr std::string_view NothingToConvert =
    "exclamation Conversion failed due to invalid FEN file!";

// Small blocks, so that lines, records and the output cross many block edges.
constexpr Module1::RunOptions SmallBlocks{.inputBlock = 7, .outputBlock = 16};

bool Contains(const std::vector<std::string>& texts, std::string_view text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool Logged(const FakeServices& services, std::string_view start) {
    return std::any_of(services.log.begin(), services.log.end(),
                       [&](const std::string& entry) { return entry.starts_with(start); });
}

// Many studies, so that the output spans many blocks.
std::string ManyStudies(int count, std::string* output) {
    std::string input;
    for (int i = 0; i < count; ++i) {
        const std::string event = "[Event \"Set " + std::to_string(i) + "\"]\r\n";
        input += event + "[White \"W\"]\r\n8/8/8/8/8/8/6k1/4K2R\r\n\r\n";
        *output += event + "[White \"White to move\"]\r\n[FEN \"8/8/8/8/8/8/6k1/4K2R w\"]\r\n*\r\n";
    }
    return input;
}

} // namespace

TEST_CASE("run: converts beside the input, in both modes") {
    for (const bool batchMode : {false, true}) {
        const std::string mode = batchMode ? "batch" : "interactive";
        TempFolder dir;
        REQUIRE(WriteBytes(dir.File("set1.fen"), WorkedExample));
        FakeServices services(batchMode);
        const Module1::RunResult result =
            Module1::ConvertFile(Native("\"") + dir.File("set1.fen") + Native("\""), services);
        CHECK_ROW(mode, CHECK_EQ(result.end, Module1::RunEnd::Finished));
        CHECK_ROW(mode, CHECK_EQ(ReadBytes(dir.File("SET1.PGN")), WorkedOutput));
        CHECK_ROW(mode, CHECK_EQ(Entries(dir.Path()), Names({"SET1.PGN", "set1.fen"})));
        CHECK_ROW(mode, CHECK_EQ(services.endStatus, batchMode ? int(ExitWritten) : -1));
        CHECK_ROW(mode, CHECK(!Logged(services, "critical")));
        // Each line's percentage in the window; nobody sees that of a batch run.
        const std::vector<std::string> progress{"16 %", "34 %", "53 %", "69 %", "82 %", "100 %"};
        CHECK_ROW(mode,
                  CHECK_EQ(services.progress, batchMode ? std::vector<std::string>{} : progress));
    }
}

TEST_CASE("run: output spanning many blocks, read in small blocks") {
    std::string expected;
    const std::string input = ManyStudies(40, &expected);
    TempFolder dir;
    REQUIRE(WriteBytes(dir.File("many.fen"), input));
    FakeServices services;
    CHECK_EQ(Module1::ConvertFile(dir.File("many.fen"), services, SmallBlocks).end,
             Module1::RunEnd::Finished);
    CHECK_EQ(ReadBytes(dir.File("MANY.PGN")), expected);
    CHECK_EQ(Entries(dir.Path()), Names({"MANY.PGN", "many.fen"}));
    // Events run once a block: one per block of bytes and one at the end.
    CHECK_EQ(services.pumps, static_cast<int>((input.size() + 6) / 7 + 1));
    CHECK_EQ(services.progress.back(), std::string("100 %"));
}

TEST_CASE("run: a wrong extension ends the program, in both modes") {
    for (const char* name : {"set1.fenx", "set1", "", "set1.pgn", "a.fen/"}) {
        FakeServices services(false);
        const Module1::RunResult result = Module1::ConvertFile(Native(name), services);
        CHECK_ROW(name, CHECK_EQ(result.status, ExitWrongExtension));
        CHECK_ROW(name, CHECK_EQ(services.log,
                                 (std::vector<std::string>{"progress 0%",
                                                           std::string(WrongExtension), "end 2"})));
    }
}

TEST_CASE("run: nothing to convert writes nothing, not even for a moment") {
    struct Row {
        const char* name;
        std::string input;
        bool batchMode;
    };
    const Row rows[] = {
        {"other tags only", "[Site \"x\"]\r\n[Round \"1\"]\r\n", true},
        {"empty lines only", "\r\n\r\n\r\n", false},
        {"empty file", "", false},
        {"9 characters", "[Event1\r\n", true},
    };
    for (const Row& row : rows) {
        TempFolder dir;
        REQUIRE(WriteBytes(dir.File("bad.fen"), row.input));
        REQUIRE(WriteBytes(dir.File("BAD.PGN"), "old output"));
        FakeServices services(row.batchMode);
        // A file that is created goes through the event pump's view of the folder.
        bool created = false;
        services.onPump = [&] {
            created = created || Entries(dir.Path()).size() != 2;
            return true;
        };
        CHECK_ROW(row.name,
                  CHECK_EQ(Module1::ConvertFile(dir.File("bad.fen"), services, SmallBlocks).status,
                           ExitNothingToConvert));
        CHECK_ROW(row.name, CHECK(!created));
        CHECK_ROW(row.name, CHECK_EQ(ReadBytes(dir.File("BAD.PGN")), "old output"));
        CHECK_ROW(row.name, CHECK_EQ(Entries(dir.Path()), Names({"BAD.PGN", "bad.fen"})));
        CHECK_ROW(row.name, CHECK(Contains(services.log, NothingToConvert)));
        CHECK_ROW(row.name,
                  CHECK_EQ(services.endStatus, row.batchMode ? int(ExitNothingToConvert) : -1));
        // The progress keeps its last percentage; only failures reset it.
        CHECK_ROW(row.name, CHECK(!Contains(services.progress, "0%")));
    }
}

TEST_CASE("run: line terminators and the shortest output") {
    const std::string record = "[Event1]\r\n[White \"Black to move\"]\r\n[FEN \"1/1\"]\r\n*\r\n";
    struct Row {
        const char* name;
        std::string input;
        std::string output;
    };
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
        for (const Module1::RunOptions options : {Module1::RunOptions{}, SmallBlocks}) {
            TempFolder dir;
            REQUIRE(WriteBytes(dir.File("t.fen"), row.input));
            FakeServices services;
            CHECK_ROW(row.name,
                      CHECK_EQ(Module1::ConvertFile(dir.File("t.fen"), services, options).status,
                               ExitWritten));
            CHECK_ROW(row.name, CHECK_EQ(ReadBytes(dir.File("T.PGN")), row.output));
            CHECK_ROW(row.name, CHECK_EQ(services.progress.back(), std::string("100 %")));
        }
    }
}

TEST_CASE("run: progress shows each new percentage, rounded half to even") {
    TempFolder dir;
    // Eighths of an 8-byte file: 12.5 and 62.5 go down, 37.5 goes up.
    REQUIRE(WriteBytes(dir.File("p.fen"), "\n\n\n\n\n[Ev"));
    FakeServices services;
    (void)Module1::ConvertFile(dir.File("p.fen"), services);
    CHECK_EQ(services.progress,
             (std::vector<std::string>{"12 %", "25 %", "38 %", "50 %", "62 %", "100 %"}));
}

TEST_CASE("run: failures report the system's error") {
    TempFolder dir;
    // The input is missing.
    FakeServices missing(true);
    CHECK_EQ(Module1::ConvertFile(dir.File("none.fen"), missing).status, ExitRunFailure);
    REQUIRE_EQ(missing.log.size(), 3u);
    CHECK_EQ(missing.log[0], std::string("progress 0%"));
    CHECK(missing.log[1].starts_with("critical Error 2\r\n"));
    CHECK_EQ(missing.log[2], std::string("end 1"));

    // The input is a folder.
    std::filesystem::create_directory(dir.File("folder.fen"));
    FakeServices folder(false);
    CHECK_EQ(Module1::ConvertFile(dir.File("folder.fen"), folder).status, ExitRunFailure);
    CHECK(Logged(folder, "critical Error "));

    // The output name is taken by a folder: nothing is created, the folder stays.
    REQUIRE(WriteBytes(dir.File("set1.fen"), WorkedExample));
    std::filesystem::create_directory(dir.File("SET1.PGN"));
    FakeServices blocked(false);
    CHECK_EQ(Module1::ConvertFile(dir.File("set1.fen"), blocked).status, ExitRunFailure);
    CHECK(blocked.log.back().starts_with("critical Error "));
    CHECK_EQ(blocked.progress.back(), std::string("0%"));
    CHECK_EQ(blocked.endStatus, -1);
    CHECK_EQ(Entries(dir.Path()), Names({"SET1.PGN", "folder.fen", "set1.fen"}));
    CHECK(std::filesystem::is_directory(dir.File("SET1.PGN")));
}

TEST_CASE("run: an existing output is replaced whole, a link is not written through") {
    TempFolder dir;
    REQUIRE(WriteBytes(dir.File("set1.fen"), WorkedExample));
    REQUIRE(WriteBytes(dir.File("target"), "keep me"));
    std::error_code error;
    std::filesystem::create_symlink(dir.File("target"), dir.File("SET1.PGN"), error);
    if (error)
        SKIP("symbolic links cannot be made here: " + error.message());

    // Twice: the second run overwrites the first without asking.
    for (int run = 0; run < 2; ++run) {
        FakeServices services;
        CHECK_EQ(Module1::ConvertFile(dir.File("set1.fen"), services).status, ExitWritten);
    }
    CHECK_EQ(ReadBytes(dir.File("SET1.PGN")), WorkedOutput);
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
    // Esc at the tenth block, when output is on its way to the disk (in a
    // temporary that has no name where the system allows that).
    services.onPump = [&] { return services.pumps < 10; };
    CHECK_EQ(Module1::ConvertFile(dir.File("set1.fen"), services, SmallBlocks).end,
             Module1::RunEnd::Stopped);
    CHECK_EQ(ReadBytes(dir.File("SET1.PGN")), "old output");
    CHECK_EQ(Entries(dir.Path()), Names({"SET1.PGN", "set1.fen"}));
    CHECK_EQ(services.endStatus, -1);
}

TEST_CASE("run: a run started from the event pump keeps its own paths") {
    TempFolder dir;
    REQUIRE(WriteBytes(dir.File("first.fen"), WorkedExample));
    REQUIRE(WriteBytes(dir.File("second.fen"), "[Event \"Other\"]\r\n1/1\r\n"));
    FakeServices services;
    bool dropped = false;
    services.onPump = [&] {
        if (!dropped) {
            dropped = true; // a second drop arrives while the first file is read
            FakeServices inner;
            (void)Module1::ConvertFile(dir.File("second.fen"), inner, SmallBlocks);
        }
        return true;
    };
    CHECK_EQ(Module1::ConvertFile(dir.File("first.fen"), services, SmallBlocks).status,
             ExitWritten);
    CHECK(dropped);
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
        FakeServices services(true);
        CHECK_EQ(Module1::ConvertFile(dir.File("\xe9tude.fen"), services).status, ExitWritten);
        CHECK_EQ(ReadBytes(dir.File("\xe9TUDE.PGN")), WorkedOutput);
        CHECK_EQ(Entries(dir.Path()), Names({"\xe9TUDE.PGN", "\xe9tude.fen"}));
    }
}
