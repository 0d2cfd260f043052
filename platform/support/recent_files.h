// The toolkit adds every file its file choosers accept, and every file its
// print dialog prints to, to the desktop's list of recently used files. The
// program writes no such list: its toolkit keeps the list in memory, for this
// run. Layer-internal.
#pragma once

namespace platform::internal {

// Called once the toolkit is up; the first call sets it up, once per process.
void KeepRecentFilesInMemory();

}  // namespace platform::internal
