#pragma once
// The common frame of a benchmark program: an offscreen Qt application (unless a platform is
// set) and Google Benchmark's flags read; run() runs the selected benchmarks.

#include <QApplication>
#include <QByteArray>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

// The process's peak resident memory so far (VmHWM), in MiB.
inline double peakMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

class BenchApp {
public:
    BenchApp(int& argc, char** argv)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = new QApplication(argc, argv);
        benchmark::Initialize(&argc, argv);
    }
    ~BenchApp() { delete app_; }
    BenchApp(const BenchApp&) = delete;
    BenchApp& operator=(const BenchApp&) = delete;

    int run()
    {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }

private:
    QApplication* app_;
};
