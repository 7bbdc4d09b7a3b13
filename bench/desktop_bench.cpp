// Frames of the whole desktop at scale 2 on the notch screen, with the
// crowded menu bar of the sample applications, Sipo's items and the housing:
// a whole frame at rest (under 16 ms on one core), with the settings window
// over it, the damage of a hover change in the open drawer (under 2 ms),
// and the drawer's opening from the click on the chevron to its first frame
// (under 2 ms). Every case draws once before it is timed, so the wallpaper
// and the caches are built outside the timed part.
//
//   build/sipo_bench --benchmark_filter=Desktop
//   taskset -c 3 build/sipo_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only

#include <benchmark/benchmark.h>

#include "ProgramDesktop.h"
#include "sim/render/Compositor.h"

namespace {

using namespace sipo;

constexpr double scale = 2;

// A picture of the screen and a compositor that draws into it.
struct Screen {
    explicit Screen(sim::Desktop& desktop) : compositor(desktop) {
        Rect screen = desktop.primaryScreen().frame;
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(screen.width() * scale),
                                             int(screen.height() * scale));
    }
    ~Screen() { cairo_surface_destroy(surface); }

    // The whole screen, or only `damage` when given.
    void draw(const std::vector<Rect>* damage = nullptr) {
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, scale, scale);
        if (damage) {
            for (const Rect& r : *damage)
                cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
            cairo_clip(cr);
        }
        compositor.draw(cr, options);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    // What changed since the last frame, drawn.
    void drawDamage() {
        std::vector<Rect> damage = compositor.damage(options);
        draw(&damage);
    }

    render::CompositorOptions options{scale, false};
    render::Compositor compositor;
    cairo_surface_t* surface;
};

void desktopFrame(benchmark::State& state, bool welcomed) {
    bench::ProgramDesktop program(welcomed);
    Screen screen(program.desktop);
    screen.draw();
    for (auto _ : state)
        screen.draw();
}

void DesktopFrame(benchmark::State& state) {
    desktopFrame(state, true);
}
void DesktopFrameWithSettingsWindow(benchmark::State& state) {
    desktopFrame(state, false);
}

// The pointer goes from one item of the open drawer to the next and back.
void DesktopHoverDamage(benchmark::State& state) {
    bench::ProgramDesktop program;
    program.clickChevron();
    program.desktop.loop().advance(std::chrono::seconds{1});
    Screen screen(program.desktop);
    Point items[] = {program.drawerItem(0), program.drawerItem(1)};
    screen.drawDamage();
    int next = 0;
    for (auto _ : state) {
        program.desktop.simEvents().mouseMoved(items[next]);
        program.desktop.loop().runUntilIdle();
        screen.drawDamage();
        next ^= 1;
    }
}

// The click on the folded chevron to the first frame of the drawer.
void DesktopOpenDrawer(benchmark::State& state) {
    bench::ProgramDesktop program;
    Screen screen(program.desktop);
    screen.drawDamage();
    for (auto _ : state) {
        program.clickChevron();
        screen.drawDamage();
        state.PauseTiming();
        program.bar().drawer->hide();
        program.desktop.loop().advance(std::chrono::seconds{1});
        screen.drawDamage();
        state.ResumeTiming();
    }
}

BENCHMARK(DesktopFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(DesktopFrameWithSettingsWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(DesktopHoverDamage)->Unit(benchmark::kMillisecond);
BENCHMARK(DesktopOpenDrawer)->Unit(benchmark::kMillisecond);

}  // namespace
