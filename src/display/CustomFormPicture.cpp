/*
 * Turns a stored form picture into images and a window shape. DecodeFormPicture dispatches on the
 * stored format and passes each decoded bitmap through ImageFromBitmap. RegionOutside then scans
 * the resulting image row by row for pixels whose colour differs from a key colour.
 */
#include "display/CustomFormPicture.h"

#include "image/GifPicture.h"
#include "image/JpegPicture.h"

namespace vz {

// Gives an empty image when the bitmap is empty or its pixel count differs from width × height
// (e.g. 99 pixels for 10 × 10).
Image ImageFromBitmap(const WindowsBitmap& bitmap) {
    if (bitmap.Empty() || bitmap.pixels.size() != size_t(bitmap.width) * size_t(bitmap.height)) return {};
    std::vector<Argb> pixels = bitmap.pixels;
    return Image(bitmap.width, bitmap.height, std::move(pixels));
}

FormPicture DecodeFormPicture(const TMyFormBackground& stored) {
    FormPicture out;
    switch (stored.Format) {
        case TMyFormBackground::kGif: {
            GifPicture gif;
            if (!DecodeGif(stored.Data, gif)) break;
            out.still = ImageFromBitmap(gif.First());
            out.loops = gif.loops;
            // A single-frame GIF leaves frames empty, so Animated() is false.
            if (gif.frames.size() > 1) {
                for (const GifFrame& f : gif.frames) out.frames.push_back({ImageFromBitmap(f.bitmap), f.delayMs});
            }
            break;
        }
        case TMyFormBackground::kBitmap: {
            WindowsBitmap bmp;
            if (DecodeWindowsBitmap(stored.Data, bmp)) out.still = ImageFromBitmap(bmp);
            break;
        }
        case TMyFormBackground::kJpeg: {
            WindowsBitmap bmp;
            if (DecodeJpeg(stored.Data, bmp)) out.still = ImageFromBitmap(bmp);
            break;
        }
        default:
            break;
    }
    return out;
}

Region RegionOutside(const Image& picture, Argb key) {
    constexpr Argb kColorBits = 0x00FFFFFFu;
    if (picture.IsEmpty()) return Region::Full();
    std::vector<Span> spans;
    // Colours are compared with the alpha bits masked off.
    const Argb k = key & kColorBits;
    for (int32_t y = 0; y < picture.Height(); ++y) {
        int32_t x = 0;
        while (x < picture.Width()) {
            while (x < picture.Width() && (picture.Pixel(x, y) & kColorBits) == k) ++x;
            int32_t start = x;
            while (x < picture.Width() && (picture.Pixel(x, y) & kColorBits) != k) ++x;
            if (x > start) spans.push_back({start, x, y});
        }
    }
    if (spans.empty()) return Region::Full();
    return Region::FromSpans(std::move(spans));
}

}  // namespace vz
