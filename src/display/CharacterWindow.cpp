// The character window's own logic: starting animations with their placement
// rules, moving with the edge slots, holding the display, the frame player's
// hooks and the 100 ms clock.
#include <algorithm>

#include "expr/SystemState.h"
#include "script/uZuna.h"

namespace vz {

namespace {

// Candidates beyond this many are not considered for a random choice.
constexpr size_t kMaxCandidates = 255;

int32_t ParamAt(const Bytes& b, size_t offset) {
    return int32_t(uint32_t(b[offset]) | uint32_t(b[offset + 1]) << 8 |
                   uint32_t(b[offset + 2]) << 16 | uint32_t(b[offset + 3]) << 24);
}

}  // namespace

TZunaEvent* TfmZuna::CurrentAnimation() {
    return Package->AnimationAt(Package->CurrentAnimation);
}

int32_t TfmZuna::Left() const {
    return Window->Bounds().left;
}

int32_t TfmZuna::Top() const {
    return Window->Bounds().top;
}

void TfmZuna::SizeWindow() {
    TZunaEvent* a = CurrentAnimation();
    if (!a) return;
    Window->Resize(a->Width, a->Height);
    SystemState().CharacterWidth = a->Width;
    SystemState().CharacterHeight = a->Height;
}

void TfmZuna::PlayAnimation(int32_t kind, int32_t subkind, int32_t position) {
    SystemState().DrawCount = 0;
    std::vector<int32_t> candidates;
    auto count = int32_t(Package->Animations.size());
    if (position == -1) {
        for (int32_t i = 0; i < count && candidates.size() < kMaxCandidates; ++i) {
            const TZunaEvent& a = Package->Animations[size_t(i)];
            if (a.Kind == kind && a.Subkind == subkind) candidates.push_back(i);
        }
    } else if (position >= 0 && position < count) {
        candidates.push_back(position);
    }
    if (candidates.empty()) {
        Player.StopAnimation();
        return;
    }
    FollowMouse = false;
    AttachMode = 0;
    AttachWindow = 0;
    int32_t pick = candidates[size_t(Random(int32_t(candidates.size())))];
    Package->CurrentAnimation = pick;
    TZunaEvent& a = Package->Animations[size_t(pick)];
    a.Variant = 0;
    SizeWindow();
    Point start = PlacementPosition(a.PlacementRule);
    SystemState().AnimationIndex = pick;
    SystemState().AnimationName = a.Name;
    if (Events) Events->OnAnimation(pick, a.Name);
    Player.StartAnimation();
    MoveTo(start.x, start.y);
    RaiseSlot(0, pick);
}

Point TfmZuna::PlacementPosition(int32_t rule) {
    TZunaEvent* a = CurrentAnimation();
    Rect screen = platform.desktop->Screen();
    int32_t sw = screen.Width(), sh = screen.Height();
    int32_t wa = platform.desktop->WorkArea().bottom;
    int32_t w = a ? a->Width : 0, h = a ? a->Height : 0;
    int32_t ww = Window->Bounds().Width(), wh = Window->Bounds().Height();
    const Bytes empty;
    const Bytes& params = a ? a->PlacementParams : empty;
    bool one = params.size() == 9, two = params.size() == 18;
    int32_t p1 = one || two ? ParamAt(params, 5) : 0;
    int32_t p2 = two ? ParamAt(params, 14) : 0;
    auto p1or = [&](int32_t d) { return one ? p1 : d; };
    int32_t x = Left(), y = Top();
    switch (rule) {
        case 0: return {Random(sw - ww), Random(sh - wh)};
        case 1: return {(sw - w) / 2, (sh - h) / 2};
        case 2: return {p1or(0), 0};
        case 3: return {sw - w + p1or(0), 0};
        case 4: return {Random(sw - w), wa - h};
        case 5: return {p1or(0), wa - h};
        case 6: return {sw - w + p1or(0), wa - h};
        case 9: return {p1or(0), sh - h};
        case 10: return {sw - w + p1or(0), sh - h};
        case 11: return {Random(sw - w), sh - h};
        case 12: return {Random(sw - w), 0};
        case 14: return two ? Point{p1, p2} : Point{x, y};
        case 15: return {0, Random(sh - h)};
        case 16: return {sw - w, Random(sh - h)};
        case 17: FollowMouse = true; return {x, y};
        case 19: return {x, wa - h};
        case 20: return two ? Point{p1, wa - h + p2} : Point{Random(sw - w), wa - h};
        case 27: return {-w, one && p1 != 0 ? p1 : Random(sh)};
        case 28: return {sw, one && p1 != 0 ? p1 : Random(sh)};
        case 29: return {-w, wa - h};
        case 30: return {sw, wa - h};
        case 35: return {Random(sw - w), -h};
        case 36: return {Random(sw - w), sh};
        default: break;
    }
    bool stick = rule == 13 || (rule >= 21 && rule <= 26) || (rule >= 31 && rule <= 34);
    if (!stick) return {x, y};
    AttachMode = uint8_t(rule);
    AttachDX = AttachDY = AttachLeft = AttachTop = 0;
    switch (rule) {
        case 13: case 26:
            if (two) AttachLeft = p1, AttachDY = p2;
            break;
        case 21: case 23: AttachDX = p1or(0); break;
        case 22: case 24:
            if (two) AttachTop = p1, AttachDX = p2;
            break;
        case 25: AttachDY = p1or(0); break;
        case 31: case 32:
            AttachDY = p1or(0), AttachLeft = -1, AttachWindow = ActiveWindow();
            break;
        default:  // 33, 34
            AttachDX = p1or(0), AttachTop = -1, AttachWindow = ActiveWindow();
            break;
    }
    Timer1Timer();
    return {Left(), Top()};
}

WindowId TfmZuna::ActiveWindow() {
    auto own = [](WindowId id) {
        for (int64_t o : SystemState().OwnWindows)
            if (o >= 0 && WindowId(o) == id) return true;
        return false;
    };
    WindowId id = platform.desktop->Foreground();
    while (id != 0 && own(id)) {
        id = platform.desktop->Below(id);
        while (id != 0) {
            auto w = platform.desktop->Window(id);
            if (w && w->visible) break;
            id = platform.desktop->Below(id);
        }
    }
    return id;
}

void TfmZuna::MoveTo(int32_t x, int32_t y) {
    int32_t left = Left(), top = Top();
    if (x == left && y == top) return;
    if (Balloon && Balloon->IsVisible()) Balloon->MoveBy(x - left, y - top);
    if (HoldUpdates) {
        HeldX = x, HeldY = y;
    } else {
        Window->Move(x, y);
    }
    TZunaEvent* a = CurrentAnimation();
    int32_t w = a ? a->Width : Window->Bounds().Width();
    int32_t h = a ? a->Height : Window->Bounds().Height();
    Rect screen = platform.desktop->Screen();
    int32_t sw = screen.Width(), sh = screen.Height();
    int32_t wa = platform.desktop->WorkArea().bottom;
    if (y + h > wa) RaiseSlot(6);
    if (y <= 0) RaiseSlot(7);
    if (x + w >= sw) RaiseSlot(8);
    if (y + h >= sh) RaiseSlot(9);
    if (x <= 0) RaiseSlot(10);
    if (x + w < 0 || y + h < 0 || x > sw || y > sh) RaiseSlot(4);
    SystemState().CharacterLeft = x;
    SystemState().CharacterTop = y;
    RaiseSlot(11);
    if (AttachMode >= 31 && AttachMode <= 34) {
        auto target = platform.desktop->Window(AttachWindow);
        if (target && !target->minimized && !(target->rect == screen)) {
            if (AttachMode <= 32)
                AttachLeft = x - target->rect.left;
            else
                AttachTop = y - target->rect.top;
        }
    }
}

void TfmZuna::HoldDisplay() {
    // A release with nothing moved or shown in between puts back what is on
    // screen now, not what an earlier hold left behind.
    if (!HoldUpdates) {
        HeldX = Left();
        HeldY = Top();
        HeldRegion.reset();
    }
    HoldUpdates = true;
}

void TfmZuna::ReleaseDisplay() {
    HoldUpdates = false;
    MoveTo(HeldX, HeldY);
    if (HeldRegion) {
        Window->SetRegion(*HeldRegion);
        HeldRegion.reset();
    }
}

void TfmZuna::GoToFrame(int32_t position) {
    Player.FramePosition = position;
    Player.StepFrame();
}

void TfmZuna::ReshapeWindows() {
    if (BalloonTicks >= 0 && Balloon) Balloon->Reshape();
}

// --- frame-player hooks

void TfmZuna::OnFrameDone(const TZunaFrame& frame) {
    SystemState().FrameIndex = Player.FramePosition;
    SystemState().DrawCount += 1;
    if (frame.ScriptId >= 0) RunScript(Package->ScriptById(frame.ScriptId), -1);
    RaiseSlot(2);
    RaiseTrigger(3);
}

void TfmZuna::OnPassEnd(uint16_t) {
    RaiseSlot(5);
}

void TfmZuna::OnAnimationEnd(uint16_t kind) {
    if (kind == kKindClose && Closing) {
        RaiseSlot(1);
        CloseWindow();
        return;
    }
    int32_t before = Package->CurrentAnimation;
    RaiseSlot(1);
    if (Closed || Package->CurrentAnimation != before) return;
    TZunaEvent* a = CurrentAnimation();
    if (a && Player.Passes < a->RepeatCount) return;
    if (!PendingAnimations.empty()) {
        std::string next = PendingAnimations.front();
        PendingAnimations.erase(PendingAnimations.begin());
        PlayByName(next);
    } else {
        PlayAnimation(kKindIdle, 0, -1);
    }
}

void TfmZuna::OnSetRegion(const Region& region) {
    if (HoldUpdates)
        HeldRegion = std::make_unique<Region>(region);
    else
        Window->SetRegion(region);
}

// --- the 100 ms clock

void TfmZuna::Timer1Timer() {
    if (BalloonTicks >= 0) {
        --BalloonTicks;
        if (BalloonTicks < 0 && Balloon) Balloon->Hide();
    }
    // Asking for the pointer is a round trip to the display server: only
    // when the character follows it.
    Point pointer = FollowMouse ? platform.desktop->CursorPos() : Point{};
    if (FollowMouse && (uint16_t(pointer.x) != LastMouseX || uint16_t(pointer.y) != LastMouseY)) {
        LastMouseX = uint16_t(pointer.x);
        LastMouseY = uint16_t(pointer.y);
        int32_t hx = 0, hy = 0;
        if (TZunaEvent* a = CurrentAnimation(); a && !a->Frames.empty()) {
            const PreparedFrame& first = Player.Prepared(0, a->Variant);
            hx = first.firstX;
            hy = first.firstY;
        }
        MoveTo(pointer.x - hx, pointer.y - hy);
        if (StayOnTopChanged) StayOnTopChanged();
    }
    if (AttachMode != 0) {
        TZunaEvent* a = CurrentAnimation();
        int32_t w = a ? a->Width : 0, h = a ? a->Height : 0;
        if (AttachMode >= 31 && AttachMode <= 34) {
            auto t = platform.desktop->Window(AttachWindow);
            if (AttachWindow != 0 && t && t->visible && !t->minimized) {
                const Rect& r = t->rect;
                if (AttachMode <= 32 && AttachLeft == -1) AttachLeft = Left() - r.left;
                if (AttachMode >= 33 && AttachTop == -1) AttachTop = Top() - r.top;
                switch (AttachMode) {
                    case 31: MoveTo(r.left + AttachLeft, r.top - h + AttachDY); break;
                    case 32: MoveTo(r.left + AttachLeft, r.bottom + AttachDY); break;
                    case 33: MoveTo(r.right + AttachDX, r.top + AttachTop); break;
                    default: MoveTo(r.left - w + AttachDX, r.top + AttachTop); break;
                }
            } else {
                RaiseSlot(4);
            }
        } else {
            WindowId active = ActiveWindow();
            auto t = active ? platform.desktop->Window(active) : std::nullopt;
            if (t && !t->minimized) {
                const Rect& r = t->rect;
                switch (AttachMode) {
                    case 13: MoveTo(r.left + AttachLeft, r.top - h + AttachDY); break;
                    case 21: MoveTo(r.left - w + AttachDX, Random(r.bottom - r.top)); break;
                    case 22: MoveTo(r.left - w + AttachDX, AttachTop); break;
                    case 23: MoveTo(r.right + AttachDX, Random(r.bottom - r.top)); break;
                    case 24: MoveTo(r.right + AttachDX, AttachTop); break;
                    case 25: MoveTo(Random(r.right - r.left), r.bottom + AttachDY); break;
                    default: MoveTo(AttachLeft, r.bottom + AttachDY); break;
                }
            } else {
                MoveTo(Left() + AttachDX, platform.desktop->WorkArea().bottom - h + AttachDY);
            }
        }
    }
    if (++SecondTicks >= 10) {
        SecondTicks = 0;
        SystemState().TimerCounter += 1;
        RaiseTrigger(4);
    }
}

}  // namespace vz
