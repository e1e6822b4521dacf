// Runs the built program as a child process, in batch mode with no display, so
// that a test can signal it while it runs and read its peak memory afterwards.

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/resource.h>
#include <sys/types.h>

namespace Kestrov::Testing {

struct Outcome {
    int status = -1;   // the exit status, or -1 when a signal ended it
    int signal = 0;    // the signal that ended it, or 0
    QByteArray errors; // all it wrote to standard error
    long peakKiB = 0;  // its peak resident memory
};

class ProgramRun {
  public:
    // Starts the program with these arguments in `folder`. A file size limit
    // (bytes, 0 for none) makes every write past it fail, as a full disk would,
    // once the program ignores SIGXFSZ as it should. A `wrapper` (such as
    // strace and its options) runs the program in its stead.
    ProgramRun(const QString& folder, const QStringList& arguments, rlim_t fileSizeLimit = 0,
               const QStringList& wrapper = {});
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;
    ~ProgramRun(); // kills and reaps a child that still runs

    pid_t Pid() const { return pid_; }

    // True while the child has not ended; does not reap it.
    bool Running() const;

    // Waits for the end of the child.
    Outcome Wait();

  private:
    pid_t pid_ = -1;
    int errorsFd_ = -1;
};

// Runs the program to its end.
Outcome RunProgram(const QString& folder, const QStringList& arguments, rlim_t fileSizeLimit = 0,
                   const QStringList& wrapper = {});

} // namespace Kestrov::Testing
