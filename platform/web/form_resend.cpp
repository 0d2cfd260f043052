#include "platform/web/form_resend.h"

#include <utility>

#include "platform/application.h"
#include "platform/dialogs/message_box.h"
#include "platform/dispatch.h"
#include "platform/web/user_action_turns.h"

namespace platform::internal {
namespace {

// What the engine does with a form's answer: a reload of it (the user's)
// is named a resubmission; the page's own location.reload() or
// history.go(0) fetches the address with GET instead. A way back or forward
// to it is a history navigation with the form's POST, which the engine
// sends again unless the page is still in its caches.
bool SendsFormAgain(WebKitNavigationAction* action) {
  WebKitNavigationType type = webkit_navigation_action_get_navigation_type(action);
  if (type == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED) return true;
  const char* method = webkit_uri_request_get_http_method(webkit_navigation_action_get_request(action));
  bool post = method && g_ascii_strcasecmp(method, "POST") == 0;
  return post && (type == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD || type == WEBKIT_NAVIGATION_TYPE_RELOAD);
}

}  // namespace

FormResend::FormResend(WebKitWebView* view, UserActionTurns& turns, std::function<void(WebKitPolicyDecision*)> send,
                       std::function<void()> kept)
    : view_(view), turns_(turns), send_(std::move(send)), kept_(std::move(kept)) {}

FormResend::~FormResend() {
  *alive_ = false;
  // With the question up, its answer finds the control gone.
  if (!ask_source_) return;
  g_clear_handle_id(&ask_source_, g_source_remove);
  webkit_policy_decision_ignore(held_.get());
}

bool FormResend::DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return false;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitNavigationType navigation = webkit_navigation_action_get_navigation_type(action);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (returning_ && navigation == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD && shown_ &&
      g_strcmp0(uri, webkit_back_forward_list_item_get_uri(shown_.get())) == 0) {
    returning_ = false;
    webkit_policy_decision_ignore(decision);
    return true;
  }
  // While the user is asked, the history stays where the question's way
  // leads: the page's own way from there is no way from the page in view.
  if (held_ && navigation == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD) {
    webkit_policy_decision_ignore(decision);
    return true;
  }
  if (!SendsFormAgain(action)) return false;
  // The page's own wish (its history.back() to a form's answer) is refused
  // without a word: a page that goes back again and again would otherwise
  // raise question after question and keep the user from the program. The
  // user's Reload, Back and Forward ask, one question at a time, and so does
  // the page's context menu, which the engine carries out itself: once per
  // action of the user's in the page.
  // The command's turn goes only to the way the command named: a page's own
  // history.back() decided while the user's typed address loads is the
  // page's.
  if (held_ || !(turns_.TakeCommand(uri ? uri : "") || turns_.Take(UserActionTurns::Use::Resend))) {
    webkit_policy_decision_ignore(decision);
    if (!held_) KeepHistoryPlace();
    return true;
  }
  held_ = GObjectPtr<WebKitPolicyDecision>::Retain(decision);
  // Asked from the main loop, not inside the engine's signal: the engine's
  // other views go on meanwhile.
  ask_source_ = g_idle_add(OnAsk, this);
  return true;
}

gboolean FormResend::OnAsk(gpointer data) {
  auto* self = static_cast<FormResend*>(data);
  self->ask_source_ = 0;
  Guarded([&] { self->Ask(); });
  return G_SOURCE_REMOVE;
}

void FormResend::Ask() {
  std::shared_ptr<bool> alive = alive_;
  GObjectPtr<WebKitPolicyDecision> decision = GObjectPtr<WebKitPolicyDecision>::Retain(held_.get());
  int answer = ShowMessageBox({.text = "Чтобы показать страницу снова, нужно ещё раз отправить данные формы. "
                                       "Повторная отправка может повторить уже сделанное действие "
                                       "(например, заказ или платёж)."_a,
                               .caption = App().Title(),
                               .flags = MB_OKCANCEL | MB_ICONWARNING,
                               .modality = BoxModality::Application,
                               .ok_label = "Отправить снова"_a,
                               .cancel_label = "Отмена"_a});
  // Closing the program answers no; so does a control gone meanwhile.
  if (!*alive || App().Terminated()) answer = ID_CANCEL;
  if (answer == ID_OK) {
    held_.reset();
    send_(decision.get());
    return;
  }
  webkit_policy_decision_ignore(decision.get());
  if (!*alive) return;
  held_.reset();
  // Nothing goes: the page stays as it was, as after Stop.
  turns_.CommandArrived();
  if (App().Terminated()) return;
  KeepHistoryPlace();
  kept_();
}

void FormResend::Committed() {
  returning_ = false;
  shown_ = GObjectPtr<WebKitBackForwardListItem>::Retain(
      webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view_)));
}

// The engine moves the history to the item a way back or forward leads to
// before it asks, and leaves it there when the way is refused: the next
// Back would skip a page. It is moved back to the page in view by a way
// there that is refused in turn, which loads nothing.
void FormResend::KeepHistoryPlace() {
  WebKitBackForwardListItem* current =
      webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view_));
  if (!shown_ || current == shown_.get()) return;
  // A load of another page is under way (the user's typed address, say):
  // the way back to the page in view would end it, and a page that goes
  // back again and again would keep the user from ever leaving it. The
  // history is set right by that load's own entry.
  if (g_strcmp0(webkit_web_view_get_uri(view_), webkit_back_forward_list_item_get_uri(shown_.get())) != 0) return;
  returning_ = true;
  webkit_web_view_go_to_back_forward_list_item(view_, shown_.get());
}

}  // namespace platform::internal
