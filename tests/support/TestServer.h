// A web server on 127.0.0.1 for the GUI tests, served from the test's own
// message loop. Only loopback: no test traffic leaves the machine.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

typedef struct _SoupServer SoupServer;

namespace testing_support {

class TestServer {
 public:
  struct Listen {
    int port = 0;                  // 0: any free one
    std::string certificate_file;  // a PEM with certificate and key: https
  };
  TestServer() : TestServer(Listen{}) {}
  explicit TestServer(const Listen& listen);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  struct Page {
    std::string body;
    std::string content_type = "text/html; charset=utf-8";
    int delay_ms = 0;  // the answer is held back this long
    std::vector<std::pair<std::string, std::string>> headers = {};  // extra response headers
    // Half of the body is sent and the connection held until
    // DropHeldConnections, although the headers promised all of it: a
    // transfer that breaks off half-way.
    bool cut_off = false;
    // With "Connection: close", where the engine takes the early end for the
    // end of the body.
    bool close_announced = false;
    // With an authorization, a request that does not carry exactly this
    // Authorization header gets 401 with a Basic challenge for `realm`, and
    // `refused_body` as its page.
    std::string authorization = {};
    std::string realm = {};
    std::string refused_body = {};
    // Instead of Basic, these challenges, each in a WWW-Authenticate header
    // of its own in this order ({"Negotiate", "NTLM"}, as IIS sends them),
    // and NTLM's handshake on the connection: a negotiate message gets a
    // challenge for the domain "CORP", an authenticate message from
    // `ntlm_user` (DOMAIN\user) whose NTLMv2 response proves
    // `ntlm_password` the page, anything else the refusal.
    std::vector<std::string> challenges = {};
    std::string ntlm_user = {};
    std::string ntlm_password = {};
    // The refusal ends its connection, and the next request for the page
    // has its connection closed unanswered: the server's keep-alive close
    // (Apache's comes after 5 s, about as long as a user takes to type a
    // password) crossing the request that carries the answer.
    bool drops_after_refusal = false;
    // Another status, e.g. 302 with a Location header.
    int status = 200;
    // The body is sent again and again in chunks, with no length, until the
    // client goes: a transfer that never ends.
    bool endless = false;
  };
  void Add(const std::string& path, Page page);
  // The Authorization header value of HTTP Basic for this name and password.
  static std::string BasicAuthorization(const std::string& user, const std::string& password);
  // DOMAIN\user of an Authorization header carrying NTLM's authenticate
  // message; "" for any other header.
  static std::string NtlmUser(const std::string& authorization);
  // A page with this title and body text.
  void AddHtml(const std::string& path, const std::string& title, const std::string& body = "",
               int delay_ms = 0);

  std::string Url(const std::string& path) const;
  int Port() const noexcept { return port_; }
  // Paths requested so far, in order.
  const std::vector<std::string>& Requests() const noexcept { return requests_; }
  int RequestCount(const std::string& path) const;
  // Of those, the POSTs: a form's data sent.
  int PostCount(const std::string& path) const;
  // A header of the last request for the path ("" when absent or never asked).
  std::string LastHeader(const std::string& path, const std::string& name) const;

  // Closes the connections of the cut-off pages.
  void DropHeldConnections();

  // Layer-internal to the server's callback.
  void Handle(void* message, const char* path);

 private:
  SoupServer* server_;
  int port_ = 0;
  std::string scheme_ = "http";
  std::map<std::string, Page> pages_;
  std::vector<std::string> requests_;
  std::vector<std::string> posts_;
  // Per request, in order: the path and its headers.
  std::vector<std::pair<std::string, std::map<std::string, std::string>>> headers_;
  std::vector<void*> held_;
  // The paths whose next request is dropped (drops_after_refusal).
  std::set<std::string> dropping_;
};

}  // namespace testing_support
