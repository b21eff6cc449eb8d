#pragma once
// Sound files made by the media tests: PCM WAVE files with a known sample
// pattern, a tiny tracker module and a tiny MIDI file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vz::test {

// The sample at frame i, channel ch of a pattern file: never zero, differs
// between neighbours and channels, so gaps and shifts show.
int16_t PatternSample(int64_t frame, int channel, int seed = 1);

// A 16-bit PCM WAVE image of `frames` frames of PatternSample.
std::vector<uint8_t> PatternWave(int64_t frames, uint32_t rate = 44100, uint16_t channels = 2,
                                 int seed = 1);
// A WAVE image with the given header fields and data bytes as they are.
std::vector<uint8_t> RawWave(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t claimedDataBytes,
                             const std::vector<uint8_t>& data);

// A four-channel MOD with one pattern: a square-wave sample struck on row 0.
std::vector<uint8_t> TinyModule();
// A format-0 MIDI file: middle C held for `ms` milliseconds at 120 bpm.
std::vector<uint8_t> TinyMidi(int ms = 500);

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& data);

// A fresh folder under the system's temporary folder, removed on destruction.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
    const std::filesystem::path& Path() const { return dir_; }

private:
    std::filesystem::path dir_;
};

}  // namespace vz::test

namespace vz::test {
// An MPEG layer 3 file of `frames` frames of a tone, encoded at test time;
// empty when the sample-file library cannot encode MPEG audio here.
std::vector<uint8_t> ToneMp3(int64_t frames, uint32_t rate = 44100);
}  // namespace vz::test
