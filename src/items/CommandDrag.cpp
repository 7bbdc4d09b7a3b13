#include "items/Items.h"

namespace sipo {

Async<void> Items::commandDrag(Point, Point) {
    co_return;
}

}  // namespace sipo
