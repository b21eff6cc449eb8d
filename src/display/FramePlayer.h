#pragma once
// The frame player: plays the package's current animation on the frame clock
// (a threaded timer whose interval is each frame's duration), hands each image
// frame's window shape and pixels to the character window, plays the frame
// sounds by their play modes, opens document frames, counts passes against
// the repeat count and reports finished frames, passes and animations.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "package/uZPF.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Timers.h"

namespace vz {

// The largest picture side a frame is prepared with until the player is told
// the desktop's size (ViewWidth, ViewHeight).
constexpr int32_t kLargestView = 4096;

// Frames prepared ahead of their first showing take at most this many bytes
// of pixels; the rest are prepared when first shown.
constexpr size_t kPrepareAheadLimit = size_t{24} << 20;

// One frame variant made ready to show: its pixels and its window shape.
// The picture is shared, never changed after preparing: windows show it
// without copying it.
struct PreparedFrame {
    std::shared_ptr<const Image> picture = std::make_shared<const Image>();
    std::vector<Span> spans;  // empty: no shape of its own
    bool transparent = false;
    bool sameShape = false;
    int32_t firstX = -1;  // first opaque pixel, -1 when none
    int32_t firstY = -1;
};

// Decodes a frame's stored image for a variant (mirroring or flipping the
// normal image as needed) and its shape: the stored spans when there are any,
// otherwise computed from the picture when it is transparent.
// Only the top-left part a window of maxWidth x maxHeight shows is decoded.
PreparedFrame PrepareFrame(const TZunaFrame& frame, size_t variant, int32_t maxWidth = kLargestView,
                           int32_t maxHeight = kLargestView);

class FramePlayer {
public:
    explicit FramePlayer(ITimers& timers);
    ~FramePlayer();
    FramePlayer(const FramePlayer&) = delete;
    FramePlayer& operator=(const FramePlayer&) = delete;

    // The package whose animations play.
    void SetPackage(TZPF* zpf);
    // Makes the animation at a position of the package current, in its
    // normal variant (StartAnimation plays it); -1 for none.
    void SetAnimation(int32_t position);
    int32_t Animation() const { return animation_; }
    // The current animation; null when none.
    TZunaEvent* Current();

    // Hooks, set by the character window.
    std::function<void(const TZunaFrame& frame)> OnFrameDone;
    std::function<void(uint16_t kind)> OnPassEnd;
    std::function<void(uint16_t kind)> OnAnimationEnd;
    // No value: the window becomes its full rectangle again.
    std::function<void(const Region& region)> OnSetRegion;
    // The frame's pixels go on the window's surface.
    std::function<void(int32_t frameIndex, size_t variant, const PreparedFrame& frame)> OnDrawFrame;
    std::function<void(const std::string& document)> OnOpenDocument;
    std::function<void(const TZunaSound& reference)> OnPlaySound;
    std::function<void()> OnStopSounds;
    // A step failed and the animation stopped.
    std::function<void(const std::string& what)> OnStepError;

    void StartAnimation();
    void StopAnimation();
    // The clock's handler; also called directly (start, GoToFrame).
    void StepFrame();
    void ShowFrame(int32_t frameIndex, size_t variant);
    // Whether the frame clock runs (an animation is playing).
    bool Running() const;

    int32_t FramePosition = -1;  // the next frame to show; -1 when stopped
    uint16_t Passes = 0;
    bool RegionApplied = false;
    bool Muted = false;
    // The image variant shown: 0 normal, 1 mirrored, 2 flipped.
    uint8_t Variant = 0;
    // The largest window the desktop holds; a frame is prepared only as far
    // as both this and its animation's window reach.
    int32_t ViewWidth = kLargestView;
    int32_t ViewHeight = kLargestView;

    // The prepared frame of the current animation (kept for later showings).
    const PreparedFrame& Prepared(int32_t frameIndex, size_t variant);

    // Prepares the package's frames ahead of their first showing, one at a
    // time while the program is idle, as far as they fit in part of the cache:
    // a first pass through an animation then shows ready frames, and the
    // player's memory settles soon after it starts instead of growing as it
    // reaches animations not shown yet. Setting another package stops it.
    void PrepareAhead();
    // Whether frames are still waiting to be prepared ahead.
    bool PreparingAhead() const { return aheadToken_ != 0; }
    // Whether a frame variant of an animation is prepared, and the bytes of
    // pixels all prepared frames hold.
    bool IsPrepared(int32_t animation, int32_t frameIndex, size_t variant) const;
    size_t PreparedBytes() const { return cacheBytes_; }

private:
    void StepOnce();
    const PreparedFrame& PreparedOf(int32_t animation, int32_t frameIndex, size_t variant);
    void PrepareNextAhead();
    void StopPreparingAhead();

    ITimers& timers_;
    TZPF* zpf_ = nullptr;
    int32_t animation_ = -1;
    std::unique_ptr<IThreadedTimer> clock_;
    struct Cached {
        PreparedFrame frame;
        size_t bytes = 0;
        uint64_t lastUse = 0;
    };
    std::unordered_map<uint64_t, Cached> cache_;
    size_t cacheBytes_ = 0;
    uint64_t useClock_ = 0;
    PreparedFrame scratch_;
    // Where preparing ahead goes on: animation, frame and variant.
    struct AheadPlace {
        size_t animation = 0;
        size_t frame = 0;
        size_t variant = 0;
    } ahead_;
    TimerToken aheadToken_ = 0;
};

}  // namespace vz
