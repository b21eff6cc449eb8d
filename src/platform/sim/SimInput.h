#pragma once
// Synthetic input on the simulated desktop: traced (input {kind, ...} per key
// or button event, pointer {x, y}, and keys {codes} and click {button, count,
// double} for what a script asked as a whole) and
// delivered as the real desktop would, so keys reach the foreground window
// (the character too, when it has the focus) and clicks land on whatever is
// under the pointer. The keyboard is a US layout with set-1 scan codes.
#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/sim/TraceWriter.h"

namespace vz::sim {

class SimDesktop;

class SimInput : public ISyntheticInput {
public:
    explicit SimInput(SimDesktop& desktop) : desktop_(desktop) {}
    void SetTrace(TraceWriter* trace) { trace_ = trace; }

    void KeyDown(int32_t virtualKey, int32_t scanCode) override;
    void KeyUp(int32_t virtualKey, int32_t scanCode) override;
    int32_t ScanCodeFor(int32_t virtualKey) override;
    std::optional<KeyStroke> KeyForCharacter(uint8_t c) override;
    void MouseButtonEvent(MouseButton button, bool down) override;
    void SetCursorPos(Point p) override;
    void NoteKeys(const std::string& codes) override;
    void NoteClicks(MouseButton button, int32_t count, bool doubled) override;

    struct Event {
        enum Kind { KeyDown, KeyUp, ButtonDown, ButtonUp, Cursor } kind;
        int32_t a = 0;  // virtual key, button, or x
        int32_t b = 0;  // scan code or y
    };
    const std::vector<Event>& History() const { return history_; }

private:
    SimDesktop& desktop_;
    TraceWriter* trace_ = nullptr;
    std::vector<Event> history_;
};

}  // namespace vz::sim
