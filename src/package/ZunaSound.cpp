/*
 * Package sounds and frame sound references begin the same way, with a kind and a name. After
 * that, a package sound has a byte count and its bytes, and a reference has an index and a play
 * mode. Both readers keep only the file-name part of the stored path. ResolveSoundReferences runs
 * once all sounds and animations are read, because it matches reference names against the whole
 * sound list.
 */
#include "package/ZunaSound.h"

#include <algorithm>

#include "data/TextRules.h"
#include "package/uZPF.h"

namespace vz {

namespace {
// kind + name + byte count
constexpr size_t kMinStoredSound = 2 + 1 + 4;
}  // namespace

std::string FileNamePart(const std::string& path) {
    // For "C:\snd\bell.wav" the cut comes after the last backslash, giving "bell.wav"; a path with
    // no separator comes back whole.
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

TZunaSound ReadSoundReference(MemoryStream& s) {
    TZunaSound ref;
    ref.Kind = ReadUInt16(s);
    ref.Name = FileNamePart(ReadString(s));
    ref.SoundIndex = ReadInt32(s);
    ref.PlayMode = ReadByte(s);
    return ref;
}

void WriteSoundReference(MemoryStream& s, const TZunaSound& ref) {
    WriteInt16(s, static_cast<int16_t>(ref.Kind));
    WriteString(s, ref.Name);
    WriteInt32(s, ref.SoundIndex);
    WriteByte(s, ref.PlayMode);
}

void ReadSoundRecord(TZPF& zpf, MemoryStream& s) {
    int32_t count = ReadInt32(s);
    RequireRoom(s, count, kMinStoredSound);
    for (int32_t i = 0; i < count; ++i) {
        TZunaSound sound;
        sound.Kind = ReadUInt16(s);
        sound.Name = FileNamePart(ReadString(s));
        int32_t size = ReadInt32(s);
        RequireRoom(s, size, 1);
        // The content is copied straight from the cursor, and then the cursor is moved past those
        // bytes.
        sound.Content.assign(s.Cursor(), s.Cursor() + size);
        s.Skip(static_cast<size_t>(size));
        zpf.Sounds.push_back(std::move(sound));
    }
}

void WriteSoundRecord(MemoryStream& s, const TZPF& zpf) {
    WriteInt32(s, static_cast<int32_t>(zpf.Sounds.size()));
    for (const auto& sound : zpf.Sounds) {
        WriteInt16(s, static_cast<int16_t>(sound.Kind));
        WriteString(s, sound.Name);
        WriteInt32(s, static_cast<int32_t>(sound.Content.size()));
        s.Write(sound.Content.data(), sound.Content.size());
    }
}

void ResolveSoundReferences(TZPF& zpf) {
    const auto soundCount = static_cast<int32_t>(zpf.Sounds.size());
    std::vector<std::string> names;
    names.reserve(zpf.Sounds.size());
    // Names are upper-cased once here, so each reference is compared without case against the same
    // list.
    for (const auto& sound : zpf.Sounds) names.push_back(UpperText(sound.Name));
    for (auto& animation : zpf.Animations) {
        for (auto& frame : animation.Frames) {
            for (auto& ref : frame.Sounds) {
                if (!ref.Name.empty()) {
                    std::string name = UpperText(ref.Name);
                    ref.SoundIndex = -1;
                    // Searching from the end makes the last sound of a name win: sounds "BELL" at
                    // 2 and 5 give index 5, and no match leaves -1.
                    for (int32_t i = soundCount - 1; i >= 0; --i) {
                        if (names[static_cast<size_t>(i)] == name) {
                            ref.SoundIndex = i;
                            break;
                        }
                    }
                } else if (ref.SoundIndex >= soundCount || ref.SoundIndex < 0) {
                    // A negative index other than -1 would play no sound either; it
                    // is dropped like any reference that resolves to nothing.
                    ref.SoundIndex = -1;
                }
            }
            // Every reference left with a negative index is removed, so each frame keeps only the
            // references that resolved.
            std::erase_if(frame.Sounds, [](const TZunaSound& r) { return r.SoundIndex < 0; });
        }
    }
}

}  // namespace vz
