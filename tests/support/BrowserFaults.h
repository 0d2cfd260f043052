// Makes the browser control's calls fail as the control itself fails, for
// tests of what the program does then.
#pragma once

#include "platform/testing.h"

namespace testing_support {

struct BrowserFaults {
  bool navigate = false, go_back = false, go_forward = false, refresh = false, stop = false,
       location_name = false;
};

// Installed for its lifetime; fails nothing until told to.
class FailingBrowser : public platform::internal::BrowserFaultSeam {
 public:
  FailingBrowser() { platform::internal::SetBrowserFaultSeam(this); }
  ~FailingBrowser() override { platform::internal::SetBrowserFaultSeam(nullptr); }
  FailingBrowser(const FailingBrowser&) = delete;
  FailingBrowser& operator=(const FailingBrowser&) = delete;

  // From now on the calls named fail and the others go through.
  void Inject(const BrowserFaults& faults) { faults_ = faults; }

  bool Fails(platform::internal::BrowserCall call) override {
    using platform::internal::BrowserCall;
    switch (call) {
      case BrowserCall::Navigate: return faults_.navigate;
      case BrowserCall::GoBack: return faults_.go_back;
      case BrowserCall::GoForward: return faults_.go_forward;
      case BrowserCall::Refresh: return faults_.refresh;
      case BrowserCall::Stop: return faults_.stop;
      case BrowserCall::LocationName: return faults_.location_name;
    }
    return false;
  }

 private:
  BrowserFaults faults_;
};

}  // namespace testing_support
