#pragma once
// The text, speech, variable and array actions, registered in groups by
// RegisterTextActions (ActionsText.cpp), and what the groups share.
#include <cstdint>
#include <string>

#include "script/ActionTable.h"

namespace vz {

class TZunaVariable;

// Speech, sound and script calls: 2 Show Text, 4 Wait, 19 Play Sound,
// 20 Run Script, 45 Stop Sounds, 74 Mute, 75 Unmute.
void RegisterSpeechActions(ActionTable& table);
// Variables: 21, 22, 24, 25, 26, 90, 114, 115.
void RegisterVariableActions(ActionTable& table);
// Arrays: 84 to 89.
void RegisterArrayActions(ActionTable& table);

// At most count characters of text from the 1-based position start, as the
// classic copy does: a start below 1 counts as 1, a start past the end or a
// count below 1 gives empty text, a count past the end stops there.
std::string CopyText(const std::string& text, int64_t start, int64_t count);

// The target variable of slot n; null when the slot names none (the action
// then does nothing at all).
TZunaVariable* TargetVariable(ActionContext& zuna, const ActionSlots& p, int n);

}  // namespace vz
