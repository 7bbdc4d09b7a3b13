// Applications that keep the interactive desktop's menu bar busy: enough
// status items that, on the notch screen, some of them end up behind the
// camera housing, which is what Sipo is for.
//
//   sim::addSampleApps(desktop);   // before the program starts
//
// Only the window front uses them; scripts and tests name their own
// applications, so that what they check does not depend on this list.
#pragma once

namespace sipo::sim {

class Desktop;

void addSampleApps(Desktop& desktop);

}  // namespace sipo::sim
