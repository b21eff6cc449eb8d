#pragma once
// The GUI thread's event loop. Waits that must keep the character alive (HTTP
// transfers, modal forms) run the loop nested: timers, input and other
// scripts go on meanwhile.
#include <cstdint>
#include <functional>

namespace vz {

class IEventLoop {
public:
    virtual ~IEventLoop() = default;
    // Runs until Quit; returns the exit code given to Quit.
    virtual int Run() = 0;
    // Ends the outermost Run (nested runs return false first).
    virtual void Quit(int code = 0) = 0;
    virtual bool QuitRequested() const = 0;
    // Runs the loop until done() is true (checked after every event); false
    // when the loop was asked to quit (or, on the simulated desktop, nothing
    // is left that could ever make done() true).
    virtual bool RunUntil(const std::function<bool()>& done) = 0;
    // Queues fn to run on the GUI thread after the current event.
    virtual void Post(std::function<void()> fn) = 0;
    // Blocks the GUI thread for ms without handling events.
    virtual void Sleep(uint32_t ms) = 0;
    // Counts the times the loop went back to the queue for events (nested
    // loops and modal boxes included): while it stays the same, whatever
    // runs holds the thread.
    virtual uint64_t Turns() const = 0;
    // How many loops run nested inside an event right now (RunUntil, modal
    // boxes, popup menus); 0 when the event being handled came straight
    // from the outermost loop.
    virtual int32_t NestedLoops() const = 0;
};

}  // namespace vz
