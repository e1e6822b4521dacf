// The orderings of a job and its output, held in memory at a chosen step:
// a stop while the final flush is held, a stop once the commit has begun,
// the Nth write or a flush failing. Nothing here waits on a clock.

#include "check.h"
#include "files.h"
#include "job.h"
#include "memory_output.h"
#include "worked_example.h"

#include <mutex>
#include <string>

using namespace Kestrov;
using namespace Kestrov::Testing;

namespace {

// Many studies, so that small blocks change hands many times.
std::string ManyStudies(int count) {
    std::string input;
    for (int i = 0; i < count; ++i)
        input += "[Event \"Set " + std::to_string(i) + "\"]\r\n8/8/8/8/8/8/6k1/4K2R\r\n";
    return input;
}

const Module1::RunOptions SmallBlocks{.inputBlock = 7, .outputBlock = 16};

// A job whose report is kept.
struct Started {
    Started(NativeView path, Module1::RunOptions options)
        : job(NativeString(path), std::move(options),
              {.progress = {}, .finished = [this](const RunReport& ended) { report = ended; }}) {}

    RunReport report;
    Job job;
};

} // namespace

TEST_CASE("job: written whole through its output, committed once") {
    TempFolder folder;
    REQUIRE(WriteBytes(folder.File("set1.fen"), WorkedExample));
    const auto output = std::make_shared<MemoryOutputState>();
    const RunReport report = RunJob(folder.File("set1.fen"), InMemory(output, SmallBlocks));
    CHECK_EQ(report.outcome, RunOutcome::Written);
    output->AwaitDone();
    CHECK(output->isCommitted);
    CHECK_EQ(output->committed, std::string(WorkedOutput));
    CHECK_EQ(output->flushes, 1);
}

TEST_CASE("job: a stop while the final flush is held waits for it, then removes the output") {
    TempFolder folder;
    REQUIRE(WriteBytes(folder.File("set1.fen"), ManyStudies(40)));
    const auto output = std::make_shared<MemoryOutputState>();
    output->hold = MemoryOutputState::Step::Flush;
    RunReport report;
    bool abandonedAtReport = false;
    Job job(folder.File("set1.fen"), InMemory(output, SmallBlocks),
            {.progress = {}, .finished = [&](const RunReport& ended) {
                 report = ended;
                 std::lock_guard lock(output->mutex);
                 abandonedAtReport = output->abandoned;
             }});
    output->AwaitHeld();
    job.Stop();
    // The flush is the system's call: the job cannot end it, and waits for it.
    output->Release();
    job.Wait();
    CHECK_EQ(report.outcome, RunOutcome::Stopped);
    CHECK(!report.Message());
    CHECK(report.EndsProgram());
    // The writer was joined, the output gone, before the job reported.
    CHECK(abandonedAtReport);
    CHECK(!output->isCommitted);
}

TEST_CASE("job: a stop once the commit has begun reports the output written") {
    // Held inside the commit, or right after it, before the writer returns.
    for (const auto hold :
         {MemoryOutputState::Step::Commit, MemoryOutputState::Step::AfterCommit}) {
        TempFolder folder;
        REQUIRE(WriteBytes(folder.File("set1.fen"), WorkedExample));
        const auto output = std::make_shared<MemoryOutputState>();
        output->hold = hold;
        Started started(folder.File("set1.fen"), InMemory(output, SmallBlocks));
        output->AwaitHeld();
        started.job.Stop();
        output->Release();
        started.job.Wait();
        const char* row =
            hold == MemoryOutputState::Step::Commit ? "inside the commit" : "after the commit";
        CHECK_ROW(row, CHECK_EQ(started.report.outcome, RunOutcome::Written));
        CHECK_ROW(row, CHECK_EQ(started.report.Status(), ExitWritten));
        CHECK_ROW(row, CHECK(output->isCommitted));
        CHECK_ROW(row, CHECK(!output->abandoned));
        CHECK_ROW(row, CHECK_EQ(output->committed, std::string(WorkedOutput)));
    }
}

TEST_CASE("job: the Nth write or a flush failing fails the run with its error, nothing committed") {
    struct Row {
        const char* name;
        int failWriteAt;
        int failFlushAt;
    };
    const Row rows[] = {
        {"the first write", 1, 0},
        {"the fifth write", 5, 0},
        {"the final flush", 0, 1},
    };
    for (const Row& row : rows) {
        TempFolder folder;
        REQUIRE(WriteBytes(folder.File("set1.fen"), ManyStudies(40)));
        const auto output = std::make_shared<MemoryOutputState>();
        output->failWriteAt = row.failWriteAt;
        output->failFlushAt = row.failFlushAt;
        std::string progress;
        const RunReport report = RunJob(folder.File("set1.fen"), InMemory(output, SmallBlocks),
                                        [&progress](std::string_view text) { progress = text; });
        CHECK_ROW(row.name, CHECK_EQ(report.outcome, RunOutcome::Failed));
        CHECK_ROW(row.name, CHECK_EQ(report.error.code, output->failure.code));
        CHECK_ROW(row.name, CHECK_EQ(progress, std::string("0%")));
        output->AwaitDone();
        CHECK_ROW(row.name, CHECK(output->abandoned));
        CHECK_ROW(row.name, CHECK(!output->isCommitted));
    }
}
