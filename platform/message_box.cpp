/*
 * Shows a message box and holds the caller until it is answered. An installed seam takes each
 * request first; without one, a request made before the application is initialized returns ID_OK
 * with nothing shown. Otherwise a GTK dialog is built and a nested main loop runs until its
 * response, so timers and other events are still dispatched while the caller waits.
 */
#include "platform/message_box.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "platform/application.h"
#include "platform/form.h"

namespace platform {
namespace {

MessageBoxSeam* message_box_seam = nullptr;

int RunRealBox(const MessageBoxRequest& request) {
  GtkWindow* parent = nullptr;
  if (request.modality == BoxModality::Application && App().MainForm() && App().MainForm()->Visible())
    parent = App().MainForm()->Window();
  GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT,
                                          (request.flags & MB_ICONSTOP) ? GTK_MESSAGE_ERROR : GTK_MESSAGE_OTHER,
                                          GTK_BUTTONS_OK, "%s", AnsiToUtf8(request.text).c_str());
  gtk_window_set_title(GTK_WINDOW(box), AnsiToUtf8(request.caption).c_str());
  // Wide enough for the whole caption beside the title bar's buttons, as the
  // system sizes its boxes.
  PangoLayout* layout = gtk_widget_create_pango_layout(box, AnsiToUtf8(request.caption).c_str());
  int caption_width = 0;
  pango_layout_get_pixel_size(layout, &caption_width, nullptr);
  g_object_unref(layout);
  // A caption 300 pixels wide asks for 420; one of 50 would give 170, so the minimum of 200
  // applies.
  gtk_widget_set_size_request(box, std::max(caption_width + 120, 200), -1);
  if (request.flags & MB_ICONSTOP) {
    // GTK 3 draws no icon in a message box unless it is given one.
    GtkWidget* icon = gtk_image_new_from_icon_name("dialog-error", GTK_ICON_SIZE_DIALOG);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(box), icon);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_widget_show(icon);
  }
  // Only the ownerless box leaves the program's windows taking input.
  gtk_window_set_modal(GTK_WINDOW(box), request.modality != BoxModality::Ownerless);
  if (request.modality != BoxModality::Ownerless) gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);

  struct Run {
    GMainLoop* loop;
    int response = GTK_RESPONSE_NONE;
  } run{g_main_loop_new(nullptr, FALSE)};
  g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog*, int response, gpointer data) {
    auto* r = static_cast<Run*>(data);
    r->response = response;
    g_main_loop_quit(r->loop);
  }), &run);
  bool counts_as_modal = request.modality != BoxModality::Ownerless;
  App().EnterModal(run.loop, counts_as_modal);
  gtk_widget_show(box);
  gtk_window_present(GTK_WINDOW(box));
  // g_main_loop_run marks the loop as running afresh, so a quit sent before it would be lost: a
  // program already terminating must not enter it.
  if (!App().Terminated()) g_main_loop_run(run.loop);
  App().LeaveModal(run.loop, counts_as_modal);
  // The handler's data is `run` on this stack, so it is disconnected before the loop is released
  // and the box destroyed.
  g_signal_handlers_disconnect_by_data(box, &run);
  g_main_loop_unref(run.loop);
  gtk_widget_destroy(box);
  return ID_OK;
}

}  // namespace

// Keeps the bare pointer without owning it; null brings back the real box.
void SetMessageBoxSeam(MessageBoxSeam* seam) { message_box_seam = seam; }

int ShowMessageBox(const MessageBoxRequest& request) {
  if (message_box_seam) return message_box_seam->Show(request);
  if (!App().Initialized()) return ID_OK;
  return RunRealBox(request);
}

}  // namespace platform
