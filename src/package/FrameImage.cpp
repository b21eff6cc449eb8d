#include "package/FrameImage.h"

#include "package/uZPF.h"

namespace vz {

namespace {

// Length of an alpha bitmap block starting at the stream's position, read
// by its own layout.
size_t AlphaBlockLength(MemoryStream& s) {
    size_t start = s.Position();
    ReadInt32(s);
    ReadInt32(s);
    uint8_t format = ReadByte(s);
    auto skipCounted = [&] {
        int32_t n = ReadInt32(s);
        RequireRoom(s, n, 1);
        s.Skip(static_cast<size_t>(n));
    };
    if (format == 0) {
        skipCounted();
    } else if (format == 1) {
        skipCounted();
        skipCounted();
    }
    size_t end = s.Position();
    s.Seek(start);
    return end - start;
}

}  // namespace

void ReadStoredImage(TZPF& zpf, MemoryStream& s, int16_t tag, int32_t length,
                     TZunaFrameVariant& variant) {
    size_t size = 0;
    if (tag == kLayoutAlpha || tag == kLayoutIds) {
        size = AlphaBlockLength(s);
    } else {
        RequireRoom(s, length, 1);
        size = static_cast<size_t>(length);
    }
    variant.StoredImage.assign(s.Cursor(), s.Cursor() + size);
    s.Skip(size);
    zpf.LoadImages().push_back(variant.StoredImage);
}

void CopySharedImage(TZPF& zpf, size_t index, TZunaFrameVariant& variant) {
    variant.StoredImage = zpf.LoadImages()[index];
}

void WriteStoredImage(MemoryStream& s, int16_t, const TZunaFrameVariant& variant) {
    WriteInt32(s, static_cast<int32_t>(variant.StoredImage.size()));
    s.Write(variant.StoredImage.data(), variant.StoredImage.size());
}

void FinishFrameImage(TZPF&, const TZunaEvent& animation, TZunaFrame& frame, bool) {
    frame.Variants[kVariantNormal].Made = true;
    if (animation.UsesMirror) {
        frame.Variants[kVariantMirror] = frame.Variants[kVariantNormal];
    }
    if (animation.UsesFlip) {
        frame.Variants[kVariantFlip] = frame.Variants[kVariantNormal];
    }
}

}  // namespace vz
