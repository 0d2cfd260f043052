/*
 * Answers HTTP by hand over GLib's threaded socket service, so that the request line can be kept
 * undecoded. The constructor binds a port and hands Shared to the service's handler; each
 * connection then runs Shared::Answer on a worker thread, which notes the target and sends the
 * page. The test reads the list through Targets, under the same mutex.
 */
#include "support/RequestLineServer.h"

#include <gio/gio.h>

#include <mutex>
#include <stdexcept>

namespace testing_support {

// Only `targets` changes once the service runs, so it alone needs the mutex; `body` is read
// without it.
struct RequestLineServer::Shared {
  std::string body;
  mutable std::mutex mutex;
  std::vector<std::string> targets;

  void Answer(GSocketConnection* connection) {
    // The engine opens connections ahead of its requests; one it never
    // uses ends here rather than keeping its thread.
    g_socket_set_timeout(g_socket_connection_get_socket(connection), 10);
    GDataInputStream* input = g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(connection)));
    g_data_input_stream_set_newline_type(input, G_DATA_STREAM_NEWLINE_TYPE_CR_LF);
    // "GET /target HTTP/1.1", then the headers up to an empty line.
    char* line = g_data_input_stream_read_line(input, nullptr, nullptr, nullptr);
    std::string request = line ? line : "";
    g_free(line);
    while ((line = g_data_input_stream_read_line(input, nullptr, nullptr, nullptr))) {
      const bool end = *line == '\0';
      g_free(line);
      if (end) break;
    }
    g_object_unref(input);
    // For "GET /a?b HTTP/1.1" the spaces are at 3 and 8, so the four characters from 4 are kept:
    // "/a?b". A line without two spaces is neither recorded nor answered.
    const std::size_t first = request.find(' '), second = request.rfind(' ');
    if (first == std::string::npos || second <= first) return;
    {
      // Recorded before the answer goes out, so a client that has the page finds its target
      // listed; the lock ends before the write, which may be slow.
      std::lock_guard<std::mutex> lock(mutex);
      targets.push_back(request.substr(first + 1, second - first - 1));
    }
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(connection)), answer.data(), answer.size(),
                              nullptr, nullptr, nullptr);
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
  }
};

RequestLineServer::RequestLineServer(std::string body) : shared_(new Shared{std::move(body), {}, {}}) {
  // Each connection on a thread of its own: the test's loop stays free for
  // the windows while a request is read. Each thread holds the service, and
  // the service its handler's data, until the thread ends.
  service_ = g_threaded_socket_service_new(16);
  g_signal_connect_data(service_, "run", G_CALLBACK(+[](GThreadedSocketService*, GSocketConnection* connection,
                                                         GObject*, gpointer data) -> gboolean {
    static_cast<Shared*>(data)->Answer(connection);
    return TRUE;
  }), shared_, [](gpointer data, GClosure*) { delete static_cast<Shared*>(data); }, GConnectFlags(0));
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  // Port 0 has the system pick a free one, read back from `bound`.
  GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
  GSocketAddress* bound = nullptr;
  GError* error = nullptr;
  bool listening = g_socket_listener_add_address(G_SOCKET_LISTENER(service_), address, G_SOCKET_TYPE_STREAM,
                                                 G_SOCKET_PROTOCOL_TCP, nullptr, &bound, &error);
  g_object_unref(address);
  g_object_unref(loopback);
  // A constructor that throws gets no destructor call, so the service is released here, and Shared
  // goes with its handler.
  if (!listening) {
    std::string text = error ? error->message : "unknown";
    g_clear_error(&error);
    g_object_unref(service_);
    throw std::runtime_error("request line server cannot listen: " + text);
  }
  port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_object_unref(bound);
  g_socket_service_start(service_);
}

// Does not wait for threads still answering: their hold on the service keeps Shared alive.
RequestLineServer::~RequestLineServer() {
  g_socket_service_stop(service_);
  g_socket_listener_close(G_SOCKET_LISTENER(service_));
  g_object_unref(service_);
}

std::string RequestLineServer::Url(const std::string& target) const {
  return "http://127.0.0.1:" + std::to_string(port_) + target;
}

std::vector<std::string> RequestLineServer::Targets() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->targets;
}

}  // namespace testing_support
