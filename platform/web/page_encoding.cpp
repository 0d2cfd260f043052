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
  return DefaultPageEncoding;
}

std::string SiteOf(const char* uri) {
  g_autoptr(GUri) parsed =
      uri ? g_uri_parse(uri, static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE), nullptr)
          : nullptr;
  if (!parsed) return "";
  g_autofree char* scheme = g_ascii_strdown(g_uri_get_scheme(parsed), -1);
  if (g_strcmp0(scheme, "file") == 0) {
    std::string path = g_uri_get_path(parsed);
    return std::string("file://") + path.substr(0, path.rfind('/') + 1);
  }
  const char* host = g_uri_get_host(parsed);
  if (!host || !*host) return std::string(scheme) + ":";
  g_autofree char* lower_host = g_ascii_strdown(host, -1);
  std::string site = std::string(scheme) + "://" + lower_host;
  // The scheme's own port is left out: it is the same site either way.
  if (g_uri_get_port(parsed) != -1) site += ":" + std::to_string(g_uri_get_port(parsed));
  return site;
}

SiteEncodings& SiteEncodings::Program() {
  // Never on the disk: the next run, and a second copy of the program (New
  // window), find their sites' encodings anew.
  static SiteEncodings program;
  return program;
}

void SiteEncodings::Remember(const std::string& site, const char* encoding) {
  auto found = sites_.find(site);
  if (found != sites_.end()) {
    order_.erase(found->second);
    sites_.erase(found);
  }
  // The default needs no remembering.
  if (site.empty() || site.size() > LongestSite || g_ascii_strcasecmp(encoding, DefaultPageEncoding) == 0) return;
  order_.emplace_front(site, encoding);
  sites_.emplace(site, order_.begin());
  if (order_.size() > MostSites) {
    sites_.erase(order_.back().first);
    order_.pop_back();
  }
}

const char* SiteEncodings::Recall(const std::string& site) {
  auto found = sites_.find(site);
  if (found == sites_.end()) return DefaultPageEncoding;
  order_.splice(order_.begin(), order_, found->second);
  return found->second->second.c_str();
}

void GiveOwnSettings(WebKitWebView* view) {
  GObject* shared = G_OBJECT(webkit_web_view_get_settings(view));
  auto own = GObjectPtr<WebKitSettings>::Adopt(webkit_settings_new());
  guint count = 0;
  g_autofree GParamSpec** properties = g_object_class_list_properties(G_OBJECT_GET_CLASS(shared), &count);
  for (guint i = 0; i < count; ++i) {
    GParamSpec* property = properties[i];
    // Those that are gone do nothing.
    if ((property->flags & G_PARAM_READWRITE) != G_PARAM_READWRITE ||
        (property->flags & (G_PARAM_CONSTRUCT_ONLY | G_PARAM_DEPRECATED)))
      continue;
    GValue value = G_VALUE_INIT;
    g_value_init(&value, property->value_type);
    g_object_get_property(shared, property->name, &value);
    g_object_set_property(G_OBJECT(own.get()), property->name, &value);
    g_value_unset(&value);
  }
  webkit_web_view_set_settings(view, own.get());
}

// How the engine takes an encoding, as found here:
// - It reads the settings' default encoding for a frame's document when the
//   document is given its first bytes, after the response's decision. A
//   change of the settings goes to the web process as a message ahead of
//   the decision's answer, so a change made in decide-policy, for the
//   navigation or for the frame's response, holds for that very page (each
//   of the two alone was seen to); a charset the server or the page
//   declares still wins over it. Both are used: the response's names where
//   a redirection ended, the navigation's comes before any web process a
//   navigation may be given, which takes the settings as they are then.
// - An encoding chosen for a page (webkit_web_view_set_custom_charset) is
//   handed on to every page loaded after it in the same web process, over
//   their declarations, and is taken back only by reading the page in view
//   again. It is not used: a page found in another encoding is read again by
//   reloading it with the default set for its site, which the site's next
//   pages get before they are read.
// The first page of a site is still read twice when it is not in the
// default. Stopping its load once its head has come would save nothing: the
// engine cannot go on with a load in another encoding, so the page is asked
// for again anyway, its head's scripts have run by then, and the head seldom
// tells, the Russian text being in the body.
// - An encoding the user chooses is not set that way either: the page's
//   bytes, which the engine still holds, are shown again at its address in
//   that encoding (webkit_web_view_load_bytes). The encoding so given counts
//   as the server's, over the page's meta element; it stays with that one
//   document; and nothing is asked of the server, so an answer to a form is
//   read again without posting the form again. The engine's reload of such
//   a document asks the server again, and the choice is applied again then.
PageEncoding::PageEncoding(WebKitWebView* view) : view_(view) {
  webkit_settings_set_default_charset(webkit_web_view_get_settings(view_), DefaultPageEncoding);
  // The engine takes only a boolean state for an item's action; with a
  // target the toolkit draws the item as a radio item, checked while the
  // state is the target.
  auto add = [this](const char* encoding) {
    std::string name = "encoding-" + std::to_string(actions_.size());
    actions_.push_back(GObjectPtr<GSimpleAction>::Adopt(
        g_simple_action_new_stateful(name.c_str(), G_VARIANT_TYPE_BOOLEAN, g_variant_new_boolean(FALSE))));
    g_object_set_data(G_OBJECT(actions_.back().get()), "trundel-encoding", const_cast<char*>(encoding));
    g_signal_connect(actions_.back().get(), "activate",
                     G_CALLBACK(+[](GSimpleAction* action, GVariant*, gpointer data) {
                       static_cast<PageEncoding*>(data)->Choose(
                           static_cast<const char*>(g_object_get_data(G_OBJECT(action), "trundel-encoding")));
                     }),
                     this);
  };
  add("");
  for (const ChoosableEncoding& encoding : ChoosableEncodings) add(encoding.name);
}

PageEncoding::~PageEncoding() {
  for (const auto& action : actions_) g_signal_handlers_disconnect_by_data(action.get(), this);
  if (reading_) g_cancellable_cancel(reading_.get());
  if (choosing_) g_cancellable_cancel(choosing_.get());
}

void PageEncoding::DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  // Any frame's: the default is the page's, and a frame's document is read
  // after its own decisions. A redirection is a navigation of its own.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    Heading(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
    Heading(webkit_uri_response_get_uri(
        webkit_response_policy_decision_get_response(WEBKIT_RESPONSE_POLICY_DECISION(decision))));
}

// The view is about to read a document from this address.
void PageEncoding::Heading(const char* uri) {
  const char* encoding = SiteEncodings::Program().Recall(SiteOf(uri));
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  // Each change sends all the settings to the web process.
  if (g_strcmp0(webkit_settings_get_default_charset(settings), encoding) != 0)
    webkit_settings_set_default_charset(settings, encoding);
}

void PageEncoding::LoadChanged(WebKitLoadEvent event) {
  if (event == WEBKIT_LOAD_STARTED) {
    own_load_ = std::exchange(own_pending_, false);
    if (reading_) g_cancellable_cancel(std::exchange(reading_, {}).get());
    if (choosing_) g_cancellable_cancel(std::exchange(choosing_, {}).get());
    // Until the page's own request is seen, it is not known to be a GET.
    fetched_ = false;
  }
  if (event == WEBKIT_LOAD_FINISHED) Loaded();
}

void PageEncoding::CommandGiven() {
  own_pending_ = own_load_ = false;
  if (choosing_) g_cancellable_cancel(std::exchange(choosing_, {}).get());
}

bool PageEncoding::ReadingAgain(const char* uri) const {
  return (own_pending_ || own_load_) && g_strcmp0(uri, webkit_web_view_get_uri(view_)) == 0;
}

void PageEncoding::ResourceLoadStarted(WebKitWebResource* resource, WebKitURIRequest* request) {
  if (resource != webkit_web_view_get_main_resource(view_)) return;
  const char* method = webkit_uri_request_get_http_method(request);
  // The engine leaves the method out for a GET.
  fetched_ = !method || g_ascii_strcasecmp(method, "GET") == 0;
}

// What the view reports as chosen is not what the page was read in: the
// page itself says that.
void PageEncoding::Loaded() {
  const char* uri = webkit_web_view_get_uri(view_);
  // How the page came is known from its own load only: the bytes shown
  // again come from no request.
  if (!own_load_) {
    form_answer_ = !fetched_;
    RecallChoice(uri);
  }
  WebKitWebResource* page = webkit_web_view_get_main_resource(view_);
  WebKitURIResponse* response = page ? webkit_web_resource_get_response(page) : nullptr;
  if (!response || !IsText(webkit_uri_response_get_mime_type(response))) return;
  if (g_strcmp0(uri, page_.c_str()) != 0) {
    page_ = uri ? uri : "";
    rereads_ = 0;
  }
  // The page chosen for came again: from the server (reloaded) it is read
  // in the choice; from the engine's cache it may show it already.
  if (!chosen_.empty()) {
    if (own_load_) return;
    wanted_ = chosen_.c_str();
    reading_ = GObjectPtr<GCancellable>::Adopt(g_cancellable_new());
    webkit_web_view_evaluate_javascript(view_, "document.characterSet", -1, "trundel-encoding", nullptr,
                                        reading_.get(), OnReadIn, this);
    return;
  }
  // An answer to a form stays as the engine read it: reading it in another
  // encoding asks for it again, and so posts the form again.
  if (form_answer_ || DeclaredByServer(response)) return;
  markup_ = g_ascii_strcasecmp(webkit_uri_response_get_mime_type(response), "text/html") == 0;
  site_ = SiteOf(webkit_uri_response_get_uri(response));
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
    return;
  }
  SiteEncodings::Program().Remember(site_, wanted_);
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
  if (g_ascii_strcasecmp(read_in, self->wanted_) == 0) return;
  if (!self->chosen_.empty())
    self->ReadBytesIn(self->chosen_);
  else
    self->ReadAgain();
}

// Reads the page again in the encoding it is in, which its site's default
// now is.
void PageEncoding::ReadAgain() {
  // A page that keeps reading wrong is not read again and again; nor one
  // whose site is not kept, which would be read in the default again.
  if (++rereads_ > MostRereads || g_ascii_strcasecmp(SiteEncodings::Program().Recall(site_), wanted_) != 0) return;
  own_pending_ = true;
  webkit_web_view_reload(view_);
}

bool PageEncoding::ShowsText() const {
  WebKitWebResource* page = webkit_web_view_get_main_resource(view_);
  WebKitURIResponse* response = page ? webkit_web_resource_get_response(page) : nullptr;
  return response && IsText(webkit_uri_response_get_mime_type(response)) && !webkit_web_view_is_loading(view_);
}

void PageEncoding::AddToMenu(WebKitContextMenu* menu) {
  bool page_menu = false;
  for (GList* link = webkit_context_menu_get_items(menu); link; link = link->next)
    if (webkit_context_menu_item_get_stock_action(static_cast<WebKitContextMenuItem*>(link->data)) ==
        WEBKIT_CONTEXT_MENU_ACTION_RELOAD)
      page_menu = true;
  if (!page_menu) return;
  // Until the page has come there are no bytes of it to read again.
  bool enabled = ShowsText();
  WebKitContextMenu* encodings = webkit_context_menu_new();
  auto add = [&](GSimpleAction* action, const char* label) {
    auto encoding = static_cast<const char*>(g_object_get_data(G_OBJECT(action), "trundel-encoding"));
    g_simple_action_set_state(action, g_variant_new_boolean(chosen_ == encoding));
    g_simple_action_set_enabled(action, enabled);
    webkit_context_menu_append(encodings, webkit_context_menu_item_new_from_gaction(G_ACTION(action), label,
                                                                                  g_variant_new_boolean(TRUE)));
  };
  add(actions_[0].get(), "Автовыбор");
  webkit_context_menu_append(encodings, webkit_context_menu_item_new_separator());
  for (std::size_t i = 0; i < std::size(ChoosableEncodings); ++i)
    add(actions_[i + 1].get(), ChoosableEncodings[i].label);
  webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
  webkit_context_menu_append(menu, webkit_context_menu_item_new_with_submenu("Кодировка", encodings));
}

void PageEncoding::Choose(const std::string& encoding) {
  if (encoding == chosen_ || !ShowsText()) return;
  if (choosing_) g_cancellable_cancel(std::exchange(choosing_, {}).get());
  if (reading_) g_cancellable_cancel(std::exchange(reading_, {}).get());
  chosen_ = encoding;
  const char* uri = webkit_web_view_get_uri(view_);
  chosen_page_ = uri ? uri : "";
  KeepChoice();
  if (encoding.empty()) {
    // The program's own reading, by the declaration or by the look of the
    // text: a page fetched with GET is asked for again and read as any is.
    if (!form_answer_) {
      own_pending_ = true;
      webkit_web_view_reload(view_);
    } else {
      ReadBytesIn(first_read_in_.empty() ? DefaultPageEncoding : first_read_in_);
    }
    return;
  }
  if (!first_read_in_.empty()) {
    ReadBytesIn(chosen_);
    return;
  }
  // Kept for Автовыбор on an answer to a form, which is not asked for again.
  choosing_ = GObjectPtr<GCancellable>::Adopt(g_cancellable_new());
  webkit_web_view_evaluate_javascript(view_, "document.characterSet", -1, "trundel-encoding", nullptr,
                                      choosing_.get(), OnFirstReading, this);
}

void PageEncoding::OnFirstReading(GObject* view, GAsyncResult* result, gpointer data) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(JSCValue) value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto* self = static_cast<PageEncoding*>(data);
  g_autofree char* read_in = value ? jsc_value_to_string(value) : nullptr;
  self->first_read_in_ = read_in ? read_in : DefaultPageEncoding;
  self->KeepChoice();
  self->ReadBytesIn(self->chosen_);
}

void PageEncoding::KeepChoice() {
  std::erase_if(choices_, [&](const Choice& choice) { return choice.page == chosen_page_; });
  if (chosen_.empty()) return;
  choices_.push_back({chosen_page_, chosen_, first_read_in_});
  if (choices_.size() > MostChoices) choices_.erase(choices_.begin());
}

void PageEncoding::RecallChoice(const char* uri) {
  chosen_page_ = uri ? uri : "";
  auto found = std::find_if(choices_.begin(), choices_.end(),
                            [&](const Choice& choice) { return choice.page == chosen_page_; });
  chosen_ = found != choices_.end() ? found->encoding : "";
  first_read_in_ = found != choices_.end() ? found->first_read_in : "";
}

void PageEncoding::ReadBytesIn(const std::string& encoding) {
  WebKitWebResource* page = webkit_web_view_get_main_resource(view_);
  if (!page) return;
  if (choosing_) g_cancellable_cancel(choosing_.get());
  choosing_ = GObjectPtr<GCancellable>::Adopt(g_cancellable_new());
  read_bytes_in_ = encoding;
  webkit_web_resource_get_data(page, choosing_.get(), OnBytes, this);
}

void PageEncoding::OnBytes(GObject* resource, GAsyncResult* result, gpointer data) {
  g_autoptr(GError) error = nullptr;
  gsize size = 0;
  guchar* bytes = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(resource), result, &size, &error);
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto* self = static_cast<PageEncoding*>(data);
  self->choosing_.reset();
  g_autoptr(GBytes) page = g_bytes_new_take(bytes, bytes ? size : 0);
  WebKitURIResponse* response = webkit_web_resource_get_response(WEBKIT_WEB_RESOURCE(resource));
  const char* uri = webkit_web_view_get_uri(self->view_);
  if (!bytes || !response || g_strcmp0(uri, webkit_web_resource_get_uri(WEBKIT_WEB_RESOURCE(resource))) != 0) return;
  self->own_pending_ = true;
  webkit_web_view_load_bytes(self->view_, page, webkit_uri_response_get_mime_type(response),
                             self->read_bytes_in_.c_str(), uri);
}

}  // namespace platform::internal
