#include "drawer/Palette.h"

namespace sipo {

// Constant-initialised, so views built during start-up already see them.
constinit const Color paper =
    Color::dynamic(Rgba{0.965, 0.945, 0.905, 1}, Rgba{0.11, 0.105, 0.1, 1});
constinit const Color ink = Color::dynamic(Rgba{0.12, 0.115, 0.13, 1}, Rgba{0.93, 0.91, 0.87, 1});
constinit const Color vermilion = Color(0.9, 0.33, 0.23);

}  // namespace sipo
