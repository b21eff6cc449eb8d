#pragma once
// Package sounds (record 129) and the sound references of frames, which
// share one record type.
#include <cstdint>
#include <string>

#include "data/WireStream.h"

namespace vz {

class TZPF;

// Sound kinds: a wave is played from memory, the others are handed to the
// media player.
constexpr uint16_t kSoundMidi = 100;
constexpr uint16_t kSoundWave = 101;
constexpr uint16_t kSoundMp3 = 102;
constexpr uint16_t kSoundMod = 104;
constexpr uint16_t kSoundIt = 105;
constexpr uint16_t kSoundS3m = 106;
constexpr uint16_t kSoundXm = 107;
constexpr uint16_t kSoundMpp = 108;
constexpr uint16_t kFirstSoundKind = kSoundMidi;
constexpr uint16_t kLastSoundKind = kSoundMpp;

struct TZunaSound {
    std::string Name;  // file-name part of the stored path
    Bytes Content;     // package sounds only
    uint16_t Kind = kSoundWave;
    uint8_t PlayMode = 1;  // references: 1 first showing, 2 every showing, 3 looped, 4 background
    int32_t SoundIndex = -1;  // references: position of the package sound
    int32_t PlayCount = 0;    // runtime
    int32_t Stored = 0;
    std::string RuntimeText;
    // Package sounds: where the media player looks when the sound's own file
    // is not found (scripts set it; never stored).
    std::string SecondPath;
};

// The file-name part of a stored path (after the last "\", "/" or ":").
std::string FileNamePart(const std::string& path);

// One sound reference of a frame record.
TZunaSound ReadSoundReference(MemoryStream& s);
void WriteSoundReference(MemoryStream& s, const TZunaSound& reference);

// Record 129: appends the package sounds.
void ReadSoundRecord(TZPF& zpf, MemoryStream& s);
void WriteSoundRecord(MemoryStream& s, const TZPF& zpf);

// After the whole package is read: each frame's references point at the last
// package sound of their name (ignoring case), or keep an index that exists;
// the others are dropped.
void ResolveSoundReferences(TZPF& zpf);

}  // namespace vz
