#pragma once
// Animations (events in the authoring tool): a sequence of frames with a
// window size, a placement rule, a repeat count and fifteen event slots.
#include <cstdint>
#include <string>
#include <vector>

#include "data/RecordFields.h"
#include "package/ExeAction.h"
#include "package/RecordTags.h"
#include "package/ZunaFrame.h"

namespace vz {

class TZPF;

// Animation record layouts, by record tag.
constexpr int16_t kLayoutInline = TagOf(RecordTag::AnimationsInline);
constexpr int16_t kLayoutScripts = TagOf(RecordTag::AnimationsScripts);
constexpr int16_t kLayoutAlpha = TagOf(RecordTag::AnimationsAlpha);
constexpr int16_t kLayoutIds = TagOf(RecordTag::AnimationsIds);

constexpr size_t kSlotCount = 15;

// Animation kinds the program itself chooses.
constexpr uint16_t kKindIdle = 0;
constexpr uint16_t kKindStart = 1;
constexpr uint16_t kKindClose = 2;

struct TZunaEvent {
    int32_t Id = -1;
    std::string Name;
    uint16_t Height = 0;
    uint16_t Width = 0;
    uint16_t Stored16[2] = {80, 80};  // kept as read
    std::vector<TZunaFrame> Frames;
    uint16_t Kind = kKindIdle;
    uint8_t Subkind = 0;
    std::string Text;          // kept as read
    uint16_t RepeatCount = 0;  // 0 forever
    int32_t PlacementRule = 0;
    Bytes PlacementParams;
    TZPFActionList SlotActions;  // oldest layout: the inline slot actions kept
    // Script id per event slot, -1 empty. Fifteen slots to begin with; a
    // record may store fewer (or more).
    std::vector<int32_t> Slots = std::vector<int32_t>(kSlotCount, -1);
    size_t StoredSlots = kSlotCount;  // slots the record stored (look-ups stop there)
    // Whether the animation's scripts mirror (code 12) or flip (code 11) it;
    // decides which image variants the loader makes.
    bool UsesMirror = false;
    bool UsesFlip = false;
};

// A stored animation's fields in stream order, between its id (stored by
// the newest layout only) and its placement parameters (data/RecordFields.h).
template <typename Fields, typename Animation>
void VisitAnimationFields(Fields& f, Animation& a) {
    f("name", a.Name);
    f("height", a.Height);
    f("width", a.Width);
    f("stored", a.Stored16);
    f("kind", a.Kind);
    f("subkind", a.Subkind);
    f("text", a.Text);
    f("repeat", a.RepeatCount);
    f("placement", a.PlacementRule);
}

bool IsAnimationTag(int16_t tag);

// Animation records 128, 138, 394 and 650: appends the animations.
void ReadAnimationRecord(TZPF& zpf, MemoryStream& s, int16_t tag);
void WriteAnimationRecord(MemoryStream& s, const TZPF& zpf, int16_t tag);

}  // namespace vz
