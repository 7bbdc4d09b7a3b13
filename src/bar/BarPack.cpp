// Auto-pack: new items that appear in the visible area move to the hidden side.
#include "bar/Bar.h"

namespace sipo {

void Bar::watchForNewItems() {
    // Not built yet: new items are not watched for, and none is moved.
}

}  // namespace sipo
