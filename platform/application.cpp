#include "platform/application.h"

#include <dlfcn.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dispatch.h"
#include "platform/errors.h"
#include "platform/form.h"
#include "platform/access/form_window_access.h"
#include "platform/support/gobject_ptr.h"
#include "platform/support/modal_loop.h"
#include "platform/support/pixbufs.h"
#include "platform/support/recent_files.h"
#include "platform/support/russian_messages.h"
#include "platform/web/start_up_turns.h"
#include "platform/access/web_browser_access.h"
#include "platform/support/stylesheet.h"

extern "C" GResource* trundel_resources_get_resource(void);

namespace platform {

Application& App() {
  static Application application;
  return application;
}

Application::Application() : start_up_turns_(std::make_unique<internal::StartUpTurns>()) {
  internal::SetBuildingStepListener(start_up_turns_.get());
}

Application::~Application() { internal::SetBuildingStepListener(nullptr); }

void Application::Initialize(std::string_view home_address) {
  if (initialized_) return;
  internal::UseRussianMessages();
  PrepareWebEngine(home_address);
  // The engine takes the program's name when its context is made. Set
  // before the toolkit starts, it also gives the windows' class ("trundel",
  // "Trundel") whatever the executable is called.
  g_set_prgname("trundel");
  StartWebEngineNetwork();
  // On a Wayland desktop the program runs through XWayland where it is
  // there: a Wayland client can neither place its windows nor keep one
  // above another, both of which the windows' designs ask for. Without
  // XWayland it still runs as a Wayland client.
  gdk_set_allowed_backends("x11,wayland");
  // Each copy is an independent process: no GtkApplication, no uniqueness.
  if (!gtk_init_check(nullptr, nullptr)) throw EDisplayError("Cannot open display"_a);
  // Before any file chooser or print dialog can add to the desktop's list.
  internal::KeepRecentFilesInMemory();
  // Referencing the generated resource keeps it linked in; it registers itself.
  if (!trundel_resources_get_resource()) throw EResourceError("Resources missing"_a);
  // The program's look and its icon: every window's, the error box's too.
  auto finish = [this] {
    LoadStylesheet();
    // The application icon is every window's icon; no window has one of its own.
    gtk_window_set_default_icon(LoadPixbuf("icon.png").get());
    initialized_ = true;
  };
  try {
    CheckWebEngineSandbox();
  } catch (...) {
    // Said in the box of a failed start, where a user who started the
    // program from the desktop's menu sees it, not on stderr alone.
    finish();
    throw;
  }
  // The web process boots while the windows are built.
  StartWebEngine();
  finish();
}

void Application::SetTitle(AnsiString title) {
  title_ = std::move(title);
  g_set_application_name(AnsiToUtf8(title_).c_str());
}

void Application::Adopt(std::unique_ptr<Form> form) {
  Form* raw = form.get();
  forms_.push_back(std::move(form));
  if (!main_form_) {
    main_form_ = raw;
    gtk_widget_realize(GTK_WIDGET(WindowOf(*raw)));
  }
  raw->RunCreateHandler();
  // Between the windows, the web process that started meanwhile gets on.
  start_up_turns_->WindowBuilt();
}

ShowCommand Application::StartupShowCommand() const {
  const char* value = std::getenv("TRUNDEL_SHOW_COMMAND");
  if (value && std::strcmp(value, "3") == 0) return ShowCommand::Maximized;
  if (value && std::strcmp(value, "7") == 0) return ShowCommand::MinimizedInactive;
  return ShowCommand::Normal;
}

void Application::Run() {
  start_up_turns_->End();
  ShowMainForm();
  if (terminated_ || !main_form_) return;
  running_ = true;
  gtk_main();
  running_ = false;
}

void Application::ShowMainForm() {
  if (terminated_ || !main_form_) return;
  switch (StartupShowCommand()) {
    case ShowCommand::Maximized: main_form_->ShowMaximized(); break;
    case ShowCommand::MinimizedInactive: main_form_->ShowMinimized(); break;
    case ShowCommand::Normal: main_form_->Show(); break;
  }
}

void Application::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  for (internal::ModalLoop* loop : modal_loops_) loop->Quit();
  if (running_) gtk_main_quit();
}

void Application::DestroyForms() {
  for (auto& form : forms_) form->Hide();
  while (!forms_.empty()) forms_.pop_back();
  main_form_ = nullptr;
}

void Application::EnterModal(internal::ModalLoop& loop) {
  modal_loops_.push_back(&loop);
  if (loop.Blocking()) ++blocking_runs_;
  internal::UpdateStayOnTopWindows();
}

void Application::LeaveModal(internal::ModalLoop& loop) {
  std::erase(modal_loops_, &loop);
  if (loop.Blocking()) --blocking_runs_;
  internal::UpdateStayOnTopWindows();
}

void Application::SetExceptionHandler(std::function<void(const std::exception&)> handler) {
  exception_handler_ = std::move(handler);
}

void Application::ShowException(std::exception_ptr error) noexcept {
  try {
    std::rethrow_exception(error);
  } catch (const EAbort&) {
    // A silent abort only means: stop quietly.
  } catch (const std::exception& e) {
    try {
      if (exception_handler_) exception_handler_(e);
      else std::fprintf(stderr, "trundel: %s\n", e.what());
    } catch (const std::exception& inner) {
      std::fprintf(stderr, "trundel: error while reporting an error: %s\n", inner.what());
    } catch (...) {
      std::fprintf(stderr, "trundel: error while reporting an error\n");
    }
  } catch (...) {
    std::fprintf(stderr, "trundel: unknown error\n");
  }
}

void HandleException(std::exception_ptr error) noexcept {
  // A window that grabs the mouse loses the grab first, as the cancel-mode
  // message does, so that the box can take input.
  if (gtk_main_level() > 0 || App().Initialized()) {
    if (GtkWidget* grab = gtk_grab_get_current()) {
      if (!GTK_IS_WINDOW(grab) || !gtk_window_get_modal(GTK_WINDOW(grab))) gtk_grab_remove(grab);
    }
    if (GdkDisplay* display = gdk_display_get_default()) {
      if (GdkSeat* seat = gdk_display_get_default_seat(display)) gdk_seat_ungrab(seat);
    }
  }
  App().ShowException(error);
}

std::string ModuleFileName() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "trundel";
  path[length] = '\0';
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

std::uintptr_t ModuleOffset(const void* address) {
  Dl_info info{};
  if (address && dladdr(address, &info) && info.dli_fbase)
    return reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  return reinterpret_cast<std::uintptr_t>(address);
}

}  // namespace platform
