/*
 * Ties a GLib main loop to the application's modal state, entered on construction and left on
 * destruction, even without Run.
 */
#include "platform/support/modal_loop.h"

#include "platform/application.h"

namespace platform::internal {

ModalLoop::ModalLoop(bool blocking) : loop_(g_main_loop_new(nullptr, FALSE)), blocking_(blocking) {
  App().EnterModal(*this);
}

ModalLoop::~ModalLoop() { App().LeaveModal(*this); }

void ModalLoop::Run() { g_main_loop_run(loop_.get()); }

void ModalLoop::Quit() { g_main_loop_quit(loop_.get()); }

}  // namespace platform::internal
