// Reading the page from the test: a script run in it by the engine.
#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "platform/web_browser.h"

namespace testing_support {

// The result of a script run in the page, as text ("" when it fails or the
// page does not answer within the time). The engine runs it as though the
// user had acted: pages under test must do their own "script" things from
// their own scripts.
inline std::string EvaluateInPage(WebKitWebView* view, const char* script,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  struct Result {
    bool done = false;
    std::string text;
  };
  auto result = std::make_unique<Result>();
  webkit_web_view_evaluate_javascript(
      view, script, -1, nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* outcome, gpointer data) {
        auto* result = static_cast<Result*>(data);
        g_autoptr(JSCValue) value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), outcome, nullptr);
        if (value) {
          g_autofree char* text = jsc_value_to_string(value);
          result->text = text;
        }
        result->done = true;
      },
      result.get());
  bool answered = platform::RunUntil([&] { return result->done; }, timeout);
  std::string text = result->text;
  // A page that never answers keeps the call; its answer, if it ever comes,
  // finds its result still there, kept to the end of the test's process.
  if (!answered) {
    static std::vector<std::unique_ptr<Result>> unanswered;
    unanswered.push_back(std::move(result));
  }
  return text;
}

inline std::string EvaluateInPage(platform::TWebBrowser& browser, const char* script,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  return EvaluateInPage(platform::ViewOf(browser), script, timeout);
}

}  // namespace testing_support
