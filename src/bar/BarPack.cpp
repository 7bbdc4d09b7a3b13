// Auto-pack: new items that appear in the visible area move to the hidden side.
#include "bar/Bar.h"

namespace sipo {

void Bar::watchForNewItems() {
    // Moving new items needs the synthetic command-drag and the record of known
    // items; until they exist, nothing is watched.
}

}  // namespace sipo
