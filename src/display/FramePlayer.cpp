#include "display/FramePlayer.h"

#include <algorithm>
#include <exception>

#include "image/Bitmap32.h"
#include "image/kvBitmap.h"

namespace vz {

namespace {

// Prepared frames are kept, whatever animation they belong to, up to this
// many bytes of pixels; beyond it the least recently shown go first. A
// character switching between its animations then decodes each frame once.
constexpr size_t kCacheLimit = size_t{48} << 20;
static_assert(kPrepareAheadLimit <= kCacheLimit / 2,
              "frames prepared ahead leave room for the frames shown");
// The pause between two frames prepared ahead: the program stays free for
// input and the frame clock between them.
constexpr uint32_t kAheadPauseMs = 2;

std::vector<Span> ToSpans(const Bytes& stream) {
    std::vector<Span> out;
    for (const ShapeSpan& s : DecodeSpans(stream))
        out.push_back({int32_t(s.xStart), int32_t(s.xEnd), int32_t(s.y)});
    return out;
}

// Variant in 2 bits, frame index in 32, the animation above them.
uint64_t CacheKey(int32_t animation, int32_t frameIndex, size_t variant) {
    return (uint64_t(uint32_t(animation)) << 34) | (uint64_t(uint32_t(frameIndex)) << 2) |
           uint64_t(variant & 3);
}

}  // namespace

PreparedFrame PrepareFrame(const TZunaFrame& frame, size_t variant, int32_t maxWidth,
                           int32_t maxHeight) {
    PreparedFrame out;
    if (variant > 2) variant = 0;
    // The loader makes the mirrored and flipped variants an animation shows;
    // any other is made here from the normal image.
    bool made = frame.Variants[variant].Made;
    const FrameVariant& own = made ? frame.Variants[variant] : frame.Variants[0];
    TKVBitmap image(own.Image);
    bool mirror = !made && variant == kVariantMirror;
    bool flip = !made && variant == kVariantFlip;
    if (mirror) image.MirrorHorizontal();
    if (flip) image.FlipVertical();
    out.transparent = frame.Transparent != 0 || image.Transparent;
    out.sameShape = own.SameShape;
    Bytes shape = own.Shape;
    if (!shape.empty() && (mirror || flip))
        shape = TurnSpans(shape, image.Width(), image.Height(), mirror, flip);
    if (shape.empty() && !out.sameShape && out.transparent && image.Width() > 0) {
        MemoryStream spans;
        image.ComputeShape(spans, false);
        shape = spans.Data();
    }
    out.spans = ToSpans(shape);
    if (!out.spans.empty()) {
        out.firstX = out.spans.front().left;
        out.firstY = out.spans.front().y;
    }
    TBitmap32 pixels;
    image.DrawClipped(pixels, maxWidth, maxHeight);
    int32_t width = pixels.Width(), height = pixels.Height();
    out.picture = std::make_shared<const Image>(width, height, pixels.TakePixels());
    return out;
}

FramePlayer::FramePlayer(ITimers& timers) : timers_(timers) {}

FramePlayer::~FramePlayer() {
    StopPreparingAhead();
    if (clock_) clock_->SetEnabled(false);
}

void FramePlayer::SetPackage(TZPF* zpf) {
    StopPreparingAhead();
    zpf_ = zpf;
    cache_.clear();
    cacheBytes_ = 0;
}

void FramePlayer::SetAnimation(int32_t position) {
    animation_ = position;
    Variant = 0;
}

TZunaEvent* FramePlayer::Current() {
    return zpf_ ? zpf_->AnimationAt(animation_) : nullptr;
}

bool FramePlayer::Running() const {
    return clock_ && clock_->Enabled();
}

void FramePlayer::StartAnimation() {
    if (!zpf_ || zpf_->Animations.empty()) return;
    StopAnimation();
    Passes = 0;
    FramePosition = 0;
    if (TZunaEvent* a = Current()) {
        for (TZunaFrame& f : a->Frames) {
            for (TZunaSound& s : f.Sounds) {
                s.PlayCount = 0;
                s.RuntimeText.clear();
            }
        }
    }
    if (!clock_) {
        clock_ = timers_.CreateThreadedTimer(ThreadedTimerKind::Plain);
        clock_->SetOnTimer([this] { StepFrame(); });
    }
    clock_->SetInterval(1);
    clock_->SetEnabled(false);
    StepFrame();
}

void FramePlayer::StopAnimation() {
    if (clock_) clock_->SetEnabled(false);
    FramePosition = -1;
    if (OnStopSounds) OnStopSounds();
}

void FramePlayer::StepFrame() {
    try {
        StepOnce();
    } catch (const std::exception& e) {
        StopAnimation();
        if (OnStepError) OnStepError(e.what());
    }
}

void FramePlayer::StepOnce() {
    if (!clock_) return;
    clock_->SetEnabled(false);
    TZunaEvent* a = Current();
    // An animation without frames has nothing to step through; it rests as a
    // frame of duration 0 does (passing through it again and again would
    // never end).
    if (!a || a->Frames.empty()) return;
    auto count = int32_t(a->Frames.size());
    if (FramePosition - 1 >= 0 && FramePosition - 1 < count && OnFrameDone) {
        OnFrameDone(a->Frames[size_t(FramePosition - 1)]);
        // A script of the frame may have started another animation: carry on
        // with whatever is current now.
        a = Current();
        if (!a || a->Frames.empty()) return;
        count = int32_t(a->Frames.size());
    }
    if (FramePosition >= 0 && FramePosition < count) {
        TZunaFrame& f = a->Frames[size_t(FramePosition)];
        if (!Muted) {
            for (TZunaSound& s : f.Sounds) {
                ++s.PlayCount;
                bool play =
                    s.PlayMode == 2 ||
                    ((s.PlayMode == 1 || s.PlayMode == 3 || s.PlayMode == 4) && s.PlayCount == 1);
                if (play && OnPlaySound) OnPlaySound(s);
            }
        }
        clock_->SetInterval(uint32_t(f.Duration) * 10);
        if (f.Kind == kFrameImage) {
            ShowFrame(FramePosition, Variant);
        } else if (f.Kind == kFrameDocument) {
            if (OnOpenDocument) OnOpenDocument(f.Document);
        }
        ++FramePosition;
        clock_->SetEnabled(true);
    } else if (FramePosition >= 0) {
        ++Passes;
        bool again = a->RepeatCount == 0 || Passes < a->RepeatCount;
        clock_->SetEnabled(again);
        uint16_t kind = a->Kind;
        if (again) {
            FramePosition = 0;
            StepOnce();
        }
        if (OnPassEnd) OnPassEnd(kind);
        if (!clock_->Enabled() && OnAnimationEnd) OnAnimationEnd(kind);
    }
}

const PreparedFrame& FramePlayer::Prepared(int32_t frameIndex, size_t variant) {
    return PreparedOf(animation_, frameIndex, variant);
}

const PreparedFrame& FramePlayer::PreparedOf(int32_t animation, int32_t frameIndex,
                                             size_t variant) {
    TZunaEvent* a = zpf_ ? zpf_->AnimationAt(animation) : nullptr;
    if (!a || frameIndex < 0 || size_t(frameIndex) >= a->Frames.size()) {
        scratch_ = PreparedFrame{};
        return scratch_;
    }
    uint64_t key = CacheKey(animation, frameIndex, variant);
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        it->second.lastUse = ++useClock_;
        return it->second.frame;
    }
    PreparedFrame frame =
        PrepareFrame(a->Frames[size_t(frameIndex)], variant, std::min<int32_t>(a->Width, ViewWidth),
                     std::min<int32_t>(a->Height, ViewHeight));
    size_t bytes = frame.picture->Pixels().size() * sizeof(Argb);
    if (bytes > kCacheLimit) {
        scratch_ = std::move(frame);
        return scratch_;
    }
    while (!cache_.empty() && cacheBytes_ + bytes > kCacheLimit) {
        auto oldest = std::min_element(
            cache_.begin(), cache_.end(),
            [](const auto& x, const auto& y) { return x.second.lastUse < y.second.lastUse; });
        cacheBytes_ -= oldest->second.bytes;
        cache_.erase(oldest);
    }
    cacheBytes_ += bytes;
    return cache_.emplace(key, Cached{std::move(frame), bytes, ++useClock_}).first->second.frame;
}

bool FramePlayer::IsPrepared(int32_t animation, int32_t frameIndex, size_t variant) const {
    return cache_.contains(CacheKey(animation, frameIndex, variant));
}

void FramePlayer::PrepareAhead() {
    StopPreparingAhead();
    ahead_ = {};
    if (zpf_) aheadToken_ = timers_.CallAfter(kAheadPauseMs, [this] { PrepareNextAhead(); });
}

void FramePlayer::StopPreparingAhead() {
    if (aheadToken_ != 0) timers_.Cancel(aheadToken_);
    aheadToken_ = 0;
}

void FramePlayer::PrepareNextAhead() {
    aheadToken_ = 0;
    // The next frame variant the package shows: the normal one of every image
    // frame, and the mirrored or flipped ones the loader made for it.
    const TZunaFrame* frame = nullptr;
    while (!frame && ahead_.animation < zpf_->Animations.size()) {
        const TZunaEvent& a = zpf_->Animations[ahead_.animation];
        if (ahead_.frame >= a.Frames.size()) {
            ahead_ = {ahead_.animation + 1, 0, 0};
        } else if (ahead_.variant > kVariantFlip) {
            ahead_ = {ahead_.animation, ahead_.frame + 1, 0};
        } else {
            const TZunaFrame& f = a.Frames[ahead_.frame];
            if (f.Kind == kFrameImage && (ahead_.variant == 0 || f.Variants[ahead_.variant].Made))
                frame = &f;
            else
                ++ahead_.variant;
        }
    }
    if (!frame) return;
    // A frame that would not fit what is left of the share ends it (its
    // picture is at most its animation's window).
    const TZunaEvent& a = zpf_->Animations[ahead_.animation];
    auto width = size_t(std::clamp<int32_t>(a.Width, 0, ViewWidth));
    auto height = size_t(std::clamp<int32_t>(a.Height, 0, ViewHeight));
    if (cacheBytes_ + width * height * sizeof(Argb) > kPrepareAheadLimit) return;
    auto animation = int32_t(ahead_.animation), index = int32_t(ahead_.frame);
    uint64_t key = CacheKey(animation, index, ahead_.variant);
    if (!cache_.contains(key)) {
        try {
            PreparedOf(animation, index, ahead_.variant);
        } catch (const std::exception&) {
            // A frame that cannot be decoded says so when it is shown.
        }
        // Not shown yet: it goes before any frame that was, should the cache
        // fill up.
        if (auto it = cache_.find(key); it != cache_.end()) it->second.lastUse = 0;
    }
    ++ahead_.variant;
    aheadToken_ = timers_.CallAfter(kAheadPauseMs, [this] { PrepareNextAhead(); });
}

void FramePlayer::ShowFrame(int32_t frameIndex, size_t variant) {
    const PreparedFrame& f = Prepared(frameIndex, variant);
    // A frame with the same shape keeps the region in force, and it stays
    // applied: a following frame without transparency must still bring the
    // full rectangle back.
    if (RegionApplied && !f.sameShape) {
        if (f.spans.empty() && OnSetRegion) OnSetRegion(Region::Full());
        RegionApplied = false;
    }
    if (!f.spans.empty()) {
        if (OnSetRegion) OnSetRegion(Region::FromSpans(f.spans));
        RegionApplied = true;
    } else if (!f.sameShape && f.transparent) {
        if (OnSetRegion) OnSetRegion(Region::Empty());
        RegionApplied = true;
    }
    if (OnDrawFrame) OnDrawFrame(frameIndex, variant, f);
}

}  // namespace vz
