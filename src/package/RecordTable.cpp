/*
 * Maps each record tag to the function that reads it into the package model, and holds the steps
 * around a load: clearing the model before and finishing it after. The four animation tags share
 * one adapter that passes the tag on, so the animation reader picks its layout from it. The other
 * adapters drop the tag and length they do not need.
 */
#include "package/RecordTable.h"

#include <algorithm>

#include "package/PlayList.h"
#include "package/RecordTags.h"
#include "package/SystemVariables.h"
#include "package/ZunaEvent.h"
#include "package/ZunaForm.h"
#include "package/ZunaMenu.h"
#include "package/ZunaScript.h"
#include "package/ZunaSound.h"
#include "package/uZPF.h"

namespace vz {

namespace {

void ReadOptions(TZPF& zpf, MemoryStream& s, int16_t, int32_t) {
    zpf.Options = ReadBlob(s);
}

void ReadTextTable(TZPF& zpf, MemoryStream& s, int16_t, int32_t) {
    ReadStringList(s, zpf.TextTable);
}

// The tag is passed through because it decides which of the four animation layouts is read.
void ReadAnimations(TZPF& zpf, MemoryStream& s, int16_t tag, int32_t) {
    ReadAnimationRecord(zpf, s, tag);
}

void ReadSounds(TZPF& zpf, MemoryStream& s, int16_t, int32_t) {
    ReadSoundRecord(zpf, s);
}
void ReadMenus(TZPF& zpf, MemoryStream& s, int16_t, int32_t) {
    ReadMenuRecord(zpf, s);
}

void ReadMenuDetails(TZPF& zpf, MemoryStream& s, int16_t, int32_t length) {
    ReadMenuDetailRecord(zpf, s, length);
}

void ReadMenuFlags(TZPF& zpf, MemoryStream& s, int16_t, int32_t length) {
    ReadMenuFlagRecord(zpf, s, length);
}

void ReadPlayLists(TZPF& zpf, MemoryStream& s, int16_t, int32_t) {
    ReadPlayListRecord(zpf, s);
}
void ReadForms(TZPF& zpf, MemoryStream& s, int16_t, int32_t) {
    ReadFormRecord(zpf, s);
}
void ReadScripts(TZPF& zpf, MemoryStream& s, int16_t, int32_t) {
    ReadScriptRecord(zpf, s);
}
void ReadVariables(TZPF& zpf, MemoryStream& s, int16_t, int32_t) {
    ReadVariableRecord(zpf, s);
}

// Texts in a fixed order; a later writer may append more, so the record's
// length, not the count of known texts, says where it ends.
void ReadCharacter(TZPF& zpf, MemoryStream& s, int16_t, int32_t length) {
    // The length bounds the texts: for example, a record holding two strings sets the title and
    // about text and leaves version, author and link as they were. The end is clamped to the
    // stream size, and the final seek lands there, so texts beyond the five known ones are
    // skipped.
    if (length < 0) throw EStreamReadError("negative record length");
    const size_t end = std::min(s.Size(), s.Position() + static_cast<size_t>(length));
    std::string* fields[] = {&zpf.Title, &zpf.AboutText, &zpf.CharacterVersion, &zpf.Author,
                             &zpf.Link};
    // The title is held back here so a blank one can be rejected below; the other texts are stored
    // as read, even when empty.
    std::string title;
    for (std::string* field : fields) {
        if (s.Position() >= end) break;
        std::string text = ReadString(s);
        if (field == &zpf.Title)
            title = text;
        else
            *field = text;
    }
    // A blank title keeps the default the player shows for unnamed characters.
    if (title.find_first_not_of(" \t") != std::string::npos) zpf.Title = title;
    zpf.HasCharacterRecord = true;
    s.Seek(end);
}

struct Entry {
    RecordTag tag;
    RecordReader reader;
};

const Entry kReaders[] = {
    {RecordTag::AnimationsInline, ReadAnimations},
    {RecordTag::Sounds, ReadSounds},
    {RecordTag::Options, ReadOptions},
    {RecordTag::Menus, ReadMenus},
    {RecordTag::MenuDetails, ReadMenuDetails},
    {RecordTag::PlayLists, ReadPlayLists},
    {RecordTag::MenuFlags, ReadMenuFlags},
    {RecordTag::AnimationsScripts, ReadAnimations},
    {RecordTag::Forms, ReadForms},
    {RecordTag::Scripts, ReadScripts},
    {RecordTag::Variables, ReadVariables},
    {RecordTag::TextTable, ReadTextTable},
    {RecordTag::Character, ReadCharacter},
    {RecordTag::AnimationsAlpha, ReadAnimations},
    {RecordTag::AnimationsIds, ReadAnimations},
};

}  // namespace

// Linear search of kReaders; a tag with no entry, such as End or an unknown tag, gives nullptr.
RecordReader FindRecordReader(int16_t tag) {
    for (const auto& e : kReaders)
        if (TagOf(e.tag) == tag) return e.reader;
    return nullptr;
}

// Only the listed collections are cleared; next ids, options, the text table and the character
// texts are left as they are.
void ClearModel(TZPF& zpf) {
    zpf.Animations.clear();
    zpf.Forms.clear();
    zpf.Menus.clear();
    zpf.Sounds.clear();
    zpf.PlayLists.clear();
    zpf.Scripts.clear();
    zpf.UserVariables.clear();
    zpf.Variables.clear();
    zpf.LoadImages().clear();
}

// Sounds are resolved before the system variables are appended, and the system variables go last,
// after the package's own variables.
void FinishLoad(TZPF& zpf) {
    ResolveSoundReferences(zpf);
    AppendSystemVariables(zpf);
}

}  // namespace vz
