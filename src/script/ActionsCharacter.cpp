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
    table.Register(1, PlayAnimationAction);
    table.Register(3, MoveBy);
    table.Register(10, MoveToPointer);
    table.Register(11, Flip);
    table.Register(12, Mirror);
    table.Register(13, Close);
    table.Register(14, PlayList);
    table.Register(72, ShowCharacter);
    table.Register(73, HideCharacter);
    table.Register(77, PackAnimation);
    table.Register(91, PlayKind<0>);
    table.Register(92, PlayKind<1>);
    table.Register(93, PlayKind<2>);
    table.Register(94, StayOnTop);
    table.Register(95, StayNormal);
    table.Register(96, BringToFront);
    table.Register(97, Minimize);
    table.Register(98, Restore);
    table.Register(99, ClearPlayList);
    table.Register(101, PlaceBehindActive);
    table.Register(109, MoveToPlacement);
    table.Register(112, Hold);
    table.Register(113, Release);
}

}  // namespace vz
