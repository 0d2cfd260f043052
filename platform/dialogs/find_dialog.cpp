/*
 * Builds a find dialog and passes what the user enters to a PageFinder. The window is made once
 * and then only hidden and presented again, so its text and options survive between uses. A button
 * press arrives as a response, which either starts a search or finishes it and hides the window.
 * The finder answers through a callback, which may outlive the window and therefore holds only a
 * weak reference to it. A separate file-wide pointer stores the seam for other code to fetch.
 */
#include "platform/dialogs/find_dialog.h"

#include "platform/dispatch.h"
#include "platform/web/find_window.h"
#include "platform/support/gobject_ptr.h"

namespace platform {
namespace {

// Not owned: whoever sets it keeps the object alive until the pointer is replaced or cleared.
FindDialogSeam* find_dialog_seam = nullptr;

constexpr int FindResponse = 1;

// The underlined letter in the label moves the focus to label_of, which a plain label cannot do.
GtkWidget* MnemonicLabel(GtkWidget* label_of, const char* text) {
  GtkWidget* label = gtk_label_new_with_mnemonic(text);
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), label_of);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  return label;
}

}  // namespace

void SetFindDialogSeam(FindDialogSeam* seam) { find_dialog_seam = seam; }
FindDialogSeam* CurrentFindDialogSeam() { return find_dialog_seam; }

namespace internal {

FindWindow::FindWindow(GtkWindow* parent, PageFinder& finder) : finder_(finder) {
  // Our own reference, and not destroyed with the main window: the dialog
  // and its widgets go when this object does, not before.
  owner_ = GObjectPtr<GtkWidget>::Retain(gtk_dialog_new_with_buttons(
      "Найти", parent, GtkDialogFlags(0), "_Найти далее", FindResponse, "Отмена", GTK_RESPONSE_CANCEL, nullptr));
  dialog_ = owner_.get();
  GtkWindow* window = GTK_WINDOW(dialog_);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_skip_taskbar_hint(window, TRUE);
  gtk_container_set_border_width(GTK_CONTAINER(dialog_), 6);
  // Together with activates-default on the entry, this makes Enter in the text field act as the
  // find button.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog_), FindResponse);

  entry_ = gtk_entry_new();
  gtk_entry_set_activates_default(GTK_ENTRY(entry_), TRUE);
  gtk_entry_set_width_chars(GTK_ENTRY(entry_), 28);
  match_case_ = gtk_check_button_new_with_mnemonic("С учётом _регистра");
  // Both buttons share one group, so exactly one is on, and reading up_ alone tells the direction.
  GtkWidget* down = gtk_radio_button_new_with_mnemonic(nullptr, "В_низ");
  up_ = gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(down), "_Вверх");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(down), TRUE);
  result_ = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(result_), 0);
  // The message quotes the searched text whole; cutting a long one in the middle keeps its
  // beginning and end readable.
  gtk_label_set_ellipsize(GTK_LABEL(result_), PANGO_ELLIPSIZE_MIDDLE);

  GtkWidget* directions = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(directions), 6);
  gtk_container_add(GTK_CONTAINER(directions), up_);
  gtk_container_add(GTK_CONTAINER(directions), down);
  GtkWidget* direction = gtk_frame_new("Направление");
  gtk_container_add(GTK_CONTAINER(direction), directions);

  // The text on top; below it the case box and the direction, then the line
  // that says when nothing was found.
  GtkWidget* text_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(text_row), MnemonicLabel(entry_, "_Что:"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(text_row), entry_, TRUE, TRUE, 0);
  GtkWidget* options_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_valign(match_case_, GTK_ALIGN_END);
  gtk_widget_set_halign(match_case_, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(options_row), match_case_, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(options_row), direction, FALSE, FALSE, 0);
  GtkWidget* layout = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(layout), 6);
  gtk_box_pack_start(GTK_BOX(layout), text_row, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(layout), options_row, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(layout), result_, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog_))), layout);
  gtk_widget_show_all(layout);

  // The entry starts empty and "changed" has not fired yet, so the button has to be disabled by
  // hand here.
  gtk_dialog_set_response_sensitive(GTK_DIALOG(dialog_), FindResponse, FALSE);
  g_signal_connect(entry_, "changed", G_CALLBACK(OnTextChanged), this);
  g_signal_connect(dialog_, "response", G_CALLBACK(OnResponse), this);
  // The close box and Escape only hide the dialog: it keeps its text for
  // the next Ctrl+F.
  g_signal_connect(dialog_, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
}

// GTK itself holds on to a top-level window until it is destroyed, so dropping owner_ would not be
// enough. The handlers go first, so that nothing emitted during destruction calls back into this
// object.
FindWindow::~FindWindow() {
  g_signal_handlers_disconnect_by_data(dialog_, this);
  g_signal_handlers_disconnect_by_data(entry_, this);
  gtk_widget_destroy(dialog_);
}

// The old message is cleared here because reopening with unchanged text emits no "changed".
// Selecting the whole text lets typing replace it at once.
void FindWindow::Present() {
  gtk_label_set_text(GTK_LABEL(result_), "");
  gtk_widget_grab_focus(entry_);
  gtk_editable_select_region(GTK_EDITABLE(entry_), 0, -1);
  gtk_window_present(GTK_WINDOW(dialog_));
}

// Closing the window also emits a response, with GTK's delete-event code, so it takes the same
// branch as the cancel button and finishes the search.
void FindWindow::OnResponse(GtkDialog*, int response, gpointer data) {
  auto* self = static_cast<FindWindow*>(data);
  Guarded([&] {
    if (response == FindResponse)
      self->FindNext();
    else
      self->Hide();
  });
}

void FindWindow::OnTextChanged(GtkEditable* entry, gpointer data) {
  auto* self = static_cast<FindWindow*>(data);
  bool any = gtk_entry_get_text_length(GTK_ENTRY(entry)) > 0;
  gtk_dialog_set_response_sensitive(GTK_DIALOG(self->dialog_), FindResponse, any);
  gtk_label_set_text(GTK_LABEL(self->result_), "");
}

void FindWindow::FindNext() {
  std::string text = gtk_entry_get_text(GTK_ENTRY(entry_));
  // A second check beside the disabled button, so an empty text never reaches the finder.
  if (text.empty()) return;
  FindRequest request{Utf8ToWide(text), gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(match_case_)) != FALSE,
                      gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(up_)) != FALSE};
  gtk_label_set_text(GTK_LABEL(result_), "");
  // The lambda must not capture this: once the window is gone the lock fails and the answer is
  // dropped. The text is copied, so the message names what was searched for even if the entry has
  // been edited since.
  std::weak_ptr<FindWindow*> alive = alive_;
  finder_.FindNext(request, [alive, text](bool found) {
    std::shared_ptr<FindWindow*> self = alive.lock();
    if (!self) return;
    std::string said = found ? "" : "Не удаётся найти «" + text + "».";
    gtk_label_set_text(GTK_LABEL((*self)->result_), said.c_str());
  });
}

void FindWindow::Hide() {
  finder_.Finish();
  gtk_widget_hide(dialog_);
}

}  // namespace internal
}  // namespace platform
