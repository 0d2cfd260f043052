#include "platform/web/page_encoding.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace platform::internal {

namespace {

// How far into a page its meta element is looked for: the engine takes a
// declaration anywhere in the head, which ends long before this.
constexpr std::size_t HeadLimit = 64 * 1024;
// KOI8-R puts the small letters where windows-1251 has the capitals: Russian
// text read so is nearly all capitals. The letters counted must be enough to
// tell, and the capitals must outnumber the small letters by this much.
constexpr std::size_t FewestLetters = 8;
constexpr std::size_t CapitalsPerSmallLetter = 3;
// Times one page is read again.
constexpr int MostRereads = 2;

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// Whether the head of a page names its encoding in a meta element
// (<meta charset> or <meta http-equiv="Content-Type" content="...; charset=">).
bool DeclaresInMeta(std::string_view page) {
  std::string head(page.substr(0, std::min(page.size(), HeadLimit)));
  std::transform(head.begin(), head.end(), head.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  std::size_t body = head.find("<body");
  if (body != std::string::npos) head.resize(body);
  for (std::size_t meta = head.find("<meta"); meta != std::string::npos; meta = head.find("<meta", meta + 1)) {
    std::size_t end = head.find('>', meta);
    if (head.substr(meta, end == std::string::npos ? std::string::npos : end - meta).find("charset") !=
        std::string::npos)
      return true;
  }
  return false;
}

bool IsText(const char* mime) {
  return mime && (g_ascii_strcasecmp(mime, "text/html") == 0 || g_ascii_strcasecmp(mime, "text/plain") == 0);
}

// Whether the server named the encoding in its Content-Type.
bool DeclaredByServer(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  if (!headers) return false;
  GHashTable* parameters = nullptr;
  if (!soup_message_headers_get_content_type(headers, &parameters)) return false;
  bool declared = parameters && g_hash_table_contains(parameters, "charset");
  if (parameters) g_hash_table_destroy(parameters);
  return declared;
}

}  // namespace

const char* GuessPageEncoding(std::string_view body, bool markup) {
  // A byte order mark declares the encoding, and the engine honours it.
  if (StartsWith(body, "\xEF\xBB\xBF") || StartsWith(body, "\xFE\xFF") || StartsWith(body, "\xFF\xFE")) return nullptr;
  if (markup && DeclaresInMeta(body)) return nullptr;
  if (std::none_of(body.begin(), body.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return nullptr;
  if (g_utf8_validate_len(body.data(), body.size(), nullptr)) return "UTF-8";
  // The Russian letters as windows-1251 has them: capitals at 0xC0-0xDF,
  // small letters at 0xE0-0xFF.
  // UTF-8 that is not quite valid has its Cyrillic lead bytes in the same
  // place, each followed by a byte of 0x80-0xBF, which KOI8-R text seldom
  // has (its ё and box drawing).
  std::size_t capitals = 0, small = 0, trailing = 0;
  for (char c : body) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0xC0 && byte <= 0xDF) ++capitals;
    if (byte >= 0xE0) ++small;
    if (byte >= 0x80 && byte <= 0xBF) ++trailing;
  }
  std::size_t letters = capitals + small;
  if (letters >= FewestLetters && capitals > small * CapitalsPerSmallLetter && trailing * 4 < letters)
    return "KOI8-R";
  return nullptr;
}

PageEncoding::PageEncoding(WebKitWebView* view) : view_(view) {
  webkit_settings_set_default_charset(webkit_web_view_get_settings(view_), DefaultPageEncoding);
}

PageEncoding::~PageEncoding() {
  if (reading_) g_cancellable_cancel(reading_.get());
}

void PageEncoding::LoadChanged(WebKitLoadEvent event) {
  if (event == WEBKIT_LOAD_STARTED) {
    if (reading_) g_cancellable_cancel(std::exchange(reading_, {}).get());
    // Until the page's own request is seen, it is not known to be a GET.
    fetched_ = false;
  }
  if (event == WEBKIT_LOAD_FINISHED) Loaded();
}

void PageEncoding::ResourceLoadStarted(WebKitWebResource* resource, WebKitURIRequest* request) {
  if (resource != webkit_web_view_get_main_resource(view_)) return;
  const char* method = webkit_uri_request_get_http_method(request);
  // The engine leaves the method out for a GET.
  fetched_ = !method || g_ascii_strcasecmp(method, "GET") == 0;
}

// The engine hands an encoding chosen for one page on to the pages loaded
// after it in the same web process, over their own declarations, and ends it
// only by reading the page again. What the view reports as chosen is not
// what the page was read in, then: the page itself says that.
void PageEncoding::Loaded() {
  WebKitWebResource* page = webkit_web_view_get_main_resource(view_);
  WebKitURIResponse* response = page ? webkit_web_resource_get_response(page) : nullptr;
  if (!response || !IsText(webkit_uri_response_get_mime_type(response))) return;
  const char* uri = webkit_web_view_get_uri(view_);
  if (g_strcmp0(uri, page_.c_str()) != 0) {
    page_ = uri ? uri : "";
    rereads_ = 0;
  }
  // An answer to a form stays as the engine read it: reading it in another
  // encoding, or taking back one a page before was read in, asks for it
  // again, and so posts the form again.
  if (!fetched_) return;
  if (DeclaredByServer(response)) {
    Choose(nullptr);
    return;
  }
  markup_ = g_ascii_strcasecmp(webkit_uri_response_get_mime_type(response), "text/html") == 0;
  reading_ = GObjectPtr<GCancellable>::Adopt(g_cancellable_new());
  webkit_web_resource_get_data(page, reading_.get(), OnData, this);
}

void PageEncoding::OnData(GObject* resource, GAsyncResult* result, gpointer data) {
  g_autoptr(GError) error = nullptr;
  gsize size = 0;
  g_autofree guchar* bytes = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(resource), result, &size, &error);
  // Cancelled, the watcher may be gone: it is not touched.
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) || !bytes) return;
  static_cast<PageEncoding*>(data)->Read(reinterpret_cast<const char*>(bytes), size);
}

void PageEncoding::Read(const char* data, std::size_t size) {
  wanted_ = GuessPageEncoding(std::string_view(data, size), markup_);
  if (!wanted_) {
    reading_.reset();
    Choose(nullptr);
    return;
  }
  // In a world of its own: the page's scripts cannot change the answer.
  webkit_web_view_evaluate_javascript(view_, "document.characterSet", -1, "trundel-encoding", nullptr,
                                      reading_.get(), OnReadIn, this);
}

void PageEncoding::OnReadIn(GObject* view, GAsyncResult* result, gpointer data) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(JSCValue) value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) || !value) return;
  auto* self = static_cast<PageEncoding*>(data);
  self->reading_.reset();
  g_autofree char* read_in = jsc_value_to_string(value);
  if (g_ascii_strcasecmp(read_in, self->wanted_) != 0) self->Choose(self->wanted_);
}

// Reads the page again in this encoding, or, for null, in its own or the
// default, unless it was read so.
void PageEncoding::Choose(const char* encoding) {
  const char* given = webkit_web_view_get_custom_charset(view_);
  if (!encoding && !given) return;
  // A page that keeps reading wrong is not read again and again.
  if (++rereads_ > MostRereads) return;
  // The view asks the engine only for a change: an encoding it took for
  // chosen and that the page did not get is given again.
  if (encoding && given && g_ascii_strcasecmp(encoding, given) == 0) webkit_web_view_set_custom_charset(view_, nullptr);
  webkit_web_view_set_custom_charset(view_, encoding);
}

}  // namespace platform::internal
