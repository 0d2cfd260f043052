// The toolkit's file chooser keeps its state (the last folder, its size,
// the sort order) in the desktop's settings store when it closes. The
// program writes no settings: its choosers read the user's preferences and
// keep what they change in memory, for this run. Layer-internal.
#pragma once

namespace platform::internal {

// Called before a file chooser is made (the program's or the engine's for a
// page's file field); the first call sets it up, once per process.
void KeepFileChooserStateInMemory();

}  // namespace platform::internal
