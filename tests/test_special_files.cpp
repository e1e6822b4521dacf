// The conversion run with POSIX special files as its input.

#include "check.h"
#include "fake_services.h"
#include "files.h"
#include "job.h"
#include "module1.h"

#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Kestrov;
using namespace Kestrov::Testing;

TEST_CASE("run: a FIFO is read as its writer writes, and a stop ends the wait for one") {
    TempFolder dir;
    const NativeString fifo = dir.File("live.fen");
    REQUIRE(::mkfifo(fifo.c_str(), 0600) == 0);

    // A writer that opens the FIFO and writes nothing: the run's reader waits
    // in its read until the stop, which ends that wait at once (a wait that
    // nothing woke would hang here).
    {
        RunReport stopped;
        Job job(fifo, {},
                {.progress = {}, .finished = [&](const RunReport& ended) { stopped = ended; }});
        const int silent = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC); // once the run opened it
        REQUIRE(silent >= 0);
        job.Stop();
        job.Wait();
        ::close(silent);
        CHECK_EQ(stopped.outcome, RunOutcome::Stopped);
        CHECK_EQ(Entries(dir.Path()), Names({"live.fen"}));
    }

    // A writer that comes later: its bytes convert as a file's would.
    std::thread writer([&] {
        std::ofstream out(fifo, std::ios::binary); // waits for the run to open it
        out << WorkedExample;
    });
    FakeServices reading;
    const RunReport written = Convert(fifo, reading);
    writer.join();
    CHECK_EQ(written.outcome, RunOutcome::Written);
    CHECK_EQ(ReadBytes(dir.File("LIVE.PGN")), WorkedOutput);
}
