// Applications that keep the interactive desktop's menu bar busy: enough
// status items that, on the notch screen, some of them end up behind the
// camera housing, which is what Sipo is for.
//
//   sim::addSampleApps(desktop);   // before the program starts
//   sim::startSampleApp(desktop);  // a person starts one more, later
//
// A few more wait to be started by hand in the window front, one at a time:
// each comes with one item right of Sipo's line, where a newly installed
// application's item often lands, so that auto-pack has something to move.
//
// Only the window front uses them; scripts and tests name their own
// applications, so that what they check does not depend on this list.
#pragma once

#include <memory>

namespace sipo::sim {

class Desktop;
struct App;

void addSampleApps(Desktop& desktop);
// Starts the next of the applications that wait to be started, with the
// launch notification; none when all of them run.
std::shared_ptr<App> startSampleApp(Desktop& desktop);
// Quits the one started last that still runs; none when none does.
std::shared_ptr<App> quitSampleApp(Desktop& desktop);

}  // namespace sipo::sim
