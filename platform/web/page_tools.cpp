#include "platform/web/page_tools.h"

#include <cmath>

#include "platform/web/print_file.h"
#include "platform/web/web_context_menu.h"
#include "platform/access/widget_access.h"
#include "platform/web/user_action_turns.h"
#include "platform/web/zoom_steps.h"
#include "platform/access/print_dialog_access.h"
#include "platform/web_browser.h"

namespace platform::internal {
namespace {

GtkWindow* WindowOf(GtkWidget* widget) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

// The key as a shortcut names it. With a Cyrillic layout Ctrl+F arrives as
// Ctrl+А: then the same key's letter in the first (Latin) layout counts, as
// it does for the toolkit's own shortcuts.
guint ShortcutKey(const GdkEventKey& event) {
  guint key = gdk_keyval_to_lower(event.keyval);
  if (gdk_keyval_to_unicode(key) < 0x80 || !event.window) return key;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event.window));
  guint latin = 0;
  if (gdk_keymap_translate_keyboard_state(keymap, event.hardware_keycode, static_cast<GdkModifierType>(event.state), 0,
                                          &latin, nullptr, nullptr, nullptr))
    return gdk_keyval_to_lower(latin);
  return key;
}

}  // namespace

PageTools::PageTools(TWebBrowser& browser, UserActionTurns& turns)
    : browser_(browser), turns_(turns), view_(WEBKIT_WEB_VIEW(WidgetOf(browser))), finder_(view_) {}

PageTools::~PageTools() = default;

// The page sees none of these keys: it cannot keep the user from reloading
// it or from finding in it, nor take the zoom for itself.
bool PageTools::KeyPressed(const GdkEventKey& event) {
  guint modifiers = event.state & gtk_accelerator_get_default_mod_mask();
  guint key = ShortcutKey(event);
  if (modifiers == 0 && key == GDK_KEY_F5) {
    // The control's own Reload: the same events and the same guard against
    // a page that does not answer as the program's command.
    browser_.Refresh();
    return true;
  }
  // Plus is a shifted key on most layouts.
  bool control = modifiers == GDK_CONTROL_MASK;
  bool control_any_shift = control || modifiers == (GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  bool alt = modifiers == GDK_MOD1_MASK;
  if (alt && (key == GDK_KEY_Left || key == GDK_KEY_KP_Left)) {
    AskHistoryStep(-1);
    return true;
  }
  if (alt && (key == GDK_KEY_Right || key == GDK_KEY_KP_Right)) {
    AskHistoryStep(+1);
    return true;
  }
  if (control && key == GDK_KEY_f) {
    OpenFind();
    return true;
  }
  if (control && key == GDK_KEY_p) {
    Print();
    return true;
  }
  if (control_any_shift && (key == GDK_KEY_plus || key == GDK_KEY_equal || key == GDK_KEY_KP_Add)) {
    Zoom(+1);
    return true;
  }
  if (control_any_shift && (key == GDK_KEY_minus || key == GDK_KEY_underscore || key == GDK_KEY_KP_Subtract)) {
    Zoom(-1);
    return true;
  }
  if (control && (key == GDK_KEY_0 || key == GDK_KEY_KP_0 || key == GDK_KEY_KP_Insert)) {
    Zoom(0);
    return true;
  }
  return false;
}

// The X server numbers the mouse's back and forward buttons 8 and 9.
constexpr guint BackButton = 8;
constexpr guint ForwardButton = 9;

bool PageTools::ButtonPressed(const GdkEventButton& event) {
  if (event.type != GDK_BUTTON_PRESS || (event.button != BackButton && event.button != ForwardButton)) return false;
  AskHistoryStep(event.button == BackButton ? -1 : +1);
  return true;
}

void PageTools::AskHistoryStep(int direction) {
  // The program's own command, so that it answers a failure as it does for
  // its toolbar; the control itself has nothing to say to the user.
  auto& asked = direction < 0 ? browser_.OnGoBackAsked : browser_.OnGoForwardAsked;
  if (asked) asked(browser_);
}

bool PageTools::Scrolled(const GdkEventScroll& event) {
  if ((event.state & gtk_accelerator_get_default_mod_mask()) != GDK_CONTROL_MASK) {
    scrolled_ = 0;
    return false;
  }
  int steps = 0;
  if (event.direction == GDK_SCROLL_UP) steps = 1;
  if (event.direction == GDK_SCROLL_DOWN) steps = -1;
  if (event.direction == GDK_SCROLL_SMOOTH) {
    // Away from the user (up) zooms in.
    scrolled_ -= event.delta_y;
    steps = static_cast<int>(std::trunc(scrolled_));
    scrolled_ -= steps;
  }
  if (steps != 0) Zoom(steps);
  // Ctrl+wheel is the zoom's: the page does not scroll meanwhile.
  return true;
}

void PageTools::ContextMenu(WebKitContextMenu* menu) { EditContextMenu(menu); }

void PageTools::OpenFind() {
  if (FindDialogSeam* seam = CurrentFindDialogSeam()) {
    seam->Open(finder_);
    return;
  }
  if (!find_window_) find_window_ = std::make_unique<FindWindow>(WindowOf(GTK_WIDGET(view_)), finder_);
  find_window_->Present();
}

void PageTools::Print() {
  if (!turns_.Take(UserActionTurns::Use::Print)) return;
  if (PrintDialogSeam* seam = CurrentPrintDialogSeam()) {
    seam->Print();
    return;
  }
  // The toolkit's print dialog, modal with a loop of its own as when the
  // page asks; the operation prints on after the dialog has closed.
  GObjectPtr<WebKitPrintOperation> operation = GObjectPtr<WebKitPrintOperation>::Adopt(webkit_print_operation_new(view_));
  ProposePrintFile(operation.get(), view_);
  webkit_print_operation_run_dialog(operation.get(), WindowOf(GTK_WIDGET(view_)));
}

void PageTools::Zoom(int steps) {
  double level = steps == 0 ? 1.0 : SteppedZoom(webkit_web_view_get_zoom_level(view_), steps);
  webkit_web_view_set_zoom_level(view_, level);
}

}  // namespace platform::internal
