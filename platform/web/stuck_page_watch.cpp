#include "platform/web/stuck_page_watch.h"

#include <memory>
#include <utility>

#include "platform/dispatch.h"
#include "platform/web/script_dialogs.h"

namespace platform::internal {
namespace {

// How long a page may take to answer after a command before its web process
// counts as stuck (the engine's own responsiveness timer waits 3 s too, but
// it only starts on input, not on a load).
constexpr guint AnswerTimeoutMs = 3000;
// How often a page is asked again while a navigation waits for its commit.
constexpr guint ProbeIntervalMs = 500;
// The first question waits this long: most commands have come about by then
// (a navigation has committed), and a question sent with the command would
// reach the web process beside the command itself and hold it up.
constexpr guint FirstProbeDelayMs = 100;

}  // namespace

void StuckPageWatch::Watch(std::function<void()> command, bool navigates) {
  End();
  pending_ = std::move(command);
  pending_navigates_ = navigates;
  next_probe_timer_ = g_timeout_add(FirstProbeDelayMs, OnNextProbe, this);
}

// The question is whether the page may copy, which its process's main
// thread answers: a script would start a script engine in this process, and
// one in the page, for nothing.
void StuckPageWatch::SendProbe() {
  auto call = std::make_unique<Probe>(Probe{this});
  probe_ = call.get();
  webkit_web_view_can_execute_editing_command(view_, WEBKIT_EDITING_COMMAND_COPY, nullptr, OnProbeAnswered,
                                              call.release());
  answer_timer_ = g_timeout_add(AnswerTimeoutMs, OnAnswerTimeout, this);
}

void StuckPageWatch::End() {
  if (probe_) std::exchange(probe_, nullptr)->owner = nullptr;
  g_clear_handle_id(&answer_timer_, g_source_remove);
  g_clear_handle_id(&next_probe_timer_, g_source_remove);
  pending_ = nullptr;
}

void StuckPageWatch::GiveUp() {
  std::function<void()> command = std::move(pending_);
  bool navigates = pending_navigates_;
  End();
  EndWebProcess(navigates);
  if (command) command();
  CommandFollowed();
}

void StuckPageWatch::Answered() {
  probe_ = nullptr;
  g_clear_handle_id(&answer_timer_, g_source_remove);
  if (!pending_navigates_) {
    End();
    return;
  }
  next_probe_timer_ = g_timeout_add(ProbeIntervalMs, OnNextProbe, this);
}

void StuckPageWatch::EndWebProcess(bool command_follows) {
  dialogs_.Forget();
  not_answering_ = true;
  replacing_ = command_follows;
  const char* uri = webkit_web_view_get_uri(view_);
  ended_at_ = command_follows && uri ? uri : "";
  webkit_web_view_terminate_web_process(view_);
  replacing_ = false;
}

void StuckPageWatch::OnProbeAnswered(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Probe> call(static_cast<Probe*>(data));
  // Only that an answer came counts, not what it says.
  webkit_web_view_can_execute_editing_command_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  if (StuckPageWatch* owner = call->owner) owner->Answered();
}

gboolean StuckPageWatch::OnAnswerTimeout(gpointer data) {
  auto* self = static_cast<StuckPageWatch*>(data);
  self->answer_timer_ = 0;
  Guarded([&] { self->GiveUp(); });
  return G_SOURCE_REMOVE;
}

gboolean StuckPageWatch::OnNextProbe(gpointer data) {
  auto* self = static_cast<StuckPageWatch*>(data);
  self->next_probe_timer_ = 0;
  Guarded([&] { self->SendProbe(); });
  return G_SOURCE_REMOVE;
}

}  // namespace platform::internal
