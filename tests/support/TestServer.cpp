#include "support/TestServer.h"

#include <libsoup/soup.h>

#include <stdexcept>

namespace testing_support {
namespace {

std::string Lower(std::string name) {
  for (char& c : name) c = g_ascii_tolower(c);
  return name;
}

}  // namespace

namespace {

SoupServer* NewServer(const std::string& certificate_file) {
  if (certificate_file.empty()) return soup_server_new(nullptr, nullptr);
  GError* error = nullptr;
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
  GSList* uris = soup_server_get_uris(server_);
  port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

TestServer::~TestServer() {
  DropHeldConnections();
  soup_server_disconnect(server_);
  g_object_unref(server_);
}

void TestServer::DropHeldConnections() {
  for (void* held : held_) {
    auto* connection = static_cast<GIOStream*>(held);
    g_io_stream_close(connection, nullptr, nullptr);
    g_object_unref(connection);
  }
  held_.clear();
}

void TestServer::Add(const std::string& path, Page page) { pages_[path] = std::move(page); }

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

std::string TestServer::Url(const std::string& path) const {
  return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
}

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
  headers_.emplace_back(path, std::move(received));
  auto found = pages_.find(path);
  if (found == pages_.end()) {
    soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
    soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, "<title>Not found</title>", 24);
    return;
  }
  const Page& page = found->second;
  if (page.cut_off) {
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: " + page.content_type +
                       "\r\nContent-Length: " + std::to_string(page.body.size()) + "\r\n";
    for (const auto& [name, value] : page.headers) head += name + ": " + value + "\r\n";
    if (page.close_announced) head += "Connection: close\r\n";
    head += "\r\n" + page.body.substr(0, page.body.size() / 2);
    GIOStream* connection = soup_server_message_steal_connection(message);
    g_output_stream_write_all(g_io_stream_get_output_stream(connection), head.data(), head.size(), nullptr, nullptr,
                              nullptr);
    held_.push_back(connection);
    return;
  }
  if (dropping_.erase(path) > 0) {
    GIOStream* connection = soup_server_message_steal_connection(message);
    g_io_stream_close(connection, nullptr, nullptr);
    g_object_unref(connection);
    return;
  }
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  if (!page.authorization.empty() &&
      LastHeader(path, "Authorization") != page.authorization) {
    soup_server_message_set_status(message, SOUP_STATUS_UNAUTHORIZED, nullptr);
    soup_message_headers_replace(headers, "WWW-Authenticate", ("Basic realm=\"" + page.realm + "\"").c_str());
    soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_COPY, page.refused_body.data(),
                                     page.refused_body.size());
    if (page.drops_after_refusal) {
      soup_message_headers_replace(headers, "Connection", "close");
      dropping_.insert(path);
    }
    return;
  }
  soup_server_message_set_status(message, static_cast<guint>(page.status), nullptr);
  for (const auto& [name, value] : page.headers) soup_message_headers_replace(headers, name.c_str(), value.c_str());
  if (page.endless) {
    soup_message_headers_replace(headers, "Content-Type", page.content_type.c_str());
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
      soup_server_message_unpause(held->message);
      return G_SOURCE_CONTINUE;
    }, stream);
    g_signal_connect(message, "finished", G_CALLBACK(+[](SoupServerMessage* done, gpointer data) {
                       auto* held = static_cast<Stream*>(data);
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
