// Loading the remark file into the remark list.
#pragma once

#include "platform/string_list.h"

namespace dialogs {

inline constexpr char RemarkFileName[] = "Repl.dat";

// Empties `list` and fills it with the remarks of Repl.dat in the current
// directory. Throws EFileOpenError "Cannot open file Repl.dat" when there is
// no regular file of that name that can be read (a FIFO, a device or a folder
// is refused as a missing file is), with the list left empty; a full list
// throws its EListError and keeps the remarks loaded until then.
void LoadRemarkFile(platform::StringList& list);

}  // namespace dialogs
