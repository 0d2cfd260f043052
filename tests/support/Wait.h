// Waiting for a state of the toolkit or the engine, with a failure that says
// what was seen instead. A bare "false" after twenty seconds tells nothing of
// whether the page never came, came late, or came with another text.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace platform {
class TWebBrowser;
}

namespace testing_support {

// Runs the message loop until `done` holds or `timeout` has passed. Fails
// with `awaited`, the timeout and `seen()` as it was at the deadline (when
// given): the last state observed, read once the loop has stopped.
::testing::AssertionResult WaitFor(std::string_view awaited, const std::function<bool()>& done,
                                   const std::function<std::string()>& seen = {},
                                   std::chrono::milliseconds timeout = std::chrono::seconds(20));

// What a browser control shows: its address, whether it is busy, its title.
std::string BrowserState(platform::TWebBrowser& browser);

// A text for a failure message: its start when it is long (an address can
// be megabytes), cut between characters, with its length.
std::string Abridged(std::string_view text, std::size_t limit = 200);

}  // namespace testing_support
