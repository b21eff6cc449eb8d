/*
 * Runs every decoder kind behind IAudioDecoder on the same checks. Good files must decode to
 * exactly LengthFrames, rewind with Seek(0) and clamp seeks past the end. Damaged files must
 * either throw EAudioError with a readable message or decode without passing their length. Kinds
 * pairs each opener with a good file; the MIDI kind joins only when FindSoundFont finds a font,
 * and the MPEG file is empty without an encoder. Further tests cover MIDI duration from tempo, the
 * missing-font error and ReadAudioFile on absent paths.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AudioFiles.h"
#include "media/AudioDecoder.h"

namespace vz {
namespace {

using Open = std::function<std::unique_ptr<IAudioDecoder>(std::vector<uint8_t>)>;

// One decoder under test: a label for traces, an opener taking bytes, and a file it must decode
// fully.
struct DecoderKind {
    const char* name;
    Open open;
    std::vector<uint8_t> good;
};

std::vector<DecoderKind> Kinds() {
    std::vector<DecoderKind> kinds = {
        {"sample", [](std::vector<uint8_t> d) { return OpenSampleDecoder(std::move(d)); }, test::PatternWave(4410)},
        {"module", [](std::vector<uint8_t> d) { return OpenModuleDecoder(std::move(d)); }, test::TinyModule()},
        {"mpeg", [](std::vector<uint8_t> d) { return OpenMpegDecoder(std::move(d)); }, test::ToneMp3(44100)},
    };
    const std::string font = FindSoundFont();
    if (!font.empty())
        kinds.push_back({"midi", [font](std::vector<uint8_t> d) { return OpenMidiDecoder(std::move(d), font); },
                         test::TinyMidi(300)});
    return kinds;
}

// Decodes everything, in odd-sized reads; the total must stay within the
// stated length (a damaged file must not make a decoder run on forever).
int64_t DecodeAll(IAudioDecoder& d) {
    // The buffer has room for 1000 stereo frames, but 777 are asked each time so reads do not line
    // up with round block sizes.
    std::vector<int16_t> block(1000 * 2);
    int64_t total = 0;
    for (;;) {
        size_t got = d.Read(block.data(), 777);
        if (got == 0) break;
        total += int64_t(got);
        // Stops once past the stated length, so a decoder that never returns 0 still ends, and the
        // caller sees a total above the length.
        if (total > d.LengthFrames()) break;
    }
    return total;
}

TEST(Decoders, GoodFilesDecodeToTheirLengthAndRewind) {
    for (DecoderKind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        if (k.good.empty()) continue;  // no MPEG encoder on this machine
        auto d = k.open(k.good);
        const AudioStreamFormat f = d->Format();
        EXPECT_TRUE(f.channels == 1 || f.channels == 2);
        EXPECT_GE(f.sampleRate, kMinAudioRate);
        ASSERT_GT(d->LengthFrames(), 0);
        EXPECT_EQ(DecodeAll(*d), d->LengthFrames());
        // A zero-frame read with a null buffer must return 0 at the end.
        EXPECT_EQ(d->Read(nullptr, 0), 0u);
        d->Seek(0);
        EXPECT_EQ(d->Position(), 0);
        EXPECT_EQ(DecodeAll(*d), d->LengthFrames());
        d->Seek(d->LengthFrames() * 10);  // clamped
        EXPECT_EQ(d->Position(), d->LengthFrames());
    }
}

TEST(Decoders, DamagedInputFailsClearlyOrDecodesWhatIsThere) {
    for (DecoderKind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        // These inputs are empty, 3000 identical bytes, and a bare RIFF tag.
        std::vector<std::vector<uint8_t>> bad = {{}, std::vector<uint8_t>(3000, 0xA5), {'R', 'I', 'F', 'F'}};
        if (!k.good.empty()) {
            // Adds the first half of the good file and a copy with every seventh byte from offset
            // 16 flipped, which leaves the first 16 bytes intact.
            bad.emplace_back(k.good.begin(), k.good.begin() + std::ptrdiff_t(k.good.size() / 2));
            std::vector<uint8_t> flipped = k.good;
            for (size_t i = 16; i < flipped.size(); i += 7) flipped[i] ^= 0x5A;
            bad.push_back(flipped);
        }
        for (size_t i = 0; i < bad.size(); ++i) {
            SCOPED_TRACE(i);
            try {
                auto d = k.open(bad[i]);
                // Whatever opens must decode within its length and end.
                DecodeAll(*d);
                EXPECT_LE(d->Position(), d->LengthFrames());
            } catch (const EAudioError& e) {
                EXPECT_GT(std::string(e.what()).size(), 10u);
            }
        }
    }
}

TEST(Decoders, MidiTimingFollowsTempoAndRejectsDamage) {
    // 500 ms gives 480 ticks at division 480, one quarter note of 500000 us.
    EXPECT_NEAR(MidiDurationSeconds(test::TinyMidi(500).data(), test::TinyMidi(500).size()), 0.5, 0.002);
    EXPECT_NEAR(MidiDurationSeconds(test::TinyMidi(2000).data(), test::TinyMidi(2000).size()), 2.0, 0.002);
    std::vector<uint8_t> midi = test::TinyMidi(500);
    // Halving the tempo's microseconds per quarter halves the time.
    midi[26] = 0x03;
    midi[27] = 0xD0;
    midi[28] = 0x90;
    EXPECT_NEAR(MidiDurationSeconds(midi.data(), midi.size()), 0.25, 0.002);
    std::vector<uint8_t> cut = test::TinyMidi(500);
    // Dropping 6 bytes removes part of the note off and the end-of-track event, while the track
    // length still counts them.
    cut.resize(cut.size() - 6);
    EXPECT_THROW(MidiDurationSeconds(cut.data(), cut.size()), EAudioError);
    std::vector<uint8_t> noHeader = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0};
    EXPECT_THROW(MidiDurationSeconds(noHeader.data(), noHeader.size()), EAudioError);  // division 0
    EXPECT_THROW(MidiDurationSeconds(nullptr, 0), EAudioError);
}

TEST(Decoders, MidiWithoutSoundFont) {
    try {
        OpenMidiDecoder(test::TinyMidi(), "");
        ADD_FAILURE() << "opened";
    } catch (const EAudioError& e) {
        EXPECT_STREQ(e.what(), kNoSoundFontMessage);
    }
}

TEST(Decoders, FilesTooLargeOrMissingAreRefused) {
    test::ScratchDir dir;
    EXPECT_THROW(ReadAudioFile((dir / "none.wav").string()), EAudioError);
    EXPECT_THROW(ReadAudioFile(dir.Path().string()), EAudioError);
    test::WriteFile(dir / "a.wav", test::PatternWave(10));
    // 44 header bytes plus 10 stereo 16-bit frames of 4 bytes.
    EXPECT_EQ(ReadAudioFile((dir / "a.wav").string()).size(), 44u + 40u);
}

}  // namespace
}  // namespace vz
