// The window's session: each drop a job of its own, messages once a job has
// returned, and the program's end once every job has stopped. A FIFO holds a
// job in mid-run for as long as a case needs it, so that nothing here waits
// on a clock.

#include "check.h"
#include "files.h"
#include "memory_output.h"
#include "output_file.h"
#include "window_session.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Kestrov;
using namespace Kestrov::Testing;

namespace {

const Module1::RunOptions SmallBlocks{.inputBlock = 7, .outputBlock = 16};

std::string ManyStudies(int count) {
    std::string input;
    for (int i = 0; i < count; ++i)
        input += "[Event \"Set " + std::to_string(i) + "\"]\r\n8/8/8/8/8/8/6k1/4K2R\r\n";
    return input;
}

// A window as the front ends make one: tasks posted by the jobs wait in a
// queue until the test runs them, as an event loop would, on the test's
// thread. The program's end is recorded: the folder's entries at that
// moment, and the status.
struct Window {
    explicit Window(const TempFolder& folder, const Module1::RunOptions& options = SmallBlocks)
        : session(
              {
                  .post =
                      [this](std::function<void()> task) {
                          {
                              std::lock_guard lock(mutex);
                              tasks.push_back(std::move(task));
                          }
                          posted.notify_one();
                      },
                  .showProgress = [this](std::string_view text) { progress.emplace_back(text); },
                  .showMessage =
                      [this](const RunMessage& message, NativeView) {
                          log.push_back("message " + message.Text("\r\n"));
                      },
                  .close =
                      [this] {
                          log.push_back("close");
                          if (onClose)
                              onClose();
                      },
                  .end =
                      [this, &folder](int status) {
                          // The program's own end never returns: a second one is a fault.
                          log.push_back((entriesAtEnd ? "ended again " : "end ") +
                                        std::to_string(status));
                          if (!entriesAtEnd)
                              entriesAtEnd = Entries(folder.Path());
                      },
              },
              options) {}

    // Runs posted tasks, waiting for each, until `done` holds.
    template <class Done> void RunUntil(Done done) {
        while (!done()) {
            std::unique_lock lock(mutex);
            posted.wait(lock, [&] { return !tasks.empty(); });
            std::function<void()> task = std::move(tasks.front());
            tasks.pop_front();
            lock.unlock();
            task();
        }
    }
    void RunUntilIdle() {
        RunUntil([&] { return session.Running() == 0; });
    }

    std::mutex mutex;
    std::condition_variable posted;
    std::deque<std::function<void()>> tasks;
    std::vector<std::string> progress;
    std::vector<std::string> log; // messages, the close and the end, in order
    std::optional<std::vector<NativeString>> entriesAtEnd;
    std::function<void()> onClose; // runs as the window goes
    WindowSession session;         // last: its jobs stop before the rest goes
};

// A FIFO named `name` that the test writes to, so that a job that reads it
// waits in mid-run until the test writes or lets go.
struct HeldInput {
    HeldInput(const TempFolder& folder, const char* name) : path(folder.File(name)) {
        REQUIRE(::mkfifo(path.c_str(), 0600) == 0);
    }
    ~HeldInput() { Release(); }

    // Waits until the job has opened the FIFO: opening one for writing
    // waits for its reader.
    void Open() {
        fd = ::open(path.c_str(), O_WRONLY);
        REQUIRE(fd >= 0);
    }
    void Write(std::string_view bytes) const {
        REQUIRE(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    }
    // The input ends.
    void Release() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    NativeString path;
    int fd = -1;
};

} // namespace

TEST_CASE("window session: Exit with no run going ends the program at once") {
    TempFolder folder;
    Window window(folder);
    window.session.RequestEnd(ExitWritten);
    CHECK_EQ(window.log, (std::vector<std::string>{"close", "end 0"}));
    CHECK(window.session.Ending());
}

TEST_CASE("window session: the message comes after the run, and only a wrong extension ends") {
    struct Row {
        const char* name;
        std::string content; // of "a.fen"
        const char* path;
        std::vector<std::string> log; // "Error" stands for the system's error message
        const char* progress;         // the last shown
    };
    const Row rows[] = {
        {"written", std::string(WorkedExample), "a.fen", {}, "100 %"},
        {"nothing to convert",
         "\r\n",
         "a.fen",
         {"message Conversion failed due to invalid FEN file!"},
         "100 %"},
        {"missing", "", "none.fen", {"message Error"}, "0%"},
        {"wrong extension",
         "",
         "a.txt",
         {"message Please enter a FEN file!", "close", "end 2"},
         "0%"},
    };
    for (const Row& row : rows) {
        TempFolder folder;
        REQUIRE(WriteBytes(folder.File("a.fen"), row.content));
        Window window(folder);
        window.session.Drop(folder.File(row.path));
        window.RunUntilIdle();
        std::vector<std::string> log = window.log;
        for (std::string& event : log)
            if (event.starts_with("message Error 2\r\n"))
                event = "message Error";
        CHECK_ROW(row.name, CHECK_EQ(log, row.log));
        CHECK_ROW(row.name, CHECK_EQ(window.progress.back(), std::string(row.progress)));
        CHECK_ROW(row.name, CHECK_EQ(window.session.Ending(), row.path == std::string("a.txt")));
    }
}

TEST_CASE("window session: one of several files from the command line: its message names it") {
    TempFolder folder;
    REQUIRE(WriteBytes(folder.File("a.fen"), "\r\n"));
    Window window(folder);
    window.session.Drop(folder.File("a.fen"), true);
    window.RunUntilIdle();
    window.session.Drop(folder.File("a.fen"), false); // dropped: as always
    window.RunUntilIdle();
    CHECK_EQ(window.log,
             (std::vector<std::string>{"message " + Platform::PathForDisplay(folder.File("a.fen")) +
                                           ":\r\nConversion failed due to invalid FEN file!",
                                       "message Conversion failed due to invalid FEN file!"}));
}

TEST_CASE("window session: a file refused before its run shows its failure as a run's; the window "
          "stays") {
    TempFolder folder;
    HeldInput held(folder, "held.fen");
    Window window(folder);
    window.session.Drop(held.path);
    held.Open();
    window.session.Refuse(folder.File("gone.lnk"),
                          {2, "Not found. (the shortcut gone.lnk points to x)"}, true);
    window.RunUntil([&] { return !window.log.empty(); });
    CHECK_EQ(window.log, (std::vector<std::string>{
                             "message " + Platform::PathForDisplay(folder.File("gone.lnk")) +
                             ":\r\nError 2\r\nNot found. (the shortcut gone.lnk points to x)"}));
    CHECK_EQ(window.progress, (std::vector<std::string>{"0%"}));
    CHECK(!window.session.Ending());
    // The job dropped before goes on, its label taken by the refused file.
    held.Write(WorkedExample);
    held.Release();
    window.RunUntilIdle();
    CHECK_EQ(ReadBytes(folder.File("HELD.PGN")), WorkedOutput);
    CHECK_EQ(window.progress, (std::vector<std::string>{"0%"}));
    CHECK_EQ(window.log.size(), std::size_t{1});
}

TEST_CASE("window session: Exit during a run stops it; the program ends once it has returned") {
    TempFolder folder;
    HeldInput input(folder, "set1.fen");
    REQUIRE(WriteBytes(folder.File("SET1.PGN"), "old output"));
    Window window(folder);
    window.session.Drop(input.path);
    input.Open();
    // Output on its way to the disk, the input not yet ended.
    input.Write(ManyStudies(40));
    window.session.RequestEnd(ExitWritten);
    CHECK_EQ(window.log, (std::vector<std::string>{"close", "end 0"}));
    // The run had put nothing in place, and left nothing, before the program
    // ended.
    CHECK(window.entriesAtEnd == Names({"SET1.PGN", "set1.fen"}));
    CHECK_EQ(ReadBytes(folder.File("SET1.PGN")), "old output");
    CHECK_EQ(window.session.Running(), 0u);
}

TEST_CASE("window session: a wrong extension dropped during a run ends the program after both") {
    TempFolder folder;
    HeldInput input(folder, "set1.fen");
    Window window(folder);
    window.session.Drop(input.path);
    input.Open();
    input.Write(ManyStudies(40));
    window.session.Drop(folder.File("notes.txt")); // not a position file
    window.RunUntil([&] { return window.session.Ending(); });
    // The message of the second job, then one end, with its status, once the
    // first has stopped and removed its temporary.
    CHECK_EQ(window.log,
             (std::vector<std::string>{"message Please enter a FEN file!", "close", "end 2"}));
    CHECK(window.entriesAtEnd == Names({"set1.fen"}));
}

TEST_CASE("window session: a drop during a run converts at once, beside it") {
    TempFolder folder;
    HeldInput first(folder, "first.fen");
    REQUIRE(WriteBytes(folder.File("second.fen"), "[Event \"Other\"]\r\n1/1\r\n"));
    Window window(folder);
    window.session.Drop(first.path);
    first.Open();
    first.Write(std::string(WorkedExample).substr(0, 10));
    window.session.Drop(folder.File("second.fen"));
    window.RunUntil([&] { return window.session.Running() == 1; });
    CHECK(ReadBytes(folder.File("SECOND.PGN")) != "<missing>");
    CHECK_EQ(ReadBytes(folder.File("FIRST.PGN")), "<missing>");
    // The first goes on to its end.
    first.Write(std::string(WorkedExample).substr(10));
    first.Release();
    window.RunUntilIdle();
    CHECK_EQ(ReadBytes(folder.File("FIRST.PGN")), WorkedOutput);
    CHECK(window.log.empty());
    CHECK(!window.session.Ending());
}

TEST_CASE("window session: the label shows the newest running job") {
    TempFolder folder;
    REQUIRE(WriteBytes(folder.File("first.fen"), ManyStudies(40)));
    HeldInput second(folder, "second.fen"); // read as it comes: no percentage
    Window window(folder);
    window.session.Drop(folder.File("first.fen"));
    window.session.Drop(second.path);
    second.Open();
    // The first job runs to its end beside the second, its percentages
    // hidden behind the newer job.
    window.RunUntil([&] { return window.session.Running() == 1; });
    CHECK(window.progress.empty());
    CHECK(ReadBytes(folder.File("FIRST.PGN")) != "<missing>");
    second.Write(WorkedExample);
    second.Release();
    window.RunUntilIdle();
    CHECK(window.progress.empty());
    CHECK_EQ(ReadBytes(folder.File("SECOND.PGN")), WorkedOutput);
}

TEST_CASE("window session: once the newest job has ended, an older one never takes the label") {
    TempFolder folder;
    // The older job writes some 20 MiB: its output is held at its first
    // flush, which comes with 8 MiB, in mid-run.
    REQUIRE(WriteBytes(folder.File("older.fen"), ManyStudies(300'000)));
    REQUIRE(WriteBytes(folder.File("newer.fen"), WorkedExample));
    const auto older = std::make_shared<MemoryOutputState>();
    older->hold = MemoryOutputState::Step::Flush;
    Module1::RunOptions options;
    options.output = [older](NativeView target) -> std::unique_ptr<OutputTarget> {
        if (target.ends_with("OLDER.PGN"))
            return std::make_unique<MemoryOutput>(older);
        return std::make_unique<OutputFile>(target);
    };
    Window window(folder, options);
    window.session.Drop(folder.File("older.fen"));
    older->AwaitHeld();
    window.session.Drop(folder.File("newer.fen"));
    window.RunUntil([&] { return window.session.Running() == 1; });
    REQUIRE(!window.progress.empty());
    const std::vector<std::string> shown = window.progress;
    CHECK_EQ(shown.back(), "100 %");
    // The older job goes on, reporting, to its end.
    older->Release();
    window.RunUntilIdle();
    CHECK(older->isCommitted);
    CHECK(window.progress == shown);
}

TEST_CASE("window session: a drop after the end is asked for starts nothing") {
    TempFolder folder;
    REQUIRE(WriteBytes(folder.File("a.fen"), WorkedExample));
    Window window(folder);
    window.session.RequestEnd(ExitWritten);
    window.session.Drop(folder.File("a.fen"));
    CHECK_EQ(window.session.Running(), 0u);
    CHECK_EQ(ReadBytes(folder.File("A.PGN")), "<missing>");
}

TEST_CASE("window session: a drop while another job's final flush is held converts at once") {
    TempFolder folder;
    REQUIRE(WriteBytes(folder.File("slow.fen"), WorkedExample));
    REQUIRE(WriteBytes(folder.File("quick.fen"), WorkedExample));
    // The slow file's output is held in its flush; the quick one's is a file.
    const auto slow = std::make_shared<MemoryOutputState>();
    slow->hold = MemoryOutputState::Step::Flush;
    Module1::RunOptions options = SmallBlocks;
    options.output = [slow](NativeView target) -> std::unique_ptr<OutputTarget> {
        if (target.ends_with("SLOW.PGN"))
            return std::make_unique<MemoryOutput>(slow);
        return std::make_unique<OutputFile>(target);
    };
    Window window(folder, options);
    window.session.Drop(folder.File("slow.fen"));
    slow->AwaitHeld();
    window.session.Drop(folder.File("quick.fen"));
    window.RunUntil([&] { return window.session.Running() == 1; });
    CHECK_EQ(ReadBytes(folder.File("QUICK.PGN")), WorkedOutput);
    CHECK(!slow->isCommitted);
    slow->Release();
    window.RunUntilIdle();
    CHECK_EQ(slow->committed, std::string(WorkedOutput));
    CHECK(window.log.empty());
}

TEST_CASE("window session: Exit while a job's final flush is held: the window goes at once, "
          "the end waits for the flush, nothing written") {
    TempFolder folder;
    REQUIRE(WriteBytes(folder.File("set1.fen"), WorkedExample));
    const auto output = std::make_shared<MemoryOutputState>();
    output->hold = MemoryOutputState::Step::Flush;
    Window window(folder, InMemory(output, SmallBlocks));
    bool heldAtClose = false;
    window.onClose = [&] {
        // The window goes while the flush is still held; the flush returns later.
        {
            std::lock_guard lock(output->mutex);
            heldAtClose = output->held && !output->released && !output->abandoned;
        }
        output->Release();
    };
    window.session.Drop(folder.File("set1.fen"));
    output->AwaitHeld();
    window.session.RequestEnd(ExitWritten); // returns once the job has
    CHECK(heldAtClose);
    CHECK_EQ(window.log, (std::vector<std::string>{"close", "end 0"}));
    // The job was joined before the end: its output is gone, nothing is left.
    CHECK(output->abandoned);
    CHECK(!output->isCommitted);
    CHECK(window.entriesAtEnd == Names({"set1.fen"}));
}
