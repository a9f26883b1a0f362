// Activity detection runs on the network thread on every 5-second tick, so it must stay cheap.
// Its cost is set against the least any detection must do on this system: listing /proc.
#include <benchmark/benchmark.h>

#include <dirent.h>

#include <iostream>
#include <map>
#include <string>

#include "platform/activity.hpp"
#include "platform/process_list.hpp"

namespace {

void bare_proc_listing(benchmark::State& state) {
    for (auto _ : state) {
        std::size_t n = 0;
        if (DIR* proc = ::opendir("/proc")) {
            while (::readdir(proc) != nullptr) ++n;
            ::closedir(proc);
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(bare_proc_listing);

// The whole detection as a tick runs it: the foreground window (none here without an X
// display, the common Wayland case), then the full process scan.
void detect_activity(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(quorvane::activity::detect_activity());
}
BENCHMARK(detect_activity);

void running_process_names(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(quorvane::platform::running_process_names());
}
BENCHMARK(running_process_names);

// Classification alone over a large desktop's worth of names, none of them known.
void classify_500_names(benchmark::State& state) {
    std::vector<std::string> names;
    for (int i = 0; i < 500; ++i) names.push_back("/usr/lib/some-daemon-" + std::to_string(i));
    for (auto _ : state)
        benchmark::DoNotOptimize(quorvane::activity::detect_from(std::nullopt, [&] { return names; }));
}
BENCHMARK(classify_500_names);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double bare = times_["bare_proc_listing"];
        const double full = times_["detect_activity"];
        if (bare <= 0 || full <= 0) return;
        std::cout << "\none detection against a bare listing of /proc: " << full / bare << " times\n";
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
