// The frame player: regions handed to the window, frame timing on the
// virtual clock, sound play modes and document frames.
#include <gtest/gtest.h>

#include "CharacterFixture.h"
#include "platform/sim/SimWindow.h"

namespace vz::test {
namespace {

using Lines = std::vector<std::string>;

// The region events of the character window in the trace since `from`.
Lines RegionsSince(CharacterRig& rig, size_t from) {
    Lines out;
    const auto& lines = rig.Sim().Trace().Lines();
    for (size_t i = from; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.find("\"ev\":\"region\"") == std::string::npos) continue;
        if (l.find("\"full\"") != std::string::npos)
            out.push_back("full");
        else if (l.find("\"empty\"") != std::string::npos)
            out.push_back("empty");
        else
            out.push_back("spans");
    }
    return out;
}

TEST(FrameRegionTest, ShapedEmptySameAndOpaqueFrames) {
    CharacterRig rig;
    TZunaEvent& a = AddAnimation(rig.Package(), "Idle", kKindIdle, 0, 1, 18, 20, 10);
    Rect part{2, 2, 8, 8};
    a.Frames.push_back(SolidFrame(20, 10, 1, part, true));  // shaped
    a.Frames.push_back(SolidFrame(20, 10, 1, {}, true));    // nothing opaque
    a.Frames.push_back(SolidFrame(20, 10, 1, part, true));  // shaped again
    a.Frames.push_back(SolidFrame(20, 10, 1, part, true));  // the same shape
    a.Frames.push_back(SolidFrame(20, 10, 1));              // no transparency at all
    TfmZuna& z = rig.Start();
    // Frame 3 repeats frame 2's shape; marked so, it hands over no region.
    FrameVariant& same = z.Package().Animations[0].Frames[3].Variants[0];
    same.SameShape = true;
    same.Shape.clear();
    z.Stage().Player().SetPackage(&z.Package());  // forget frames prepared before the change
    z.Stage().Window().SetRegion(Region::Full());
    z.Stage().Player().RegionApplied = false;
    size_t from = rig.Sim().Trace().Lines().size();
    z.Stage().PlayAnimation(0, 0, 0);
    rig.Advance(40);
    EXPECT_EQ(RegionsSince(rig, from), (Lines{"spans", "full", "empty", "spans", "full"}));
    EXPECT_TRUE(z.Stage().Window().GetRegion().IsFull());
    EXPECT_EQ(z.Stage().Window().Bounds().Width(), 20);
}

TEST(FrameTimingTest, DurationsInTenMillisecondSteps) {
    CharacterRig rig;
    TZunaEvent& a = AddAnimation(rig.Package(), "Idle", kKindIdle, 3, 0);
    a.Frames[0].Duration = 5;
    a.Frames[1].Duration = 20;
    a.Frames[2].Duration = 1;
    rig.Start();
    rig.log.lines.clear();
    rig.Advance(49);
    EXPECT_TRUE(rig.log.With("frame").empty());
    rig.Advance(1);  // 50 ms: frame 1
    rig.Advance(200);  // 250 ms: frame 2
    rig.Advance(10);   // 260 ms: the next pass begins
    EXPECT_EQ(rig.log.With("frame"), (Lines{"frame 1", "frame 2", "frame 0"}));
}

TEST(FrameTimingTest, ZeroDurationStaysOnItsFrame) {
    CharacterRig rig;
    TZunaEvent& a = AddAnimation(rig.Package(), "Idle", kKindIdle, 2, 0);
    a.Frames[0].Duration = 0;
    TfmZuna& z = rig.Start();
    rig.Advance(5000);
    EXPECT_EQ(rig.log.With("frame"), (Lines{"frame 0"}));
    EXPECT_TRUE(z.Stage().Player().Running());
}

TEST(FrameTimingTest, AnimationWithoutFramesEndsInsteadOfLoopingForever) {
    CharacterRig rig;
    AddAnimation(rig.Package(), "Idle", kKindIdle, 0, 0);  // repeats forever
    TfmZuna& z = rig.Start();
    rig.Advance(1000);
    EXPECT_TRUE(rig.log.With("frame").empty());
    EXPECT_FALSE(z.Stage().Player().Running());
    ASSERT_EQ(rig.Sim().Dialogs().History().size(), 1u);
    EXPECT_EQ(rig.Sim().Dialogs().History()[0].text, "No OnIdle/Startup code");
}

TEST(FrameVariantTest, MirrorAndFlipToggleThroughNormal) {
    CharacterRig rig;
    TZunaEvent& a = AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0, 18, 20, 10);
    a.Frames[0] = SolidFrame(20, 10, 1, {0, 0, 5, 10}, true);
    AddScript(rig.Package(), 1, "mirror", {Act(12)});
    AddScript(rig.Package(), 2, "flip", {Act(11)});
    rig.Package().NextScriptId = 3;
    TfmZuna& z = rig.Start();
    z.Runner().FireScript(1, {}, "", "");
    EXPECT_EQ(z.Stage().Player().Variant, 1);
    rig.Advance(10);
    EXPECT_EQ(rig.log.With("frame").back(), "frame 0 v1");
    // The mirrored shape lies at the right edge.
    EXPECT_TRUE(z.Stage().Window().GetRegion().Contains({19, 0}));
    EXPECT_FALSE(z.Stage().Window().GetRegion().Contains({0, 0}));
    z.Runner().FireScript(2, {}, "", "");  // from mirrored back to normal
    EXPECT_EQ(z.Stage().Player().Variant, 0);
    z.Runner().FireScript(2, {}, "", "");
    EXPECT_EQ(z.Stage().Player().Variant, 2);
    z.Stage().PlayAnimation(0, 0, 0);  // a new start is always normal
    EXPECT_EQ(z.Stage().Player().Variant, 0);
}

TEST(FrameCacheTest, FramesStayPreparedAcrossAnimationSwitches) {
    CharacterRig rig;
    AddAnimation(rig.Package(), "Wide", kKindIdle, 2, 0, 18, 30, 10);
    AddAnimation(rig.Package(), "Tall", kKindIdle, 2, 0, 18, 10, 30);
    TfmZuna& z = rig.Start();
    auto* window = static_cast<sim::SimWindow*>(&z.Stage().Window());
    z.Stage().PlayAnimation(0, 0, 0);
    rig.Advance(20);
    std::shared_ptr<const Image> wide = z.Stage().Player().Prepared(1, 0).picture;
    EXPECT_EQ(window->Shown().Width(), 30);

    z.Stage().PlayAnimation(0, 0, 1);
    rig.Advance(20);
    const PreparedFrame& tall = z.Stage().Player().Prepared(1, 0);
    EXPECT_EQ(tall.picture->Width(), 10);
    EXPECT_EQ(tall.picture->Height(), 30);
    EXPECT_EQ(window->Shown().Width(), 10);

    // Back to the first animation: its frames were kept, not decoded again,
    // and each animation's frame 1 stays its own.
    z.Stage().PlayAnimation(0, 0, 0);
    rig.Advance(20);
    EXPECT_EQ(z.Stage().Player().Prepared(1, 0).picture, wide);
    EXPECT_EQ(window->Shown().Width(), 30);
    EXPECT_EQ(*window->Shown().Pixels().data(), *wide->Pixels().data());
}

// Frames are prepared ahead while the program is idle: every image frame of
// every animation in its normal variant and in the variants the loader made,
// never a document frame; showing one later takes the prepared picture.
// The animation kind of animations only scripts play.
constexpr uint16_t kKindScripted = 100;

TEST(FrameCacheTest, FramesArePreparedAheadWhileIdle) {
    CharacterRig rig;
    AddAnimation(rig.Package(), "Idle", kKindIdle, 2, 0);
    // An animation whose script mirrors it: the loader makes its mirrored frames.
    AddScript(rig.Package(), 1, "mirror", {Act(12)});
    rig.Package().NextScriptId = 2;
    AddAnimation(rig.Package(), "Turned", kKindScripted, 2, 1).Slots[0] = 1;
    AddAnimation(rig.Package(), "Document", kKindScripted, 2, 1).Frames[1].Kind = kFrameDocument;
    TfmZuna& z = rig.Start();
    FramePlayer& player = z.Stage().Player();
    EXPECT_TRUE(player.PreparingAhead());
    EXPECT_FALSE(player.IsPrepared(1, 0, kVariantNormal));
    rig.Advance(100);
    EXPECT_FALSE(player.PreparingAhead());
    for (int32_t animation : {0, 1, 2})
        EXPECT_TRUE(player.IsPrepared(animation, 0, kVariantNormal)) << animation;
    EXPECT_TRUE(player.IsPrepared(1, 1, kVariantMirror));
    EXPECT_FALSE(player.IsPrepared(1, 1, kVariantFlip));
    EXPECT_FALSE(player.IsPrepared(0, 1, kVariantMirror));
    EXPECT_FALSE(player.IsPrepared(2, 1, kVariantNormal));

    size_t bytes = player.PreparedBytes();
    z.Stage().PlayAnimation(0, 0, 1);
    rig.Advance(20);
    EXPECT_EQ(player.PreparedBytes(), bytes);  // shown without preparing again
}

// Preparing ahead stops at its share of the cache, and a frame it left out is
// prepared when it is shown.
TEST(FrameCacheTest, PreparingAheadStopsAtItsShare) {
    CharacterRig rig;
    constexpr uint16_t kWidth = 1000, kHeight = 700;  // 2.8 MB a frame
    AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0, 18, kWidth, kHeight);
    AddAnimation(rig.Package(), "Many", kKindScripted, 12, 1, 18, kWidth, kHeight);
    TfmZuna& z = rig.Start();
    FramePlayer& player = z.Stage().Player();
    rig.Advance(200);
    EXPECT_FALSE(player.PreparingAhead());
    EXPECT_LE(player.PreparedBytes(), kPrepareAheadLimit);
    EXPECT_TRUE(player.IsPrepared(1, 0, kVariantNormal));
    EXPECT_FALSE(player.IsPrepared(1, 11, kVariantNormal));
    z.Stage().PlayAnimation(0, 0, 1);
    rig.Advance(200);
    EXPECT_TRUE(player.IsPrepared(1, 11, kVariantNormal));
}

// A package set while frames are being prepared ahead stops it: nothing of
// the old package is prepared afterwards.
TEST(FrameCacheTest, AnotherPackageStopsPreparingAhead) {
    CharacterRig rig;
    for (TZunaFrame& f : AddAnimation(rig.Package(), "Idle", kKindIdle, 8, 0).Frames)
        f.Duration = 1000;  // none shown but the first
    TfmZuna& z = rig.Start();
    FramePlayer& player = z.Stage().Player();
    rig.Advance(4);
    ASSERT_TRUE(player.PreparingAhead());
    player.SetPackage(&z.Package());
    EXPECT_FALSE(player.PreparingAhead());
    rig.Advance(100);
    EXPECT_FALSE(player.IsPrepared(0, 7, kVariantNormal));
}

class RecordingSounds : public ICharacterSounds {
public:
    void PlayFrameSound(const TZunaSound& s) override { played.push_back(s.Name); }
    void StopFrameSounds() override {}
    void StopAll() override { played.push_back("stop all"); }
    Lines played;
};

TEST(FrameSoundTest, PlayModesAndMute) {
    CharacterRig rig;
    TZunaEvent& a = AddAnimation(rig.Package(), "Idle", kKindIdle, 2, 0);
    TZunaSound once, every;
    once.Name = "once.wav";
    once.PlayMode = 1;
    every.Name = "every.wav";
    every.PlayMode = 2;
    TZunaSound package;
    package.Name = "once.wav";
    TZunaSound package2;
    package2.Name = "every.wav";
    rig.Package().Sounds = {package, package2};
    a.Frames[0].Sounds = {once, every};
    RecordingSounds sounds;
    TfmZuna& z = rig.Start([&](TfmZuna& w) { w.Voice().SetSounds(&sounds); });
    rig.Advance(40);  // frame 0 shown at 0, 20 and 40 ms
    EXPECT_EQ(sounds.played, (Lines{"once.wav", "every.wav", "every.wav", "every.wav"}));
    sounds.played.clear();
    z.MenuMute(true);
    rig.Advance(40);
    EXPECT_EQ(sounds.played, (Lines{"stop all"}));
    // A new start of the animation plays the first-time sound again.
    z.MenuMute(false);
    sounds.played.clear();
    z.Stage().PlayAnimation(0, 0, 0);
    EXPECT_EQ(sounds.played, (Lines{"once.wav", "every.wav"}));
}

TEST(FrameDocumentTest, DocumentFramesOpenThroughTheShellAndKeepThePicture) {
    CharacterRig rig;
    TZunaEvent& a = AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 1);
    TZunaFrame doc;
    doc.Kind = kFrameDocument;
    doc.Duration = 3;
    doc.Document = "http://example.com/";
    a.Frames.push_back(doc);
    TfmZuna& z = rig.Start();
    int paints = rig.Sim().Desktop().OwnWindow(z.Stage().Window().Id())->PaintCount();
    rig.Advance(10);
    ASSERT_EQ(rig.Sim().Shell().Requests().size(), 1u);
    EXPECT_EQ(rig.Sim().Shell().Requests()[0].target, "http://example.com/");
    EXPECT_EQ(rig.Sim().Desktop().OwnWindow(z.Stage().Window().Id())->PaintCount(), paints);
}

}  // namespace
}  // namespace vz::test
