// Character, animation and movement actions: they start animations, flip or
// mirror the running one, move, show, hide and close the window, and change
// its stacking. All of them continue the script.
#include <algorithm>

#include "script/ActionTable.h"
#include "script/uZuna.h"

namespace vz {

namespace {

using R = ControlResult;
constexpr R kGo = R::Continue;

R PlayAnimationAction(TfmZuna& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    z.PlayByName(p.Text(1));
    return kGo;
}

R MoveBy(TfmZuna& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    if (!z.FollowMouse) z.MoveTo(z.Left() + p.Int(1), z.Top() + p.Int(2));
    return kGo;
}

R MoveToPointer(TfmZuna& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    Point at = z.platform.desktop->CursorPos();
    z.MoveTo(at.x, at.y);
    return kGo;
}

// Flip and mirror toggle through the normal variant.
void ToggleVariant(TfmZuna& z, uint8_t variant) {
    if (TZunaEvent* a = z.CurrentAnimation()) a->Variant = a->Variant != 0 ? 0 : variant;
}

R Flip(TfmZuna& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    ToggleVariant(z, 2);
    return kGo;
}

R Mirror(TfmZuna& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    ToggleVariant(z, 1);
    return kGo;
}

R Close(TfmZuna& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    z.CloseWindow();
    return kGo;
}

R PlayList(TfmZuna& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    z.PendingAnimations.clear();
    z.QueuePlayList(p.Text(1));
    return kGo;
}

R ShowCharacter(TfmZuna& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    if (!z.Window->IsVisible()) z.MenuHideShow();
    return kGo;
}

R HideCharacter(TfmZuna& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    if (z.Window->IsVisible()) z.MenuHideShow();
    return kGo;
}

R PackAnimation(TfmZuna& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    // Frames are decoded on demand and dropped with the animation's cache;
    // packing has nothing left to do beyond finding the animation.
    (void)z.Package->AnimationIndexByName(p.Text(1));
    return kGo;
}

template <int Kind>
R PlayKind(TfmZuna& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    z.PlayAnimation(Kind, 0, -1);
    return kGo;
}

R StayOnTop(TfmZuna& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    if (!z.Window->StaysOnTop()) z.MenuStayOnTop(false);
    return kGo;
}

R StayNormal(TfmZuna& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    if (z.Window->StaysOnTop()) z.MenuStayOnTop(false);
    return kGo;
}

R BringToFront(TfmZuna& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    if (z.platform.application->IsMinimized()) z.platform.application->Restore();
    z.Window->BringToFront();
    return kGo;
}

R Minimize(TfmZuna& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    z.platform.application->Minimize();
    return kGo;
}

R Restore(TfmZuna& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    z.platform.application->Restore();
    return kGo;
}

R ClearPlayList(TfmZuna& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    z.PendingAnimations.clear();
    return kGo;
}

R PlaceBehindActive(TfmZuna& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    if (WindowId active = z.ActiveWindow()) z.Window->PlaceBehind(active);
    return kGo;
}

R MoveToPlacement(TfmZuna& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    Point at = z.PlacementPosition(p.Int(1));
    z.MoveTo(at.x, at.y);
    return kGo;
}

R Hold(TfmZuna& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    z.HoldDisplay();
    return kGo;
}

R Release(TfmZuna& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    z.ReleaseDisplay();
    return kGo;
}

}  // namespace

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
