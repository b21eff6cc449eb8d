#pragma once
// Ending the player from outside: SIGTERM (the session logging out, a plain
// kill), SIGINT and SIGHUP ask the event loop to end, so the program closes
// as it does from its menu's end of the loop: temporary files removed, the
// tray icon taken away (settings are written as they change).
//
// A player busy elsewhere (a start-up message box, a modal form, a script
// that never returns) cannot end its loop: a watchdog thread then ends the
// process itself, so a signal always ends the player within a second.
#include "platform/EventLoop.h"

namespace vz::qt {

// How long the event loop has to end after a signal before the watchdog ends
// the process.
constexpr int kSignalGraceMs = 800;

// Installs the handlers and starts the watchdog; the first thing main does,
// so a signal ends the player in every state from then on.
void InstallTerminationHandlers();

// Whether a termination signal has arrived.
bool TerminationRequested();

// From now on a signal (or one that came before) ends `loop`, on the GUI
// thread, never inside the signal handler.
void QuitOnTerminationSignals(IEventLoop& loop);

}  // namespace vz::qt
