/*
 * Decodes a GIF held in memory through giflib, which pulls bytes from a Reader by way of
 * ReadInput. Each image is painted onto a persistent logical-screen canvas. A full copy of that
 * canvas becomes one frame, and only then is the image's disposal applied, so the disposal shapes
 * the next frame. The graphics control read by ReadExtension applies only to the image right after
 * it. Caps on decoded and kept pixels cut long or huge animations short but keep the frames
 * already made.
 */
#include "image/GifPicture.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <gif_lib.h>

namespace vz {

namespace {

// Composed frames kept per picture, in pixels: a long animation is cut where
// its frames would together take more (64 MiB of pixels).
constexpr uint64_t kMaxGifAnimationPixels = uint64_t(16) << 20;
// Pixels decoded per picture, composed or not: bounds the work a small file
// with huge frames can ask for.
constexpr uint64_t kMaxGifDecodedPixels = uint64_t(4) * kMaxPicturePixels;

// The Netscape loop sub-block's length byte must cover the id byte 1 and the two little-endian
// loop-count bytes.
constexpr int kNetscapeLoopBlock = 3;  // sub-block: 1, loop count low, high
// GIF delays count hundredths of a second: a delay of 7 gives 70 ms.
constexpr int kGifDelayUnitMs = 10;

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

// Copies at most what remains, so pos never passes size; a short count at the end lets giflib
// report the truncation.
int ReadInput(GifFileType* gif, GifByteType* buf, int len) {
    auto* r = static_cast<Reader*>(gif->UserData);
    if (len <= 0) return 0;
    size_t n = std::min(static_cast<size_t>(len), r->size - r->pos);
    std::memcpy(buf, r->data + r->pos, n);
    r->pos += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* g) const {
        int err = 0;
        DGifCloseFile(g, &err);
    }
};

// Graphics control of the next image.
struct Control {
    // The defaults mean no disposal, no delay and no transparent index; they are restored after
    // each image.
    int disposal = DISPOSAL_UNSPECIFIED;
    int delayMs = 0;
    int transparent = NO_TRANSPARENT_COLOR;
};

uint32_t ColorOf(const ColorMapObject* map, int index) {
    // An index outside the colour map gives 0, the same fully transparent value the canvas starts
    // with.
    if (!map || index < 0 || index >= map->ColorCount) return 0;  // undefined: transparent
    const GifColorType& c = map->Colors[index];
    return 0xFF000000u | (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
}

// Reads the extension blocks after DGifGetExtension; false on a read error.
bool ReadExtension(GifFileType* gif, Control& next, int32_t& loops) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
    bool netscape = false;
    bool first = true;
    while (block) {
        // Only the first block of a graphics control extension holds the control; block[0] is its
        // length byte.
        if (code == GRAPHICS_EXT_FUNC_CODE && first) {
            GraphicsControlBlock gcb;
            if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
                next.disposal = gcb.DisposalMode;
                next.delayMs = gcb.DelayTime * kGifDelayUnitMs;
                next.transparent = gcb.TransparentColor;
            }
        } else if (code == APPLICATION_EXT_FUNC_CODE) {
            if (first) {
                // The first application block names the application; only the two animation
                // identifiers enable reading a loop count from the sub-blocks that follow.
                netscape = block[0] >= 11 && (std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 ||
                                              std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);
            } else if (netscape && block[0] >= kNetscapeLoopBlock && block[1] == 1) {
                // Little-endian: bytes 1, 0x10, 0x00 give 16 loops; a later block overwrites an
                // earlier one.
                loops = block[2] | (block[3] << 8);
            }
        }
        first = false;
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    }
    return true;
}

}  // namespace

bool DecodeGif(const uint8_t* data, size_t size, GifPicture& out) {
    // Resets the output so every failure leaves an empty picture.
    out = GifPicture();
    // Anything shorter than the six-byte GIF signature is refused before giflib is opened.
    if (!data || size < 6) return false;
    Reader reader{data, size};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, ReadInput, &error));
    if (!gif) return false;
    const int sw = gif->SWidth;
    const int sh = gif->SHeight;
    const uint64_t screenPixels = uint64_t(sw) * uint64_t(sh);
    if (screenPixels == 0 || screenPixels > kMaxPicturePixels) return false;

    // The screen starts fully transparent; the GIF's background colour is not used.
    std::vector<uint32_t> canvas(screenPixels, 0);
    std::vector<uint32_t> saved;  // for "restore previous"
    std::vector<GifPixelType> line;
    Control next;
    int32_t loops = 1;
    uint64_t kept = 0;
    uint64_t decoded = 0;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) break;
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            if (!ReadExtension(gif.get(), next, loops)) break;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) break;
        const GifImageDesc& d = gif->Image;
        const uint64_t framePixels = uint64_t(d.Width) * uint64_t(d.Height);
        decoded += framePixels;
        // decoded counts each image's declared area even off-screen, and kept counts one
        // full-screen copy per frame. On a 1000 x 1000 screen, the seventeenth frame would take
        // kept to 17,000,000, which is over 16 << 20, so 16 frames are kept.
        if (decoded > kMaxGifDecodedPixels || kept + screenPixels > kMaxGifAnimationPixels) break;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        Control ctl = next;
        next = Control();
        // Snapshot taken before this image paints, so restoring it undoes the image.
        if (ctl.disposal == DISPOSE_PREVIOUS) saved = canvas;

        line.assign(static_cast<size_t>(std::max(d.Width, 0)), 0);
        // Interlaced images store rows in four passes.
        static constexpr int kPassStart[4] = {0, 4, 2, 1};
        static constexpr int kPassStep[4] = {8, 8, 4, 2};
        const int passes = d.Interlace ? 4 : 1;
        bool ok = true;
        for (int pass = 0; pass < passes && ok; ++pass) {
            int y0 = d.Interlace ? kPassStart[pass] : 0;
            int step = d.Interlace ? kPassStep[pass] : 1;
            for (int y = y0; y < d.Height; y += step) {
                // Every row is read, even rows off the screen, because the decoder's stream must
                // advance row by row.
                if (DGifGetLine(gif.get(), line.data(), d.Width) == GIF_ERROR) {
                    ok = false;
                    break;
                }
                int sy = d.Top + y;
                if (sy < 0 || sy >= sh) continue;
                uint32_t* row = canvas.data() + size_t(sy) * size_t(sw);
                for (int x = 0; x < d.Width; ++x) {
                    int sx = d.Left + x;
                    if (sx < 0 || sx >= sw) continue;
                    // A transparent index leaves the pixel from the earlier frames showing
                    // through.
                    if (line[size_t(x)] == ctl.transparent) continue;
                    row[sx] = ColorOf(map, line[size_t(x)]);
                }
            }
        }
        // A broken first frame still shows what it held; later ones end the animation.
        if (!ok && !out.frames.empty()) break;
        GifFrame frame;
        frame.bitmap.width = sw;
        frame.bitmap.height = sh;
        frame.bitmap.bitsPerPixel = 8;
        frame.bitmap.pixels = canvas;
        // Short delays are raised to kMinGifDelayMs.
        frame.delayMs = std::max(ctl.delayMs, kMinGifDelayMs);
        out.frames.push_back(std::move(frame));
        kept += screenPixels;
        if (!ok) break;

        // Clearing uses the image's rectangle clipped to the screen and sets it to transparent.
        if (ctl.disposal == DISPOSE_BACKGROUND) {
            for (int y = std::max(0, d.Top); y < std::min(sh, d.Top + d.Height); ++y)
                for (int x = std::max(0, d.Left); x < std::min(sw, d.Left + d.Width); ++x)
                    canvas[size_t(y) * size_t(sw) + size_t(x)] = 0;
        } else if (ctl.disposal == DISPOSE_PREVIOUS && saved.size() == canvas.size()) {
            canvas = saved;
        }
    }
    if (out.frames.empty()) return false;
    out.loops = loops;
    return true;
}

}  // namespace vz
