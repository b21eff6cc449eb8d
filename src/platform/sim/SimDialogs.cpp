/*
 * Records each dialog shown, reports it to the optional callbacks, and answers without any user:
 * messages return Yes for yes/no button sets and Ok otherwise, and the script question returns
 * AnswerScript's result, or Wait when it is unset.
 */
#include "platform/sim/SimDialogs.h"

namespace vz::sim {

MessageResult SimDialogs::ShowMessage(const std::string& text, MessageKind kind,
                                      MessageButtons buttons, const std::string& caption) {
    shown_.push_back({text, kind, buttons, caption});
    if (onShown) onShown(shown_.back());
    return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel
               ? MessageResult::Yes
               : MessageResult::Ok;
}

void SimDialogs::ShowAbout(const AboutBox& box) {
    abouts_.push_back(box);
    if (onAbout) onAbout(box);
    // The about box's link is followed only when ClickAboutLink is set and the box has a link
    // handler.
    if (ClickAboutLink && box.onLink) box.onLink();
}

ScriptAnswer SimDialogs::AskScriptNotResponding(const std::string& title) {
    questions_.push_back(title);
    ScriptAnswer answer = AnswerScript ? AnswerScript() : ScriptAnswer::Wait;
    if (onScriptQuestion) onScriptQuestion(title, answer);
    return answer;
}

}  // namespace vz::sim
