// The messages between a view and the program's module in its web process
// (page_extension.cpp). Layer-internal.
#pragma once

namespace platform::internal::page_messages {

// To the view: the page refused to load a file: address, the parameter (a
// string). The engine may end the process right after.
inline constexpr char RefusedLocal[] = "trundel.refused-local";
// To the page and back: the module answers, so the process is still there.
inline constexpr char StillThere[] = "trundel.still-there";

}  // namespace platform::internal::page_messages
