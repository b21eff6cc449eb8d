/*
 * Reads and writes the four animation record layouts. Each animation stores an optional id (layout
 * 650 only), the visited fixed fields, a sized placement parameter block, the slots and then the
 * frames. The slots are inline actions in layout 128 and script ids in the others. Reading also
 * works out whether the slot scripts mirror or flip the animation; the slot-id layouts can only do
 * this once the script record has been read.
 */
#include "package/ZunaEvent.h"

#include "package/ActionCodes.h"
#include "package/FrameRecord.h"
#include "package/ScriptSearch.h"
#include "package/ZunaScript.h"
#include "package/uZPF.h"

namespace vz {

namespace {

// name + sizes + kind, subkind, text, repeat + placement + slot and frame counts
constexpr size_t kMinStoredAnimation = 1 + 8 + 2 + 1 + 1 + 2 + 8 + 4 + 4;
// name + code + flag + parameter size
constexpr size_t kMinStoredAction = 1 + 4 + 4 + 4;
// kind + sound-reference count + script id
constexpr size_t kMinStoredFrame = 2 + 4 + 4;

constexpr int32_t kCodeFlip = CodeOf(ActionCode::FlipAnimationVertical);
constexpr int32_t kCodeMirror = CodeOf(ActionCode::MirrorAnimation);

void ReadInlineSlots(TZPF& zpf, MemoryStream& s, TZunaEvent& animation, int32_t count) {
    RequireRoom(s, count, kMinStoredAction);
    // Example: 17 stored actions are all read, but only the first 15 fill slots and SlotActions,
    // and StoredSlots becomes 15.
    animation.StoredSlots = std::min<size_t>(static_cast<size_t>(count), kSlotCount);
    for (int32_t k = 0; k < count; ++k) {
        TZPFExeAction action = ReadAction(s);
        if (static_cast<size_t>(k) >= kSlotCount) continue;  // read and discarded
        if (action.code == kCodeMirror) animation.UsesMirror = true;
        if (action.code == kCodeFlip) animation.UsesFlip = true;
        // A negative code leaves the slot at -1; any other action becomes a one-action loader
        // script.
        if (action.code >= 0)
            animation.Slots[static_cast<size_t>(k)] = MakeLoaderScript(
                zpf, "Script for animation " + animation.Name, {action}, ScriptOrigin::Animation);
        animation.SlotActions.push_back(std::move(action));
    }
}

void ReadSlotIds(TZPF& zpf, MemoryStream& s, TZunaEvent& animation, int32_t count) {
    RequireRoom(s, count, 4);
    auto n = static_cast<size_t>(count);
    animation.StoredSlots = n;
    // The slot vector grows to hold more than fifteen stored ids but never shrinks, so StoredSlots
    // records how many the record really held.
    if (n > animation.Slots.size()) animation.Slots.resize(n, -1);
    for (size_t k = 0; k < n; ++k) animation.Slots[k] = ReadInt32(s);
    for (size_t k = 0; k < n; ++k) {
        const TZunaScript* script = zpf.ScriptById(animation.Slots[k]);
        if (!script) continue;
        if (ScriptUsesCode(zpf, *script, kCodeMirror)) animation.UsesMirror = true;
        if (ScriptUsesCode(zpf, *script, kCodeFlip)) animation.UsesFlip = true;
    }
}

TZunaEvent ReadAnimation(TZPF& zpf, MemoryStream& s, int16_t tag) {
    TZunaEvent animation;
    // Layouts other than 650 store no id, so ids are handed out in load order from
    // NextAnimationId.
    animation.Id = tag == kLayoutIds ? ReadInt32(s) : zpf.NextAnimationId++;
    FieldsFromStream reader(s);
    VisitAnimationFields(reader, animation);
    int32_t paramSize = ReadInt32(s);
    // A zero or negative size reads no bytes.
    if (paramSize > 0) {
        RequireRoom(s, paramSize, 1);
        animation.PlacementParams.assign(s.Cursor(), s.Cursor() + paramSize);
        s.Skip(static_cast<size_t>(paramSize));
    }
    int32_t slotCount = ReadInt32(s);
    if (tag == kLayoutInline)
        ReadInlineSlots(zpf, s, animation, slotCount);
    else
        ReadSlotIds(zpf, s, animation, slotCount);

    int32_t frameCount = ReadInt32(s);
    RequireRoom(s, frameCount, kMinStoredFrame);
    animation.Frames.reserve(static_cast<size_t>(frameCount));
    for (int32_t i = 0; i < frameCount; ++i)
        animation.Frames.push_back(ReadFrame(zpf, s, tag, animation));
    return animation;
}

void WriteAnimation(MemoryStream& s, const TZunaEvent& animation, int16_t tag) {
    if (tag == kLayoutIds) WriteInt32(s, animation.Id);
    FieldsToStream writer(s);
    VisitAnimationFields(writer, animation);
    WriteInt32(s, static_cast<int32_t>(animation.PlacementParams.size()));
    s.Write(animation.PlacementParams.data(), animation.PlacementParams.size());
    // Writes no more slots than the record stored, so a record that held fewer than fifteen is
    // written back with the same count.
    size_t slots = std::min(animation.StoredSlots, animation.Slots.size());
    WriteInt32(s, static_cast<int32_t>(slots));
    for (size_t k = 0; k < slots; ++k) {
        // In the inline layout, a slot beyond the kept actions is written as a default action.
        if (tag != kLayoutInline) {
            WriteInt32(s, animation.Slots[k]);
        } else if (k < animation.SlotActions.size()) {
            WriteAction(s, animation.SlotActions[k]);
        } else {
            WriteAction(s, TZPFExeAction{});  // an empty slot
        }
    }
    WriteInt32(s, static_cast<int32_t>(animation.Frames.size()));
    for (const auto& frame : animation.Frames) WriteFrame(s, frame, tag);
}

}  // namespace

bool IsAnimationTag(int16_t tag) {
    return tag == kLayoutInline || tag == kLayoutScripts || tag == kLayoutAlpha ||
           tag == kLayoutIds;
}

void ReadAnimationRecord(TZPF& zpf, MemoryStream& s, int16_t tag) {
    int32_t count = ReadInt32(s);
    RequireRoom(s, count, kMinStoredAnimation);
    for (int32_t i = 0; i < count; ++i) zpf.Animations.push_back(ReadAnimation(zpf, s, tag));
    // The record's trailing value is consumed here; WriteAnimationRecord writes it as 0.
    ReadInt32(s);  // read and ignored
}

void WriteAnimationRecord(MemoryStream& s, const TZPF& zpf, int16_t tag) {
    WriteInt32(s, static_cast<int32_t>(zpf.Animations.size()));
    for (const auto& animation : zpf.Animations) WriteAnimation(s, animation, tag);
    WriteInt32(s, 0);
}

}  // namespace vz
