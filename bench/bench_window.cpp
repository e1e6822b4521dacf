// Kestrov benchmark — the large position file converted through the window
// (offscreen, by a synthetic drop) beside the same file converted in batch
// mode, and how soon an Esc typed in the middle of a run is answered.
//
// Usage: bench_window [records] [folder]   (defaults: 1000000, a temporary folder)

#include "drop.h"
#include "form1.h"
#include "position_file.h"
#include "startup.h"
#include "window_services.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace Kestrov;

namespace {

constexpr int Rounds = 3;
// Of the fastest run's time, over the whole run up to its final flush and
// rename: a run can be faster than the one measured, so a late Esc may come
// after it (and is then no sample).
constexpr double EscAt[] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 0.95, 0.98, 0.99};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// The built program in batch mode, with no display, as a script would run it.
double BatchSeconds(const QString& input) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    const Clock::time_point start = Clock::now();
    process.start(QStringLiteral(KESTROV_PROGRAM), {QStringLiteral("/NOUI"), input});
    process.waitForFinished(-1);
    const double seconds = Seconds(Clock::now() - start);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? seconds : -1;
}

void DropFile(Form1& form, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    Testing::SyntheticDrop(form, &data);
}

// Runs the window's event loop until its jobs have reported their end.
void AwaitJobs(WindowServices& services) {
    while (services.Session().Running() > 0)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// One drop, to the end of its run: the job is started by a queued call,
// which the next round of the event loop makes, and its end comes back
// through the loop.
double WindowSeconds(const QString& input) {
    Form1 form;
    WindowServices services(form, {.end = [](int) {}});
    WireWindow(form, services);
    form.show();
    QApplication::processEvents();
    const Clock::time_point start = Clock::now();
    DropFile(form, input);
    QApplication::processEvents();
    AwaitJobs(services);
    return Seconds(Clock::now() - start);
}

struct EscFigures {
    double answered = 0; // typed → the job stopped and the program's end reached
    double stopped = 0;  // typed → the window's loop knows no running job
    bool late = false;   // the run had already ended when Esc was typed
};

// Types Esc from another thread `delay` into a run, as a keyboard would,
// and notes when the window ends the program.
EscFigures EscDuringRun(const QString& input, double delay) {
    Form1 form;
    Clock::time_point typed;
    Clock::time_point ended;
    WindowServices services(form, {.end = [&](int) { ended = Clock::now(); }});
    WireWindow(form, services);
    form.show();
    QApplication::processEvents();

    // The event is made here: making one looks up the keyboard device, a
    // QObject that must belong to the main thread. Posting is thread-safe.
    auto* esc = new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    std::thread keyboard([&] {
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        typed = Clock::now();
        QApplication::postEvent(&form, esc);
    });
    DropFile(form, input);
    QApplication::processEvents();
    AwaitJobs(services);
    const Clock::time_point returned = Clock::now();
    keyboard.join();
    QApplication::processEvents(); // an Esc that came after the run
    return {Seconds(ended - typed), Seconds(returned - typed), returned <= typed};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const QString folder =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::temp().filePath("kestrov-bench-window");
    QDir().mkpath(folder);
    const QString input = QDir(folder).filePath("bench.fen");
    const QString output = QDir(folder).filePath("BENCH.PGN");

    const std::int64_t inputSize = Testing::WritePositionFile(input.toStdString(), records);
    if (inputSize < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(input));
        return 1;
    }
    std::printf("input: %d records, %.1f MB\n", records, static_cast<double>(inputSize) / 1e6);

    double batch = 1e9;
    double window = 1e9;
    BatchSeconds(input); // warms the page cache
    for (int round = 0; round < Rounds; ++round) {
        QFile::remove(output);
        const double seconds = BatchSeconds(input);
        if (seconds < 0) {
            std::fprintf(stderr, "the batch conversion failed\n");
            return 1;
        }
        batch = std::min(batch, seconds);
    }
    const qint64 batchOutput = QFileInfo(output).size();
    for (int round = 0; round < Rounds; ++round) {
        QFile::remove(output);
        window = std::min(window, WindowSeconds(input));
    }
    if (QFileInfo(output).size() != batchOutput) {
        std::fprintf(stderr, "the window wrote %lld bytes, batch mode %lld\n",
                     QFileInfo(output).size(), batchOutput);
        return 1;
    }
    std::printf("batch conversion (kestrov /NOUI): %.3f s (best of %d)\n", batch, Rounds);
    std::printf("through the window (drop):        %.3f s (best of %d)\n", window, Rounds);
    std::printf("window / batch: %.2fx (target: within 1.10x)\n", window / batch);

    QFile::remove(output);
    std::vector<double> answered;
    std::vector<double> stopped;
    for (const double at : EscAt) {
        const EscFigures figures = EscDuringRun(input, at * window);
        // A run faster than the Esc, or one whose file was put in place as
        // the Esc came, is whole: not a sample.
        if (figures.late || QFile::exists(output)) {
            QFile::remove(output);
            continue;
        }
        answered.push_back(figures.answered * 1000);
        stopped.push_back(figures.stopped * 1000);
    }
    if (answered.empty()) {
        std::fprintf(stderr, "every run ended before its Esc\n");
        return 1;
    }
    std::printf(
        "Esc at moments over the whole run, %zu runs: answered within %.1f ms at most "
        "(median %.1f ms), the run stopped within %.1f ms (target: 50 ms)\n",
        answered.size(), *std::max_element(answered.begin(), answered.end()),
        [&] {
            auto sorted = answered;
            std::sort(sorted.begin(), sorted.end());
            return sorted[sorted.size() / 2];
        }(),
        *std::max_element(stopped.begin(), stopped.end()));
    return 0;
}
