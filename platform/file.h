// Reading a file that must be a plain file: a name that leads to a FIFO, a
// device, a socket or a folder is refused as a missing file is, and the bytes
// come in blocks, so that no more of the file is held than the reader keeps.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Hands the bytes of the regular file `name` (relative to the current
// directory) to `consume` block by block, until the file ends or `consume`
// returns false. False when the file is missing, is no regular file, or
// cannot be read; blocks already handed over stay handed over.
bool ReadRegularFile(const std::string& name, const std::function<bool(std::string_view)>& consume);

}  // namespace platform
