/*
 * Turns a load that failed or was refused into a page of Russian text for the user. The Describe
 * functions choose the wording from the error's domain and code, or from the scheme of a
 * redirect's target, and return a FailurePage holding plain, unescaped text. FailurePageHtml then
 * renders any such page, and escaping happens only there, so a text escaped earlier would show its
 * escapes to the user. Names that come from an address or a certificate are flattened and
 * shortened by OneLineText before they enter a sentence. Nothing is kept between calls.
 */
#include "platform/web/error_page_text.h"

#include <webkit2/webkit2.h>

#include <cstring>

#include "platform/support/address_display.h"
#include "platform/support/gobject_ptr.h"
#include "platform/support/one_line_text.h"

namespace platform::internal {
namespace {

// The GLib call escapes both kinds of quote as well as the ampersand and angle brackets, so the
// result fits element text and also the single-quoted href in FailurePageHtml. Length -1 means the
// text is read up to its first NUL.
std::string Escaped(const std::string& text) {
  GCharPtr escaped(g_markup_escape_text(text.c_str(), -1));
  return escaped.get();
}

// What of a site's own text the page shows: one line each, of a bounded
// length, with nothing in it that reorders the text around it.
constexpr std::size_t ShownNameChars = 100;
// Bounds the address line and the detail line separately. For the detail line the limit covers the
// whole text, including the error's domain and code or the words before a redirect's target.
constexpr std::size_t ShownAddressChars = 300;

// A name from the address, set off as Russian text quotes it.
std::string Quoted(const std::string& text) { return "«" + OneLineText(text, ShownNameChars) + "»"; }

// Compares the domain by its registered name, which lets DescribeLoadFailure recognise an error of
// libsoup without including that library's header.
bool InDomain(const GError* error, const char* domain) {
  return std::strcmp(g_quark_to_string(error->domain), domain) == 0;
}

// Empty when the address has no well-formed scheme. The letters keep the case they were written
// in, which is why the callers compare without regard to case.
std::string SchemeOf(const std::string& address) {
  GCharPtr scheme(g_uri_parse_scheme(address.c_str()));
  return scheme ? std::string(scheme.get()) : std::string();
}

// Schemes for which "the program does not open addresses of this kind" would be untrue. When one
// of them is refused, PolicyFailure blames the way the address is written instead. A scheme
// missing here would be described to the user as unsupported.
bool IsKnownScheme(const std::string& scheme) {
  for (const char* known : {"http", "https", "file", "about", "data"})
    if (g_ascii_strcasecmp(scheme.c_str(), known) == 0) return true;
  return false;
}

constexpr char CheckAddress[] = "Проверьте, правильно ли набран адрес.";
constexpr char TryLater[] = "Подождите немного и нажмите «Обновить».";

// Handles G_IO_ERROR codes other than an unknown host, which DescribeLoadFailure takes out first.
// The host is empty when the address names none or cannot be parsed; the sentences built on
// `server` then speak of the server without a name. `server` is in the nominative and opens a
// sentence, so texts needing another case build their own phrase.
FailurePage NetworkFailure(const std::string& host, const GError* error) {
  const std::string server = host.empty() ? std::string("Сервер") : "Сервер " + Quoted(host);
  switch (error->code) {
    case G_IO_ERROR_CONNECTION_REFUSED:
      return {"Сервер не принимает соединение", server + " отказал в соединении: программа на нём не запущена "
              "или не принимает обращения по этому адресу.", "Проверьте адрес и номер порта. Если сервер "
              "перезапускают, подождите немного и нажмите «Обновить»."};
    case G_IO_ERROR_TIMED_OUT:
    // What the engine reports when it stops waiting for a server that
    // accepted the connection but never answered (a handshake that never
    // ends, e.g. https to a plain server); Stop is a WebKitNetworkError.
    case G_IO_ERROR_CANCELLED:
      return {"Сервер не отвечает", server + " не ответил вовремя: он перегружен или недоступен.", TryLater};
    case G_IO_ERROR_HOST_UNREACHABLE:
    case G_IO_ERROR_NETWORK_UNREACHABLE:
      return {"Сеть недоступна", "До сервера " + Quoted(host) + " нет пути: компьютер не подключён к сети "
              "или сеть до сервера не работает.", "Проверьте подключение к сети и нажмите «Обновить»."};
    // GIO uses one error domain for sockets and files alike, so failures to read a local file
    // arrive in this switch too, and their texts mention no server.
    case G_IO_ERROR_NOT_FOUND:
      return {"Файл не найден", "Файла по этому адресу нет: он удалён, перенесён или назван иначе.",
              CheckAddress};
    case G_IO_ERROR_PERMISSION_DENIED:
      return {"Нет доступа к файлу", "У вас нет прав на чтение этого файла.",
              "Обратитесь к администратору компьютера."};
    case G_IO_ERROR_IS_DIRECTORY:
      return {"Это папка, а не файл", "По этому адресу находится папка; показать её программа не может.",
              CheckAddress};
    case G_IO_ERROR_CONNECTION_CLOSED:
      return {"Соединение прервано", server + " прервал соединение, не передав страницу.", TryLater};
    default:
      return {"Страница не загрузилась", "При загрузке страницы произошла ошибка сети.", TryLater};
  }
}

// Reached both from the G_IO_ERROR code for an unknown host and from every resolver error,
// whatever its code. A resolver error may mean a missing name or a name service that is down, so
// the text gives both causes and the advice covers both.
FailurePage UnknownHost(const std::string& host) {
  return {"Сервер не найден", "Сервер " + Quoted(host) + " не найден: такого имени в сети нет, "
          "или служба имён сейчас недоступна.", "Проверьте, правильно ли набран адрес, и подключение к сети."};
}

// Also receives WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL from DescribeLoadFailure. The switch looks
// at the code alone, and that one, 301, equals none of the policy codes named here (100, 101 and
// 103), so it falls to the default branch, where the scheme decides the text.
FailurePage PolicyFailure(const std::string& address, const GError* error) {
  switch (error->code) {
    case WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT:
      return DescribeBlockedPort(address);
    case WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE:
      return {"Содержимое не может быть показано", "Сервер прислал данные такого вида, который программа "
              "показать не может.", "Сохранить такие данные можно, если сервер предлагает их как файл."};
    case WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI:
    default: {
      std::string scheme = SchemeOf(address);
      // For example, an address starting "foo:" is told that the program does not open addresses
      // of the kind «foo:». One starting "http:", or one with no scheme at all, falls through to
      // the text about a badly written address.
      if (!scheme.empty() && !IsKnownScheme(scheme))
        return {"Адрес не может быть открыт", "Программа не открывает адреса вида " + Quoted(scheme + ":") +
                ": она показывает только веб-страницы и файлы.", "Если вы набирали адрес сами, проверьте его."};
      return {"Адрес не может быть открыт", "Адрес записан с ошибкой, и открыть его нельзя.", CheckAddress};
    }
  }
}

// Only a peer that does not speak TLS gets the advice to try http. The other codes of the domain
// share one general text, and the exact code still reaches the user through the page's detail
// line.
FailurePage SecureConnectionFailure(const std::string& host, const GError* error) {
  if (error->code == G_TLS_ERROR_NOT_TLS)
    return {"Защищённое соединение не установлено", "Сервер " + Quoted(host) + " не поддерживает защищённое "
            "соединение (https) по этому адресу.", "Проверьте адрес: возможно, он должен начинаться с «http://»."};
  return {"Защищённое соединение не установлено", "Не удалось установить защищённое соединение с сервером " +
          Quoted(host) + ".", TryLater};
}

// `get` returns a reference that belongs to the caller, or null when the certificate lacks the
// date; the conversion to UTC creates a second object, so both are released. Converting first
// makes the fixed "UTC" in the format true: 23:30 at +03:00 is printed as 20:30:00 UTC.
std::string CertificateDate(GDateTime* (*get)(GTlsCertificate*), GTlsCertificate* certificate) {
  GDateTime* when = get(certificate);
  if (!when) return "не указано";
  GDateTime* utc = g_date_time_to_utc(when);
  GCharPtr text(g_date_time_format(utc, "%d.%m.%Y %H:%M:%S UTC"));
  g_date_time_unref(utc);
  g_date_time_unref(when);
  return text ? std::string(text.get()) : std::string("не указано");
}

// `get` hands over a string that is freed here. A certificate's name is made of several parts, so
// it may take twice the usual length, 200 characters. A name that is absent, or empty once
// flattened, is shown as not specified.
std::string CertificateName(gchar* (*get)(GTlsCertificate*), GTlsCertificate* certificate) {
  GCharPtr name(get(certificate));
  std::string shown = name ? OneLineText(name.get(), ShownNameChars * 2) : std::string();
  return shown.empty() ? std::string("не указано") : shown;
}

}  // namespace

// Errors that report a load ended on purpose: it was cancelled, a policy decision interrupted it,
// or a plugin took it over. DescribeLoadFailure does not make this check itself and would describe
// each of them as a real failure, so this has to be asked first. A null error gives false.
bool ShowsNoPage(const GError* error) {
  return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
         g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
         g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD);
}

// Empty both for an address that does not parse and for one without a host, such as a local file.
// The host belongs to the parsed GUri, so it is copied before that is released. The port is not
// part of it.
std::string HostOf(const std::string& address) {
  GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return {};
  const char* host = g_uri_get_host(uri);
  std::string result = host ? host : "";
  g_uri_unref(uri);
  return result;
}

namespace {
// The host as the texts name it to the user.
std::string ShownHostOf(const std::string& address) { return ShownHost(HostOf(address), ShownCharacters::Unicode); }
}  // namespace

// `error` must not be null. The order of the tests matters: the unknown-host code has to come
// before the general G_IO_ERROR test, or NetworkFailure would give it the default text.
FailurePage DescribeLoadFailure(const std::string& address, const GError* error) {
  const std::string host = ShownHostOf(address);
  FailurePage page;
  if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_HOST_NOT_FOUND) page = UnknownHost(host);
  else if (error->domain == G_IO_ERROR) page = NetworkFailure(host, error);
  else if (error->domain == G_RESOLVER_ERROR) page = UnknownHost(host);
  else if (error->domain == G_TLS_ERROR) page = SecureConnectionFailure(host, error);
  else if (error->domain == WEBKIT_POLICY_ERROR) page = PolicyFailure(address, error);
  else if (error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST)
    page = {"Файл не найден", "Файла по этому адресу нет: он удалён, перенесён или назван иначе.", CheckAddress};
  else if (error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL)
    page = PolicyFailure(address, error);
  else if (InDomain(error, "soup-session-error-quark") && error->code == 2)  // too many redirects
    page = {"Страница зациклилась", "Сервер " + Quoted(host) + " пересылает запрос по кругу, и страница "
            "никогда не загрузится.", "Сообщите об этом администратору сайта."};
  else
    page = {"Страница не загрузилась", "При загрузке страницы произошла ошибка.", TryLater};
  // Each branch above assigns the whole page, so the address and the detail can only be filled in
  // afterwards.
  page.address = address;
  // The untranslated cause, for whoever has to diagnose the failure. A refused connection, for
  // instance, begins "g-io-error-quark 39: ". A null message becomes an empty one, since a null
  // pointer cannot be appended to a string.
  page.detail = std::string(g_quark_to_string(error->domain)) + " " + std::to_string(error->code) + ": " +
                (error->message ? error->message : "");
  return page;
}

// Called directly it leaves the detail empty; reached through PolicyFailure, the page gets its
// detail from DescribeLoadFailure.
FailurePage DescribeBlockedPort(const std::string& address) {
  FailurePage page{"Порт закрыт для страниц", "Адрес ведёт на порт, который служит другим программам "
                   "(почте, передаче файлов и тому подобному). Веб-страницы к нему не обращаются, чтобы "
                   "страница не могла подать этим программам чужую команду.", "Проверьте номер порта в адресе."};
  page.address = address;
  // The refusal depends on the port in the address, so loading the same address again would end
  // the same way.
  page.offer_reload = false;
  return page;
}

// `address` is the one whose server sent the redirect, `target` the one it pointed to. The scheme
// of the target selects the text; the error matters only for a closed port.
FailurePage DescribeRefusedRedirect(const std::string& address, const std::string& target, const GError* error) {
  const std::string scheme = SchemeOf(target);
  const std::string server = "Сервер " + Quoted(ShownHostOf(address)) + " переслал запрос ";
  std::string what;
  // The port explanation needs both the error and a web scheme. With the same error but a target
  // of another kind, say "data:", the text for that scheme is used, as it names the reason that
  // concerns the user. In the last branch a target without a scheme is quoted itself, shortened
  // like any name.
  if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT) &&
      (g_ascii_strcasecmp(scheme.c_str(), "http") == 0 || g_ascii_strcasecmp(scheme.c_str(), "https") == 0))
    what = server + "на порт, который служит другим программам (почте, передаче файлов и тому подобному). "
           "Веб-страницы к нему не обращаются, чтобы страница не могла подать этим программам чужую команду.";
  else if (g_ascii_strcasecmp(scheme.c_str(), "data") == 0)
    what = server + "на адрес вида «data:», в котором страница записана целиком. По указанию сайта программа "
           "такие адреса не открывает: так подделывают страницы других сайтов.";
  else if (g_ascii_strcasecmp(scheme.c_str(), "file") == 0)
    what = server + "на файл этого компьютера. Сайт не может открыть файлы вашего компьютера.";
  else if (g_ascii_strcasecmp(scheme.c_str(), "javascript") == 0)
    what = server + "на адрес вида «javascript:», то есть на программу вместо страницы. Программа её не запускает.";
  else
    what = server + "на адрес вида " + Quoted(scheme.empty() ? target : scheme + ":") +
           ", который программа по указанию сайта не открывает.";
  FailurePage page{"Пересылка на этот адрес запрещена", what, "Сообщите об этом администратору сайта."};
  // The page stands for the address that was asked for; the refused target appears only in the
  // detail line and never as a link.
  page.address = address;
  page.detail = "Адрес пересылки: " + target;
  return page;
}

// The wording is fixed and speaks of a local file, and the target's scheme is not checked here, so
// this suits only redirects of a frame to a file address.
FailurePage DescribeRefusedFrameRedirect(const std::string& address, const std::string& target) {
  FailurePage page{"Пересылка на этот адрес запрещена",
                   "Сервер переслал рамку этой страницы на файл этого компьютера. Сайт не может открыть файлы "
                   "вашего компьютера, и страница не показана.",
                   "Сообщите об этом администратору сайта."};
  page.address = address;
  page.detail = "Адрес пересылки: " + target;
  return page;
}

// Causes other than a hung page or exhausted memory are all shown as a crash, so a new StopCause
// value would read that way until it gets words of its own.
FailurePage DescribeStoppedPage(const std::string& address, StopCause cause) {
  const char* why = cause == StopCause::NotAnswering ? "страница не отвечала"
                    : cause == StopCause::OutOfMemory ? "памяти не хватило"
                                                       : "сбой";
  FailurePage page{"Страница перестала работать",
                   "Процесс, показывавший страницу, завершился (" + std::string(why) + ").",
                   "Нажмите «Обновить», чтобы загрузить её снова."};
  // The other Describe functions set no title, and FailurePageHtml writes a title element only
  // when there is one.
  page.title = page.heading;
  page.address = address;
  page.offer_reload = false;
  return page;
}

// The flags are a bit mask, so several reasons can apply at once. They come out in the order of
// the table, not of the bits: an expired certificate for another server gives the wrong-server
// line first, then the expiry line.
std::vector<std::string> CertificateReasons(GTlsCertificateFlags flags, const std::string& host) {
  struct Reason {
    GTlsCertificateFlags flag;
    std::string text;
  };
  const Reason reasons[] = {
      {G_TLS_CERTIFICATE_UNKNOWN_CA, "Сертификат выдан центром сертификации, которому система не доверяет "
       "(например, сервер подписал его сам)."},
      {G_TLS_CERTIFICATE_BAD_IDENTITY, "Сертификат выдан не для сервера " + Quoted(host) + "."},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, "Срок действия сертификата ещё не начался."},
      {G_TLS_CERTIFICATE_EXPIRED, "Срок действия сертификата истёк."},
      {G_TLS_CERTIFICATE_REVOKED, "Сертификат отозван выдавшим его центром."},
      {G_TLS_CERTIFICATE_INSECURE, "Сертификат подписан ненадёжным способом."},
      {G_TLS_CERTIFICATE_GENERIC_ERROR, "Сертификат не прошёл проверку."},
  };
  std::vector<std::string> result;
  for (const Reason& reason : reasons)
    if (flags & reason.flag) result.push_back(reason.text);
  // Reached with no flags set or only with flags the table does not know. The list is therefore
  // never empty, and the page always states some reason.
  if (result.empty()) result.push_back("Сертификат не прошёл проверку.");
  return result;
}

// `continue_href` is the link that accepts the certificate; when it is empty the page has no such
// button. The advice promises that the acceptance covers this host alone and lasts until the
// program closes, so the code that handles the link has to keep to that, or the text must change
// with it.
FailurePage DescribeCertificateFailure(const std::string& address, GTlsCertificate* certificate,
                                       GTlsCertificateFlags flags, const std::string& continue_href) {
  const std::string host = ShownHostOf(address);
  FailurePage page{"Подлинность сервера не подтверждена",
                   "Сервер " + Quoted(host) + " предъявил сертификат, которому программа не может доверять. "
                   "Под видом этого сервера может отвечать другой, чтобы перехватить то, что вы увидите и введёте.",
                   "Если это сервер вашей внутренней сети и вы знаете, что его сертификат такой, нажмите "
                   "«Продолжить»: программа примет этот сертификат для " + Quoted(host) + " до своего закрытия. "
                   "Иначе не продолжайте и сообщите об ошибке администратору сервера."};
  page.address = address;
  page.reasons = CertificateReasons(flags, host);
  // The labels carry no colon, because FailurePageHtml adds it when it builds the table row.
  page.certificate = {
      {"Кому выдан", CertificateName(g_tls_certificate_get_subject_name, certificate)},
      {"Кем выдан", CertificateName(g_tls_certificate_get_issuer_name, certificate)},
      {"Действителен с", CertificateDate(g_tls_certificate_get_not_valid_before, certificate)},
      {"Действителен до", CertificateDate(g_tls_certificate_get_not_valid_after, certificate)},
  };
  page.continue_href = continue_href;
  return page;
}

// Every field of the page passes through Escaped on its way in, and a new field must do the same.
// The policy in the head permits inline styles only because the style block below is inline;
// without that permission the page would lose its layout.
std::string FailurePageHtml(const FailurePage& page) {
  // No script may run here, whatever got through: the page has the failed
  // address's origin.
  std::string html =
      "<!DOCTYPE html><html lang='ru'><head><meta charset='utf-8'>"
      "<meta http-equiv='Content-Security-Policy' content=\"default-src 'none'; style-src 'unsafe-inline'\">"
      "<style>body{font-family:sans-serif;font-size:15px;margin:1.5em 2em;max-width:46em;color:#222}"
      "h2{margin:0 0 0.6em;font-size:1.4em}p,ul{margin:0.6em 0}"
      ".address,.detail,td.value{overflow-wrap:anywhere}.detail{color:#666}"
      "table{border-collapse:collapse;margin:0.6em 0}td{padding:0.1em 1em 0.1em 0;vertical-align:top}"
      "td.label{white-space:nowrap}"
      "a.button{display:inline-block;padding:0.35em 1.2em;margin:0.3em 0.6em 0.3em 0;border:1px solid #888;"
      "border-radius:3px;background:#eee;color:#000;text-decoration:none}"
      "a.button:hover{background:#ddd}</style>";
  if (!page.title.empty()) html += "<title>" + Escaped(page.title) + "</title>";
  html += "</head><body>";
  html += "<h2>" + Escaped(page.heading) + "</h2>";
  html += "<p>" + Escaped(page.what_happened) + "</p>";
  if (!page.reasons.empty()) {
    html += "<ul>";
    for (const std::string& reason : page.reasons) html += "<li>" + Escaped(reason) + "</li>";
    html += "</ul>";
  }
  if (!page.certificate.empty()) {
    html += "<table>";
    for (const auto& [label, value] : page.certificate)
      html += "<tr><td class='label'>" + Escaped(label) + ":</td><td class='value'>" + Escaped(value) + "</td></tr>";
    html += "</table>";
  }
  html += "<p>" + Escaped(page.advice) + "</p>";
  // The order of the calls matters: the address is put into its display form, then flattened and
  // cut to 300 characters, and escaped last. Cutting after escaping could split an escape sequence
  // in the middle. The paragraph opened at the end holds the buttons and is closed after them,
  // even when there are none.
  html += "<p class='address'>Адрес: " +
          Escaped(OneLineText(ShownAddress(page.address, ShownCharacters::Unicode), ShownAddressChars)) + "</p><p>";
  // ReloadAction is the program's own constant and goes in as it is, while the continue link is
  // supplied by the caller and is escaped.
  if (page.offer_reload) html += "<a class='button' id='reload' href='" + std::string(ReloadAction) + "'>Обновить</a>";
  if (!page.continue_href.empty())
    html += "<a class='button' id='continue' href='" + Escaped(page.continue_href) + "'>Продолжить</a>";
  html += "</p>";
  // Flattened here rather than where it is set, since the engine's message or a redirect's target
  // may be long or contain line breaks.
  if (!page.detail.empty())
    html += "<p class='detail'><small>" + Escaped(OneLineText(page.detail, ShownAddressChars)) + "</small></p>";
  html += "</body></html>";
  return html;
}

}  // namespace platform::internal
