// The character window's own logic: starting animations with their placement
// rules, moving with the edge slots, holding the display, the frame player's
// hooks and the 100 ms clock.
#include <algorithm>

#include "display/CharacterStage.h"
#include "expr/SystemState.h"

namespace vz {

namespace {

// Candidates beyond this many are not considered for a random choice.
constexpr size_t kMaxCandidates = 255;
// The character's clock.
constexpr uint32_t kClockInterval = 100;
// Ten ticks of the 100 ms clock make one second: Tick counts them in secondTicks_ to advance
// TimerCounter and raise EverySecond.
constexpr uint8_t kTicksPerSecond = 10;
// Where the one and two parameters of a placement block are, and the block
// sizes that carry them.
constexpr size_t kFirstParamOffset = 5;
constexpr size_t kSecondParamOffset = 14;
// A 9-byte block ends right after the first parameter (bytes 5 to 8) and an 18-byte block right
// after the second (bytes 14 to 17), so ParamAt never reads past either block.
constexpr size_t kOneParamBlock = 9;
constexpr size_t kTwoParamBlock = 18;

// Reads four bytes little-endian as a signed value: bytes 0x10 0 0 0 give 16, and four 0xFF bytes
// give -1. The caller must make sure offset + 3 is inside the block.
int32_t ParamAt(const Bytes& b, size_t offset) {
    return int32_t(uint32_t(b[offset]) | uint32_t(b[offset + 1]) << 8 |
                   uint32_t(b[offset + 2]) << 16 | uint32_t(b[offset + 3]) << 24);
}

using Rule = PlacementRule;

}  // namespace

// Registers the window as the program's own, caps the player's frames at the screen size and
// starts preparing frames ahead. Each clock tick runs Tick through host_.RunEvent rather than
// calling it directly.
CharacterStage::CharacterStage(const Platform& platform, TZPF& package, SystemState& state,
                               CharacterVoice& voice, IStageHost& host)
    : platform_(platform),
      package_(package),
      state_(state),
      voice_(voice),
      host_(host),
      window_(platform.windows->CreateWindow({.name = "character"})),
      player_(*platform.timers) {
    // The character's window is one of the program's own: the active-window
    // searches of every character pass over it.
    state_.OwnWindows.push_back(int64_t(window_->Id()));
    // A character that names itself shows its name; others the player's.
    window_->SetTitle(package_.HasCharacterRecord ? package_.Title : std::string("Vezozadore"));
    window_->SetHandler(this);
    player_.SetPackage(&package_);
    // No window outgrows the desktop: frames are prepared only as far as it.
    if (platform.desktop) {
        Rect screen = platform.desktop->Screen();
        // The floor of 1 keeps the view at least one pixel wide and high when the screen reports a
        // zero size.
        player_.ViewWidth = std::max<int32_t>(screen.Width(), 1);
        player_.ViewHeight = std::max<int32_t>(screen.Height(), 1);
    }
    // Comes after SetPackage and the view size, because preparing ahead needs the package and
    // clamps each frame to ViewWidth and ViewHeight.
    player_.PrepareAhead();
    clock_ = platform.timers->CreateRepeatingTimer();
    clock_->SetInterval(kClockInterval);
    clock_->SetOnTimer([this] { host_.RunEvent([this] { Tick(); }); });
}

// Tears down in reverse: the clock goes first so no Tick runs mid-teardown, and the hooks are
// cleared before StopAnimation, which would otherwise call OnStopSounds into the voice.
CharacterStage::~CharacterStage() {
    clock_.reset();
    if (saverWatch_) platform_.application->SetInputWatch(nullptr);
    player_.OnFrameDone = nullptr;
    player_.OnPassEnd = nullptr;
    player_.OnAnimationEnd = nullptr;
    player_.OnStopSounds = nullptr;  // the sound players may be gone already
    player_.StopAnimation();
    window_->SetHandler(nullptr);
    std::vector<int64_t>& own = state_.OwnWindows;
    // Erase-remove drops every entry with this window's id, duplicates included.
    own.erase(std::remove(own.begin(), own.end(), int64_t(window_->Id())), own.end());
}

// Wires the frame player's hooks to this stage and the host, then resets the per-session flags,
// counters, held region and attach mode.
void CharacterStage::Start() {
    player_.OnFrameDone = [this](const TZunaFrame& f) { OnFrameDone(f); };
    player_.OnPassEnd = [this](uint16_t) { host_.RaiseSlot(Slot::PassEnd); };
    player_.OnAnimationEnd = [this](uint16_t kind) { OnAnimationEnd(kind); };
    player_.OnSetRegion = [this](const Region& r) { OnSetRegion(r); };
    player_.OnDrawFrame = [this](int32_t index, size_t variant, const PreparedFrame& f) {
        window_->ShowPicture(f.picture);
        host_.FrameShown(player_.Animation(), index, int32_t(variant));
    };
    player_.OnOpenDocument = [this](const std::string& doc) { platform_.shell->Open(doc, ""); };
    player_.OnPlaySound = [this](const TZunaSound& s) { voice_.PlayFrameSound(s); };
    player_.OnStopSounds = [this] { voice_.StopFrameSounds(); };
    player_.OnStepError = [this](const std::string& what) { host_.FrameStepFailed(what); };

    voice_.SetCountdown(-1);
    closing_ = followMouse_ = dragging_ = holdUpdates_ = false;
    secondTicks_ = 0;
    heldRegion_.reset();
    attachMode_ = 0;
}

void CharacterStage::StartClock() {
    clock_->SetEnabled(true);
}

void CharacterStage::StopClock() {
    clock_->SetEnabled(false);
}

int32_t CharacterStage::Left() const {
    return window_->Bounds().left;
}

int32_t CharacterStage::Top() const {
    return window_->Bounds().top;
}

// Does nothing without a current animation; otherwise keeps the window size and the shared
// CharacterWidth and CharacterHeight equal to the animation's size.
void CharacterStage::SizeWindow() {
    TZunaEvent* a = CurrentAnimation();
    if (!a) return;
    window_->Resize(a->Width, a->Height);
    state_.CharacterWidth = a->Width;
    state_.CharacterHeight = a->Height;
}

// A position of -1 picks at random among the animations matching kind and subkind, up to the first
// 255 matches; any other position must be a valid index. With no candidate the player stops, and
// the follow and attach state is left as it was. Example: matches at 4, 9 and 12 give a draw among
// three.
void CharacterStage::PlayAnimation(int32_t kind, int32_t subkind, int32_t position) {
    // DrawCount is reset even when nothing ends up starting.
    state_.DrawCount = 0;
    std::vector<int32_t> candidates;
    auto count = int32_t(package_.Animations.size());
    if (position == -1) {
        for (int32_t i = 0; i < count && candidates.size() < kMaxCandidates; ++i) {
            const TZunaEvent& a = package_.Animations[size_t(i)];
            if (a.Kind == kind && a.Subkind == subkind) candidates.push_back(i);
        }
    } else if (position >= 0 && position < count) {
        candidates.push_back(position);
    }
    if (candidates.empty()) {
        player_.StopAnimation();
        return;
    }
    // Follow and attach state are cleared before PlacementPosition, because the new animation's
    // rule may set them again.
    followMouse_ = false;
    attachMode_ = 0;
    attachWindow_ = 0;
    int32_t pick = candidates[size_t(platform_.random->Below(int32_t(candidates.size())))];
    player_.SetAnimation(pick);
    TZunaEvent& a = package_.Animations[size_t(pick)];
    // Sizing comes before placement because RandomOnScreen uses the window's bounds, which must
    // already match the new animation.
    SizeWindow();
    Point start = PlacementPosition(a.PlacementRule);
    state_.AnimationIndex = pick;
    state_.AnimationName = a.Name;
    host_.AnimationStarted(pick, a.Name);
    // The first frame is stepped before the move, and AnimationStart is raised last, after the
    // edge and Moved slots of MoveTo.
    player_.StartAnimation();
    MoveTo(start.x, start.y);
    host_.RaiseSlot(Slot::AnimationStart, pick);
}

// Computes the start point from the rule and the animation's placement block. A 9-byte block gives
// p1 and an 18-byte block gives p1 and p2; other sizes give none. Example: TopRight on a 1920-wide
// screen with w 200 and a one-parameter block of -10 gives (1710, 0).
Point CharacterStage::PlacementPosition(int32_t rule) {
    auto random = [this](int32_t n) { return platform_.random->Below(n); };
    TZunaEvent* a = CurrentAnimation();
    Rect screen = platform_.desktop->Screen();
    int32_t sw = screen.Width(), sh = screen.Height();
    int32_t wa = platform_.desktop->WorkArea().bottom;
    int32_t w = a ? a->Width : 0, h = a ? a->Height : 0;
    int32_t ww = window_->Bounds().Width(), wh = window_->Bounds().Height();
    const Bytes empty;
    const Bytes& params = a ? a->PlacementParams : empty;
    bool one = params.size() == kOneParamBlock, two = params.size() == kTwoParamBlock;
    int32_t p1 = one || two ? ParamAt(params, kFirstParamOffset) : 0;
    int32_t p2 = two ? ParamAt(params, kSecondParamOffset) : 0;
    // p1 replaces the default only with a one-parameter block; an 18-byte block still gets the
    // default here.
    auto p1or = [&](int32_t d) { return one ? p1 : d; };
    int32_t x = Left(), y = Top();
    switch (Rule(rule)) {
        // Uses the window bounds rather than the animation size; these agree because SizeWindow
        // has already run.
        case Rule::RandomOnScreen: return {random(sw - ww), random(sh - wh)};
        case Rule::Centre: return {(sw - w) / 2, (sh - h) / 2};
        case Rule::TopLeft: return {p1or(0), 0};
        case Rule::TopRight: return {sw - w + p1or(0), 0};
        case Rule::RandomOnWorkAreaBottom: return {random(sw - w), wa - h};
        case Rule::WorkAreaBottomLeft: return {p1or(0), wa - h};
        case Rule::WorkAreaBottomRight: return {sw - w + p1or(0), wa - h};
        case Rule::ScreenBottomLeft: return {p1or(0), sh - h};
        case Rule::ScreenBottomRight: return {sw - w + p1or(0), sh - h};
        case Rule::RandomOnScreenBottom: return {random(sw - w), sh - h};
        case Rule::RandomOnScreenTop: return {random(sw - w), 0};
        // Without two parameters the character stays where it is.
        case Rule::AtPoint: return two ? Point{p1, p2} : Point{x, y};
        case Rule::RandomOnLeftEdge: return {0, random(sh - h)};
        case Rule::RandomOnRightEdge: return {sw - w, random(sh - h)};
        // Only sets the flag: Tick's FollowPointer does the moving from the next tick on.
        case Rule::FollowPointer: followMouse_ = true; return {x, y};
        case Rule::OnWorkAreaBottom: return {x, wa - h};
        case Rule::WorkAreaBottomAt:
            // Example: p1 100 and p2 -20 with the work area bottom at 1040 and h 80 give (100,
            // 940).
            return two ? Point{p1, wa - h + p2} : Point{random(sw - w), wa - h};
        // x = -w puts the window just off the left edge. A non-zero single parameter fixes y;
        // otherwise y is drawn over the whole screen height.
        case Rule::EnterFromLeft: return {-w, one && p1 != 0 ? p1 : random(sh)};
        case Rule::EnterFromRight: return {sw, one && p1 != 0 ? p1 : random(sh)};
        case Rule::EnterFromLeftOnWorkArea: return {-w, wa - h};
        case Rule::EnterFromRightOnWorkArea: return {sw, wa - h};
        case Rule::DropFromAbove: return {random(sw - w), -h};
        case Rule::RiseFromBelow: return {random(sw - w), sh};
        default: break;
    }
    // Rules that are neither listed above nor stick rules keep the current position.
    if (!IsStickRule(rule)) return {x, y};
    attachMode_ = rule;
    attachDX_ = attachDY_ = attachLeft_ = attachTop_ = 0;
    switch (Rule(rule)) {
        case Rule::StickOnActiveTop:
        case Rule::StickUnderActive:
            if (two) attachLeft_ = p1, attachDY_ = p2;
            break;
        case Rule::StickLeftOfActiveRandom:
        case Rule::StickRightOfActiveRandom: attachDX_ = p1or(0); break;
        case Rule::StickLeftOfActive:
        case Rule::StickRightOfActive:
            if (two) attachTop_ = p1, attachDX_ = p2;
            break;
        case Rule::StickUnderActiveRandom: attachDY_ = p1or(0); break;
        case Rule::KeepOnTopOfWindow:
        case Rule::KeepUnderWindow:
            // A value of -1 in attachLeft_ means the offset has not been measured yet;
            // FollowStuckWindow measures it on its first pass. The window to keep to is chosen
            // once, here.
            attachDY_ = p1or(0), attachLeft_ = -1, attachWindow_ = ActiveWindow();
            break;
        default:  // KeepRightOfWindow, KeepLeftOfWindow
            attachDX_ = p1or(0), attachTop_ = -1, attachWindow_ = ActiveWindow();
            break;
    }
    // Places the character at once. This call also ticks the voice and counts towards the
    // one-second counter.
    Tick();
    return {Left(), Top()};
}

// Returns the foreground window, but skips the program's own windows. From an own window it walks
// down the stacking order to the next visible window, and repeats this while that window is also
// an own one. It returns 0 when it runs out.
WindowId CharacterStage::ActiveWindow() {
    auto own = [this](WindowId id) {
        for (int64_t o : state_.OwnWindows)
            if (o >= 0 && WindowId(o) == id) return true;
        return false;
    };
    WindowId id = platform_.desktop->Foreground();
    while (id != 0 && own(id)) {
        id = platform_.desktop->Below(id);
        while (id != 0) {
            auto w = platform_.desktop->Window(id);
            if (w && w->visible) break;
            id = platform_.desktop->Below(id);
        }
    }
    return id;
}

// A move to the current position returns before anything happens, so it raises no slot. While
// held, only the target is remembered, yet the state and slots update as if the window had moved.
void CharacterStage::MoveTo(int32_t x, int32_t y) {
    int32_t left = Left(), top = Top();
    if (x == left && y == top) return;
    voice_.FollowMove(x - left, y - top);
    if (holdUpdates_) {
        heldX_ = x, heldY_ = y;
    } else {
        window_->Move(x, y);
    }
    TZunaEvent* a = CurrentAnimation();
    int32_t w = a ? a->Width : window_->Bounds().Width();
    int32_t h = a ? a->Height : window_->Bounds().Height();
    Rect screen = platform_.desktop->Screen();
    int32_t sw = screen.Width(), sh = screen.Height();
    int32_t wa = platform_.desktop->WorkArea().bottom;
    // Several slots can fire in one move. Example: with the work area bottom at 1040, the screen
    // height at 1080 and h 100, y 960 gives 1060. That raises BelowWorkArea but not BottomEdge.
    if (y + h > wa) host_.RaiseSlot(Slot::BelowWorkArea);
    if (y <= 0) host_.RaiseSlot(Slot::TopEdge);
    if (x + w >= sw) host_.RaiseSlot(Slot::RightEdge);
    if (y + h >= sh) host_.RaiseSlot(Slot::BottomEdge);
    if (x <= 0) host_.RaiseSlot(Slot::LeftEdge);
    if (x + w < 0 || y + h < 0 || x > sw || y > sh) host_.RaiseSlot(Slot::OutOfView);
    state_.CharacterLeft = x;
    state_.CharacterTop = y;
    host_.RaiseSlot(Slot::Moved);
    // For keep-window rules, a move re-measures the offset from the target, unless the target is
    // minimized or fills the screen. Rules up to KeepUnderWindow keep a horizontal offset; the
    // rest keep a vertical one.
    if (IsKeptWindowRule(attachMode_)) {
        auto target = platform_.desktop->Window(attachWindow_);
        if (target && !target->minimized && !(target->rect == screen)) {
            if (attachMode_ <= int32_t(Rule::KeepUnderWindow))
                attachLeft_ = x - target->rect.left;
            else
                attachTop_ = y - target->rect.top;
        }
    }
}

void CharacterStage::HoldDisplay() {
    // A release with nothing moved or shown in between puts back what is on
    // screen now, not what an earlier hold left behind.
    if (!holdUpdates_) {
        heldX_ = Left();
        heldY_ = Top();
        heldRegion_.reset();
    }
    // A second hold keeps the first capture, and a single release ends all holds.
    holdUpdates_ = true;
}

void CharacterStage::ReleaseDisplay() {
    // The flag is cleared before MoveTo so that the move reaches the window; the held region is
    // applied after it.
    holdUpdates_ = false;
    MoveTo(heldX_, heldY_);
    if (heldRegion_) {
        window_->SetRegion(*heldRegion_);
        heldRegion_.reset();
    }
}

// StepFrame first reports the frame before the new position as done. Example: going to 5 fires
// OnFrameDone for frame 4, then shows frame 5.
void CharacterStage::GoToFrame(int32_t position) {
    player_.FramePosition = position;
    player_.StepFrame();
}

void CharacterStage::ReshapeWindows() {
    voice_.Reshape();
}

// --- frame-player hooks

void CharacterStage::OnFrameDone(const TZunaFrame& frame) {
    // At this point the player's position is already one past the finished frame. Example: after
    // frame 2 is done, FrameIndex is 3.
    state_.FrameIndex = player_.FramePosition;
    state_.DrawCount += 1;
    // A negative ScriptId means the frame has no script.
    if (frame.ScriptId >= 0) host_.RunFrameScript(frame.ScriptId);
    host_.RaiseSlot(Slot::FrameDone);
    host_.RaiseTrigger(Trigger::FrameDone);
}

// The end of a close animation while closing closes the window. Otherwise the next animation comes
// from the pending_ queue in order, or is a random idle one.
void CharacterStage::OnAnimationEnd(uint16_t kind) {
    if (kind == kKindClose && closing_) {
        host_.RaiseSlot(Slot::AnimationEnd);
        host_.CloseWindow();
        return;
    }
    int32_t before = player_.Animation();
    host_.RaiseSlot(Slot::AnimationEnd);
    // A slot handler may have closed the window or started another animation; in that case nothing
    // more is done here.
    if (host_.Closed() || player_.Animation() != before) return;
    TZunaEvent* a = CurrentAnimation();
    // The animation has not yet run its full RepeatCount passes, so nothing new starts.
    if (a && player_.Passes < a->RepeatCount) return;
    if (!pending_.empty()) {
        std::string next = pending_.front();
        pending_.erase(pending_.begin());
        host_.PlayByName(next);
    } else {
        PlayAnimation(kKindIdle, 0, -1);
    }
}

void CharacterStage::OnSetRegion(const Region& region) {
    // While held, only the latest region is kept, to be applied on release.
    if (holdUpdates_)
        heldRegion_ = std::make_unique<Region>(region);
    else
        window_->SetRegion(region);
}

// --- the 100 ms clock

void CharacterStage::Tick() {
    // Order per tick: voice, pointer following, attachment, the one-second count, then the pointer
    // watch.
    voice_.Tick();
    FollowPointer();
    if (attachMode_ != 0) FollowStuckWindow();
    // Example: the tenth tick brings the count to 10, resets it to 0 and raises EverySecond once.
    if (++secondTicks_ >= kTicksPerSecond) {
        secondTicks_ = 0;
        state_.TimerCounter += 1;
        host_.RaiseTrigger(Trigger::EverySecond);
    }
    // The pointer moved where no window of ours saw it.
    if (saverWatch_ && !host_.Closed() && platform_.desktop->CursorPos() != saverCursor_)
        host_.CloseWindow();
}

// Places the window so that the first span of frame 0 in the current variant sits under the
// pointer. Example: a first span at (12, 3) and the pointer at (500, 400) give the window (488,
// 397).
void CharacterStage::FollowPointer() {
    // Asking for the pointer is a round trip to the display server: only
    // when the character follows it.
    if (!followMouse_) return;
    Point pointer = platform_.desktop->CursorPos();
    // Coordinates are compared and stored truncated to 16 bits, so a pointer x of -1 is kept as
    // 65535.
    if (uint16_t(pointer.x) == lastMouseX_ && uint16_t(pointer.y) == lastMouseY_) return;
    lastMouseX_ = uint16_t(pointer.x);
    lastMouseY_ = uint16_t(pointer.y);
    int32_t hx = 0, hy = 0;
    if (TZunaEvent* a = CurrentAnimation(); a && !a->Frames.empty()) {
        const PreparedFrame& first = player_.Prepared(0, player_.Variant);
        hx = first.firstX;
        hy = first.firstY;
    }
    MoveTo(pointer.x - hx, pointer.y - hy);
    host_.FollowedPointer();
}

// Keep rules follow the window chosen at placement and raise OutOfView on each tick it is gone,
// hidden or minimized. Stick rules look up the active window again on every tick.
void CharacterStage::FollowStuckWindow() {
    auto random = [this](int32_t n) { return platform_.random->Below(n); };
    TZunaEvent* a = CurrentAnimation();
    int32_t w = a ? a->Width : 0, h = a ? a->Height : 0;
    if (IsKeptWindowRule(attachMode_)) {
        auto t = platform_.desktop->Window(attachWindow_);
        if (attachWindow_ != 0 && t && t->visible && !t->minimized) {
            const Rect& r = t->rect;
            bool keepsLeft = attachMode_ <= int32_t(Rule::KeepUnderWindow);
            // Measures a pending -1 offset from the current position the first time the target is
            // usable.
            if (keepsLeft && attachLeft_ == -1) attachLeft_ = Left() - r.left;
            if (!keepsLeft && attachTop_ == -1) attachTop_ = Top() - r.top;
            switch (Rule(attachMode_)) {
                case Rule::KeepOnTopOfWindow:
                    // r.top - h puts the character's bottom edge on the window's top edge.
                    MoveTo(r.left + attachLeft_, r.top - h + attachDY_);
                    break;
                case Rule::KeepUnderWindow: MoveTo(r.left + attachLeft_, r.bottom + attachDY_); break;
                case Rule::KeepRightOfWindow: MoveTo(r.right + attachDX_, r.top + attachTop_); break;
                default: MoveTo(r.left - w + attachDX_, r.top + attachTop_); break;
            }
        } else {
            host_.RaiseSlot(Slot::OutOfView);
        }
        return;
    }
    WindowId active = ActiveWindow();
    auto t = active ? platform_.desktop->Window(active) : std::nullopt;
    if (t && !t->minimized) {
        const Rect& r = t->rect;
        switch (Rule(attachMode_)) {
            case Rule::StickOnActiveTop: MoveTo(r.left + attachLeft_, r.top - h + attachDY_); break;
            case Rule::StickLeftOfActiveRandom:
                MoveTo(r.left - w + attachDX_, random(r.bottom - r.top));
                break;
            case Rule::StickLeftOfActive: MoveTo(r.left - w + attachDX_, attachTop_); break;
            case Rule::StickRightOfActiveRandom:
                MoveTo(r.right + attachDX_, random(r.bottom - r.top));
                break;
            case Rule::StickRightOfActive: MoveTo(r.right + attachDX_, attachTop_); break;
            case Rule::StickUnderActiveRandom:
                MoveTo(random(r.right - r.left), r.bottom + attachDY_);
                break;
            // StickUnderActive: attachLeft_ is an absolute x here, not an offset from the window.
            default: MoveTo(attachLeft_, r.bottom + attachDY_); break;
        }
    } else {
        // With no usable active window, the character drops to the work area bottom, shifted by
        // the stored offsets.
        MoveTo(Left() + attachDX_, platform_.desktop->WorkArea().bottom - h + attachDY_);
    }
}

}  // namespace vz
