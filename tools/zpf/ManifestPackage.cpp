// A compiled manifest's pictures stored for a layout, and the package bytes.
#include <map>
#include <memory>
#include <optional>

#include "Manifest.h"
#include "expr/uZunaVariable.h"
#include "image/Bitmap32.h"
#include "image/ShapeSpans.h"
#include "image/kvBitmap.h"
#include "package/ActionCodes.h"
#include "package/PackageWriter.h"
#include "package/uZPF.h"

namespace zpf {

namespace {

vz::TZPFExeAction CallScript(int32_t scriptId) {
    vz::TZPFExeAction action;
    action.name = std::string(vz::ActionName(vz::CodeOf(vz::ActionCode::RunScript)));
    action.code = vz::CodeOf(vz::ActionCode::RunScript);
    action.flag = 1;
    vz::MemoryStream params;
    vz::WriteInt32(params, 0);  // an integer item
    vz::WriteInt32(params, scriptId);
    action.params = params.TakeData();
    return action;
}

bool AlphaLayout(int layout) {
    return layout == vz::kLayoutAlpha || layout == vz::kLayoutIds;
}

// The frame picture; the writer stores it as the layout wants (an alpha
// bitmap, or a compressed bitmap file in the older layouts).
vz::TKVBitmap FrameImage(const vz::TZunaFrame& frame, const RgbaImage& image) {
    vz::TBitmap32 surface(int(image.width), int(image.height));
    std::copy(image.pixels.begin(), image.pixels.end(), surface.Bits());
    vz::TKVBitmap bitmap;
    bitmap.Assign(surface);
    bitmap.Transparent = frame.Transparent != 0;
    bitmap.TransparentColor = vz::Color32(frame.TransparentColor);
    bitmap.Pack();
    return bitmap;
}

// The opaque runs of a transparent frame, as the newer layouts store them.
vz::Bytes ShapeOf(const vz::TZunaFrame& frame, const RgbaImage& image) {
    vz::Bytes spans;
    if (!frame.Transparent) return spans;
    const uint32_t stored = frame.TransparentColor;
    const uint32_t key =
        0xff000000u | (stored & 0xff) << 16 | (stored & 0xff00) | (stored >> 16 & 0xff);
    for (uint32_t y = 0; y < image.height; ++y) {
        uint32_t x = 0;
        while (x < image.width) {
            while (x < image.width && image.At(x, y) == key) ++x;
            if (x == image.width) break;
            uint32_t start = x;
            while (x < image.width && image.At(x, y) != key) ++x;
            vz::AppendSpan(spans, uint16_t(start), uint16_t(y), uint16_t(x));
        }
    }
    return spans;
}

// Frames with the very same pixels store their image once; later ones refer
// to it by its position in the package's image list.
class ImageTable {
public:
    int32_t Find(const RgbaImage& image) const {
        auto range = byHash_.equal_range(Hash(image));
        for (auto it = range.first; it != range.second; ++it) {
            const RgbaImage& other = *images_[size_t(it->second)];
            if (other.width == image.width && other.height == image.height &&
                other.pixels == image.pixels)
                return it->second;
        }
        return -1;
    }
    void Add(const RgbaImage& image) {
        byHash_.emplace(Hash(image), int32_t(images_.size()));
        images_.push_back(&image);
    }

private:
    static uint64_t Hash(const RgbaImage& image) {
        uint64_t h = 1469598103934665603ull ^ image.width ^ (uint64_t(image.height) << 20);
        for (uint32_t p : image.pixels) h = (h ^ p) * 1099511628211ull;
        return h;
    }
    std::multimap<uint64_t, int32_t> byHash_;
    std::vector<const RgbaImage*> images_;
};

void StoreFrame(vz::TZunaFrame& frame, const RgbaImage& image, int layout, ImageTable& images) {
    frame.Actions.clear();
    if (layout == vz::kLayoutInline && frame.ScriptId >= 0)
        frame.Actions = {CallScript(frame.ScriptId)};
    frame.SharedImage = -1;
    frame.Variants = {};
    if (frame.Kind != kFrameImage) return;
    int32_t shared = images.Find(image);
    if (shared >= 0 && shared <= 0xffff) {
        frame.SharedImage = shared;
    } else {
        images.Add(image);
    }
    vz::FrameVariant& normal = frame.Variants[vz::kVariantNormal];
    normal.Image = FrameImage(frame, image);
    normal.Made = true;
    if (AlphaLayout(layout)) normal.Shape = ShapeOf(frame, image);
}

}  // namespace

void StorePictures(CompiledPackage& compiled, int layout) {
    ImageTable images;
    auto& animations = compiled.model->Animations;
    for (size_t i = 0; i < animations.size(); ++i) {
        vz::TZunaEvent& animation = animations[i];
        animation.SlotActions.clear();
        if (layout == vz::kLayoutInline) {
            for (int32_t id : animation.Slots) {
                vz::TZPFExeAction none;  // code -1, "[none]": an empty slot
                animation.SlotActions.push_back(id >= 0 ? CallScript(id) : none);
            }
        }
        // A frame whose shape repeats the nearest earlier shape stores none:
        // the loader computes it and marks it the same, so playback keeps the
        // window region. The loader compares only when the frame before has
        // an opaque pixel (a document frame or a fully clear one has none).
        std::optional<vz::Bytes> lastShape;
        for (size_t k = 0; k < animation.Frames.size(); ++k) {
            vz::TZunaFrame& frame = animation.Frames[k];
            StoreFrame(frame, compiled.pictures[i][k], layout, images);
            vz::Bytes& shape = frame.Variants[vz::kVariantNormal].Shape;
            if (frame.Kind != kFrameImage || (frame.Transparent && shape.empty())) {
                lastShape.reset();
            } else if (!shape.empty()) {
                if (lastShape && *lastShape == shape)
                    shape.clear();
                else
                    lastShape = shape;
            }
        }
    }
}

vz::Bytes WriteCompiledPackage(CompiledPackage& compiled, int layout) {
    StorePictures(compiled, layout);
    vz::PackageWriteOptions options;
    options.animationLayout = int16_t(layout);
    return vz::WritePackage(*compiled.model, options);
}

}  // namespace zpf
