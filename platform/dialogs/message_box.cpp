#include "platform/dialogs/message_box.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/application.h"
#include "platform/dispatch.h"
#include "platform/form.h"
#include "platform/support/stylesheet.h"
#include "platform/access/form_window_access.h"
#include "platform/support/gobject_ptr.h"
#include "platform/support/modal_loop.h"

namespace platform {
namespace {

MessageBoxSeam* message_box_seam = nullptr;

// The width a title bar needs for the whole caption: the text in the title
// bar's font, beside the frame's icon and its three buttons. The window
// manager draws the title in a font of its own that the toolkit cannot ask
// for; the desktop's font in bold, as title bars use it, is as large as any
// in use, and each button is a square as high as the bar.
int TitleBarWidthFor(GtkWidget* box, const AnsiString& caption) {
  g_autofree char* desktop_font = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-font-name", &desktop_font, nullptr);
  g_autoptr(PangoFontDescription) font = pango_font_description_from_string(desktop_font ? desktop_font : "Sans 10");
  pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
  if (!pango_font_description_get_size_is_absolute(font))
    pango_font_description_set_absolute_size(
        font, pango_font_description_get_size(font) / 72.0 * ScreenResolution());
  // Never smaller than the window font.
  if (pango_font_description_get_size(font) < ScaledFontHeight(WindowFontPixels) * PANGO_SCALE)
    pango_font_description_set_absolute_size(font, ScaledFontHeight(WindowFontPixels) * PANGO_SCALE);
  auto layout = GObjectPtr<PangoLayout>::Adopt(gtk_widget_create_pango_layout(box, AnsiToUtf8(caption).c_str()));
  pango_layout_set_font_description(layout.get(), font);
  int text_width = 0, text_height = 0;
  pango_layout_get_pixel_size(layout.get(), &text_width, &text_height);
  int button = text_height + 8;
  // Four squares for the icon and the buttons, one more for the margins.
  return text_width + 5 * button;
}

// Under a modal box's grab the toolkit drops a close request for any other
// of the program's windows, and the main window's close box does nothing.
// While a question is up, the main window's request reaches the window all
// the same: the program ends, and the question's run with it, answered no.
class MainWindowStaysClosable {
 public:
  MainWindowStaysClosable() {
    if (depth_++ == 0) gdk_event_handler_set(Handle, nullptr, nullptr);
  }
  ~MainWindowStaysClosable() {
    // The toolkit's own handler, as gtk_init sets it.
    if (--depth_ == 0) gdk_event_handler_set(reinterpret_cast<GdkEventFunc>(gtk_main_do_event), nullptr, nullptr);
  }
  MainWindowStaysClosable(const MainWindowStaysClosable&) = delete;
  MainWindowStaysClosable& operator=(const MainWindowStaysClosable&) = delete;

 private:
  static void Handle(GdkEvent* event, gpointer) {
    Form* main = App().MainForm();
    if (event->type == GDK_DELETE && main && event->any.window == gtk_widget_get_window(GTK_WIDGET(WindowOf(*main)))) {
      Guarded([&] { main->Close(); });
      return;
    }
    gtk_main_do_event(event);
  }
  static inline int depth_ = 0;
};

int RunRealBox(const MessageBoxRequest& request) {
  GtkWindow* parent = nullptr;
  if (request.modality == BoxModality::Application && App().MainForm() && App().MainForm()->Visible())
    parent = WindowOf(*App().MainForm());
  // Held for the whole run: Escape and the frame's close box end in a delete
  // event, which destroys the box before the loop returns, and the box must
  // still be an object when its handlers are disconnected.
  bool cancel = request.flags & MB_OKCANCEL;
  unsigned icon_flags = request.flags & 0xF0;
  GtkMessageType type = icon_flags == MB_ICONSTOP      ? GTK_MESSAGE_ERROR
                        : icon_flags == MB_ICONWARNING ? GTK_MESSAGE_WARNING
                                                       : GTK_MESSAGE_OTHER;
  auto held = GObjectPtr<GtkWidget>::Retain(gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, type,
                                                                   cancel ? GTK_BUTTONS_NONE : GTK_BUTTONS_OK, "%s",
                                                                   AnsiToUtf8(request.text).c_str()));
  GtkWidget* box = held.get();
  if (cancel) {
    auto label = [](const AnsiString& text, const char* standard) {
      return text.empty() ? std::string(standard) : AnsiToUtf8(text);
    };
    gtk_dialog_add_button(GTK_DIALOG(box), label(request.ok_label, "OK").c_str(), GTK_RESPONSE_OK);
    gtk_dialog_add_button(GTK_DIALOG(box), label(request.cancel_label, "Отмена").c_str(), GTK_RESPONSE_CANCEL);
    // Enter alone never says yes to what may not be undone.
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL);
  }
  gtk_window_set_title(GTK_WINDOW(box), AnsiToUtf8(request.caption).c_str());
  // Wide enough for the whole caption beside the title bar's buttons, as the
  // system sizes its boxes.
  gtk_widget_set_size_request(box, std::max(TitleBarWidthFor(box, request.caption), 200), -1);
  if (type != GTK_MESSAGE_OTHER) {
    // GTK 3 draws no icon in a message box unless it is given one.
    GtkWidget* icon =
        gtk_image_new_from_icon_name(type == GTK_MESSAGE_ERROR ? "dialog-error" : "dialog-warning", GTK_ICON_SIZE_DIALOG);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(box), icon);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_widget_show(icon);
  }
  // Only the ownerless box leaves the program's windows taking input. The
  // others are modal to the program alone: above its windows, never kept
  // above those of other programs.
  gtk_window_set_modal(GTK_WINDOW(box), request.modality != BoxModality::Ownerless);
  // A box's frame has a close box only, and the box keeps its size. The
  // dialog frame is a tool window, which window managers place as they
  // place any window (openbox in the first free corner): the box asks for
  // the place they gave a dialog, over its owner or in the screen's middle.
  gtk_window_set_resizable(GTK_WINDOW(box), FALSE);
  gtk_window_set_position(GTK_WINDOW(box), parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  internal::SetDialogFrameHints(GTK_WINDOW(box));

  int response = GTK_RESPONSE_NONE;
  std::optional<MainWindowStaysClosable> closable;
  if (cancel) closable.emplace();
  {
    struct Run {
      internal::ModalLoop loop;
      int& response;
    } run{internal::ModalLoop(request.modality != BoxModality::Ownerless), response};
    g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog*, int response, gpointer data) {
      auto* run = static_cast<Run*>(data);
      run->response = response;
      run->loop.Quit();
    }), &run);
    gtk_widget_show(box);
    gtk_window_present(GTK_WINDOW(box));
    if (!App().Terminated()) run.loop.Run();
    g_signal_handlers_disconnect_by_data(box, &run);
  }
  gtk_widget_destroy(box);
  // Escape, the close box and the program's end say no.
  if (cancel && response != GTK_RESPONSE_OK) return ID_CANCEL;
  return ID_OK;
}

}  // namespace

void SetMessageBoxSeam(MessageBoxSeam* seam) { message_box_seam = seam; }

int ShowMessageBox(const MessageBoxRequest& request) {
  if (message_box_seam) return message_box_seam->Show(request);
  if (!App().Initialized()) return ID_OK;
  return RunRealBox(request);
}

}  // namespace platform
