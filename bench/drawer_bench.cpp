// The real drawer card with the sample applications' hidden items, drawn at
// scale 2 as the window front draws it: at rest (under 2 ms on one core)
// and in the middle of its opening, turned in 3-D and half transparent
// (under 4 ms). Each draws once before it is timed.
//
//   build/sipo_bench --benchmark_filter=DrawerCard

#include <benchmark/benchmark.h>

#include "ProgramDesktop.h"

namespace {

using namespace sipo;

void drawerCard(benchmark::State& state, double secondsIntoOpening) {
    bench::ProgramDesktop program;
    program.clickChevron();
    program.desktop.loop().advance(fromSeconds(secondsIntoOpening));
    const double scale = 2;
    PlatformView& content = *program.bar().drawer->panel()->contentView();
    Size size = content.frame().size;
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, int(size.width * scale), int(size.height * scale));
    auto draw = [&] {
        cairo_t* cr = cairo_create(surface);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_scale(cr, scale, scale);
        render::drawView(cr, content, {scale, Appearance::aqua});
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    };
    draw();
    for (auto _ : state)
        draw();
    cairo_surface_destroy(surface);
}

void DrawerCardAtRest(benchmark::State& state) {
    drawerCard(state, 1.0);
}
void DrawerCardOpening(benchmark::State& state) {
    drawerCard(state, 0.1);
}

BENCHMARK(DrawerCardAtRest)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawerCardOpening)->Unit(benchmark::kMillisecond);

}  // namespace
