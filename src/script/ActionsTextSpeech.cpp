// Speech, sound and script calls.
#include <algorithm>
#include <limits>

#include "data/TextRules.h"
#include "script/ActionsTextGroups.h"
#include "script/uZuna.h"

namespace vz {

namespace {

using C = ControlResult;

C ShowText(TfmZuna& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    // The offsets count from where the character is now; the balloon then
    // follows the character's later moves.
    if (z.Balloon)
        z.Balloon->Show(p.Text(1), int32_t(int64_t(z.Left()) + p.Int(2)),
                        int32_t(int64_t(z.Top()) + p.Int(3)));
    z.BalloonTicks = p.Int(4);
    z.Window->BringToFront();
    return C::Continue;
}

C Wait(TfmZuna& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    z.Window->Repaint();
    int64_t ms = int64_t(p.Int(1)) * 100;
    if (ms > 0)
        z.platform.loop->Sleep(
            uint32_t(std::min<int64_t>(ms, std::numeric_limits<uint32_t>::max())));
    return C::Continue;
}

C PlaySound(TfmZuna& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    int64_t mode = int64_t(p.Int(2)) + 1;
    if (!z.Sounds || mode < 1 || mode > 4) return C::Continue;
    const std::string wanted = UpperText(p.Text(1));
    const auto& sounds = z.Package->Sounds;
    for (size_t i = sounds.size(); i-- > 0;) {
        if (UpperText(sounds[i].Name) != wanted) continue;
        TZunaSound reference;
        reference.Name = sounds[i].Name;
        reference.SoundIndex = int32_t(i);
        reference.PlayMode = uint8_t(mode);
        z.Sounds->PlayFrameSound(reference);
        break;
    }
    return C::Continue;
}

C RunScriptAction(TfmZuna& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    // The caller's sender goes on; form and control names do not.
    TSender sender = z.Sender;
    z.FireScript(p.Int(1), sender, "", "");
    return C::Continue;
}

C StopSounds(TfmZuna& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    if (z.Sounds) z.Sounds->StopAll();
    return C::Continue;
}

C Mute(TfmZuna& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    z.MenuMute(true);
    return C::Continue;
}

C Unmute(TfmZuna& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    z.MenuMute(false);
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
