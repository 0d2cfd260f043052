#include "support/TestServer.h"

#include <libsoup/soup.h>
#include <nettle/hmac.h>
#include <nettle/md4.h>

#include <cstdint>
#include <stdexcept>

namespace testing_support {
namespace {

// Header names are case-insensitive: Handle stores them in this form and LastHeader looks them up
// in it.
std::string Lower(std::string name) {
  for (char& c : name) c = g_ascii_tolower(c);
  return name;
}

// The casts to uint8_t keep a byte above 0x7f from turning negative. Bytes 0x30 0x02 give 0x0230.
// The caller makes sure that both bytes exist.
std::uint32_t Little16(const std::string& bytes, std::size_t at) {
  return std::uint8_t(bytes[at]) | std::uint32_t(std::uint8_t(bytes[at + 1])) << 8;
}
std::uint32_t Little32(const std::string& bytes, std::size_t at) {
  return Little16(bytes, at) | Little16(bytes, at + 2) << 16;
}

// NTLM's messages: "NTLMSSP\0", a little-endian type, then fields, of which
// a string is its length (16 bits, twice) and offset (32 bits).
constexpr char NtlmSignature[] = "NTLMSSP";

// Decodes an Authorization value; `type` stays 0 and the result is empty unless it is an NTLM
// message, so callers can go by the type alone.
std::string NtlmMessage(const std::string& authorization, std::uint32_t& type) {
  type = 0;
  if (authorization.rfind("NTLM ", 0) != 0) return "";
  gsize length = 0;
  guchar* decoded = g_base64_decode(authorization.c_str() + 5, &length);
  std::string message(reinterpret_cast<const char*>(decoded), length);
  g_free(decoded);
  // Twelve bytes are the signature's eight, with its closing zero, and the four of the type read
  // below.
  if (message.size() < 12 || message.compare(0, 8, std::string(NtlmSignature, 8)) != 0) return "";
  type = Little32(message, 8);
  return message;
}

// The bytes of the field that starts at `field`.
std::string NtlmField(const std::string& message, std::size_t field) {
  if (message.size() < field + 8) return "";
  const std::uint32_t length = Little16(message, field);
  const std::uint32_t offset = Little32(message, field + 4);
  // Comparing the offset first keeps the subtraction from wrapping. In a message of 100 bytes,
  // offset 90 leaves room for 10, so a length of 20 gives an empty field.
  if (offset > message.size() || length > message.size() - offset) return "";
  return message.substr(offset, length);
}

// The same, of a UTF-16LE string, as UTF-8.
std::string NtlmString(const std::string& message, std::size_t field) {
  const std::string bytes = NtlmField(message, field);
  gchar* text = g_convert(bytes.data(), bytes.size(), "UTF-8", "UTF-16LE", nullptr, nullptr, nullptr);
  std::string converted = text ? text : "";
  g_free(text);
  return converted;
}

std::string Utf16(const std::string& utf8) {
  gsize length = 0;
  gchar* wide = g_convert(utf8.data(), utf8.size(), "UTF-16LE", "UTF-8", nullptr, &length, nullptr);
  // The length comes from g_convert because UTF-16 text is full of zero bytes: "CORP" takes 8
  // bytes, and a C string would end after the first.
  std::string converted(wide ? wide : "", wide ? length : 0);
  g_free(wide);
  return converted;
}

std::string HmacMd5(const std::string& key, const std::string& data) {
  hmac_md5_ctx context;
  hmac_md5_set_key(&context, key.size(), reinterpret_cast<const std::uint8_t*>(key.data()));
  hmac_md5_update(&context, data.size(), reinterpret_cast<const std::uint8_t*>(data.data()));
  std::string digest(MD5_DIGEST_SIZE, '\0');
  hmac_md5_digest(&context, digest.size(), reinterpret_cast<std::uint8_t*>(digest.data()));
  return digest;
}

// One fixed nonce for all challenges lets ProvesPassword check a reply without remembering which
// challenge it answers.
constexpr char NtlmNonce[] = "\x01\x23\x45\x67\x89\xab\xcd\xef";

// Whether an authenticate message's NTLMv2 response was made with this
// password for the nonce of NtlmChallenge: the first 16 bytes are the
// HMAC-MD5, under a key made of the password, the name and the domain, of
// the nonce and the rest of the response.
bool ProvesPassword(const std::string& message, const std::string& password) {
  const std::string response = NtlmField(message, 20);
  // There must be something after the 16 bytes of proof, as the client's own data is hashed along
  // with the nonce.
  if (response.size() <= MD5_DIGEST_SIZE) return false;
  // The innermost key is the MD4 of the password in UTF-16LE.
  md4_ctx md4;
  md4_init(&md4);
  const std::string wide = Utf16(password);
  md4_update(&md4, wide.size(), reinterpret_cast<const std::uint8_t*>(wide.data()));
  std::string hash(MD4_DIGEST_SIZE, '\0');
  md4_digest(&md4, hash.size(), reinterpret_cast<std::uint8_t*>(hash.data()));
  // Only the name is upper-cased; the domain follows it as the client sent it. "user" in "Corp" is
  // hashed as "USERCorp".
  gchar* upper = g_utf8_strup(NtlmString(message, 36).c_str(), -1);
  const std::string key = HmacMd5(hash, Utf16(upper + NtlmString(message, 28)));
  g_free(upper);
  const std::string blob = response.substr(MD5_DIGEST_SIZE);
  return HmacMd5(key, std::string(NtlmNonce, 8) + blob) == response.substr(0, MD5_DIGEST_SIZE);
}

// Appends the low byte first: 48 in 4 bytes becomes 48, 0, 0, 0. `bytes` may be 4 at most, the
// width of the value.
void PutLittle(std::string& message, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) message += static_cast<char>((value >> (8 * i)) & 0xff);
}

// The server's challenge, with the domain as its target and in its target
// information, which has the client answer with NTLMv2.
std::string NtlmChallenge() {
  const std::string domain = Utf16("CORP");
  std::string info;
  PutLittle(info, 2, 2);  // the domain's NetBIOS name
  PutLittle(info, domain.size(), 2);
  info += domain;
  PutLittle(info, 0, 4);  // the end of the list
  constexpr std::uint32_t Unicode = 0x1, RequestTarget = 0x4, Ntlm = 0x200, DomainTarget = 0x10000,
                          ExtendedSecurity = 0x80000, TargetInfo = 0x800000;
  // The fixed part's size: signature 8, type 4, target field 8, flags 4, nonce 8, reserved 8,
  // target information field 8. Adding or dropping a field below means changing this, since the
  // offsets count from it.
  constexpr std::size_t Payload = 48;
  std::string message(NtlmSignature, 8);
  PutLittle(message, 2, 4);
  // A field gives its length twice, the second being the space set aside for it.
  PutLittle(message, domain.size(), 2);
  PutLittle(message, domain.size(), 2);
  PutLittle(message, Payload, 4);
  PutLittle(message, Unicode | RequestTarget | Ntlm | DomainTarget | ExtendedSecurity | TargetInfo, 4);
  message += std::string(NtlmNonce, 8);
  message += std::string(8, '\0');
  PutLittle(message, info.size(), 2);
  PutLittle(message, info.size(), 2);
  // The information follows the domain's 8 bytes, so it starts at 56.
  PutLittle(message, Payload + domain.size(), 4);
  message += domain + info;
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(message.data()), message.size());
  std::string header = std::string("NTLM ") + encoded;
  g_free(encoded);
  return header;
}

}  // namespace

namespace {

SoupServer* NewServer(const std::string& certificate_file) {
  if (certificate_file.empty()) return soup_server_new(nullptr, nullptr);
  GError* error = nullptr;
  // The file has to hold the private key along with the certificate, as no other source for it is
  // given.
  GTlsCertificate* certificate = g_tls_certificate_new_from_file(certificate_file.c_str(), &error);
  if (!certificate) {
    std::string text = error ? error->message : "unknown";
    g_clear_error(&error);
    throw std::runtime_error("test server has no certificate: " + text);
  }
  SoupServer* server = soup_server_new("tls-certificate", certificate, nullptr);
  g_object_unref(certificate);
  return server;
}

}  // namespace

// The handler has no path of its own, so it receives every request, unknown paths included. It
// keeps a bare pointer to this object, which therefore has to stay where it is until the
// destructor has run.
TestServer::TestServer(const Listen& listen) : server_(NewServer(listen.certificate_file)) {
  if (!listen.certificate_file.empty()) scheme_ = "https";
  soup_server_add_handler(
      server_, nullptr,
      [](SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
        static_cast<TestServer*>(data)->Handle(message, path);
      },
      this, nullptr);
  GError* error = nullptr;
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* address = g_inet_socket_address_new(loopback, listen.port);
  auto options = SoupServerListenOptions(listen.certificate_file.empty() ? 0 : SOUP_SERVER_LISTEN_HTTPS);
  bool listening = soup_server_listen(server_, address, options, &error);
  g_object_unref(address);
  g_object_unref(loopback);
  if (!listening) {
    std::string text = error ? error->message : "unknown";
    g_clear_error(&error);
    throw std::runtime_error("test server cannot listen: " + text);
  }
  // Asks the server for the port it really got, which matters when `listen.port` is 0 and the
  // system picks one.
  GSList* uris = soup_server_get_uris(server_);
  port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

// Held connections were taken away from libsoup, so disconnecting the server would not close them.
TestServer::~TestServer() {
  DropHeldConnections();
  soup_server_disconnect(server_);
  g_object_unref(server_);
}

// Ends the cut-off pages: the client, promised a full body, sees the connection close halfway
// through. Clearing the list makes a second call, such as the destructor's, harmless.
void TestServer::DropHeldConnections() {
  for (void* held : held_) {
    auto* connection = static_cast<GIOStream*>(held);
    g_io_stream_close(connection, nullptr, nullptr);
    g_object_unref(connection);
  }
  held_.clear();
}

// A page already at the path is replaced, and later requests get the new one.
void TestServer::Add(const std::string& path, Page page) { pages_[path] = std::move(page); }

// Title and body go in unescaped, so markup in them takes effect.
void TestServer::AddHtml(const std::string& path, const std::string& title, const std::string& body,
                         int delay_ms) {
  Add(path, {"<!DOCTYPE html><html><head><meta charset='utf-8'><title>" + title + "</title></head><body>" +
                 body + "</body></html>",
             "text/html; charset=utf-8", delay_ms});
}

std::string TestServer::BasicAuthorization(const std::string& user, const std::string& password) {
  std::string pair = user + ":" + password;
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(pair.data()), pair.size());
  std::string value = std::string("Basic ") + encoded;
  g_free(encoded);
  return value;
}

std::string TestServer::NtlmUser(const std::string& authorization) {
  std::uint32_t type = 0;
  const std::string message = NtlmMessage(authorization, type);
  if (type != 3) return "";
  // The domain's field at 28, the user's at 36.
  return NtlmString(message, 28) + "\\" + NtlmString(message, 36);
}

std::string TestServer::Url(const std::string& path) const {
  return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
}

// Counts requests however they ended, with refused, dropped and not-found ones among them.
int TestServer::RequestCount(const std::string& path) const {
  int count = 0;
  for (const auto& request : requests_) count += request == path;
  return count;
}

int TestServer::PostCount(const std::string& path) const {
  int count = 0;
  for (const auto& post : posts_) count += post == path;
  return count;
}

// The newest request for the path decides: if it lacked the header the result is empty, even when
// an earlier one had it. Handle relies on this to read the header of the request in hand.
std::string TestServer::LastHeader(const std::string& path, const std::string& name) const {
  for (auto request = headers_.rbegin(); request != headers_.rend(); ++request) {
    if (request->first != path) continue;
    auto found = request->second.find(Lower(name));
    return found == request->second.end() ? "" : found->second;
  }
  return "";
}

void TestServer::Handle(void* raw, const char* path) {
  auto* message = static_cast<SoupServerMessage*>(raw);
  requests_.push_back(path);
  if (g_strcmp0(soup_server_message_get_method(message), SOUP_METHOD_POST) == 0) posts_.push_back(path);
  std::map<std::string, std::string> received;
  soup_message_headers_foreach(
      soup_server_message_get_request_headers(message),
      [](const char* name, const char* value, gpointer data) {
        (*static_cast<std::map<std::string, std::string>*>(data))[Lower(name)] = value;
      },
      &received);
  // Stored before the sign-in checks below, which read it back through LastHeader.
  headers_.emplace_back(path, std::move(received));
  auto found = pages_.find(path);
  if (found == pages_.end()) {
    soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
    // 24 is the length of the markup in bytes.
    soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, "<title>Not found</title>", 24);
    return;
  }
  const Page& page = found->second;
  if (page.cut_off) {
    // Written by hand because the head promises the whole body while only half is sent: of 1000
    // bytes, 500. The status is 200 whatever the page says, and no sign-in is asked for.
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: " + page.content_type +
                       "\r\nContent-Length: " + std::to_string(page.body.size()) + "\r\n";
    for (const auto& [name, value] : page.headers) head += name + ": " + value + "\r\n";
    if (page.close_announced) head += "Connection: close\r\n";
    head += "\r\n" + page.body.substr(0, page.body.size() / 2);
    GIOStream* connection = soup_server_message_steal_connection(message);
    g_output_stream_write_all(g_io_stream_get_output_stream(connection), head.data(), head.size(), nullptr, nullptr,
                              nullptr);
    // Kept open, so the client goes on waiting until DropHeldConnections.
    held_.push_back(connection);
    return;
  }
  // Erasing the mark makes the drop happen once: this request ends without an answer, and the next
  // is handled in the usual way.
  if (dropping_.erase(path) > 0) {
    GIOStream* connection = soup_server_message_steal_connection(message);
    g_io_stream_close(connection, nullptr, nullptr);
    g_object_unref(connection);
    return;
  }
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  if (!page.challenges.empty()) {
    // NTLM takes several requests. Without a usable header the type is 0 and the page's challenges
    // are offered; type 1 gets the server's challenge; type 3 with the right user and password
    // goes on to the page, and with wrong ones is offered the challenges again.
    const std::string authorization = LastHeader(path, "Authorization");
    std::uint32_t type = 0;
    NtlmMessage(authorization, type);
    if (type != 3 || NtlmUser(authorization) != page.ntlm_user ||
        !ProvesPassword(NtlmMessage(authorization, type), page.ntlm_password)) {
      soup_server_message_set_status(message, SOUP_STATUS_UNAUTHORIZED, nullptr);
      if (type == 1) {
        soup_message_headers_append(headers, "WWW-Authenticate", NtlmChallenge().c_str());
      } else {
        // Appended rather than replaced, so that several schemes can stand side by side.
        for (const std::string& challenge : page.challenges)
          soup_message_headers_append(headers, "WWW-Authenticate", challenge.c_str());
      }
      soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_COPY,
                                       page.refused_body.data(), page.refused_body.size());
      return;
    }
  } else if (!page.authorization.empty() &&
      LastHeader(path, "Authorization") != page.authorization) {
    // The whole header value is compared, so the page's `authorization` has to be in the form
    // BasicAuthorization makes.
    soup_server_message_set_status(message, SOUP_STATUS_UNAUTHORIZED, nullptr);
    soup_message_headers_replace(headers, "WWW-Authenticate", ("Basic realm=\"" + page.realm + "\"").c_str());
    soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_COPY, page.refused_body.data(),
                                     page.refused_body.size());
    if (page.drops_after_refusal) {
      soup_message_headers_replace(headers, "Connection", "close");
      // Marks the path so that the next request for it, likely the one with the credentials, finds
      // its connection closed.
      dropping_.insert(path);
    }
    return;
  }
  soup_server_message_set_status(message, static_cast<guint>(page.status), nullptr);
  // A Content-Type among these gives way to the page's `content_type`, which is set later.
  for (const auto& [name, value] : page.headers) soup_message_headers_replace(headers, name.c_str(), value.c_str());
  if (page.endless) {
    soup_message_headers_replace(headers, "Content-Type", page.content_type.c_str());
    // Chunked encoding needs no length in advance, which an endless body could not give.
    soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
    // A chunk every few milliseconds until the exchange ends (the client
    // went away, the server closed).
    struct Stream {
      SoupServerMessage* message;
      std::string chunk;
      guint timer = 0;
    };
    auto* stream = new Stream{message, page.body};
    g_object_ref(message);
    stream->timer = g_timeout_add(20, [](gpointer data) -> gboolean {
      auto* held = static_cast<Stream*>(data);
      soup_message_body_append(soup_server_message_get_response_body(held->message), SOUP_MEMORY_COPY,
                               held->chunk.data(), held->chunk.size());
      // libsoup pauses the message when it runs out of chunks, so each new one has to wake it.
      soup_server_message_unpause(held->message);
      return G_SOURCE_CONTINUE;
    }, stream);
    g_signal_connect(message, "finished", G_CALLBACK(+[](SoupServerMessage* done, gpointer data) {
                       auto* held = static_cast<Stream*>(data);
                       // The timer goes first: another tick after the delete would use freed
                       // memory. The unref pairs with the reference taken before the timer
                       // started.
                       g_source_remove(held->timer);
                       g_object_unref(done);
                       delete held;
                     }),
                     stream);
    return;
  }
  soup_server_message_set_response(message, page.content_type.c_str(), SOUP_MEMORY_COPY, page.body.data(),
                                   page.body.size());
  if (page.delay_ms > 0) {
    // The response is complete but held back for `delay_ms`. The extra reference keeps the message
    // alive if the client gives up before the timer fires, and the timer runs once.
    soup_server_message_pause(message);
    g_object_ref(message);
    g_timeout_add(page.delay_ms, [](gpointer data) -> gboolean {
      auto* held = static_cast<SoupServerMessage*>(data);
      soup_server_message_unpause(held);
      g_object_unref(held);
      return G_SOURCE_REMOVE;
    }, message);
  }
}

}  // namespace testing_support
