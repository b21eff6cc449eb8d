#pragma once
// Message boxes on the simulated desktop: recorded, answered with OK (or Yes).
// The question about a script that does not respond is answered by
// AnswerScript (Wait when unset).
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
    // The About box is recorded and closed at once; with ClickAboutLink set
    // the user first clicks its link.
    void ShowAbout(const AboutBox& box) override;
    ScriptAnswer AskScriptNotResponding(const std::string& title) override;
    const std::vector<Shown>& History() const { return shown_; }
    // The characters' titles each question was asked for, in order.
    const std::vector<std::string>& ScriptQuestions() const { return questions_; }
    std::function<ScriptAnswer()> AnswerScript;
    const std::vector<AboutBox>& Abouts() const { return abouts_; }
    bool ClickAboutLink = false;
    // Called for each box as it is shown (the trace writer listens here).
    std::function<void(const Shown&)> onShown;
    std::function<void(const AboutBox&)> onAbout;
    std::function<void(const std::string& title, ScriptAnswer answer)> onScriptQuestion;

private:
    std::vector<Shown> shown_;
    std::vector<AboutBox> abouts_;
    std::vector<std::string> questions_;
};

}  // namespace vz::sim
