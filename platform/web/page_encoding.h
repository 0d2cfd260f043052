// The encoding of text that does not declare its own. The engine reads such
// text in its default encoding, here windows-1251, the system code page of
// the platform the program comes from. Text that is plainly something else
// is read again as what it is. Layer-internal to the browser control.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "platform/support/gobject_ptr.h"

namespace platform::internal {

// The encoding that the engine reads undeclared text in.
inline constexpr const char* DefaultPageEncoding = "windows-1251";

// What undeclared text is, when not the default: "UTF-8" for valid UTF-8
// with bytes above 0x7F, "KOI8-R" for Russian text whose letters read as
// windows-1251 come out nearly all capitals; null for the default. `markup`
// is an HTML page, whose own declaration (a meta element) wins.
const char* GuessPageEncoding(std::string_view body, bool markup);

// Watches a view's pages: one that arrives without a declared encoding and
// reads as something other than the default is shown again in that. Handed
// the view's events by the browser control.
class PageEncoding {
 public:
  explicit PageEncoding(WebKitWebView* view);
  ~PageEncoding();
  PageEncoding(const PageEncoding&) = delete;
  PageEncoding& operator=(const PageEncoding&) = delete;

  void LoadChanged(WebKitLoadEvent event);
  // Any of the page's resources: the page's own tells how it was asked for.
  void ResourceLoadStarted(WebKitWebResource* resource, WebKitURIRequest* request);

 private:
  static void OnData(GObject* resource, GAsyncResult* result, gpointer data);
  void Loaded();
  static void OnReadIn(GObject* view, GAsyncResult* result, gpointer data);
  void Read(const char* data, std::size_t size);
  void Choose(const char* encoding);

  WebKitWebView* view_;
  GObjectPtr<GCancellable> reading_;
  // Whether the page's own request was a GET, which reading again repeats
  // harmlessly. The engine reads a page again by asking for it again, and
  // sends a form's POST again without a word when the answer is not cached.
  bool fetched_ = false;
  bool markup_ = false;
  const char* wanted_ = nullptr;  // what the page is to be read in
  std::string page_;              // the page read again, and how often
  int rereads_ = 0;
};

}  // namespace platform::internal
