// The layer's interface for the tests: the toolkit objects behind the
// program's windows and controls, for tests that act on them as a user or a
// window manager would and read back what the toolkit shows. Built on
// the layer's private headers, so it needs GTK's headers; the program cannot
// include it.
#pragma once

#include "platform/access/widget_access.h"

// The layer's controls: the parts of a combo box.
#include "platform/testing/controls.h"

// Windows, menus and modal runs: the toolkit window behind a form
// (WindowOf), the widgets behind the main menu and its items (WidgetOf) and
// the pictures of an image list (PixbufOf).
#include "platform/access/form_window_access.h"
#include "platform/access/menu_access.h"

// The message loop, for tests that wait on the toolkit or the engine.
#include "platform/testing/message_loop.h"
// The browser control and its services: the engine's view behind the control
// (ViewOf) and what it says of the page (LocationURL, Busy), the seam that
// makes the control's calls fail, and the rules for typed addresses and
// offered file names, the error pages' wait before a grant; a string
// list's capacity.
#include "platform/web/downloads.h"
#include "platform/web/error_pages.h"
#include "platform/access/string_list_access.h"
#include "platform/access/web_browser_access.h"
// Where the engine keeps the website data: the folder maker that copies
// started together share.
#include "platform/web/web_context.h"
