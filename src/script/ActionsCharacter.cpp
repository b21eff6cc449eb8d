// Character, animation and movement actions: they start animations, flip or
// mirror the running one, move, show, hide and close the window, and change
// its stacking. All of them continue the script.
#include <algorithm>

#include "script/ActionTable.h"
#include "display/CharacterStage.h"
#include "script/ActionContext.h"
#include "script/ScriptRunner.h"
#include "script/TextTemplates.h"

namespace vz {

namespace {

using R = ControlResult;
// Every handler here returns this value, so character actions never alter the flow of the script.
constexpr R kGo = R::Continue;

R PlayAnimationAction(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    z.runner.PlayByName(p.Text(1));
    return kGo;
}

R MoveBy(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    // The relative move is skipped while the stage follows the pointer; otherwise Left 100, Top 50
    // with P1 -20 and P2 10 moves to (80, 60).
    if (!z.stage.FollowsPointer()) z.stage.MoveTo(z.stage.Left() + p.Int(1), z.stage.Top() + p.Int(2));
    return kGo;
}

R MoveToPointer(ActionContext& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    // Unlike MoveBy, this move does not check FollowsPointer before reading the desktop cursor
    // position.
    Point at = z.platform.desktop->CursorPos();
    z.stage.MoveTo(at.x, at.y);
    return kGo;
}

// Flip and mirror toggle through the normal variant.
void ToggleVariant(ActionContext& z, uint8_t variant) {
    // With no current animation the player's variant is left untouched.
    if (!z.stage.CurrentAnimation()) return;
    uint8_t& shown = z.stage.Player().Variant;
    // A nonzero variant always returns to 0: after Flip sets 2, Mirror resets it to 0 instead of
    // switching to 1.
    shown = shown != 0 ? 0 : variant;
}

R Flip(ActionContext& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    ToggleVariant(z, 2);
    return kGo;
}

R Mirror(ActionContext& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    ToggleVariant(z, 1);
    return kGo;
}

R Close(ActionContext& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    z.commands.CloseCharacter();
    return kGo;
}

R PlayList(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    // Pending animations are dropped first, so the list in P1 replaces whatever was queued.
    z.stage.PendingAnimations().clear();
    z.runner.QueuePlayList(p.Text(1));
    return kGo;
}

R ShowCharacter(ActionContext& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    // HideOrShow is called only when visibility differs from the wanted state, so repeating Show
    // or Hide has no further effect.
    if (!z.stage.Window().IsVisible()) z.commands.HideOrShow();
    return kGo;
}

R HideCharacter(ActionContext& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    if (z.stage.Window().IsVisible()) z.commands.HideOrShow();
    return kGo;
}

R PackAnimation(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    // Frames are decoded on demand and dropped with the animation's cache;
    // packing has nothing left to do beyond finding the animation.
    (void)z.package.AnimationIndexByName(p.Text(1));
    return kGo;
}

template <int Kind>
R PlayKind(ActionContext& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    // Kind comes from the template argument: 0, 1 and 2 for the idle, start and close
    // registrations below.
    z.stage.PlayAnimation(Kind, 0, -1);
    return kGo;
}

R StayOnTop(ActionContext& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    // The toggle runs only when the current stacking differs from the one wanted, as with Show and
    // Hide.
    if (!z.stage.Window().StaysOnTop()) z.commands.ToggleStayOnTop();
    return kGo;
}

R StayNormal(ActionContext& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    if (z.stage.Window().StaysOnTop()) z.commands.ToggleStayOnTop();
    return kGo;
}

R BringToFront(ActionContext& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    // A minimized application is restored before its window is raised.
    if (z.platform.application->IsMinimized()) z.platform.application->Restore();
    z.stage.Window().BringToFront();
    return kGo;
}

R Minimize(ActionContext& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    z.platform.application->Minimize();
    return kGo;
}

R Restore(ActionContext& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    z.platform.application->Restore();
    return kGo;
}

R ClearPlayList(ActionContext& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    z.stage.PendingAnimations().clear();
    return kGo;
}

R PlaceBehindActive(ActionContext& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    // A null active-window id skips the placement.
    if (WindowId active = z.stage.ActiveWindow()) z.stage.Window().PlaceBehind(active);
    return kGo;
}

R MoveToPlacement(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    // P1 selects the placement; the stage turns it into the point to move to.
    Point at = z.stage.PlacementPosition(p.Int(1));
    z.stage.MoveTo(at.x, at.y);
    return kGo;
}

R Hold(ActionContext& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    z.stage.HoldDisplay();
    return kGo;
}

R Release(ActionContext& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    z.stage.ReleaseDisplay();
    return kGo;
}

}  // namespace

// PlayKind is registered three times, once per animation kind, and each other code maps to its own
// handler.
void RegisterCharacterActions(ActionTable& table) {
    table.Register(ActionCode::PlayAnimation, PlayAnimationAction);
    table.Register(ActionCode::MoveBy, MoveBy);
    table.Register(ActionCode::MoveToPointer, MoveToPointer);
    table.Register(ActionCode::FlipAnimationVertical, Flip);
    table.Register(ActionCode::MirrorAnimation, Mirror);
    table.Register(ActionCode::CloseCharacter, Close);
    table.Register(ActionCode::PlayList, PlayList);
    table.Register(ActionCode::ShowCharacter, ShowCharacter);
    table.Register(ActionCode::HideCharacter, HideCharacter);
    table.Register(ActionCode::PackAnimation, PackAnimation);
    table.Register(ActionCode::PlayIdleAnimation, PlayKind<0>);
    table.Register(ActionCode::PlayStartAnimation, PlayKind<1>);
    table.Register(ActionCode::PlayCloseAnimation, PlayKind<2>);
    table.Register(ActionCode::StayOnTop, StayOnTop);
    table.Register(ActionCode::StayNormal, StayNormal);
    table.Register(ActionCode::BringApplicationToFront, BringToFront);
    table.Register(ActionCode::MinimizeApplication, Minimize);
    table.Register(ActionCode::RestoreApplication, Restore);
    table.Register(ActionCode::ClearPlayList, ClearPlayList);
    table.Register(ActionCode::PlaceBehindActiveWindow, PlaceBehindActive);
    table.Register(ActionCode::MoveToPlacement, MoveToPlacement);
    table.Register(ActionCode::HoldDisplay, Hold);
    table.Register(ActionCode::ReleaseDisplay, Release);
}

}  // namespace vz
