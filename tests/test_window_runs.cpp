// Conversions started from a window: messages after the run, the program's
// end once no run is going, drops inside a running conversion.

#include "check.h"
#include "fake_services.h"
#include "files.h"
#include "window_runs.h"

#include <optional>
#include <string>
#include <vector>

using namespace Kestrov;
using namespace Kestrov::Testing;

namespace {

constexpr Module1::RunOptions SmallBlocks{.inputBlock = 7, .outputBlock = 16};

// Many studies, so that a run asks to keep going many times and has a
// temporary on the disk while it does.
std::string ManyStudies(int count) {
    std::string input;
    for (int i = 0; i < count; ++i)
        input += "[Event \"Set " + std::to_string(i) + "\"]\r\n8/8/8/8/8/8/6k1/4K2R\r\n";
    return input;
}

// A window as the front ends make it, with the program's end recorded: the
// folder's entries at that moment, and the status.
struct Window : FakeServices {
    explicit Window(const TempFolder& folder)
        : runs([this](const RunMessage& message) { log.push_back("message " + message.text); },
               [this, &folder](int status) {
                   // The program's own end never returns: a second one is a fault.
                   log.push_back((entriesAtEnd ? "ended again " : "end ") + std::to_string(status));
                   // The end of the process takes the files of stopped runs'
                   // writers with it (Windows deletes a temporary once its
                   // handle is closed); here the program goes on, so they
                   // are waited for.
                   Module1::AwaitStoppedRuns();
                   if (!entriesAtEnd)
                       entriesAtEnd = Entries(folder.Path());
               },
               SmallBlocks) {}

    WindowRuns runs;
    std::optional<std::vector<NativeString>> entriesAtEnd;
};

// What the window showed and did, its progress texts left out.
std::vector<std::string> Events(const Window& window) {
    std::vector<std::string> events;
    for (const std::string& entry : window.log)
        if (!entry.starts_with("progress "))
            events.push_back(entry);
    return events;
}

} // namespace

TEST_CASE("window runs: Exit with no run going ends the program at once") {
    TempFolder folder;
    Window window(folder);
    window.runs.EndProgram(ExitWritten);
    CHECK_EQ(Events(window), (std::vector<std::string>{"end 0"}));
    CHECK(window.runs.Ending());
}

TEST_CASE("window runs: the message comes after the run, and only a wrong extension ends") {
    struct Row {
        const char* name;
        std::string content; // of "a.fen"
        const char* path;
        std::vector<std::string> events; // "Error" stands for the system's error message
    };
    const Row rows[] = {
        {"written", std::string(WorkedExample), "a.fen", {}},
        {"nothing to convert",
         "\r\n",
         "a.fen",
         {"message Conversion failed due to invalid FEN file!"}},
        {"missing", "", "none.fen", {"message Error"}},
        {"wrong extension", "", "a.txt", {"message Please enter a FEN file!", "end 2"}},
    };
    for (const Row& row : rows) {
        TempFolder folder;
        REQUIRE(WriteBytes(folder.File("a.fen"), row.content));
        Window window(folder);
        window.runs.Convert(folder.File(row.path), window);
        std::vector<std::string> events = Events(window);
        for (std::string& event : events)
            if (event.starts_with("message Error 2\r\n"))
                event = "message Error";
        CHECK_ROW(row.name, CHECK_EQ(events, row.events));
        CHECK_ROW(row.name, CHECK_EQ(window.runs.Ending(), row.path == std::string("a.txt")));
    }
}

TEST_CASE("window runs: one of several files from the command line: its message names it") {
    TempFolder folder;
    REQUIRE(WriteBytes(folder.File("a.fen"), "\r\n"));
    Window window(folder);
    window.runs.Convert(folder.File("a.fen"), window, true);
    window.runs.Convert(folder.File("a.fen"), window, false); // dropped: as always
    CHECK_EQ(Events(window),
             (std::vector<std::string>{"message " + Platform::PathForDisplay(folder.File("a.fen")) +
                                           ":\r\nConversion failed due to invalid FEN file!",
                                       "message Conversion failed due to invalid FEN file!"}));
}

TEST_CASE("window runs: Exit during a run stops it; the program ends once it has returned") {
    TempFolder folder;
    REQUIRE(WriteBytes(folder.File("set1.fen"), ManyStudies(40)));
    REQUIRE(WriteBytes(folder.File("SET1.PGN"), "old output"));
    Window window(folder);
    window.onPump = [&] {
        if (window.pumps == 10) // Exit is clicked while output is on its way to the disk
            window.runs.EndProgram(ExitWritten);
        return !window.runs.Ending();
    };
    window.runs.Convert(folder.File("set1.fen"), window);
    CHECK_EQ(window.pumps, 10);
    CHECK_EQ(Events(window), (std::vector<std::string>{"end 0"}));
    // The run had put nothing in place, and left nothing, before the program
    // ended.
    CHECK(window.entriesAtEnd == Names({"SET1.PGN", "set1.fen"}));
    CHECK_EQ(ReadBytes(folder.File("SET1.PGN")), "old output");
}

TEST_CASE("window runs: a wrong extension dropped during a run ends the program after both") {
    TempFolder folder;
    REQUIRE(WriteBytes(folder.File("set1.fen"), ManyStudies(40)));
    Window window(folder);
    window.onPump = [&] {
        if (window.pumps == 5) // a second drop, of a file that is not a position file
            window.runs.Convert(folder.File("notes.txt"), window);
        return !window.runs.Ending();
    };
    window.runs.Convert(folder.File("set1.fen"), window);
    // The message of the inner run, then one end, with its status, once the
    // outer run has returned and removed its temporary.
    CHECK_EQ(Events(window),
             (std::vector<std::string>{"message Please enter a FEN file!", "end 2"}));
    CHECK(window.entriesAtEnd == Names({"set1.fen"}));
}

TEST_CASE("window runs: a drop during a run converts at once, inside it") {
    TempFolder folder;
    REQUIRE(WriteBytes(folder.File("first.fen"), WorkedExample));
    REQUIRE(WriteBytes(folder.File("second.fen"), "[Event \"Other\"]\r\n1/1\r\n"));
    Window window(folder);
    bool secondWrittenFirst = false;
    window.onPump = [&] {
        if (window.pumps == 1) {
            window.runs.Convert(folder.File("second.fen"), window);
            secondWrittenFirst = ReadBytes(folder.File("SECOND.PGN")) != "<missing>" &&
                                 ReadBytes(folder.File("FIRST.PGN")) == "<missing>";
        }
        return true;
    };
    window.runs.Convert(folder.File("first.fen"), window);
    CHECK(secondWrittenFirst);
    CHECK_EQ(ReadBytes(folder.File("FIRST.PGN")), WorkedOutput);
    CHECK(!window.runs.Ending());
}
