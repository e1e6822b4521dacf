// The conversion run with POSIX special files as its input.

#include "check.h"
#include "fake_services.h"
#include "files.h"
#include "module1.h"

#include <fstream>
#include <thread>

#include <sys/stat.h>

using namespace Kestrov;
using namespace Kestrov::Testing;

TEST_CASE("run: a FIFO is read as its writer writes, and a stop ends the wait for one") {
    TempFolder dir;
    const NativeString fifo = dir.File("live.fen");
    REQUIRE(::mkfifo(fifo.c_str(), 0600) == 0);

    // Nobody writes: the run waits, asking to go on, until it is told to stop.
    FakeServices waiting;
    waiting.onPump = [&] { return waiting.pumps < 3; };
    const RunReport stopped = Convert(fifo, waiting);
    CHECK_EQ(stopped.outcome, RunOutcome::Stopped);
    CHECK_EQ(waiting.pumps, 3);
    CHECK_EQ(Entries(dir.Path()), Names({"live.fen"}));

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
