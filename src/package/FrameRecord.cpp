/*
 * Reads and writes one frame record inside an animation record, in the animation layout given by
 * `tag`. ReadFrame reads the body for the frame's kind (image, document, or raw bytes for any
 * other kind), then the sound references, then either the inline actions or a script id, and last
 * hands image frames to FinishFrameImage. WriteFrame writes the same fields in the same order, so
 * its output reads back through ReadFrame. An image frame either holds its own image or the length
 * 2 followed by an index into the shared-image list that earlier frames filled.
 */
#include "package/FrameRecord.h"
#include "package/ActionCodes.h"

#include "package/FrameImage.h"
#include "package/ZunaScript.h"
#include "package/uZPF.h"

namespace vz {

namespace {

// kind + name + index + mode
constexpr size_t kMinStoredReference = 2 + 1 + 4 + 1;

constexpr int32_t kCodeFlip = CodeOf(ActionCode::FlipAnimationVertical);
constexpr int32_t kCodeMirror = CodeOf(ActionCode::MirrorAnimation);

// The alpha and id layouts store each image in its own layout and follow each image frame with a
// stored shape.
bool HasOwnLayout(int16_t tag) {
    return tag == kLayoutAlpha || tag == kLayoutIds;
}

// Only sets the flags and never clears them, so once any frame's actions mirror or flip, the
// animation keeps the flag for every later frame.
void MarkFlips(TZunaEvent& animation, const TZPFActionList& actions) {
    for (const auto& a : actions) {
        if (a.code == kCodeMirror) animation.UsesMirror = true;
        if (a.code == kCodeFlip) animation.UsesFlip = true;
    }
}

void ReadImageFrame(TZPF& zpf, MemoryStream& s, int16_t tag, TZunaFrame& frame) {
    frame.Stored16[0] = ReadUInt16(s);
    frame.Stored16[1] = ReadUInt16(s);
    frame.Duration = ReadUInt16(s);
    int32_t length = ReadInt32(s);
    // A length of 2 marks a shared-image reference, so in the bitmap layouts a stored image of
    // exactly 2 bytes is always read as a reference.
    if (length == 2) {
        uint16_t index = ReadUInt16(s);
        // The index must name an image that an earlier ReadStoredImage appended: with 3 images
        // loaded, index 3 throws.
        if (index >= zpf.LoadImages().size())
            throw EStreamReadError("shared image " + std::to_string(index) + " does not exist");
        frame.SharedImage = index;
        CopySharedImage(zpf, index, frame.Variants[kVariantNormal]);
    } else {
        ReadStoredImage(zpf, s, tag, length, frame.Variants[kVariantNormal]);
    }
    frame.Transparent = ReadByte(s);
    // Low byte first: the bytes 0x10, 0x20, 0x30 give 0x302010. WriteFrame writes them back in the
    // same order.
    uint32_t low = ReadByte(s), middle = ReadByte(s), high = ReadByte(s);
    frame.TransparentColor = low | (middle << 8) | (high << 16);
    frame.Stored32[0] = ReadInt32(s);
    frame.Stored32[1] = ReadInt32(s);
    ReadUInt16(s);  // the duration once more
    // A shape read here is kept as it is by FinishFrameImage, which then only computes the hot
    // point.
    if (HasOwnLayout(tag)) {
        int32_t size = ReadInt32(s);
        RequireRoom(s, size, 1);
        frame.Variants[kVariantNormal].Shape.assign(s.Cursor(), s.Cursor() + size);
        s.Skip(static_cast<size_t>(size));
    }
}

}  // namespace

TZunaFrame ReadFrame(TZPF& zpf, MemoryStream& s, int16_t tag, TZunaEvent& animation) {
    TZunaFrame frame;
    frame.Kind = ReadInt16(s);
    if (frame.Kind == kFrameImage) {
        ReadImageFrame(zpf, s, tag, frame);
    } else if (frame.Kind == kFrameDocument) {
        frame.Document = ReadString(s);
    } else {
        // Frames of other kinds are kept as raw bytes, so WriteFrame can write them back
        // unchanged.
        int32_t size = ReadInt32(s);
        RequireRoom(s, size, 1);
        frame.OtherContent.assign(s.Cursor(), s.Cursor() + size);
        s.Skip(static_cast<size_t>(size));
    }

    int32_t references = ReadInt32(s);
    // Called before reserve, so the count is checked against what remains in the stream before
    // memory is set aside for it.
    RequireRoom(s, references, kMinStoredReference);
    frame.Sounds.reserve(static_cast<size_t>(references));
    for (int32_t i = 0; i < references; ++i) frame.Sounds.push_back(ReadSoundReference(s));

    // In the inline layout the frame's actions become a loader script. MarkFlips runs before
    // FinishFrameImage, so a frame whose own actions mirror or flip already gets those variants.
    if (tag == kLayoutInline) {
        ReadActionList(s, frame.Actions);
        if (!frame.Actions.empty()) {
            frame.ScriptId = MakeLoaderScript(zpf, "Script for animation " + animation.Name,
                                              frame.Actions, ScriptOrigin::Animation);
            MarkFlips(animation, frame.Actions);
        }
    } else {
        frame.ScriptId = ReadInt32(s);
    }

    // Runs last, once the flip flags and the image are in place.
    if (frame.Kind == kFrameImage) FinishFrameImage(zpf, animation, frame, HasOwnLayout(tag));
    return frame;
}

void WriteFrame(MemoryStream& s, const TZunaFrame& frame, int16_t tag) {
    WriteInt16(s, frame.Kind);
    if (frame.Kind == kFrameImage) {
        WriteInt16(s, static_cast<int16_t>(frame.Stored16[0]));
        WriteInt16(s, static_cast<int16_t>(frame.Stored16[1]));
        WriteInt16(s, static_cast<int16_t>(frame.Duration));
        // A non-negative SharedImage is written as the length 2 plus the index, the marker
        // ReadImageFrame checks for.
        if (frame.SharedImage >= 0) {
            WriteInt32(s, 2);
            WriteInt16(s, static_cast<int16_t>(frame.SharedImage));
        } else {
            WriteStoredImage(s, tag, frame.Variants[kVariantNormal]);
        }
        WriteByte(s, frame.Transparent);
        WriteByte(s, static_cast<uint8_t>(frame.TransparentColor));
        WriteByte(s, static_cast<uint8_t>(frame.TransparentColor >> 8));
        WriteByte(s, static_cast<uint8_t>(frame.TransparentColor >> 16));
        WriteInt32(s, frame.Stored32[0]);
        WriteInt32(s, frame.Stored32[1]);
        // The duration is written a second time to fill the field ReadImageFrame reads and
        // discards.
        WriteInt16(s, static_cast<int16_t>(frame.Duration));
        if (HasOwnLayout(tag)) {
            const Bytes& shape = frame.Variants[kVariantNormal].Shape;
            WriteInt32(s, static_cast<int32_t>(shape.size()));
            s.Write(shape.data(), shape.size());
        }
    } else if (frame.Kind == kFrameDocument) {
        WriteString(s, frame.Document);
    } else {
        WriteInt32(s, static_cast<int32_t>(frame.OtherContent.size()));
        s.Write(frame.OtherContent.data(), frame.OtherContent.size());
    }
    WriteInt32(s, static_cast<int32_t>(frame.Sounds.size()));
    for (const auto& ref : frame.Sounds) WriteSoundReference(s, ref);
    // The inline layout writes the actions back; those scripts are not written to the script
    // record, since the loader makes them again.
    if (tag == kLayoutInline)
        WriteActionList(s, frame.Actions);
    else
        WriteInt32(s, frame.ScriptId);
}

}  // namespace vz
