// Discovery on a busy desktop: 40 applications with one to four menu bar
// items each, and 200 running applications without an extras menu bar.
//
//   build/sipo_bench --benchmark_filter=Discovery
//
// "First" is a discovery that has to ask every application (the memory of
// applications without items has just been forgotten); "Repeated" is one
// within the 30 s after, which asks only the applications with items.
// The counter `requests` is the accessibility requests per discovery: each
// application costs its time-out setting and the extras menu bar request,
// one with items also the children and three reads per item; so the
// repeated figure is the first one less exactly two per remembered
// application (200 x 2), nothing being sent to those.
#include <benchmark/benchmark.h>

#include "items/Items.h"
#include "sim/Desktop.h"
#include "sim/SimAccessibility.h"
#include "sim/SimWorkspace.h"

namespace {

using namespace sipo;

struct BusyDesktop {
    sim::Desktop desktop;
    PlatformInstallation installed{desktop};

    BusyDesktop() {
        auto& workspace = desktop.simWorkspace();
        for (int i = 0; i < 40; ++i) {
            sim::App app;
            app.pid = workspace.nextPid();
            app.bundle = "com.example.tool" + std::to_string(i);
            app.name = "Tool " + std::to_string(i);
            for (int k = 0; k <= i % 4; ++k) {
                sim::AppItem item;
                item.title = "Item " + std::to_string(k);
                app.items.push_back(item);
            }
            workspace.launch(std::move(app), sim::MenuBar::Placement::left);
        }
        for (int i = 0; i < 200; ++i) {
            sim::App app;
            app.pid = workspace.nextPid();
            app.bundle = "com.example.window" + std::to_string(i);
            app.name = "Window " + std::to_string(i);
            app.extras = sim::ExtrasAnswer::unsupported;
            workspace.launch(std::move(app), sim::MenuBar::Placement::left);
        }
    }
    int& requests() { return desktop.simAccessibility().requests; }
};

void report(benchmark::State& state, long requests, std::size_t items) {
    state.counters["requests"] =
        benchmark::Counter(double(requests), benchmark::Counter::kAvgIterations);
    state.counters["items"] = double(items);
}

void BM_DiscoveryFirst(benchmark::State& state) {
    BusyDesktop busy;
    long requests = 0;
    std::size_t items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // More than 30 s since the last forgetting: everyone is asked again.
        busy.desktop.loop().advance(std::chrono::seconds{31});
        busy.requests() = 0;
        state.ResumeTiming();
        auto found = Items::all();
        benchmark::DoNotOptimize(found.data());
        requests += busy.requests();
        items = found.size();
    }
    report(state, requests, items);
}
BENCHMARK(BM_DiscoveryFirst)->Unit(benchmark::kMicrosecond);

void BM_DiscoveryRepeated(benchmark::State& state) {
    BusyDesktop busy;
    (void)Items::all();  // remembers the 200 applications without items
    busy.requests() = 0;
    std::size_t items = 0;
    for (auto _ : state) {
        auto found = Items::all();
        benchmark::DoNotOptimize(found.data());
        items = found.size();
    }
    report(state, busy.requests(), items);
}
BENCHMARK(BM_DiscoveryRepeated)->Unit(benchmark::kMicrosecond);

}  // namespace
