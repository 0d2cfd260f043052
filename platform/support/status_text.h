// The status line's text: one line, cut with an ellipsis at the line's end.
// Layer-internal.
#pragma once

#include <gtk/gtk.h>

#include <string_view>

namespace platform {

// A text widget whose size never depends on its text: it asks for no width
// and for the height of one line of its font. A new text is only drawn
// again; the window is never laid out for it. Its "label" property reads the
// text it shows, its name in the accessibility tree is that text, and it is
// styled as a label ("label" in the stylesheet).
GtkWidget* NewStatusText();

// Shows this UTF-8 text, replacing the one before; the same text again
// changes nothing.
void SetStatusTextOf(GtkWidget* status_text, std::string_view utf8);

}  // namespace platform
