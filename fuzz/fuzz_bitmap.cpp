// Alpha bitmaps and Windows bitmap files from untrusted bytes: loading,
// shapes, turning, drawing and writing back must never read outside a buffer.
#include <cstddef>
#include <cstdint>

#include "image/WindowsBitmap.h"
#include "image/kvBitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vz;
    if (size < 1) return 0;
    uint8_t mode = data[0];
    ++data;
    --size;
    TKVBitmap bmp;
    if (mode & 1) {
        if (!bmp.LoadFromBitmapFile(data, size, (mode & 2) != 0)) return 0;
    } else {
        MemoryStream s(Bytes(data, data + size));
        try {
            bmp.LoadFromStream(s);
        } catch (const EStreamReadError&) {
            return 0;
        }
    }
    // Keep the work per input bounded.
    if (static_cast<size_t>(bmp.Width()) * bmp.Height() > (size_t(1) << 22)) return 0;
    bmp.Transparent = true;
    bmp.TransparentColor = 0xff000000u;
    MemoryStream spans;
    bmp.ComputeShape(spans, false);
    TKVBitmap mirrored(bmp);
    mirrored.MirrorHorizontal();
    mirrored.FlipVertical();
    mirrored.ComputeShape(spans, (mode & 4) != 0);
    TBitmap32 surface;
    mirrored.DrawTo(surface, (mode & 8) != 0);
    mirrored.BlendFrom(1, 1, bmp);
    MemoryStream out;
    bmp.SaveToStream(out);
    WindowsBitmap win;
    bmp.AssignToBitmap(win);
    BitmapToRegion(win, 0);
    return 0;
}
