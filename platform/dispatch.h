// The one way into the program's handlers. Every toolkit or engine callback
// runs the program's code through Guarded, so that no exception ever crosses
// a C frame: an escaping error goes to the application's error handling and
// the callback returns normally.
#pragma once

#include <exception>
#include <utility>

namespace platform {

// Reports an error that escaped a handler (the standard error box, or
// nothing for a silent abort). Never throws.
void HandleException(std::exception_ptr error) noexcept;

template <typename Handler>
void Guarded(Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
    HandleException(std::current_exception());
  }
}

}  // namespace platform
