/*
 * Tests CutOutFrame, which masks a frame by an encoded span list into an opaque bitmap, and
 * ContactSheet, which lays pictures out in a grid of equal cells.
 */
#include <gtest/gtest.h>

#include "image/FrameSheet.h"

using namespace vz;

TEST(FrameSheet, CutOutKeepsOnlyTheShape) {
    TBitmap32 src(3, 2);
    for (int i = 0; i < 6; ++i) src.Bits()[i] = 0x00102030u + i;  // alpha 0 everywhere
    TKVBitmap frame;
    frame.Assign(src);
    Bytes shape = EncodeSpans({{1, 0, 3}, {0, 1, 1}});
    // Spans are {x, y, end x}, end exclusive; inside pixels get alpha 0xff, outside pixels become
    // 0.
    TBitmap32 cut = CutOutFrame(frame, &shape);
    EXPECT_EQ(cut.Pixels(),
              (std::vector<TColor32>{0, 0xff102031u, 0xff102032u, 0xff102033u, 0, 0}));
    TBitmap32 whole = CutOutFrame(frame, nullptr);
    EXPECT_EQ(whole.Pixel(2, 1), 0xff102035u);
    Bytes wild = EncodeSpans({{2, 5, 9}, {1, 1, 60}});  // runs outside the picture are clipped
    EXPECT_EQ(CutOutFrame(frame, &wild).Pixel(2, 1), 0xff102035u);
}

TEST(FrameSheet, ContactSheetPlacesCellsInAGrid) {
    std::vector<TBitmap32> pics;
    for (int i = 0; i < 3; ++i) {
        TBitmap32 p(2 + i, 2);
        p.Clear(0xff000000u | static_cast<uint32_t>(i + 1));
        pics.push_back(p);
    }
    // Cells take the largest size, 4 × 2; two columns with 1-pixel gaps give pitches of 5 across
    // and 3 down.
    TBitmap32 sheet = ContactSheet(pics, 2, 1);
    EXPECT_EQ(sheet.Width(), 1 + 2 * (4 + 1));
    EXPECT_EQ(sheet.Height(), 1 + 2 * (2 + 1));
    EXPECT_EQ(sheet.Pixel(1, 1), 0xff000001u);
    EXPECT_EQ(sheet.Pixel(6, 1), 0xff000002u);
    EXPECT_EQ(sheet.Pixel(1, 4), 0xff000003u);
    EXPECT_EQ(sheet.Pixel(0, 0) >> 24, 0xffu);  // background is opaque
    EXPECT_TRUE(ContactSheet({}).Empty());
}
