// The program's start-up up to the message loop.
#pragma once

namespace app {

// Prepares the user-interface thread, sets the application title and
// creates the four windows, hidden, in their fixed order.
void StartUp();

}  // namespace app
