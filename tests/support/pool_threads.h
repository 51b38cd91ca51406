// Ends the threads of Qt's global thread pool before a test program exits.
#pragma once

namespace pelimoor::testing {

// The raster paint engine fills large areas on the global pool's threads.
// Those threads are detached: the pool's own shut-down at exit waits until
// they have run their last task, not until they are gone, so one may still be
// ending while the leak check at exit runs, and its thread data is then
// reported as leaked. This ends the pool's threads and waits (10 s at most)
// until none of them is left.
void endPoolThreads();

} // namespace pelimoor::testing
