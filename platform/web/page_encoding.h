// The encoding of text that does not declare its own. The engine reads such
// text in its default encoding, here windows-1251, the system code page of
// the platform the program comes from. Text that is plainly something else
// is read again as what it is, and what a site's text was found in is kept
// for the run: the site's next pages are read in it as they come.
// Layer-internal to the browser control.
#pragma once

#include <webkit2/webkit2.h>

#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/support/gobject_ptr.h"

namespace platform::internal {

// The encoding that the engine reads undeclared text in.
inline constexpr const char* DefaultPageEncoding = "windows-1251";

// What undeclared text is in: "UTF-8" for valid UTF-8 with bytes above
// 0x7F, "KOI8-R" for Russian text whose letters read as windows-1251 come out
// nearly all capitals, DefaultPageEncoding for other 8-bit text; null where
// the text tells nothing (plain ASCII, a byte order mark, or in `markup`, an
// HTML page, a meta element that declares the encoding).
const char* GuessPageEncoding(std::string_view body, bool markup);

// What groups pages that are likely written alike: scheme, host and port for
// an address on a server, the folder for a local file, the scheme alone for
// the rest (data:, about:); "" for what is no address.
std::string SiteOf(const char* uri);

// The encodings that sites' undeclared text was found in, other than the
// default, in memory only. A page that visits one site after another cannot
// make it grow without end: the least recently used go first.
class SiteEncodings {
 public:
  static constexpr std::size_t MostSites = 1000;
  // A name longer than this (a host of a megabyte) is not kept.
  static constexpr std::size_t LongestSite = 1024;

  // The program's, shared by its views.
  static SiteEncodings& Program();

  void Remember(const std::string& site, const char* encoding);
  // DefaultPageEncoding for a site not found in another.
  const char* Recall(const std::string& site);
  std::size_t Size() const noexcept { return order_.size(); }

 private:
  // The most recently used first.
  std::list<std::pair<std::string, std::string>> order_;
  std::unordered_map<std::string, decltype(order_)::iterator> sites_;
};

// The encodings the user may choose for a page, as the page's menu names
// them: those that Russian text on an intranet comes in.
struct ChoosableEncoding {
  const char* name;
  const char* label;
};
inline constexpr ChoosableEncoding ChoosableEncodings[] = {
    {"windows-1251", "Кириллица (Windows-1251)"}, {"KOI8-R", "Кириллица (KOI8-R)"},
    {"ISO-8859-5", "Кириллица (ISO-8859-5)"},     {"IBM866", "Кириллица (DOS, CP866)"},
    {"UTF-8", "Юникод (UTF-8)"},                  {"windows-1252", "Западноевропейская (Windows-1252)"},
};

// Gives a view settings of its own, a copy of those it has: a view made
// related to another shares that one's, and the default encoding is set per
// view, for the site it goes to.
void GiveOwnSettings(WebKitWebView* view);

// Watches a view's pages: one that arrives without a declared encoding and
// reads as something other than what it was read in is read again in that,
// and the site's next pages are read in it from the start. The user may
// choose the encoding of the page in view from its menu, over any
// declaration: the choice holds for that page in that view, through its
// reloads and Back and Forward; other pages go by their own. A page read
// again, either way, is one load to the program: the browser control tells
// it nothing of the second. Handed the view's events by the browser control.
class PageEncoding {
 public:
  explicit PageEncoding(WebKitWebView* view);
  ~PageEncoding();
  PageEncoding(const PageEncoding&) = delete;
  PageEncoding& operator=(const PageEncoding&) = delete;

  // Any decision: a navigation or a frame's response names where the view
  // goes. Decides nothing.
  void DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  void LoadChanged(WebKitLoadEvent event);
  // Any of the page's resources: the page's own tells how it was asked for.
  void ResourceLoadStarted(WebKitWebResource* resource, WebKitURIRequest* request);
  // The program gave a command: what loads next is its own.
  void CommandGiven();

  // Whether the load under way is this watcher's reading again of the page
  // in view; with an address, whether a navigation there is one.
  bool ReadingAgain() const noexcept { return own_load_; }
  bool ReadingAgain(const char* uri) const;

  // Adds the «Кодировка» submenu to the page's own menu (the one with
  // Обновить), its item for the choice in effect checked.
  void AddToMenu(WebKitContextMenu* menu);
  // Reads the page in view again in `encoding`; "" gives it back to the
  // program's own reading.
  void Choose(const std::string& encoding);

 private:
  void Heading(const char* uri);
  static void OnData(GObject* resource, GAsyncResult* result, gpointer data);
  void Loaded();
  static void OnReadIn(GObject* view, GAsyncResult* result, gpointer data);
  void Read(const char* data, std::size_t size);
  void ReadAgain();
  bool ShowsText() const;
  static void OnFirstReading(GObject* view, GAsyncResult* result, gpointer data);
  // Shows the bytes that came for the page in view, read in `encoding`,
  // at its address. Asks the server nothing: an answer to a form is not
  // posted again.
  void ReadBytesIn(const std::string& encoding);
  // The choice for the page in view, kept and found again.
  void KeepChoice();
  void RecallChoice(const char* uri);
  static void OnBytes(GObject* resource, GAsyncResult* result, gpointer data);

  WebKitWebView* view_;
  GObjectPtr<GCancellable> reading_;
  // Whether the page's own request was a GET, which reading again repeats
  // harmlessly. The engine reads a page again by asking for it again, and
  // sends a form's POST again without a word when the answer is not cached.
  bool fetched_ = false;
  bool markup_ = false;
  std::string site_;              // the page's
  const char* wanted_ = nullptr;  // what the page is to be read in
  std::string page_;              // the page read again, and how often
  int rereads_ = 0;
  // The page's own load was not a GET: it is never asked for again.
  bool form_answer_ = false;
  // A reading again was asked for and has not started; one has.
  bool own_pending_ = false;
  bool own_load_ = false;
  // The user's choice for the page in view, the page's address, and what
  // the page was read in before it.
  std::string chosen_;
  std::string chosen_page_;
  std::string first_read_in_;
  // The choices made in this view, the oldest first: the page comes back
  // by Back and Forward, often from the engine's cache as it was shown.
  struct Choice {
    std::string page, encoding, first_read_in;
  };
  static constexpr std::size_t MostChoices = 64;
  std::vector<Choice> choices_;
  std::string read_bytes_in_;  // what the bytes being fetched go in
  GObjectPtr<GCancellable> choosing_;
  // The submenu items' actions, Автовыбор first.
  std::vector<GObjectPtr<GSimpleAction>> actions_;
};

}  // namespace platform::internal
