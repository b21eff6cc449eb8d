// Speech, sound and script calls.
#include <algorithm>
#include <limits>

#include "data/TextRules.h"
#include "script/ActionsTextGroups.h"
#include "display/CharacterStage.h"
#include "script/ActionContext.h"
#include "script/ScriptRunner.h"
#include "script/TextTemplates.h"

namespace vz {

namespace {

using C = ControlResult;

C ShowText(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    // The offsets count from where the character is now; the balloon then
    // follows the character's later moves.
    z.voice.Say(p.Text(1), int32_t(int64_t(z.stage.Left()) + p.Int(2)),
                int32_t(int64_t(z.stage.Top()) + p.Int(3)), p.Int(4));
    // The window is raised after the balloon has been shown.
    z.stage.Window().BringToFront();
    return C::Continue;
}

C Wait(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    z.stage.Window().Repaint();
    // Slot 1 counts tenths of a second, so 5 gives 500 ms; zero or negative values do not wait,
    // and the length is clamped to the uint32 range.
    int64_t ms = int64_t(p.Int(1)) * 100;
    // Through the guard: a long Wait is holding the program as a loop does.
    if (ms > 0)
        z.runner.Guard().Hold(uint32_t(std::min<int64_t>(ms, std::numeric_limits<uint32_t>::max())));
    return C::Continue;
}

C PlaySound(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    // Slot 2 is a 0-based mode: 0 to 3 become PlayMode 1 to 4. Any other value, or sounds switched
    // off, plays nothing.
    int64_t mode = int64_t(p.Int(2)) + 1;
    if (!z.voice.Sounds() || mode < 1 || mode > 4) return C::Continue;
    const std::string wanted = UpperText(p.Text(1));
    const auto& sounds = z.package.Sounds;
    // Searches from the end with upper-cased names, so the last sound of the name wins.
    for (size_t i = sounds.size(); i-- > 0;) {
        if (UpperText(sounds[i].Name) != wanted) continue;
        TZunaSound reference;
        reference.Name = sounds[i].Name;
        // The reference carries the sound's index in the package list, not a copy of its data.
        reference.SoundIndex = int32_t(i);
        reference.PlayMode = uint8_t(mode);
        z.voice.PlayFrameSound(reference);
        break;
    }
    return C::Continue;
}

C RunScriptAction(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    // The caller's sender goes on; form and control names do not.
    ScriptSender sender = z.runner.Sender();
    z.runner.FireScript(p.Int(1), sender, "", "");
    return C::Continue;
}

C StopSounds(ActionContext& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    z.voice.StopAllSounds();
    return C::Continue;
}

C Mute(ActionContext& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    // Muting goes through the commands object and not through the voice.
    z.commands.SetMuted(true);
    return C::Continue;
}

C Unmute(ActionContext& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    z.commands.SetMuted(false);
    return C::Continue;
}

}  // namespace

void RegisterSpeechActions(ActionTable& table) {
    table.Register(ActionCode::ShowText, ShowText);
    table.Register(ActionCode::Wait, Wait);
    table.Register(ActionCode::PlaySound, PlaySound);
    table.Register(ActionCode::RunScript, RunScriptAction);
    table.Register(ActionCode::StopSounds, StopSounds);
    table.Register(ActionCode::Mute, Mute);
    table.Register(ActionCode::Unmute, Unmute);
}

}  // namespace vz
