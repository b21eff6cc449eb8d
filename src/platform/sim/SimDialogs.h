#pragma once
// Message boxes on the simulated desktop: recorded, answered with OK (or Yes).
#include <functional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace vz::sim {

class SimDialogs : public IDialogs {
public:
    struct Shown {
        std::string text;
        MessageKind kind;
        MessageButtons buttons;
        std::string caption;
    };
    MessageResult ShowMessage(const std::string& text, MessageKind kind, MessageButtons buttons,
                              const std::string& caption) override;
    const std::vector<Shown>& History() const { return shown_; }
    // Called for each box as it is shown (the trace writer listens here).
    std::function<void(const Shown&)> onShown;

private:
    std::vector<Shown> shown_;
};

}  // namespace vz::sim
