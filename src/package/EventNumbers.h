#pragma once
// The event numbers a package stores: the trigger of a script (the system
// event that runs it by itself), the event slots of an animation, and the
// play modes of a frame's sound references.
#include <cstdint>

namespace vz {

// Triggers of package scripts: every script with the trigger runs, in
// package order.
enum class Trigger : int32_t {
    None = -1,  // runs by no event of its own
    Close = 1,
    Start = 2,
    FrameDone = 3,
    EverySecond = 4,
    KeyDown = 5,
    LeftButtonDown = 6,
    Minimized = 7,
    Restored = 8,
};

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

enum class SoundPlayMode : uint8_t {
    First = 1,       // the first time the frame shows
    Every = 2,       // every time it shows
    Loop = 3,        // looped
    Background = 4,  // looped as background music
};

}  // namespace vz
