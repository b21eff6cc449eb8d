// Frames as the loader makes them: images in every layout, shared images,
// window shapes with their reuse marks, and the mirror and flip variants.
#include <gtest/gtest.h>

#include "ModelDescribe.h"
#include "ModelFixture.h"
#include "image/ShapeSpans.h"

using namespace vz;
using namespace vz::test;

namespace {

// Every stored layout that the round-trip tests loop over; each of them must load the same frames.
constexpr int16_t kLayouts[] = {kLayoutInline, kLayoutScripts, kLayoutAlpha, kLayoutIds};
// Pictures use opaque white 0xffffffff for '.', and the loaded image reports that value as its
// transparent colour.
constexpr uint32_t kWhite = 0x00ffffff;  // the stored key colour of these pictures

// A picture from rows of characters: '.' white (the key), '#' red, 'o' blue.
TKVBitmap Picture(const std::vector<std::string>& rows) {
    // All rows must be as long as the first, which sets the width.
    TBitmap32 surface(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) {
            char c = rows[y][x];
            // Any character other than '.' and '#' gives blue.
            TColor32 color = c == '.' ? 0xffffffff : c == '#' ? 0xffff0000 : 0xff0000ff;
            surface.SetPixel(static_cast<int>(x), static_cast<int>(y), color);
        }
    TKVBitmap picture;
    picture.Assign(surface);
    picture.Pack();
    return picture;
}

// Every frame has duration 20 and keys out white when transparent; only the normal variant gets an
// image, and the loader makes the others.
TZunaFrame ImageFrame(const std::vector<std::string>& rows, bool transparent = true) {
    TZunaFrame f;
    f.Transparent = transparent ? 1 : 0;
    f.TransparentColor = kWhite;
    f.Duration = 20;
    f.Variants[kVariantNormal].Image = Picture(rows);
    return f;
}

std::vector<ShapeSpan> Spans(const FrameVariant& v) {
    return DecodeSpans(v.Shape);
}

// A one-action list that the loader treats as mirroring, used both as a script and as frame
// actions.
TZPFActionList Mirror() {
    return {Action(12, "Mirror")};
}

}  // namespace

TEST(ModelFrames, ShapesAreTheRunsOfOpaquePixels) {
    ModelPlatform p;
    auto model = p.NewPackage();
    TZunaEvent a;
    a.Name = "A";
    a.Frames = {ImageFrame({"....", ".##.", "#..#", "...#"})};
    model->Animations.push_back(a);
    for (int16_t layout : kLayouts) {
        SCOPED_TRACE(layout);
        auto zpf = p.RoundTrip(*model, Layout(layout));
        const TZunaFrame& f = zpf->Animations[0].Frames[0];
        const FrameVariant& v = f.Variants[kVariantNormal];
        // Spans are {left, row, right past the end}. Row 1 '.##.' gives {1,1,3}, row 2 '#..#'
        // gives two spans, and row 0, all key colour, gives none.
        EXPECT_EQ(Spans(v), (std::vector<ShapeSpan>{{1, 1, 3}, {0, 2, 1}, {3, 2, 4}, {3, 3, 4}}));
        // The first opaque pixel in row order, at x 1 of row 1.
        EXPECT_EQ(v.FirstX, 1);
        EXPECT_EQ(v.FirstY, 1);
        EXPECT_FALSE(v.SameShape);
        EXPECT_EQ(f.Duration, 20);
        EXPECT_TRUE(v.Image.Transparent);
        // The stored key 0x00ffffff loads with its top byte set.
        EXPECT_EQ(v.Image.TransparentColor, 0xffffffffu);
        // No script turns this animation, so neither extra variant exists.
        EXPECT_FALSE(f.Variants[kVariantMirror].Made);
        EXPECT_FALSE(f.Variants[kVariantFlip].Made);
    }
}

TEST(ModelFrames, LayoutsLoadTheSameFrames) {
    ModelPlatform p;
    auto model = p.NewPackage();
    AddScript(*model, 1, "Flip", {Action(11)});
    AddScript(*model, 2, "Mirror", Mirror());
    TZunaEvent a;
    a.Name = "A";
    // Slots 3 and 4 point at the Flip and Mirror scripts.
    a.Slots[3] = 1;
    a.Slots[4] = 2;
    a.StoredSlots = 5;
    // The oldest layout keeps one inline action per slot.
    a.SlotActions = {Action(-1, "[none]", 0), Action(-1, "[none]", 0), Action(-1, "[none]", 0),
                     Action(11), Action(12)};
    a.Frames = {ImageFrame({"#o.", "..o"}), ImageFrame({"oo#", "..#"}, false),
                ImageFrame({"...", "..."})};
    TZunaSound ref;
    ref.Name = "s.wav";
    // A sound reference by name, matched to the package sound added below.
    a.Frames[1].Sounds.push_back(ref);
    model->Animations.push_back(a);
    TZunaSound sound;
    sound.Name = "s.wav";
    model->Sounds.push_back(sound);
    std::vector<nlohmann::ordered_json> dumps;
    for (int16_t layout : kLayouts) {
        auto zpf = p.RoundTrip(*model, Layout(layout));
        ASSERT_EQ(zpf->Animations.size(), 1u);
        auto d = DescribeModel(*zpf, false);
        // Scripts, id counters and slot tables are dropped before comparing, so only the frames
        // and their flags must match.
        d.erase("scripts");
        d.erase("next_ids");
        d["animations"][0].erase("slots");
        dumps.push_back(d);
    }
    for (size_t i = 1; i < dumps.size(); ++i) EXPECT_EQ(dumps[i], dumps[0]) << kLayouts[i];
    // The Mirror and Flip scripts in the slots make both variants in every layout.
    EXPECT_TRUE(dumps[0]["animations"][0]["mirror"]);
    EXPECT_TRUE(dumps[0]["animations"][0]["flip"]);
}

TEST(ModelFrames, ConsecutiveEqualShapesAreKeptOnce) {
    ModelPlatform p;
    auto model = p.NewPackage();
    TZunaEvent a;
    a.Name = "A";
    a.Frames = {
        ImageFrame({"##.", "..."}),         // 0: its own shape
        ImageFrame({"oo.", "..."}),         // 1: other colours, same shape: reused
        ImageFrame({"#..", "..."}),         // 2: another shape
        ImageFrame({"...", "..."}),         // 3: nothing opaque
        ImageFrame({"#..", "..."}),         // 4: after an empty frame: never compared
        ImageFrame({"###", "###"}, false),  // 5: not transparent
        ImageFrame({"#..", "..."}),         // 6: compared with 4, the nearest non-empty shape
    };
    model->Animations.push_back(a);
    auto zpf = p.RoundTrip(*model, Layout(kLayoutScripts));
    const auto& frames = zpf->Animations[0].Frames;
    auto v = [&](size_t i) -> const FrameVariant& { return frames[i].Variants[0]; };
    EXPECT_FALSE(v(0).SameShape);
    EXPECT_EQ(Spans(v(0)), (std::vector<ShapeSpan>{{0, 0, 2}}));
    EXPECT_TRUE(v(1).SameShape);
    // A reused shape is stored empty and marked SameShape.
    EXPECT_TRUE(v(1).Shape.empty());
    EXPECT_EQ(v(1).FirstX, 0) << "the hot point stays";
    EXPECT_FALSE(v(2).SameShape);
    EXPECT_TRUE(v(3).Shape.empty());
    // With no opaque pixel, the hot point is -1,-1.
    EXPECT_EQ(v(3).FirstX, -1);
    EXPECT_EQ(v(3).FirstY, -1);
    EXPECT_FALSE(v(3).SameShape);
    EXPECT_FALSE(v(4).SameShape) << "the frame before has no opaque pixel";
    EXPECT_EQ(Spans(v(4)), (std::vector<ShapeSpan>{{0, 0, 1}}));
    EXPECT_TRUE(v(5).Shape.empty());
    // An opaque frame has no shape runs, and its first pixel is 0,0.
    EXPECT_EQ(v(5).FirstX, 0);
    EXPECT_EQ(v(5).FirstY, 0);
    EXPECT_FALSE(v(5).SameShape);
    EXPECT_TRUE(v(6).SameShape);

    // Written again, the reused shapes stay marked the same way.
    auto again = p.RoundTrip(*zpf, Layout(kLayoutIds));
    EXPECT_EQ(DescribeModel(*again, false)["animations"], DescribeModel(*zpf, false)["animations"]);
}

TEST(ModelFrames, StoredShapesAreTakenAsTheyAre) {
    ModelPlatform p;
    auto model = p.NewPackage();
    TZunaEvent a;
    a.Name = "A";
    a.Frames = {ImageFrame({"...", ".#."}), ImageFrame({"...", ".#."})};
    // A stored shape covering all of row 0, unlike the picture's single pixel on row 1.
    a.Frames[0].Variants[0].Shape = EncodeSpans({{0, 0, 3}});  // not the picture's shape
    a.Frames[1].Variants[0].Shape = EncodeSpans({{0, 0, 3}});
    model->Animations.push_back(a);
    auto zpf = p.RoundTrip(*model, Layout(kLayoutAlpha));
    for (const auto& f : zpf->Animations[0].Frames) {
        EXPECT_EQ(Spans(f.Variants[0]), (std::vector<ShapeSpan>{{0, 0, 3}}));
        EXPECT_FALSE(f.Variants[0].SameShape) << "no reuse test for stored shapes";
        EXPECT_EQ(f.Variants[0].FirstX, 1) << "the hot point comes from the picture";
        EXPECT_EQ(f.Variants[0].FirstY, 1);
    }
}

TEST(ModelFrames, MirrorAndFlipVariantsOnlyWhereTheAnimationTurns) {
    ModelPlatform p;
    auto model = p.NewPackage();
    AddScript(*model, 1, "Mirror", Mirror());
    TZunaEvent plain;
    plain.Name = "Plain";
    plain.Frames = {ImageFrame({"#o.", "..."})};
    TZunaEvent mirrored = plain;
    mirrored.Name = "Mirrored";
    // Only the second animation has the Mirror script in a slot.
    mirrored.Slots[2] = 1;
    model->Animations = {plain, mirrored};
    auto zpf = p.RoundTrip(*model);
    EXPECT_FALSE(zpf->Animations[0].Frames[0].Variants[kVariantMirror].Made);
    const TZunaFrame& f = zpf->Animations[1].Frames[0];
    ASSERT_TRUE(f.Variants[kVariantMirror].Made);
    EXPECT_FALSE(f.Variants[kVariantFlip].Made);
    const FrameVariant& m = f.Variants[kVariantMirror];
    // '#o.' mirrored is '.o#', so row 0 is opaque from x 1 to the end.
    EXPECT_EQ(Spans(m), (std::vector<ShapeSpan>{{1, 0, 3}}));
    EXPECT_EQ(m.FirstX, 1);
    std::vector<TColor32> pixels;
    m.Image.ReadPixels(pixels);
    // Row 0 reads white, blue, red; row 1 stays white.
    EXPECT_EQ(pixels, (std::vector<TColor32>{0xffffffff, 0xff0000ff, 0xffff0000, 0xffffffff,
                                             0xffffffff, 0xffffffff}));
}

TEST(ModelFrames, FlippedVariantsHaveTheirOwnShapesAndMarks) {
    ModelPlatform p;
    auto model = p.NewPackage();
    AddScript(*model, 1, "Flip", {Action(11)});
    TZunaEvent a;
    a.Name = "A";
    // Slot 0 runs the Flip script, so both frames get a flipped variant.
    a.Slots[0] = 1;
    a.Frames = {ImageFrame({"#..", "##."}), ImageFrame({"o..", "oo."})};
    model->Animations.push_back(a);
    auto zpf = p.RoundTrip(*model);
    const auto& frames = zpf->Animations[0].Frames;
    // Flipping '#..' over '##.' puts '##.' first, giving {0,0,2} and then {0,1,1}.
    EXPECT_EQ(Spans(frames[0].Variants[kVariantFlip]),
              (std::vector<ShapeSpan>{{0, 0, 2}, {0, 1, 1}}));
    // Frame 1 has the same opaque pixels in other colours, so both of its variants reuse frame 0's
    // shapes.
    EXPECT_TRUE(frames[1].Variants[kVariantFlip].SameShape);
    EXPECT_TRUE(frames[1].Variants[kVariantNormal].SameShape);
}

TEST(ModelFrames, OldestLayoutFrameActionsMarkFromTheirFrameOn) {
    ModelPlatform p;
    auto model = p.NewPackage();
    TZunaEvent a;
    a.Name = "A";
    a.Frames = {ImageFrame({"#."}), ImageFrame({"#."}), ImageFrame({".#"})};
    // Only frame 1 carries the Mirror action.
    a.Frames[1].Actions = Mirror();
    model->Animations.push_back(a);
    auto zpf = p.RoundTrip(*model, Layout(kLayoutInline));
    const auto& frames = zpf->Animations[0].Frames;
    EXPECT_FALSE(frames[0].Variants[kVariantMirror].Made);
    // Marking starts at frame 1 and carries on to the last frame.
    EXPECT_TRUE(frames[1].Variants[kVariantMirror].Made);
    EXPECT_TRUE(frames[2].Variants[kVariantMirror].Made);
    EXPECT_FALSE(frames[1].Variants[kVariantMirror].SameShape) << "frame 0 has no mirror shape";
    // The frame's inline actions become script 1.
    EXPECT_EQ(frames[1].ScriptId, 1);
    EXPECT_EQ(zpf->ScriptById(1)->Description, "Script for animation A");
}

TEST(ModelFrames, TwoByteImagesShareAnEarlierImage) {
    ModelPlatform p;
    auto model = p.NewPackage();
    TZunaEvent first;
    first.Name = "First";
    first.Frames = {ImageFrame({"#."}), ImageFrame({"o."})};
    TZunaEvent second;
    second.Name = "Second";
    TZunaFrame shared;
    shared.Transparent = 0;
    // Index 0 names the first image decoded in the package: frame 0 of First.
    shared.SharedImage = 0;
    TZunaFrame own = ImageFrame({"oo"});
    TZunaFrame sharedLater = shared;
    // Index 2 counts First's two images and then Second's own frame, so it names 'oo'.
    sharedLater.SharedImage = 2;
    second.Frames = {shared, own, sharedLater};
    model->Animations = {first, second};
    for (int16_t layout : kLayouts) {
        SCOPED_TRACE(layout);
        auto zpf = p.RoundTrip(*model, Layout(layout));
        const auto& frames = zpf->Animations[1].Frames;
        ASSERT_EQ(frames.size(), 3u);
        std::vector<TColor32> pixels;
        frames[0].Variants[0].Image.ReadPixels(pixels);
        EXPECT_EQ(pixels, (std::vector<TColor32>{0xffff0000, 0xffffffff}));
        EXPECT_EQ(frames[0].SharedImage, 0);
        EXPECT_FALSE(frames[0].Variants[0].Image.Transparent) << "the frame's own flags";
        frames[2].Variants[0].Image.ReadPixels(pixels);
        EXPECT_EQ(pixels, (std::vector<TColor32>{0xff0000ff, 0xff0000ff}));
    }
    // An index past the images decoded so far ends the load.
    model->Animations[1].Frames[0].SharedImage = 3;
    // When frame 0 of Second is read, only images 0 and 1 exist.
    auto broken = p.RoundTrip(*model);
    EXPECT_EQ(broken->Animations.size(), 1u);
    // Everything after the failing animation is lost, the variables included.
    EXPECT_TRUE(broken->Variables.empty());
}

TEST(ModelFrames, UnreadableBitmapsAreEmptyImages) {
    MemoryStream body;
    // One animation written field by field, loaded below as the scripts layout.
    WriteInt32(body, 1);
    WriteString(body, "A");
    for (int i = 0; i < 4; ++i) WriteInt16(body, 1);
    WriteInt16(body, 0);
    WriteByte(body, 0);
    WriteString(body, "");
    WriteInt16(body, 0);
    WriteInt32(body, 0);
    WriteInt32(body, 0);
    WriteInt32(body, 0);  // no slots
    WriteInt32(body, 2);  // frames
    // Neither image is a readable bitmap: one is five raw bytes, the other compressed bytes too
    // short to be a bitmap.
    for (const Bytes& image : {Bytes{1, 2, 3, 4, 5}, CompressBuffer((const uint8_t*)"BMxx", 4,
                                                                    CompressionLevel::Fastest)}) {
        WriteInt16(body, kFrameImage);
        WriteInt16(body, 0);
        WriteInt16(body, 0);
        WriteInt16(body, 7);
        WriteInt32(body, static_cast<int32_t>(image.size()));
        body.Write(image.data(), image.size());
        WriteByte(body, 1);
        WriteByte(body, 0);
        WriteByte(body, 0);
        WriteByte(body, 0);
        WriteInt32(body, 5);
        WriteInt32(body, 6);
        WriteInt16(body, 7);
        WriteInt32(body, 0);  // sound references
        WriteInt32(body, 4);  // script id
    }
    WriteInt32(body, 0);
    ModelPlatform p;
    auto zpf = p.Load(RawPackage().Add(kLayoutScripts, body).Compressed());
    ASSERT_EQ(zpf->Animations.size(), 1u);
    for (const auto& f : zpf->Animations[0].Frames) {
        // An unreadable image loads as empty, with no hot point and no shape, but the rest of the
        // frame is still read.
        EXPECT_EQ(f.Variants[0].Image.Width(), 0);
        EXPECT_EQ(f.Variants[0].FirstX, -1);
        EXPECT_TRUE(f.Variants[0].Shape.empty());
        EXPECT_EQ(f.Stored32[1], 6);
        EXPECT_EQ(f.ScriptId, 4);
    }
    EXPECT_EQ(zpf->Variables.size(), 36u) << "the load went on to the end";
}
