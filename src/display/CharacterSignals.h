#pragma once
// The numbers packages store for what happens to a character: the event
// slots of an animation, the triggers of package scripts and the placement
// rules of animations. The values are the ones written in package files.
#include <cstdint>

namespace vz {

// Event slots of an animation: each names a script of the package.
enum class Slot : int32_t {
    AnimationStart = 0,
    AnimationEnd = 1,
    FrameDone = 2,
    LeftButtonDown = 3,
    OutOfView = 4,  // also: the window a stick rule followed is gone
    PassEnd = 5,
    BelowWorkArea = 6,
    TopEdge = 7,
    RightEdge = 8,
    BottomEdge = 9,
    LeftEdge = 10,
    Moved = 11,
    DragStart = 12,
    DragEnd = 13,
    DoubleClick = 14,
};

// Triggers of package scripts: every script with the trigger runs, in
// package order.
enum class Trigger : int32_t {
    None = 0,
    Close = 1,
    Start = 2,
    FrameDone = 3,
    EverySecond = 4,
    KeyDown = 5,
    LeftButtonDown = 6,
    Minimized = 7,
    Restored = 8,
};

// Where an animation starts. Rules the list does not name leave the window
// where it is.
enum class PlacementRule : int32_t {
    RandomOnScreen = 0,
    Centre = 1,
    TopLeft = 2,
    TopRight = 3,
    RandomOnWorkAreaBottom = 4,
    WorkAreaBottomLeft = 5,
    WorkAreaBottomRight = 6,
    ScreenBottomLeft = 9,
    ScreenBottomRight = 10,
    RandomOnScreenBottom = 11,
    RandomOnScreenTop = 12,
    StickOnActiveTop = 13,  // stick rule
    AtPoint = 14,
    RandomOnLeftEdge = 15,
    RandomOnRightEdge = 16,
    FollowPointer = 17,
    KeepPlace = 18,
    OnWorkAreaBottom = 19,
    WorkAreaBottomAt = 20,
    StickLeftOfActiveRandom = 21,   // stick rules 21 to 26
    StickLeftOfActive = 22,
    StickRightOfActiveRandom = 23,
    StickRightOfActive = 24,
    StickUnderActiveRandom = 25,
    StickUnderActive = 26,
    EnterFromLeft = 27,
    EnterFromRight = 28,
    EnterFromLeftOnWorkArea = 29,
    EnterFromRightOnWorkArea = 30,
    KeepOnTopOfWindow = 31,  // stick rules 31 to 34: the window active at the start
    KeepUnderWindow = 32,
    KeepRightOfWindow = 33,
    KeepLeftOfWindow = 34,
    DropFromAbove = 35,
    RiseFromBelow = 36,
};

// Stick rules that follow the window active when the animation started.
constexpr bool IsKeptWindowRule(int32_t rule) {
    return rule >= int32_t(PlacementRule::KeepOnTopOfWindow) &&
           rule <= int32_t(PlacementRule::KeepLeftOfWindow);
}

// Rules that move the character with another window at every tick.
constexpr bool IsStickRule(int32_t rule) {
    return rule == int32_t(PlacementRule::StickOnActiveTop) ||
           (rule >= int32_t(PlacementRule::StickLeftOfActiveRandom) &&
            rule <= int32_t(PlacementRule::StickUnderActive)) ||
           IsKeptWindowRule(rule);
}

}  // namespace vz
