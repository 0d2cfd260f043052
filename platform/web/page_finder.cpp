#include "platform/web/page_finder.h"

#include "platform/dispatch.h"

namespace platform::internal {

WebPageFinder::WebPageFinder(WebKitWebView* view)
    : view_(view), controller_(webkit_web_view_get_find_controller(view)) {
  g_signal_connect(controller_, "found-text", G_CALLBACK(OnFound), this);
  g_signal_connect(controller_, "failed-to-find-text", G_CALLBACK(OnFailed), this);
}

WebPageFinder::~WebPageFinder() { g_signal_handlers_disconnect_by_data(controller_, this); }

void WebPageFinder::FindNext(const FindRequest& request, std::function<void(bool found)> answer) {
  answer_ = std::move(answer);
  std::string text = WideToUtf8(request.text);
  if (text.empty()) {
    // The engine "fails" on an empty text; there is nothing to look for.
    Finish();
    Answer(false);
    return;
  }
  const char* uri = webkit_web_view_get_uri(view_);
  std::string page = uri ? uri : "";
  // Without a match in the direction asked the search goes on from the other
  // end of the page, so "not found" means nowhere on it.
  guint32 options = WEBKIT_FIND_OPTIONS_WRAP_AROUND;
  if (!request.match_case) options |= WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE;
  if (text == text_ && request.match_case == match_case_ && page == page_) {
    // The engine's next and previous keep the stored options and turn its
    // backwards flag off and on.
    if (request.up)
      webkit_find_controller_search_previous(controller_);
    else
      webkit_find_controller_search_next(controller_);
    return;
  }
  text_ = text;
  match_case_ = request.match_case;
  page_ = page;
  if (request.up) options |= WEBKIT_FIND_OPTIONS_BACKWARDS;
  webkit_find_controller_search(controller_, text.c_str(), options, G_MAXUINT);
}

void WebPageFinder::Finish() {
  text_.clear();
  webkit_find_controller_search_finish(controller_);
}

void WebPageFinder::OnFound(WebKitFindController*, guint, gpointer data) {
  static_cast<WebPageFinder*>(data)->Answer(true);
}

void WebPageFinder::OnFailed(WebKitFindController*, gpointer data) {
  static_cast<WebPageFinder*>(data)->Answer(false);
}

void WebPageFinder::Answer(bool found) {
  // The answer may start another search, which brings its own.
  std::function<void(bool)> answer = std::move(answer_);
  answer_ = nullptr;
  Guarded([&] {
    if (answer) answer(found);
  });
}

}  // namespace platform::internal
