// How errors are shown: the standard error box for an error that escapes a
// handler, and the last-resort box for a failure of start-up itself.
#pragma once

#include <exception>

namespace app {

// Routes every escaping error to the standard error box: the message with the
// period rule, captioned with the application title, OK and the stop icon.
void InstallStandardErrorBox();

// Shows the start-up failure box ("Application Error"), or writes its text to
// stderr where no display could be opened. Returns the exit code, 1.
int ReportStartupFailure(std::exception_ptr error);

}  // namespace app
