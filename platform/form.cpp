#include "platform/form.h"

#include <gtk/gtk.h>

#include "platform/application.h"
#include "platform/dispatch.h"
#include "platform/menu.h"
#include "platform/support/stylesheet.h"
#include "platform/access/form_window_access.h"
#include "platform/support/gobject_ptr.h"
#include "platform/access/menu_access.h"
#include "platform/support/modal_loop.h"
#include "platform/support/window_manager.h"
#include "platform/access/widget_access.h"

namespace platform {

// The form's free area: the client area's fixed container for Put.
class FreeArea : public Container {
 public:
  FreeArea() : Container("ClientArea", gtk_fixed_new()) {}
};

struct Form::Parts {
  GObjectPtr<GtkWidget> window = GObjectPtr<GtkWidget>::Retain(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  // Owned by the window once packed into it.
  GtkWidget* outer_box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* client_box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* top_box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* bottom_box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  FreeArea client;
  bool filled = false;
  bool shown_before = false;
  bool positioned = false;
  bool stay_on_top = false;
  BorderStyle border_style = BorderStyle::Sizeable;
  int client_width = 0;
  int client_height = 0;
  int saved_left = 0;
  int saved_top = 0;
  internal::ModalLoop* modal_loop = nullptr;
  ModalResult modal_result = ModalResult::None;

  GtkWindow* Window() const noexcept { return GTK_WINDOW(window.get()); }
};

GtkWindow* internal::FormAccess::Of(const Form& form) noexcept { return form.parts_->Window(); }
bool internal::FormAccess::StayOnTop(const Form& form) noexcept { return form.parts_->stay_on_top; }
void internal::FormAccess::ApplyStayOnTop(Form& form) { form.ApplyStayOnTop(); }

namespace {

// A fully clear icon, the icon of the dialog frames.
GdkPixbuf* BlankIcon() {
  static GObjectPtr<GdkPixbuf> icon = [] {
    auto pixbuf = GObjectPtr<GdkPixbuf>::Adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 16));
    gdk_pixbuf_fill(pixbuf.get(), 0);
    return pixbuf;
  }();
  return icon.get();
}

std::vector<Form*>& AllForms() {
  static std::vector<Form*> forms;
  return forms;
}

gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
  // The close box, Alt+F4 and the window menu's Close reach the close
  // operation; the widget itself is never destroyed by them.
  Guarded([&] { static_cast<Form*>(data)->Close(); });
  return TRUE;
}

bool Iconified(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED);
}

gboolean RestoreForModalRun(gpointer) {
  // While a modal run waits for its window, neither that window nor the
  // main window may stay minimised: the program would take no input and
  // show nothing that does.
  if (App().ModalDepth() == 0) return G_SOURCE_REMOVE;
  for (Form* form : AllForms()) {
    bool needed = form->Modal() || form == App().MainForm();
    if (needed && form->Visible() && Iconified(WindowOf(*form))) gtk_window_deiconify(WindowOf(*form));
  }
  for (Form* form : AllForms())
    if (form->Modal() && form->Visible()) gtk_window_present(WindowOf(*form));
  return G_SOURCE_REMOVE;
}

gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer) {
  // Also once a window comes back: the window manager may hand the focus
  // to the owner, and the modal window must have it.
  if ((event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) && App().ModalDepth() > 0)
    g_idle_add(RestoreForModalRun, nullptr);
  return FALSE;
}

void OnActiveChanged(GObject*, GParamSpec*, gpointer) {
  // Focus moves between windows in two steps (one loses it, then the other
  // gains it); decide once the move is over.
  g_idle_add([](gpointer) -> gboolean {
    internal::UpdateStayOnTopWindows();
    return G_SOURCE_REMOVE;
  }, nullptr);
}

}  // namespace

Form::Form(std::string_view name) : Object(name), parts_(std::make_unique<Parts>()) {
  GtkWidget* window = parts_->window.get();
  gtk_widget_set_name(window, Name().c_str());
  gtk_widget_set_name(parts_->client_box, "trundel-client");
  gtk_style_context_add_class(gtk_widget_get_style_context(window), "trundel-form");
  gtk_container_add(GTK_CONTAINER(window), parts_->outer_box);
  gtk_box_pack_end(GTK_BOX(parts_->outer_box), parts_->client_box, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(parts_->client_box), parts_->top_box, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(parts_->client_box), WidgetOf(parts_->client), TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(parts_->client_box), parts_->bottom_box, FALSE, FALSE, 0);
  gtk_widget_show_all(parts_->outer_box);
  g_signal_connect(window, "delete-event", G_CALLBACK(OnDeleteEvent), this);
  g_signal_connect(window, "notify::is-active", G_CALLBACK(OnActiveChanged), nullptr);
  g_signal_connect(window, "window-state-event", G_CALLBACK(OnWindowState), nullptr);
  AllForms().push_back(this);
}

Form::~Form() {
  std::erase(AllForms(), this);
  if (parts_->modal_loop) parts_->modal_loop->Quit();
  g_signal_handlers_disconnect_by_data(parts_->window.get(), this);
  // Destroyed here rather than when the last reference goes: the window
  // manager's window and every child go now, whoever else still holds the
  // window object.
  gtk_widget_destroy(parts_->window.get());
}

double Form::Scale() const noexcept { return parts_->client.Scale(); }
bool Form::Modal() const noexcept { return parts_->modal_loop != nullptr; }

void Form::SetCaption(const AnsiString& caption) {
  gtk_window_set_title(parts_->Window(), AnsiToUtf8(caption).c_str());
}

AnsiString Form::Caption() const {
  const char* title = gtk_window_get_title(parts_->Window());
  return title ? Utf8ToAnsi(title) : AnsiString();
}

void Form::SetBorderStyle(BorderStyle style) {
  parts_->border_style = style;
  gtk_window_set_resizable(parts_->Window(), style == BorderStyle::Sizeable);
  if (style == BorderStyle::Dialog) gtk_window_set_skip_taskbar_hint(parts_->Window(), TRUE);
}

void Form::SetClientSize(int width, int height) {
  parts_->client_width = width;
  parts_->client_height = height;
}

void Form::SetDesignedPosition(int left, int top) {
  parts_->positioned = true;
  gtk_window_move(parts_->Window(), left, top);
}

void Form::SetStayOnTop(bool stay_on_top) {
  parts_->stay_on_top = stay_on_top;
  // An owned window, as the system's are: the program's one task-bar entry
  // is its main window's (icewm and fluxbox list a window without this).
  gtk_window_set_skip_taskbar_hint(parts_->Window(), stay_on_top);
  gtk_window_set_skip_pager_hint(parts_->Window(), stay_on_top);
  ApplyStayOnTop();
}

void Form::ApplyStayOnTop() {
  if (!parts_->stay_on_top) return;
  // Owned by the main window, as the system's owned windows are: the window
  // manager keeps it directly above the main window at the ordinary level,
  // where other applications and the program's modal boxes can cover it.
  Form* main = App().MainForm();
  if (main && main != this && gtk_window_get_transient_for(parts_->Window()) != WindowOf(*main))
    gtk_window_set_transient_for(parts_->Window(), WindowOf(*main));
  bool program_active = false;
  for (Form* form : AllForms())
    if (gtk_window_is_active(WindowOf(*form))) program_active = true;
  bool raised = program_active && App().ModalDepth() == 0;
  gtk_window_set_keep_above(parts_->Window(), raised);
  if (!raised) internal::ReturnToNormalLayer(parts_->Window());
}

void internal::UpdateStayOnTopWindows() {
  for (Form* form : AllForms()) FormAccess::ApplyStayOnTop(*form);
  // Taking keep-above away leaves a window where it was in its layer, and
  // some window managers (mutter, icewm) leave the help window over a modal
  // box mapped after it: each modal window is raised over it as well.
  if (App().ModalDepth() > 0) {
    g_autoptr(GList) windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
      GtkWindow* window = GTK_WINDOW(item->data);
      if (gtk_window_get_modal(window) && gtk_widget_get_mapped(GTK_WIDGET(window)))
        gdk_window_raise(gtk_widget_get_window(GTK_WIDGET(window)));
    }
  }
  // A click on a stay-on-top window during a modal run lets the window
  // manager raise and activate it over the modal box; the box takes the
  // activation back, as it does when a disabled window is clicked.
  if (App().ModalDepth() == 0) return;
  for (Form* form : AllForms()) {
    if (!FormAccess::StayOnTop(*form) || !form->Active()) continue;
    if (GtkWidget* grab = gtk_grab_get_current()) {
      GtkWidget* box = gtk_widget_get_toplevel(grab);
      if (GTK_IS_WINDOW(box) && box != GTK_WIDGET(WindowOf(*form))) gtk_window_present(GTK_WINDOW(box));
    }
    break;
  }
}

void Form::EnableScaling() {
  int measured = MeasuredTextHeight();
  if (measured != 13) parts_->client.SetScale(measured / 13.0);
}

void Form::SetMenu(MainMenu& menu) {
  gtk_box_pack_start(GTK_BOX(parts_->outer_box), WidgetOf(menu), FALSE, FALSE, 0);
  gtk_widget_show_all(WidgetOf(menu));
}

void Form::DockTop(Control& control, int height) {
  control.SetDesignedBounds({0, 0, parts_->client_width, height});
  gtk_widget_set_size_request(WidgetOf(control), -1, Scaled(height, Scale()));
  gtk_box_pack_start(GTK_BOX(parts_->top_box), WidgetOf(control), FALSE, FALSE, 0);
  if (auto* container = dynamic_cast<Container*>(&control)) container->SetScale(Scale());
}

void Form::DockBottom(Control& control, int height) {
  control.SetDesignedBounds({0, parts_->client_height - height, parts_->client_width, height});
  gtk_widget_set_size_request(WidgetOf(control), -1, Scaled(height, Scale()));
  gtk_box_pack_end(GTK_BOX(parts_->bottom_box), WidgetOf(control), FALSE, FALSE, 0);
}

void Form::Fill(Control& control) {
  if (!parts_->filled) {
    gtk_container_remove(GTK_CONTAINER(parts_->client_box), WidgetOf(parts_->client));
    parts_->filled = true;
  }
  gtk_box_pack_start(GTK_BOX(parts_->client_box), WidgetOf(control), TRUE, TRUE, 0);
  gtk_box_reorder_child(GTK_BOX(parts_->client_box), WidgetOf(control), 1);
}

void Form::Put(Control& control, const Bounds& bounds) { parts_->client.Put(control, bounds); }

void Form::RunCreateHandler() {
  if (OnCreate) Guarded([&] { OnCreate(*this); });
}

void Form::ShowCommon(ShowCommand how) {
  if (!parts_->shown_before) {
    int width = Scaled(parts_->client_width, Scale());
    int height = Scaled(parts_->client_height, Scale());
    if (parts_->border_style == BorderStyle::Sizeable) {
      int menu_height = 0;
      g_autoptr(GList) children = gtk_container_get_children(GTK_CONTAINER(parts_->outer_box));
      for (GList* child = children; child; child = child->next)
        if (child->data != parts_->client_box) {
          int minimum = 0, natural = 0;
          gtk_widget_get_preferred_height(GTK_WIDGET(child->data), &minimum, &natural);
          menu_height += natural;
        }
      gtk_window_set_default_size(parts_->Window(), width, height + menu_height);
    } else {
      gtk_widget_set_size_request(parts_->client_box, width, height);
    }
    if (!parts_->positioned) gtk_window_set_position(parts_->Window(), GTK_WIN_POS_CENTER);
  }
  // The show handler runs before the window becomes visible; an error in it
  // is reported and the window is shown all the same.
  if (OnShow) Guarded([&] { OnShow(*this); });
  if (App().Terminated() && this == App().MainForm()) return;
  if (how == ShowCommand::Maximized) gtk_window_maximize(parts_->Window());
  if (how == ShowCommand::MinimizedInactive) {
    gtk_window_set_focus_on_map(parts_->Window(), FALSE);
    gtk_window_iconify(parts_->Window());
  }
  if (parts_->shown_before && parts_->positioned)
    gtk_window_move(parts_->Window(), parts_->saved_left, parts_->saved_top);
  if (!parts_->shown_before && parts_->border_style != BorderStyle::Sizeable) SetFrameHints();
  if (!parts_->shown_before && !parts_->positioned && how != ShowCommand::Maximized) {
    // Centred with its frame, once the window manager has said how large
    // the frame will be for the window's type and hints.
    GtkRequisition size{};
    if (parts_->border_style == BorderStyle::Sizeable)
      gtk_window_get_default_size(parts_->Window(), &size.width, &size.height);
    else
      gtk_widget_get_preferred_size(parts_->window.get(), nullptr, &size);
    internal::CentreWithFrame(parts_->Window(), size.width, size.height);
  }
  gtk_widget_show(parts_->window.get());
  parts_->shown_before = true;
  ApplyStayOnTop();
}

void Form::SetFrameHints() {
  // The window manager reads the frame's hints when it first manages the
  // window: set after mapping they come too late for most (openbox keeps
  // the minimise and maximise boxes it gave the window then).
  if (parts_->border_style == BorderStyle::Dialog) {
    internal::SetDialogFrameHints(parts_->Window());
  } else {
    gtk_widget_realize(parts_->window.get());
    GdkWindow* gdk = gtk_widget_get_window(parts_->window.get());
    gdk_window_set_functions(gdk, GdkWMFunction(GDK_FUNC_MOVE | GDK_FUNC_MINIMIZE | GDK_FUNC_CLOSE));
    gdk_window_set_decorations(
        gdk, GdkWMDecoration(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU | GDK_DECOR_MINIMIZE));
  }
}

void internal::SetDialogFrameHints(GtkWindow* window) {
  // No one window type gets a title bar with a close box and nothing else
  // from every window manager:
  // - the tool window gets no frame at all from mutter, metacity and marco,
  //   which cannot be closed or moved then, and KWin frames it without a
  //   close box and refuses even a close request: a lock-out;
  // - the utility window gets a title and a close box alone from mutter,
  //   metacity, marco, KWin, icewm and fluxbox, and xfwm4 adds only its
  //   shade box; all of them let the user move it and close it with the
  //   close box, Alt+F4 and a close request;
  // - the dialog window is attached to its owner under GNOME Shell (no title
  //   bar, cannot be moved) and gets a minimise box from KWin.
  // Openbox gives the utility and dialog windows its minimise and maximise
  // boxes, and no hint takes them away; its tool window has a title and a
  // close box only, and closes and moves as any: so openbox gets that type.
  // KWin hides the utility windows of a program while another program is
  // the active one (its default): a dialog would vanish as soon as the user
  // looked at another window, and come back only with a click on the main
  // window. Its dialog window stays, with a title and a close box; the
  // minimise box it adds, whatever the Motif hints say, does nothing for a
  // modal dialog: so KWin gets that type.
  GdkWindowTypeHint type = GDK_WINDOW_TYPE_HINT_UTILITY;
  if (internal::UnderOpenbox(window)) type = GDK_WINDOW_TYPE_HINT_TOOLBAR;
  else if (internal::UnderKWin(window)) type = GDK_WINDOW_TYPE_HINT_DIALOG;
  gtk_window_set_type_hint(window, type);
  gtk_window_set_skip_taskbar_hint(window, TRUE);
  gtk_window_set_skip_pager_hint(window, TRUE);
  gtk_widget_realize(GTK_WIDGET(window));
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  // The window managers that read the Motif hints (icewm, fluxbox) take the
  // minimise and maximise boxes away for them.
  gdk_window_set_functions(gdk, GdkWMFunction(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
  gdk_window_set_decorations(gdk, GdkWMDecoration(GDK_DECOR_BORDER | GDK_DECOR_TITLE));
  // Openbox gives a tool window no focus for a click into it, only on
  // mapping: a press anywhere in the dialog, before its controls take it,
  // asks for the focus with the press's time, which openbox grants.
  if (!g_object_get_data(G_OBJECT(window), "trundel-click-focus")) {
    GtkGesture* press = gtk_gesture_multi_press_new(GTK_WIDGET(window));
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(press), 0);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(press), GTK_PHASE_CAPTURE);
    g_signal_connect(press, "pressed", G_CALLBACK(+[](GtkGestureMultiPress* gesture, int, double, double, gpointer) {
      GtkWidget* widget = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(gesture));
      if (gtk_window_is_active(GTK_WINDOW(widget))) return;
      GtkGesture* press = GTK_GESTURE(gesture);
      const GdkEvent* event = gtk_gesture_get_last_event(press, gtk_gesture_get_last_updated_sequence(press));
      gtk_window_present_with_time(GTK_WINDOW(widget), event ? gdk_event_get_time(event) : GDK_CURRENT_TIME);
    }), nullptr);
    // The window holds the gesture for as long as it lives.
    g_object_set_data_full(G_OBJECT(window), "trundel-click-focus", press, g_object_unref);
  }
  // A dialog frame shows no icon. Without an icon of its own a window
  // manager draws the owner's (openbox, KWin) or one of its own in the
  // frame: the window gets a clear one instead.
  GList icons{.data = BlankIcon(), .next = nullptr, .prev = nullptr};
  gtk_window_set_icon_list(window, &icons);
}

void Form::Show() { ShowCommon(ShowCommand::Normal); }
void Form::ShowMaximized() { ShowCommon(ShowCommand::Maximized); }
void Form::ShowMinimized() { ShowCommon(ShowCommand::MinimizedInactive); }

void Form::Hide() {
  if (gtk_widget_get_visible(parts_->window.get())) {
    // A window shown again comes back where the user left it.
    gtk_window_get_position(parts_->Window(), &parts_->saved_left, &parts_->saved_top);
    parts_->positioned = true;
  }
  gtk_widget_hide(parts_->window.get());
  if (parts_->modal_loop) parts_->modal_loop->Quit();
}

bool Form::Visible() const { return gtk_widget_get_visible(parts_->window.get()); }

void Form::BringToFront() {
  if (!Visible()) Show();
  gtk_window_present(parts_->Window());
}

ModalResult Form::ShowModal() {
  parts_->modal_result = ModalResult::None;
  if (Form* main = App().MainForm(); main && main != this)
    gtk_window_set_transient_for(parts_->Window(), WindowOf(*main));
  gtk_window_set_modal(parts_->Window(), TRUE);
  {
    internal::ModalLoop loop;
    parts_->modal_loop = &loop;
    Show();
    gtk_window_present(parts_->Window());
    while (parts_->modal_result == ModalResult::None && Visible() && !App().Terminated()) loop.Run();
    parts_->modal_loop = nullptr;
  }
  if (Visible()) Hide();
  gtk_window_set_modal(parts_->Window(), FALSE);
  if (parts_->modal_result == ModalResult::None) parts_->modal_result = ModalResult::Cancel;
  return parts_->modal_result;
}

void Form::SetModalResult(ModalResult result) {
  parts_->modal_result = result;
  if (result != ModalResult::None && parts_->modal_loop) Hide();
}

void Form::Close() {
  if (this == App().MainForm()) {
    App().Terminate();
    return;
  }
  if (parts_->modal_loop) parts_->modal_result = ModalResult::Cancel;
  Hide();
}

bool Form::Active() const { return gtk_window_is_active(parts_->Window()); }

Bounds Form::ClientBounds() const {
  GtkAllocation allocation;
  gtk_widget_get_allocation(parts_->client_box, &allocation);
  return {0, 0, allocation.width, allocation.height};
}

Bounds Form::ScreenBounds() const {
  int left = 0, top = 0, width = 0, height = 0;
  gtk_window_get_position(parts_->Window(), &left, &top);
  gtk_window_get_size(parts_->Window(), &width, &height);
  return {left, top, width, height};
}

}  // namespace platform
