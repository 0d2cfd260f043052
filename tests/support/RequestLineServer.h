// A server on 127.0.0.1 that answers every request with one page and keeps
// each request's target as the client wrote it. SoupServer hands its handlers
// the path decoded, so it cannot tell "%D0%9F" from "%d0%9f" or from the
// letter itself; a test of what address the engine really asks for reads it
// here.
#pragma once

#include <mutex>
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

  // The service's threads' own way in.
  void Answer(void* connection);

 private:
  GSocketService* service_ = nullptr;
  int port_ = 0;
  const std::string body_;
  mutable std::mutex mutex_;
  std::vector<std::string> targets_;
};

}  // namespace testing_support
