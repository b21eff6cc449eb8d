#include "package/FrameImage.h"

#include "data/Deflate.h"
#include "package/uZPF.h"

namespace vz {

namespace {

bool StoresAlphaBitmaps(int16_t tag) {
    return tag == kLayoutAlpha || tag == kLayoutIds;
}

// The shape of variant v from its image, then the reuse test against the
// animation's earlier frames.
void ComputeVariantShape(const TZunaEvent& animation, const TZunaFrame& frame,
                         FrameVariant& variant, size_t v) {
    if (frame.Transparent) {
        MemoryStream spans;
        ShapePoint first = variant.Image.ComputeShape(spans, false);
        variant.Shape = spans.TakeData();
        variant.FirstX = first.x;
        variant.FirstY = first.y;
    } else {
        variant.Shape.clear();
        variant.FirstX = 0;
        variant.FirstY = 0;
    }
    if (animation.Frames.empty() || animation.Frames.back().Variants[v].FirstX == -1) return;
    for (auto it = animation.Frames.rbegin(); it != animation.Frames.rend(); ++it) {
        const Bytes& earlier = it->Variants[v].Shape;
        if (earlier.empty()) continue;
        if (earlier == variant.Shape) {
            variant.SameShape = true;
            variant.Shape.clear();
        }
        return;
    }
}

void MakeTurnedVariant(const TZunaEvent& animation, TZunaFrame& frame, size_t v) {
    FrameVariant& variant = frame.Variants[v];
    variant.Made = true;
    variant.Image.Assign(frame.Variants[kVariantNormal].Image);
    if (v == kVariantMirror)
        variant.Image.MirrorHorizontal();
    else
        variant.Image.FlipVertical();
    ComputeVariantShape(animation, frame, variant, v);
}

}  // namespace

void ReadStoredImage(TZPF& zpf, MemoryStream& s, int16_t tag, int32_t length,
                     FrameVariant& variant) {
    if (StoresAlphaBitmaps(tag)) {
        // Read by its own layout; the stored length is not consulted.
        variant.Image.LoadFromStream(s);
    } else {
        RequireRoom(s, length, 1);
        // A bitmap that does not inflate or decode is an empty image.
        variant.Image.LoadFromBitmapFile(s.Cursor(), static_cast<size_t>(length), true);
        s.Skip(static_cast<size_t>(length));
    }
    zpf.LoadImages().push_back(variant.Image);
    if (zpf.LoadImages().back().HasPackedData()) zpf.LoadImages().back().Pack();
}

void CopySharedImage(TZPF& zpf, size_t index, FrameVariant& variant) {
    variant.Image.Assign(zpf.LoadImages()[index]);
}

void WriteStoredImage(MemoryStream& s, int16_t tag, const FrameVariant& variant) {
    MemoryStream image;
    if (StoresAlphaBitmaps(tag)) {
        variant.Image.SaveToStream(image);
    } else {
        // The older layouts hold compressed 24-bit bitmap files: every pixel
        // is opaque there.
        WindowsBitmap bitmap;
        bitmap.width = variant.Image.Width();
        bitmap.height = variant.Image.Height();
        variant.Image.ReadPixels(bitmap.pixels);
        Bytes file = EncodeWindowsBitmap(bitmap, 24);
        image = MemoryStream(CompressBuffer(file.data(), file.size(), CompressionLevel::Default));
    }
    WriteInt32(s, static_cast<int32_t>(image.Size()));
    s.Write(image.Data().data(), image.Size());
}

void FinishFrameImage(TZPF&, const TZunaEvent& animation, TZunaFrame& frame, bool) {
    FrameVariant& normal = frame.Variants[kVariantNormal];
    normal.Made = true;
    normal.Image.Transparent = frame.Transparent != 0;
    normal.Image.TransparentColor = Color32(frame.TransparentColor);
    if (!normal.Shape.empty()) {
        // A stored shape is taken as it is; only the hot point comes from
        // the image.
        MemoryStream unused;
        ShapePoint first = normal.Image.ComputeShape(unused, true);
        normal.FirstX = first.x;
        normal.FirstY = first.y;
    } else {
        ComputeVariantShape(animation, frame, normal, kVariantNormal);
    }
    if (animation.UsesMirror) MakeTurnedVariant(animation, frame, kVariantMirror);
    if (animation.UsesFlip) MakeTurnedVariant(animation, frame, kVariantFlip);
    // Frames stay packed after loading; pixels decoded from a bitmap file
    // give way to the file's compressed bytes.
    for (auto& variant : frame.Variants)
        if (variant.Image.HasPackedData()) variant.Image.Pack();
}

}  // namespace vz
