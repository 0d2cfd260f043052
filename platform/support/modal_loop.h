// A nested run of the message loop, for a modal window or box. While one
// exists the application knows it: Terminate ends the run, and the program
// counts as being in a modal run (stay-on-top windows step back), also while
// a dialog that runs a loop of its own (gtk_dialog_run) is up instead.
// Layer-internal: it needs GLib's headers.
#pragma once

#include <glib.h>

#include <memory>

namespace platform::internal {

class ModalLoop {
 public:
  // A blocking run is one that keeps the program's other windows from taking
  // input; it counts towards Application::ModalDepth.
  explicit ModalLoop(bool blocking = true);
  ~ModalLoop();
  ModalLoop(const ModalLoop&) = delete;
  ModalLoop& operator=(const ModalLoop&) = delete;

  bool Blocking() const noexcept { return blocking_; }
  // Runs the loop until Quit.
  void Run();
  void Quit();

 private:
  struct Unref {
    void operator()(GMainLoop* loop) const noexcept { g_main_loop_unref(loop); }
  };
  std::unique_ptr<GMainLoop, Unref> loop_;
  bool blocking_;
};

}  // namespace platform::internal
