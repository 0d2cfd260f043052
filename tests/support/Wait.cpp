/*
 * Turns a wait on the running message loop into a gtest result whose failure text carries the
 * state at the deadline, with helpers that describe a browser and shorten long strings for such
 * text.
 */
#include "support/Wait.h"

#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "platform/web_browser.h"

namespace testing_support {

::testing::AssertionResult WaitFor(std::string_view awaited, const std::function<bool()>& done,
                                   const std::function<std::string()>& seen, std::chrono::milliseconds timeout) {
  if (platform::RunUntil(done, timeout)) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "waited " << timeout.count() << " ms for " << (awaited.empty() ? "the state" : awaited);
  if (seen) failure << "; seen at the deadline: " << seen();
  return failure;
}

std::string Abridged(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  // text[end] is the first byte left out, and in range since the text is longer than the limit.
  // While it is a UTF-8 continuation byte (10xxxxxx), the cut would split a character, so it moves
  // back to the lead byte: with limit 200 and a two-byte letter at 199 and 200, 199 bytes are
  // kept.
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "… (" + std::to_string(text.size()) + " bytes)";
}

std::string BrowserState(platform::TWebBrowser& browser) {
  // Read from the engine, not through the control, whose calls a test may
  // have made to fail.
  WebKitWebView* view = platform::ViewOf(browser);
  const char* uri = webkit_web_view_get_uri(view);
  const char* title = webkit_web_view_get_title(view);
  // A string_view must not be built from a null pointer, so a missing address or title becomes
  // empty quotes.
  return "page «" + Abridged(uri ? uri : "") + "» (" + (webkit_web_view_is_loading(view) ? "loading" : "idle") +
         "), title «" + Abridged(title ? title : "") + "»";
}

}  // namespace testing_support
