#pragma once
// Ending the player from outside: SIGTERM (the session logging out, a plain
// kill), SIGINT and SIGHUP ask the event loop to end, so the program closes
// as it does from its menu's end of the loop: settings written, temporary
// files removed, the tray icon taken away.
#include "platform/EventLoop.h"

namespace vz::qt {

// Installs the handlers for the life of the program; the loop ends on the
// GUI thread, never inside the signal handler.
void QuitOnTerminationSignals(IEventLoop& loop);

}  // namespace vz::qt
