// A server on 127.0.0.1 that answers every request with one page and keeps
// each request's target as the client wrote it. SoupServer hands its handlers
// the path decoded, so it cannot tell "%D0%9F" from "%d0%9f" or from the
// letter itself; a test of what address the engine really asks for reads it
// here.
#pragma once

#include <string>
#include <vector>

typedef struct _GSocketService GSocketService;

namespace testing_support {

class RequestLineServer {
 public:
  explicit RequestLineServer(std::string body);
  ~RequestLineServer();
  RequestLineServer(const RequestLineServer&) = delete;
  RequestLineServer& operator=(const RequestLineServer&) = delete;

  std::string Url(const std::string& target) const;
  // The targets (path and query) asked for so far, in order.
  std::vector<std::string> Targets() const;

  // What the service's threads share; it lives as long as the last of them.
  struct Shared;

 private:
  GSocketService* service_ = nullptr;
  Shared* shared_ = nullptr;  // owned by the service's handler
  int port_ = 0;
};

}  // namespace testing_support
