// The application object: one per process. It holds the title, owns the
// program's windows, runs the message loop and ends it on Terminate.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace platform {

class Form;
namespace internal {
class ModalLoop;
class StartUpTurns;
struct ApplicationAccess;
}  // namespace internal

// How the program was asked to show its main window. A launcher passes it in
// TRUNDEL_SHOW_COMMAND (the numbers of the Windows show commands: 3 shows the
// window maximised, 7 minimised without activating it); anything else means a
// normal show. Form::Show, ShowMaximized and ShowMinimized are the three.
enum class ShowCommand { Normal = 1, Maximized = 3, MinimizedInactive = 7 };

class Application {
 public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Connects to the display; throws EDisplayError without one. Also prepares
  // the user-interface thread (there is nothing to undo for it) and the page
  // engine, which is told the home page's address: its host keeps the NTLM
  // sign-in on the ports an intranet's servers use (see the README).
  void Initialize(std::string_view home_address = {});
  bool Initialized() const noexcept { return initialized_; }

  void SetTitle(AnsiString title);
  const AnsiString& Title() const noexcept { return title_; }

  // Builds a window of class T. The reference is set once the layout is built
  // and stays valid inside the create handler that follows; when the layout
  // fails the reference is null and the error goes on to the caller. The first
  // window created becomes the main window.
  template <typename T>
  void CreateForm(T*& reference) {
    reference = nullptr;
    auto form = std::make_unique<T>();
    reference = form.get();
    Adopt(std::move(form));
  }

  Form* MainForm() const noexcept { return main_form_; }
  const std::vector<std::unique_ptr<Form>>& Forms() const noexcept { return forms_; }

  // Shows the main window as the show command asks and runs the message loop
  // until Terminate. Returns at once if Terminate came first.
  void Run();
  // The first half of Run: shows the main window as the show command asks.
  void ShowMainForm();
  // Asks the message loop, and every modal run inside it, to end.
  void Terminate();
  bool Terminated() const noexcept { return terminated_; }
  // Hides and destroys every window, newest first.
  void DestroyForms();

  // Where errors that escape a handler go; the program installs its standard
  // error box here. Without one they are written to stderr.
  void SetExceptionHandler(std::function<void(const std::exception&)> handler);
  void ShowException(std::exception_ptr error) noexcept;

  // How many modal runs that keep the program's other windows from taking
  // input are open (platform/support/modal_loop.h).
  int ModalDepth() const noexcept { return blocking_runs_; }

 private:
  void Adopt(std::unique_ptr<Form> form);
  ShowCommand StartupShowCommand() const;
  // Nested runs of the message loop register here so that Terminate ends
  // them too.
  friend class internal::ModalLoop;
  void EnterModal(internal::ModalLoop& loop);
  void LeaveModal(internal::ModalLoop& loop);

  // The layer's own sources reach the start-up turns through
  // platform/access/application_access.h.
  friend struct internal::ApplicationAccess;
  // The message loop's turns while the windows are built.
  std::unique_ptr<internal::StartUpTurns> start_up_turns_;
  bool initialized_ = false;
  bool terminated_ = false;
  bool running_ = false;
  AnsiString title_;
  Form* main_form_ = nullptr;
  std::vector<std::unique_ptr<Form>> forms_;
  std::vector<internal::ModalLoop*> modal_loops_;
  int blocking_runs_ = 0;
  std::function<void(const std::exception&)> exception_handler_;
};

// The process-wide application object.
Application& App();

// The executable's file name without its directory, and the offset of a code
// address from the start of the module that holds it.
std::string ModuleFileName();
std::uintptr_t ModuleOffset(const void* address);

}  // namespace platform
