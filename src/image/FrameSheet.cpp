/*
 * Turns frames into pictures a person can look at: CutOutFrame draws the frame into a 32-bit
 * bitmap clipped to maxWidth x maxHeight and copies pixels into a same-size result with their
 * alpha forced opaque, either all of them or only those covered by the decoded shape spans.
 * ContactSheet sizes a grid from the largest picture, paints a checkerboard over the whole sheet
 * and then blends each picture onto the top-left of its cell.
 */
#include "image/FrameSheet.h"

#include <algorithm>

namespace vz {

TBitmap32 CutOutFrame(const TKVBitmap& image, const Bytes* shape, int maxWidth, int maxHeight) {
    TBitmap32 pixels;
    image.DrawClipped(pixels, maxWidth, maxHeight);
    TBitmap32 out(pixels.Width(), pixels.Height());
    if (out.Empty()) return out;
    if (!shape) {
        for (size_t i = 0; i < pixels.Pixels().size(); ++i)
            out.Bits()[i] = pixels.Bits()[i] | 0xff000000u;
        return out;
    }
    for (const ShapeSpan& s : DecodeSpans(*shape)) {
        // Spans are clipped to the bottom and right edges of the drawn picture, so a shape larger
        // than the clipped frame is cut to it.
        if (s.y >= out.Height()) continue;
        int end = std::min<int>(s.xEnd, out.Width());
        for (int x = s.xStart; x < end; ++x) out.SetPixel(x, s.y, pixels.Pixel(x, s.y) | 0xff000000u);
    }
    return out;
}

TBitmap32 ContactSheet(const std::vector<TBitmap32>& pictures, int columns, int gap) {
    int cellW = 0, cellH = 0;
    for (const TBitmap32& p : pictures) {
        cellW = std::max(cellW, p.Width());
        cellH = std::max(cellH, p.Height());
    }
    TBitmap32 sheet;
    if (pictures.empty() || cellW == 0 || cellH == 0) return sheet;
    // Columns are clamped to between 1 and the number of pictures, and rows round up: 10 pictures
    // of at most 32 x 20 with columns 8 and gap 4 give 2 rows and a sheet 4 + 8 * 36 = 292 wide
    // and 4 + 2 * 24 = 52 high.
    columns = std::max(1, std::min<int>(columns, static_cast<int>(pictures.size())));
    int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
    sheet.SetSize(gap + columns * (cellW + gap), gap + rows * (cellH + gap));
    for (int y = 0; y < sheet.Height(); ++y)
        for (int x = 0; x < sheet.Width(); ++x)
            sheet.SetPixel(x, y, ((x / 8 + y / 8) & 1) ? 0xffe0e0e0u : 0xffffffffu);
    for (size_t i = 0; i < pictures.size(); ++i) {
        int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        pictures[i].DrawTo(sheet, gap + col * (cellW + gap), gap + row * (cellH + gap),
                           DrawMode::Blend);
    }
    return sheet;
}

}  // namespace vz
