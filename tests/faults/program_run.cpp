// Runs the built program as a child process, in batch mode with no display.

#include "program_run.h"
#include "child_process.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <QFile>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Kestrov::Testing {

namespace {

// Reads from offset 0 to end of file; the descriptor shares its offset with the child's standard
// error, which the child's writes leave at the end, hence the seek first.
QByteArray ReadAll(int fd) {
    QByteArray bytes;
    char buffer[4096];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    return bytes;
}

} // namespace

ProgramRun::ProgramRun(const QString& folder, const QStringList& arguments, rlim_t fileSizeLimit,
                       const QStringList& wrapper) {
    // Everything the child needs is made before fork: after it, only
    // async-signal-safe calls.
    std::vector<std::string> argumentTexts;
    for (const QString& word : wrapper)
        argumentTexts.push_back(QFile::encodeName(word).toStdString());
    argumentTexts.push_back(KESTROV_PROGRAM);
    for (const QString& argument : arguments)
        argumentTexts.push_back(QFile::encodeName(argument).toStdString());
    std::vector<std::string> environment = EnvironmentWithoutDisplay();
    std::vector<char*> argv = Pointers(argumentTexts);
    std::vector<char*> envp = Pointers(environment);
    const std::string workingFolder = QFile::encodeName(folder).toStdString();
    // An anonymous in-memory file collects standard error; MFD_CLOEXEC does not reach the copy
    // dup2 makes as descriptor 2 in the child.
    errorsFd_ = memfd_create("kestrov-stderr", MFD_CLOEXEC);
    const int nullFd = open("/dev/null", O_RDWR | O_CLOEXEC);

    pid_ = fork();
    // Runs in the parent, including when fork fails and returns -1, which the destructor's pid_ >
    // 0 check passes over.
    if (pid_ != 0) {
        close(nullFd);
        return;
    }
    // The child: a plain start whatever the test runner ignores or blocks.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGXFSZ})
        std::signal(signal, SIG_DFL);
    // The blocked-signal mask survives fork and execve, so it is emptied here.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // A program ended by a signal such as SIGQUIT leaves no core file in the folder.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // Zero means no limit; otherwise soft and hard limits are both set to it.
    if (fileSizeLimit > 0) {
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(125);
    }
    // Standard input and output go to /dev/null, standard error to the memory file; each failed
    // step gets its own exit status.
    if (chdir(workingFolder.c_str()) != 0 || dup2(nullFd, 0) < 0 || dup2(nullFd, 1) < 0 ||
        dup2(errorsFd_, 2) < 0)
        _exit(126);
    execve(argv[0], argv.data(), envp.data());
    // Reached only when execve fails; _exit runs no atexit handlers and flushes none of the
    // parent's copied stdio buffers.
    _exit(127);
}

ProgramRun::~ProgramRun() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (errorsFd_ >= 0)
        close(errorsFd_);
}

// WNOWAIT leaves the child for Wait to reap; with WNOHANG, si_pid stays 0 while it still runs.
bool ProgramRun::Running() const {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

Outcome ProgramRun::Wait() {
    Outcome outcome;
    int status = 0;
    rusage usage{};
    pid_t got;
    // A wait interrupted by a signal is retried.
    while ((got = wait4(pid_, &status, 0, &usage)) < 0 && errno == EINTR) {
    }
    // On any other failure the Outcome keeps its defaults: status -1, signal 0.
    if (got != pid_)
        return outcome;
    // The child is reaped, so the destructor must not kill a pid that may be reused.
    pid_ = -1;
    if (WIFEXITED(status))
        outcome.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        outcome.signal = WTERMSIG(status);
    outcome.errors = ReadAll(errorsFd_);
    outcome.peakKiB = usage.ru_maxrss;
    return outcome;
}

// The temporary's destructor only closes the memory file, since Wait cleared pid_.
Outcome RunProgram(const QString& folder, const QStringList& arguments, rlim_t fileSizeLimit,
                   const QStringList& wrapper) {
    return ProgramRun(folder, arguments, fileSizeLimit, wrapper).Wait();
}

} // namespace Kestrov::Testing
