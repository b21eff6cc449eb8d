#pragma once
// The event numbers a package stores: the trigger of a script (the system
// event that runs it by itself), the event slots of an animation, and the
// play modes of a frame's sound references.
#include <cstdint>

namespace vz {

enum class ScriptTrigger : int32_t {
    None = -1,
    Close = 1,
    Start = 2,
    Frame = 3,     // after every frame step
    Second = 4,    // once a second
    Key = 5,       // a key pressed
    Click = 6,     // the left button pressed on the character
    Minimize = 7,  // the application minimised
    Restore = 8,   // the application restored
};

// Index into an animation's slot table.
enum class EventSlot : int32_t {
    Start = 0,
    End = 1,
    Frame = 2,
    Click = 3,
    OutOfView = 4,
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
