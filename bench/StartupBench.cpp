// Start of the program to its login window visible, against a minimal Qt 6 window started the
// same way, on a real (virtual) display. Each iteration starts both processes once; each ends itself
// after the first paint of its window (VANTREL_EXIT_WHEN_SHOWN), so shutdown is not timed. The
// counters give the program's and the minimal window's time, the ratio and its goal, the same for
// the processes' processor time (less subject to a busy machine), and the peak memory of the
// program's process at that moment.
//
//   xvfb-run -s '-screen 0 1600x1000x24' bench_startup
//
// VANTREL_BENCH_PROGRAM names another build of the program to start. VANTREL_BENCH_BEFORE names a
// build kept from before a change: each iteration then starts it too, and the before_ counters give
// its figures measured side by side with the others.

#include "ShownProbe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const char* const kMinimalWindow = "--minimal-window";
std::string selfPath;

struct Run {
    double seconds = 0;
    double cpuSeconds = 0; // user and system time of the process: less subject to the machine's load
    double peakMiB = 0;
    bool ok = false;
};

// Starts `argv` with VANTREL_EXIT_WHEN_SHOWN set and waits for it to end.
Run startAndWait(std::vector<std::string> args)
{
    std::vector<std::string> env{"VANTREL_EXIT_WHEN_SHOWN=1"};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0 && std::strncmp(*e, "VANTREL_EXIT_WHEN_SHOWN=", 24) != 0)
            env.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    Run run;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

void BM_StartToLoginShown(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("needs a display: run under xvfb-run");
        return;
    }
    const QByteArray other = qgetenv("VANTREL_BENCH_PROGRAM");
    const std::string program = other.isEmpty() ? std::string(VANTREL_GENERATED_PROGRAM_DIR "/VANTRELClt") : other.toStdString();
    const std::string before = qgetenv("VANTREL_BENCH_BEFORE").toStdString();
    double path = 0, limit = 0, pathCpu = 0, limitCpu = 0, peak = 0;
    double beforePath = 0, beforeCpu = 0, beforePeak = 0;
    for (auto _ : state) {
        if (!before.empty()) {
            const Run old = startAndWait({before});
            if (!old.ok) {
                state.SkipWithError("the program named by VANTREL_BENCH_BEFORE did not show its window");
                return;
            }
            beforePath += old.seconds;
            beforeCpu += old.cpuSeconds;
            beforePeak = std::max(beforePeak, old.peakMiB);
        }
        const Run login = startAndWait({program});
        const Run minimal = startAndWait({selfPath, kMinimalWindow});
        if (!login.ok || !minimal.ok) {
            state.SkipWithError("a process did not show its window");
            return;
        }
        state.SetIterationTime(login.seconds);
        path += login.seconds;
        limit += minimal.seconds;
        pathCpu += login.cpuSeconds;
        limitCpu += minimal.cpuSeconds;
        peak = std::max(peak, login.peakMiB);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["path_ms"] = path / n * 1e3;
    state.counters["limit_ms"] = limit / n * 1e3;
    state.counters["ratio"] = path / limit;
    state.counters["goal"] = 3;
    state.counters["path_cpu_ms"] = pathCpu / n * 1e3;
    state.counters["limit_cpu_ms"] = limitCpu / n * 1e3;
    state.counters["cpu_ratio"] = limitCpu > 0 ? pathCpu / limitCpu : 0;
    state.counters["peak_MiB"] = peak;
    if (!before.empty()) {
        state.counters["before_ms"] = beforePath / n * 1e3;
        state.counters["before_ratio"] = beforePath / limit;
        state.counters["before_cpu_ms"] = beforeCpu / n * 1e3;
        state.counters["before_peak_MiB"] = beforePeak;
    }
}
BENCHMARK(BM_StartToLoginShown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The reference: a Qt 6 application showing one empty window of the login window's size.
int minimalWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(327, 121);
    window.show();
    vantrel::exitWhenShownIfAsked(&window);
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kMinimalWindow) == 0)
        return minimalWindow(argc, argv);
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    selfPath = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string(argv[0]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
