/*
 * Encodes RGBA frames into an in-memory animated GIF using giflib. BuildPalette counts the opaque
 * colours of every frame and keeps them as they are when they fit; otherwise it median-cuts them
 * into boxes and replaces each box with its weighted average. EncodeAnimatedGif reserves the index
 * just after the palette for transparency and writes one global 256-entry map. It adds an optional
 * loop extension, then writes each frame as a control block plus a full-canvas image, mapping
 * opaque pixels to their nearest entry. Bytes reach the result vector through AppendBytes, and a
 * scope guard releases giflib's handle and map if any step throws.
 */
#include "GifWriter.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <unordered_map>

namespace zpf {

namespace {

// Alpha is the top byte: 0x80RRGGBB counts as drawn, 0x7FRRGGBB as background.
constexpr uint32_t kOpaqueAlpha = 128;

bool IsOpaque(uint32_t argb) {
    return (argb >> 24) >= kOpaqueAlpha;
}
// c selects red, green or blue from bits 16, 8 or 0; Channel(0x123456, 1) is 0x34.
int Channel(uint32_t rgb, int c) {
    return int((rgb >> (16 - 8 * c)) & 0xff);
}

// One distinct RGB value and how many opaque pixels across all frames have it.
struct ColorCount {
    uint32_t rgb;
    uint64_t count;
};

// A group of colours in median cut; widest and range are meaningful only after Measure, and every
// box built by BuildPalette holds at least one colour.
struct Box {
    std::vector<ColorCount> colors;
    int widest = 0;  // channel with the largest range
    int range = 0;

    // range starts at -1, so the first channel always wins, and a later channel replaces it only
    // with a strictly larger spread: on ties red is preferred to green, and green to blue.
    void Measure() {
        std::array<int, 3> lo{255, 255, 255}, hi{0, 0, 0};
        for (const auto& c : colors)
            for (int ch = 0; ch < 3; ++ch) {
                lo[ch] = std::min(lo[ch], Channel(c.rgb, ch));
                hi[ch] = std::max(hi[ch], Channel(c.rgb, ch));
            }
        range = -1;
        for (int ch = 0; ch < 3; ++ch)
            if (hi[ch] - lo[ch] > range) range = hi[ch] - lo[ch], widest = ch;
    }
    // Count-weighted mean per channel, rounded half up by adding total / 2: one pixel of red 10
    // and three of red 0 give (10 + 2) / 4 = 3.
    uint32_t Average() const {
        uint64_t sum[3] = {}, total = 0;
        for (const auto& c : colors) {
            for (int ch = 0; ch < 3; ++ch) sum[ch] += uint64_t(Channel(c.rgb, ch)) * c.count;
            total += c.count;
        }
        uint32_t rgb = 0;
        for (int ch = 0; ch < 3; ++ch) rgb = rgb << 8 | uint32_t((sum[ch] + total / 2) / total);
        return rgb;
    }
};

// Squared RGB distance; the strict comparison keeps the lowest index on ties.
uint8_t Nearest(const std::vector<uint32_t>& palette, uint32_t rgb) {
    int best = 0;
    int bestDistance = 1 << 30;
    for (size_t i = 0; i < palette.size(); ++i) {
        int d = 0;
        for (int ch = 0; ch < 3; ++ch) {
            int diff = Channel(palette[i], ch) - Channel(rgb, ch);
            d += diff * diff;
        }
        if (d < bestDistance) bestDistance = d, best = int(i);
    }
    return uint8_t(best);
}

// giflib output callback: UserData is the vector handed to EGifOpen, and returning size reports
// every byte as written.
int AppendBytes(GifFileType* gif, const GifByteType* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + size);
    return size;
}

void Check(int result, GifFileType* gif, const char* what) {
    if (result == GIF_ERROR) {
        const char* reason = GifErrorString(gif ? gif->Error : 0);
        throw EGifWriteError(std::string(what) + ": " + (reason ? reason : "unknown error"));
    }
}

}  // namespace

// Alpha is masked off, so one colour at different opaque alphas merges. A small set is returned
// sorted, so the result does not depend on hash order; with no opaque pixels it is empty.
std::vector<uint32_t> BuildPalette(const std::vector<GifFrame>& frames, size_t maxColors) {
    std::unordered_map<uint32_t, uint64_t> histogram;
    for (const auto& f : frames)
        for (uint32_t p : f.image.pixels)
            if (IsOpaque(p)) ++histogram[p & 0xffffff];
    std::vector<uint32_t> palette;
    if (histogram.size() <= maxColors) {
        for (const auto& [rgb, n] : histogram) palette.push_back(rgb);
        std::sort(palette.begin(), palette.end());
        return palette;
    }
    std::vector<Box> boxes(1);
    for (const auto& [rgb, n] : histogram) boxes[0].colors.push_back({rgb, n});
    boxes[0].Measure();
    // Splits the box with the largest spread until maxColors boxes exist or none can be split.
    while (boxes.size() < maxColors) {
        auto it = std::max_element(boxes.begin(), boxes.end(),
                                   [](const Box& a, const Box& b) { return a.range < b.range; });
        // A range of 0 means the widest box holds one colour, so no box can split any further.
        if (it->range <= 0 || it->colors.size() < 2) break;
        int ch = it->widest;
        std::sort(it->colors.begin(), it->colors.end(),
                  [ch](const ColorCount& a, const ColorCount& b) {
                      return Channel(a.rgb, ch) < Channel(b.rgb, ch);
                  });
        uint64_t total = 0, half = 0;
        for (const auto& c : it->colors) total += c.count;
        // cut starts at 1 and stops at size - 1, so both halves are non-empty. With counts 5,1,1,1
        // it stops at 1, giving {5} and {1,1,1}. With 1,1,1,5 it runs to 3, giving {1,1,1} and
        // {5}.
        size_t cut = 1;
        for (; cut < it->colors.size() - 1; ++cut) {
            half += it->colors[cut - 1].count;
            if (half * 2 >= total) break;
        }
        Box upper;
        upper.colors.assign(it->colors.begin() + long(cut), it->colors.end());
        it->colors.resize(cut);
        it->Measure();
        upper.Measure();
        boxes.push_back(std::move(upper));
    }
    // Box order, not sorted order, fixes the palette indices here.
    for (const auto& b : boxes) palette.push_back(b.Average());
    return palette;
}

std::vector<uint8_t> EncodeAnimatedGif(uint32_t width, uint32_t height,
                                       const std::vector<GifFrame>& frames, uint32_t plays) {
    if (frames.empty()) throw EGifWriteError("the animation has no picture frames");
    // GIF stores both sizes in 16-bit fields.
    if (width == 0 || height == 0 || width > 0xffff || height > 0xffff)
        throw EGifWriteError("unusable picture size");
    // At most 255 colours, so transparentIndex (the palette size, e.g. 40 for 40 colours) still
    // fits in the map.
    std::vector<uint32_t> palette = BuildPalette(frames, 255);
    const uint8_t transparentIndex = uint8_t(palette.size());
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    if (!map) throw EGifWriteError("out of memory");
    // Entries past the palette, the transparent slot included, are black.
    for (int i = 0; i < 256; ++i) {
        uint32_t rgb = size_t(i) < palette.size() ? palette[size_t(i)] : 0;
        map->Colors[i] = {GifByteType(rgb >> 16), GifByteType(rgb >> 8), GifByteType(rgb)};
    }

    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, AppendBytes, &error);
    // The guard below does not exist yet, so the map must be freed here.
    if (!gif) {
        GifFreeMapObject(map);
        throw EGifWriteError("out of memory");
    }
    // On a throw this discards the half-written GIF and frees the map. On success gif is cleared
    // first, so the file is closed only once.
    struct Closer {
        GifFileType* gif;
        ColorMapObject* map;
        ~Closer() {
            if (gif) EGifCloseFile(gif, nullptr);
            GifFreeMapObject(map);
        }
    } closer{gif, map};

    // Selects GIF89, which the extensions below need.
    EGifSetGifVersion(gif, true);
    Check(EGifPutScreenDesc(gif, int(width), int(height), 8, transparentIndex, map), gif,
          "screen descriptor");
    if (plays != 1) {
        // Browsers read the loop count as repetitions after the first play.
        uint16_t loops = plays == 0 ? 0 : uint16_t(std::min<uint32_t>(plays - 1, 0xffff));
        // The 11-byte identifier is written without its terminating NUL. The sub-block is 1
        // followed by the little-endian count.
        const GifByteType app[] = "NETSCAPE2.0";
        const GifByteType loop[] = {1, GifByteType(loops & 0xff), GifByteType(loops >> 8)};
        Check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), gif, "loop extension");
        Check(EGifPutExtensionBlock(gif, 11, app), gif, "loop extension");
        Check(EGifPutExtensionBlock(gif, 3, loop), gif, "loop extension");
        Check(EGifPutExtensionTrailer(gif), gif, "loop extension");
    }

    // Shared by all frames, so each distinct colour is searched in the palette once.
    std::unordered_map<uint32_t, uint8_t> cache;
    std::vector<GifPixelType> line(width);
    for (const auto& frame : frames) {
        GraphicsControlBlock gcb{};
        // Restoring to background keeps transparent pixels from showing the previous frame.
        gcb.DisposalMode = DISPOSE_BACKGROUND;
        gcb.DelayTime = frame.delay;
        gcb.TransparentColor = transparentIndex;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext), gif, "frame timing");
        // Every frame covers the whole canvas at 0,0 and uses the global map.
        Check(EGifPutImageDesc(gif, 0, 0, int(width), int(height), false, nullptr), gif,
              "frame descriptor");
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                // Outside a smaller frame image the pixel is 0, hence background; a larger image
                // is cropped to the canvas.
                uint32_t p =
                    x < frame.image.width && y < frame.image.height ? frame.image.At(x, y) : 0;
                if (!IsOpaque(p)) {
                    line[x] = transparentIndex;
                    continue;
                }
                uint32_t rgb = p & 0xffffff;
                auto hit = cache.find(rgb);
                if (hit == cache.end()) hit = cache.emplace(rgb, Nearest(palette, rgb)).first;
                line[x] = hit->second;
            }
            Check(EGifPutLine(gif, line.data(), int(width)), gif, "frame pixels");
        }
    }
    // Closing writes the trailer; the guard is cleared first, so a failure here is not followed by
    // a second close.
    int closeError = 0;
    closer.gif = nullptr;
    if (EGifCloseFile(gif, &closeError) == GIF_ERROR) {
        const char* reason = GifErrorString(closeError);
        throw EGifWriteError(std::string("cannot finish the GIF: ") + (reason ? reason : "error"));
    }
    return bytes;
}

}  // namespace zpf
