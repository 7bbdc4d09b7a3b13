// One full frame of the desktop at scale 2 on the notch screen: wallpaper,
// the crowded menu bar of the sample applications with Sipo's items and the
// housing, and (in the second case) the settings window over it. A frame must
// stay under 16 ms on one core.
//
//   build/sipo_bench --benchmark_filter=Desktop

#include <benchmark/benchmark.h>

#include "app/AppDelegate.h"
#include "app/Settings.h"
#include "platform/Platform.h"
#include "sim/Desktop.h"
#include "sim/SampleApps.h"
#include "sim/render/Compositor.h"
#include "sim/render/Renderer.h"

namespace {

using namespace sipo;

void desktopFrame(benchmark::State& state, bool welcomed) {
    sim::DesktopOptions options;
    options.preset = "notch";
    sim::Desktop desktop(options);
    desktop.setTextMetrics(render::PangoTextMetrics::shared());
    PlatformInstallation installed(desktop);
    sim::addSampleApps(desktop);
    if (welcomed)
        desktop.userDefaults().setObject(true, Settings::welcomedKey);
    desktop.startProgram(runApplication);
    desktop.loop().advance(std::chrono::milliseconds{500});

    render::Compositor compositor(desktop);
    const double scale = 2;
    Rect screen = desktop.primaryScreen().frame;
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, int(screen.width() * scale), int(screen.height() * scale));
    for (auto _ : state) {
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, scale, scale);
        compositor.draw(cr, render::CompositorOptions{scale, true});
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_surface_destroy(surface);
    desktop.shutdownProgram();
}

void DesktopFrame(benchmark::State& state) {
    desktopFrame(state, true);
}
void DesktopFrameWithSettingsWindow(benchmark::State& state) {
    desktopFrame(state, false);
}

BENCHMARK(DesktopFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(DesktopFrameWithSettingsWindow)->Unit(benchmark::kMillisecond);

}  // namespace
