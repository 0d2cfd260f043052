// The browser control's watch for a page that holds its web process (a
// loop, a flood of dialogs): a command waits for the page's answer to a
// trivial question, and one that does not come in time has the process
// ended and the command carried out again in a fresh one. Layer-internal.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <utility>

namespace platform::internal {

class ScriptDialogs;

class StuckPageWatch {
 public:
  StuckPageWatch(WebKitWebView* view, ScriptDialogs& dialogs) : view_(view), dialogs_(dialogs) {}
  ~StuckPageWatch() { End(); }
  StuckPageWatch(const StuckPageWatch&) = delete;
  StuckPageWatch& operator=(const StuckPageWatch&) = delete;

  // Watches the page after `command` has been carried out. A navigation is
  // watched until the new page commits (End): the old page can take its
  // process back at any moment before. Anything else is watched until the
  // page's first answer.
  void Watch(std::function<void()> command, bool navigates);
  void End();
  bool Watching() const { return static_cast<bool>(pending_); }
  // The page did not answer: ends its process and carries out the command.
  void GiveUp();
  // Ends the web process as the engine allows. When a command follows, the
  // page area waits for it instead of saying that the page stopped.
  void EndWebProcess(bool command_follows);
  // The command that followed has been carried out.
  void CommandFollowed() { ended_at_.clear(); }

  // For the process's end, once: whether it was ended for not answering.
  bool TakeNotAnswering() noexcept { return std::exchange(not_answering_, false); }
  // Whether the process ends for a command that now loads something else.
  bool Replacing() const noexcept { return replacing_; }
  // While the command that ended the process runs: the page's address.
  const std::string& EndedAt() const noexcept { return ended_at_; }

 private:
  // Owned by the question in flight and freed when it answers, which may
  // be after the watch has gone: then its owner is null.
  struct Probe {
    StuckPageWatch* owner;
  };
  void SendProbe();
  void Answered();
  static void OnProbeAnswered(GObject* view, GAsyncResult* result, gpointer data);
  static gboolean OnAnswerTimeout(gpointer data);
  static gboolean OnNextProbe(gpointer data);

  WebKitWebView* view_;
  ScriptDialogs& dialogs_;
  std::function<void()> pending_;
  bool pending_navigates_ = false;
  guint answer_timer_ = 0;
  guint next_probe_timer_ = 0;
  Probe* probe_ = nullptr;
  bool not_answering_ = false;
  bool replacing_ = false;
  std::string ended_at_;
};

}  // namespace platform::internal
