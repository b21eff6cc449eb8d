#pragma once
// The placement rules of animations, as package files store them; the event
// slots and script triggers are named with the package's event numbers.
#include <cstdint>

#include "package/EventNumbers.h"

namespace vz {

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
    StickLeftOfActiveRandom = 21,  // stick rules 21 to 26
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
