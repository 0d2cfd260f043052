// The browser control's pages for loads that failed, and what their buttons
// do. Layer-internal: the control hands them the view's signals.
#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <memory>

namespace platform::internal {

class ErrorPages {
 public:
  explicit ErrorPages(WebKitWebView* view);
  ~ErrorPages();
  ErrorPages(const ErrorPages&) = delete;
  ErrorPages& operator=(const ErrorPages&) = delete;

  // True when the navigation is to the error pages' own addresses (it is
  // answered here, and no load happens) or is the unseen reload of a load
  // the engine cancelled by itself (let through, the program having heard
  // of the navigation it repeats).
  bool DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  // False when the event is the engine's alone and goes no further: the
  // empty page that a blocked port commits, and the steps of the unseen
  // reload before its own start.
  bool LoadChanged(WebKitLoadEvent event);
  // True when an error page shows in place of the failed one.
  bool LoadFailed(const char* failing_uri, const GError* error);
  // True when the message is the program's module's report of a file: load
  // the page refused (page_extension/), noted here.
  bool MessageReceived(WebKitUserMessage* message);
  // True when the web process ended for such a refusal and the refused
  // redirect's page shows in place of the crash's.
  bool ProcessEnded(WebKitWebProcessTerminationReason reason);
  // Shows the page that asks whether to accept the certificate.
  void CertificateFailed(const char* failing_uri, GTlsCertificate* certificate, GTlsCertificateFlags flags);

 private:
  struct State;
  WebKitWebView* view_;
  std::unique_ptr<State> state_;
};

// Whether the address has this scheme (lower case, as the engine gives it).
bool HasScheme(const char* uri, const char* scheme);

// For tests, which must know their quick click falls within the wait on a
// busy machine: the wait, one second unless changed.
void SetGrantDelay(std::chrono::milliseconds delay);

}  // namespace platform::internal
