#include "platform/form.h"

#include <gtk/gtk.h>

#include "platform/application.h"
#include "platform/dispatch.h"
#include "platform/menu.h"
#include "platform/stylesheet.h"
#include "platform/internal/widget.h"

namespace platform {
namespace {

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
    if (needed && form->Visible() && Iconified(form->Window())) gtk_window_deiconify(form->Window());
  }
  for (Form* form : AllForms())
    if (form->Modal() && form->Visible()) gtk_window_present(form->Window());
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
    UpdateStayOnTopWindows();
    return G_SOURCE_REMOVE;
  }, nullptr);
}

}  // namespace

Form::FreeArea::FreeArea() : Container("ClientArea", gtk_fixed_new()) {}

Form::Form(std::string_view name)
    : Object(name),
      window_(GTK_WIDGET(g_object_ref_sink(gtk_window_new(GTK_WINDOW_TOPLEVEL)))),
      outer_box_(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)),
      client_box_(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)),
      top_box_(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)),
      bottom_box_(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)) {
  gtk_widget_set_name(window_, Name().c_str());
  gtk_widget_set_name(client_box_, "trundel-client");
  gtk_style_context_add_class(gtk_widget_get_style_context(window_), "trundel-form");
  gtk_container_add(GTK_CONTAINER(window_), outer_box_);
  gtk_box_pack_end(GTK_BOX(outer_box_), client_box_, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(client_box_), top_box_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(client_box_), WidgetOf(client_), TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(client_box_), bottom_box_, FALSE, FALSE, 0);
  gtk_widget_show_all(outer_box_);
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDeleteEvent), this);
  g_signal_connect(window_, "notify::is-active", G_CALLBACK(OnActiveChanged), nullptr);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(OnWindowState), nullptr);
  AllForms().push_back(this);
}

Form::~Form() {
  std::erase(AllForms(), this);
  if (modal_loop_) g_main_loop_quit(static_cast<GMainLoop*>(modal_loop_));
  g_signal_handlers_disconnect_by_data(window_, this);
  gtk_widget_destroy(window_);
  g_object_unref(window_);
}

GtkWindow* Form::Window() const noexcept { return GTK_WINDOW(window_); }

void Form::SetCaption(const AnsiString& caption) {
  gtk_window_set_title(Window(), AnsiToUtf8(caption).c_str());
}

AnsiString Form::Caption() const {
  const char* title = gtk_window_get_title(Window());
  return title ? Utf8ToAnsi(title) : AnsiString();
}

void Form::SetBorderStyle(BorderStyle style) {
  border_style_ = style;
  gtk_window_set_resizable(Window(), style == BorderStyle::Sizeable);
  if (style == BorderStyle::Dialog) {
    // A dialog frame has a close box only. Window managers give a dialog
    // type a minimise box whatever the frame's hints say (openbox lets no
    // hint take it away), and minimising a modal dialog takes its owner
    // with it. Of the types that carry a title bar, the tool window is the
    // one they give neither a minimise nor a maximise box, and it stays
    // above its owner like a dialog.
    gtk_window_set_type_hint(Window(), GDK_WINDOW_TYPE_HINT_TOOLBAR);
    gtk_window_set_skip_taskbar_hint(Window(), TRUE);
  }
}

void Form::SetClientSize(int width, int height) {
  client_width_ = width;
  client_height_ = height;
}

void Form::SetDesignedPosition(int left, int top) {
  positioned_ = true;
  gtk_window_move(Window(), left, top);
}

void Form::SetStayOnTop(bool stay_on_top) {
  stay_on_top_ = stay_on_top;
  ApplyStayOnTop();
}

void Form::ApplyStayOnTop() {
  if (!stay_on_top_) return;
  // Owned by the main window, as the system's owned windows are: the window
  // manager keeps it directly above the main window at the ordinary level,
  // where other applications and the program's modal boxes can cover it.
  Form* main = App().MainForm();
  if (main && main != this && gtk_window_get_transient_for(Window()) != main->Window())
    gtk_window_set_transient_for(Window(), main->Window());
  bool program_active = false;
  for (Form* form : AllForms())
    if (gtk_window_is_active(form->Window())) program_active = true;
  bool raised = program_active && App().ModalDepth() == 0;
  gtk_window_set_keep_above(Window(), raised);
}

void UpdateStayOnTopWindows() {
  for (Form* form : AllForms()) form->ApplyStayOnTop();
  // A click on a stay-on-top window during a modal run lets the window
  // manager raise and activate it over the modal box; the box takes the
  // activation back, as it does when a disabled window is clicked.
  if (App().ModalDepth() == 0) return;
  for (Form* form : AllForms()) {
    if (!form->StayOnTop() || !form->Active()) continue;
    if (GtkWidget* grab = gtk_grab_get_current()) {
      GtkWidget* box = gtk_widget_get_toplevel(grab);
      if (GTK_IS_WINDOW(box) && box != form->WindowWidget()) gtk_window_present(GTK_WINDOW(box));
    }
    break;
  }
}

void Form::EnableScaling() {
  int measured = MeasuredTextHeight();
  if (measured != 13) client_.SetScale(measured / 13.0);
}

void Form::SetMenu(MainMenu& menu) {
  gtk_box_pack_start(GTK_BOX(outer_box_), menu.Widget(), FALSE, FALSE, 0);
  gtk_widget_show_all(menu.Widget());
}

void Form::DockTop(Control& control, int height) {
  control.SetDesignedBounds({0, 0, client_width_, height});
  gtk_widget_set_size_request(WidgetOf(control), -1, Scaled(height, Scale()));
  gtk_box_pack_start(GTK_BOX(top_box_), WidgetOf(control), FALSE, FALSE, 0);
  if (auto* container = dynamic_cast<Container*>(&control)) container->SetScale(Scale());
}

void Form::DockBottom(Control& control, int height) {
  control.SetDesignedBounds({0, client_height_ - height, client_width_, height});
  gtk_widget_set_size_request(WidgetOf(control), -1, Scaled(height, Scale()));
  gtk_box_pack_end(GTK_BOX(bottom_box_), WidgetOf(control), FALSE, FALSE, 0);
}

void Form::Fill(Control& control) {
  if (!filled_) {
    gtk_container_remove(GTK_CONTAINER(client_box_), WidgetOf(client_));
    filled_ = true;
  }
  gtk_box_pack_start(GTK_BOX(client_box_), WidgetOf(control), TRUE, TRUE, 0);
  gtk_box_reorder_child(GTK_BOX(client_box_), WidgetOf(control), 1);
}

void Form::Put(Control& control, const Bounds& bounds) { client_.Put(control, bounds); }

void Form::RunCreateHandler() {
  if (OnCreate) Guarded([&] { OnCreate(*this); });
}

void Form::ShowCommon(ShowCommand how) {
  if (!shown_before_) {
    int width = Scaled(client_width_, Scale());
    int height = Scaled(client_height_, Scale());
    if (border_style_ == BorderStyle::Sizeable) {
      int menu_height = 0;
      GList* children = gtk_container_get_children(GTK_CONTAINER(outer_box_));
      for (GList* child = children; child; child = child->next)
        if (child->data != client_box_) {
          int minimum = 0, natural = 0;
          gtk_widget_get_preferred_height(GTK_WIDGET(child->data), &minimum, &natural);
          menu_height += natural;
        }
      g_list_free(children);
      gtk_window_set_default_size(Window(), width, height + menu_height);
    } else {
      gtk_widget_set_size_request(client_box_, width, height);
    }
    if (!positioned_) gtk_window_set_position(Window(), GTK_WIN_POS_CENTER);
  }
  // The show handler runs before the window becomes visible; an error in it
  // is reported and the window is shown all the same.
  if (OnShow) Guarded([&] { OnShow(*this); });
  if (App().Terminated() && this == App().MainForm()) return;
  if (how == ShowCommand::Maximized) gtk_window_maximize(Window());
  if (how == ShowCommand::MinimizedInactive) {
    gtk_window_set_focus_on_map(Window(), FALSE);
    gtk_window_iconify(Window());
  }
  if (shown_before_ && positioned_) gtk_window_move(Window(), saved_left_, saved_top_);
  if (!shown_before_ && border_style_ != BorderStyle::Sizeable) SetFrameHints();
  gtk_widget_show(window_);
  shown_before_ = true;
  ApplyStayOnTop();
}

void Form::SetFrameHints() {
  // The window manager reads the frame's hints when it first manages the
  // window: set after mapping they come too late for most (openbox keeps
  // the minimise and maximise boxes it gave the window then).
  gtk_widget_realize(window_);
  GdkWindow* gdk = gtk_widget_get_window(window_);
  if (border_style_ == BorderStyle::Dialog) {
    gdk_window_set_functions(gdk, GdkWMFunction(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
    gdk_window_set_decorations(gdk, GdkWMDecoration(GDK_DECOR_BORDER | GDK_DECOR_TITLE));
    // A dialog frame carries no icon: take away the default one the
    // toolkit gave the window when it was realised.
    gdk_window_set_icon_list(gdk, nullptr);
  } else {
    gdk_window_set_functions(gdk, GdkWMFunction(GDK_FUNC_MOVE | GDK_FUNC_MINIMIZE | GDK_FUNC_CLOSE));
    gdk_window_set_decorations(
        gdk, GdkWMDecoration(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU | GDK_DECOR_MINIMIZE));
  }
}

void Form::Show() { ShowCommon(ShowCommand::Normal); }
void Form::ShowMaximized() { ShowCommon(ShowCommand::Maximized); }
void Form::ShowMinimized() { ShowCommon(ShowCommand::MinimizedInactive); }

void Form::Hide() {
  if (gtk_widget_get_visible(window_)) {
    // A window shown again comes back where the user left it.
    gtk_window_get_position(Window(), &saved_left_, &saved_top_);
    positioned_ = true;
  }
  gtk_widget_hide(window_);
  if (modal_loop_) g_main_loop_quit(static_cast<GMainLoop*>(modal_loop_));
}

bool Form::Visible() const { return gtk_widget_get_visible(window_); }

void Form::BringToFront() {
  if (!Visible()) Show();
  gtk_window_present(Window());
}

ModalResult Form::ShowModal() {
  modal_result_ = ModalResult::None;
  if (Form* main = App().MainForm(); main && main != this) gtk_window_set_transient_for(Window(), main->Window());
  gtk_window_set_modal(Window(), TRUE);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  modal_loop_ = loop;
  App().EnterModal(loop);
  Show();
  gtk_window_present(Window());
  while (modal_result_ == ModalResult::None && Visible() && !App().Terminated()) g_main_loop_run(loop);
  modal_loop_ = nullptr;
  App().LeaveModal(loop);
  g_main_loop_unref(loop);
  if (Visible()) Hide();
  gtk_window_set_modal(Window(), FALSE);
  if (modal_result_ == ModalResult::None) modal_result_ = ModalResult::Cancel;
  return modal_result_;
}

void Form::SetModalResult(ModalResult result) {
  modal_result_ = result;
  if (result != ModalResult::None && modal_loop_) Hide();
}

void Form::Close() {
  if (this == App().MainForm()) {
    App().Terminate();
    return;
  }
  if (modal_loop_) modal_result_ = ModalResult::Cancel;
  Hide();
}

void Form::SetEnabled(bool enabled) { gtk_widget_set_sensitive(window_, enabled); }
bool Form::Active() const { return gtk_window_is_active(Window()); }

Bounds Form::ClientBounds() const {
  GtkAllocation allocation;
  gtk_widget_get_allocation(client_box_, &allocation);
  return {0, 0, allocation.width, allocation.height};
}

Bounds Form::ScreenBounds() const {
  int left = 0, top = 0, width = 0, height = 0;
  gtk_window_get_position(Window(), &left, &top);
  gtk_window_get_size(Window(), &width, &height);
  return {left, top, width, height};
}

}  // namespace platform
