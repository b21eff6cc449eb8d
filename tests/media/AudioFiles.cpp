/*
 * Builds byte images of test sound files in memory: 16-bit PCM WAVE files whose header fields can
 * be set freely, a one-pattern four-channel MOD module, a single-note MIDI file and, through
 * libsndfile, an MPEG layer 3 tone. WAVE fields are written low byte first and MIDI fields high
 * byte first. WriteFile puts an image on disk. ScratchDir gives each test a fresh temporary folder
 * and deletes it with everything in it when destroyed. ToneMp3 uses one because libsndfile encodes
 * to a path, and it reads the file back before the folder goes.
 */
#include "AudioFiles.h"

#include <fstream>
#include <random>

namespace vz::test {

namespace {
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
// Little-endian 32-bit, low half first: 0x00012345 becomes 45 23 01 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void PutBe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
    PutBe16(out, v >> 16);
    PutBe16(out, v & 0xFFFF);
}
}  // namespace

int16_t PatternSample(int64_t frame, int channel, int seed) {
    // For non-negative inputs the result lies in -10005..10005. Frame 0, channel 0, seed 1 gives
    // 911 - 10005 = -9094, and frame 1 gives 948 - 10005 = -9057.
    int64_t v = (frame * 37 + channel * 5003 + seed * 911) % 20011 - 10005;
    // A zero result becomes 1, so zeroed output can never pass for pattern data.
    return int16_t(v == 0 ? 1 : v);
}

std::vector<uint8_t> RawWave(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t claimedDataBytes,
                             const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    // Bytes per frame: 2 channels of 16 bits give 4, and the byte rate below is then 44100 * 4 =
    // 176400.
    const uint16_t block = uint16_t(channels * bits / 8);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts the real data plus the 36 header bytes after this field. The data chunk
    // size takes claimedDataBytes as given, so tests can make the two disagree.
    Put32(out, uint32_t(36 + data.size()));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, channels);
    Put32(out, rate);
    Put32(out, rate * block);
    Put16(out, block);
    Put16(out, bits);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, claimedDataBytes);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> PatternWave(int64_t frames, uint32_t rate, uint16_t channels, int seed) {
    std::vector<uint8_t> data;
    for (int64_t i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch) Put16(data, uint16_t(PatternSample(i, ch, seed)));
    // The data size is the true one, so 10 stereo frames give 40 data bytes and an 84-byte image.
    return RawWave(rate, channels, 16, uint32_t(data.size()), data);
}

std::vector<uint8_t> TinyModule() {
    std::vector<uint8_t> out(20, 0);
    const char title[] = "tiny";
    std::copy(title, title + 4, out.begin());
    constexpr uint16_t kSampleWords = 64;
    // Each of the 31 headers is 30 bytes: 22 name bytes, a big-endian word count for the length, a
    // volume byte at 25, then loop start and loop length at 26..29.
    for (int s = 0; s < 31; ++s) {
        std::vector<uint8_t> header(30, 0);
        if (s == 0) {
            header[22] = uint8_t(kSampleWords >> 8);
            header[23] = uint8_t(kSampleWords & 0xFF);
            header[25] = 64;  // volume
            header[26] = 0;   // loop start
            header[27] = 0;
            header[28] = uint8_t(kSampleWords >> 8);  // loop over the whole sample
            header[29] = uint8_t(kSampleWords & 0xFF);
        } else {
            header[29] = 1;  // empty samples have a one-word loop
        }
        out.insert(out.end(), header.begin(), header.end());
    }
    out.push_back(1);    // song length: one position
    out.push_back(127);  // restart
    std::vector<uint8_t> order(128, 0);
    out.insert(out.end(), order.begin(), order.end());
    out.insert(out.end(), {'M', '.', 'K', '.'});
    // Holds 64 rows of 4 channels of 4-byte cells, 1024 bytes. Before it the image has 20 + 31*30
    // + 2 + 128 + 4 = 1084 bytes.
    std::vector<uint8_t> pattern(64 * 4 * 4, 0);
    // Row 0, channel 0: sample 1 at period 428 (C-2).
    constexpr uint16_t kPeriod = 428;
    // 428 is 0x1AC: byte 0 takes 0x01 and byte 1 takes 0xAC. The high nibble of byte 2 holds
    // sample number 1.
    pattern[0] = uint8_t(kPeriod >> 8);
    pattern[1] = uint8_t(kPeriod & 0xFF);
    pattern[2] = 0x10;
    out.insert(out.end(), pattern.begin(), pattern.end());
    // Eight bytes of 100 then eight of 156 (-100 as a signed byte) give a square wave. The 128
    // bytes match the 64-word length, for a 2236-byte image.
    for (int i = 0; i < kSampleWords * 2; ++i) out.push_back(uint8_t(i % 16 < 8 ? 100 : 156));
    return out;
}

std::vector<uint8_t> TinyMidi(int ms) {
    constexpr uint16_t kDivision = 480;  // ticks per quarter note; 120 bpm: 960 ticks a second
    // 500 ms gives 480 ticks, exactly one quarter note at this division; 800 ms gives 768.
    const uint32_t ticks = uint32_t(ms) * 960 / 1000;
    std::vector<uint8_t> track;
    // Appends v in MIDI variable length: 7-bit groups, most significant first, with the top bit
    // set on all but the last. For example, 480 = 3*128 + 96 comes out as 0x83 0x60.
    auto vlq = [&](uint32_t v) {
        uint8_t b[4];
        int n = 0;
        b[n++] = uint8_t(v & 0x7F);
        while (v >>= 7) b[n++] = uint8_t(0x80 | (v & 0x7F));
        while (n) track.push_back(b[--n]);
    };
    vlq(0);
    track.insert(track.end(), {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});  // 500000 us a quarter
    vlq(0);
    track.insert(track.end(), {0xC0, 0x00});  // piano
    vlq(0);
    track.insert(track.end(), {0x90, 60, 100});
    vlq(ticks);
    track.insert(track.end(), {0x80, 60, 0});
    vlq(0);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
    PutBe32(out, 6);
    PutBe16(out, 0);
    PutBe16(out, 1);
    PutBe16(out, kDivision);
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    PutBe32(out, uint32_t(track.size()));
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

ScratchDir::ScratchDir() {
    std::random_device rd;
    // The random number in the name keeps tests running side by side in separate folders.
    dir_ = std::filesystem::temp_directory_path() / ("vz_media_" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The error_code overload keeps remove_all from throwing out of the destructor.
    std::filesystem::remove_all(dir_, ec);
}

}  // namespace vz::test

#include <sndfile.h>

namespace vz::test {

std::vector<uint8_t> ToneMp3(int64_t frames, uint32_t rate) {
    ScratchDir dir;
    const std::string path = (dir / "tone.mp3").string();
    SF_INFO info{};
    info.samplerate = int(rate);
    info.channels = 2;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    // An empty result tells callers that MPEG encoding is unavailable, so they can skip.
    if (!f) return {};
    std::vector<int16_t> pcm(size_t(frames) * 2);
    // Both channels of frame i/2 get the same value: 50 frames at +8000, then 50 at -8000, a 441
    // Hz square wave at 44100 Hz.
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t((i / 2) % 100 < 50 ? 8000 : -8000);
    sf_writef_short(f, pcm.data(), frames);
    // Closing first completes the file on disk before it is read back.
    sf_close(f);
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace vz::test
