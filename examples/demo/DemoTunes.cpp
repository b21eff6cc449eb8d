/*
 * Builds two small four-channel tracker modules in memory and writes each to a file. Instruments
 * are synthesised as signed 8-bit sample data. Notes are placed by name into fixed 64-row patterns
 * through PeriodOf and Lay. WriteModule then serialises the title, sample headers, order list,
 * patterns and sample data, in that order. WriteTune and WriteSparkle are the two entry points:
 * each fills its patterns, picks its instruments and order, and returns whether the whole file was
 * written; instrument numbers in cells are 1-based positions in the vector handed to WriteModule.
 */
#include "DemoTunes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kChannels = 4;
constexpr int kRows = 64;
// Number of sample headers always written; slots without an instrument get empty headers.
constexpr int kSampleSlots = 31;
// The order list always takes this many bytes; entries past the song length are written as 0.
constexpr int kOrderSlots = 128;
// Samples per cycle of every pitched instrument: at the player's rate for
// period 428 (about 8287 Hz) that is a C.
constexpr int kCycle = 32;
// Effect numbers are stored in a cell's low nibble, so each must stay below 16.
constexpr uint8_t kEffectSpeed = 0x0F;
constexpr uint8_t kEffectBreak = 0x0D;
constexpr uint8_t kEffectVolume = 0x0C;

// Amiga periods of octaves 1 to 3, C to B.
constexpr std::array<uint16_t, 36> kPeriods = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
    302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

struct Instrument {
    std::string name;
    // Lengths are written halved, as word counts, so an odd length would lose its last byte in the
    // header.
    std::vector<int8_t> data;  // even length
    uint8_t volume = 64;
    // Both are halved on output too; a zero loopLength is written as one word (2 bytes).
    size_t loopStart = 0, loopLength = 0;  // in samples; 0 length: no loop
};

struct Cell {
    uint8_t instrument = 0;  // 1-based, 0 none
    // Must fit in 12 bits, because its top bits share a byte with the instrument's high nibble.
    uint16_t period = 0;
    uint8_t effect = 0, param = 0;
};

using Pattern = std::array<std::array<Cell, kChannels>, kRows>;

// "C-2", "F#1", ... to a period; anything else is no note.
uint16_t PeriodOf(const std::string& note) {
    // Each name takes two characters, so a match counts only at an even offset: "C#" is found at 2
    // and gives semitone 1, while a match straddling two names, such as "-C" at 1, is rejected.
    static const std::string kNames = "C-C#D-D#E-F-F#G-G#A-A#B-";
    if (note.size() != 3) return 0;
    size_t at = kNames.find(note.substr(0, 2));
    // Octave digits '1' to '3' become 0 to 2; a rest "---" fails both the name lookup and this
    // range.
    int octave = note[2] - '1';
    if (at == std::string::npos || at % 2 != 0 || octave < 0 || octave > 2) return 0;
    // Example: "F#1" is found at 12, so semitone 6 of octave 0, giving kPeriods[6] = 604; "C-2"
    // gives kPeriods[12] = 428.
    return kPeriods[size_t(octave * 12) + at / 2];
}

// Puts notes on one channel, one every `step` rows from row 0.
void Lay(Pattern& p, int channel, uint8_t instrument, int step, const std::vector<std::string>& notes) {
    // Note i goes to row i * step, and notes that would land at row 64 or later are dropped, so
    // step 4 fits at most 16 notes.
    for (size_t i = 0; i < notes.size() && int(i) * step < kRows; ++i) {
        uint16_t period = PeriodOf(notes[i]);
        // Rests and unparsable names leave the cell untouched rather than clearing it.
        if (!period) continue;
        Cell& c = p[size_t(int(i) * step)][size_t(channel)];
        c.instrument = instrument;
        c.period = period;
    }
}

int8_t Clip(double v) {
    // Clamps to [-1, 1] before scaling, so the result stays within -127..127.
    return int8_t(std::lround(std::clamp(v, -1.0, 1.0) * 127));
}

Instrument Pluck() {
    // 4096 samples, no loop and volume 50, so it plays once; the phase completes one cycle every
    // kCycle samples, with second and third harmonics added.
    Instrument in{"pluck", std::vector<int8_t>(4096), 50};
    for (size_t i = 0; i < in.data.size(); ++i) {
        double ph = 2 * kPi * double(i) / kCycle;
        // Linear attack over the first 24 samples, times an exponential decay with a 1400-sample
        // time constant.
        double env = std::min(1.0, double(i) / 24) * std::exp(-double(i) / 1400);
        in.data[i] = Clip((std::sin(ph) + 0.3 * std::sin(2 * ph) + 0.1 * std::sin(3 * ph)) * env * 0.7);
    }
    return in;
}

Instrument Bass() {
    // Exactly four triangle cycles, looped over the whole length so the note sustains.
    Instrument in{"bass", std::vector<int8_t>(kCycle * 4), 40};
    for (size_t i = 0; i < in.data.size(); ++i) {
        double x = double(i % kCycle) / kCycle;
        // x runs 0..1 over a cycle; the two branches rise from -1 to 1 and fall back, meeting at x
        // = 0.5, where both give 1.
        double tri = x < 0.5 ? 4 * x - 1 : 3 - 4 * x;
        in.data[i] = Clip(tri * 0.8);
    }
    in.loopLength = in.data.size();
    return in;
}

Instrument Tick() {
    Instrument in{"tick", std::vector<int8_t>(600), 22};
    // Fixed seed, so the noise is the same on every run.
    uint32_t seed = 0x2545F491u;
    for (size_t i = 0; i < in.data.size(); ++i) {
        // Linear congruential step; unsigned arithmetic wraps modulo 2^32.
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits are scaled to [-1, 1).
        double noise = double(seed >> 8) / double(1u << 24) * 2 - 1;
        in.data[i] = Clip(noise * std::exp(-double(i) / 90) * 0.6);
    }
    return in;
}

Instrument Bell() {
    // Adds a partial at 2.76 times the base frequency, not a whole multiple, and decays twice as
    // fast as the pluck (700 against 1400 samples).
    Instrument in{"bell", std::vector<int8_t>(3000), 56};
    for (size_t i = 0; i < in.data.size(); ++i) {
        double ph = 2 * kPi * double(i) / kCycle;
        double env = std::min(1.0, double(i) / 8) * std::exp(-double(i) / 700);
        in.data[i] = Clip((std::sin(ph) + 0.4 * std::sin(2.76 * ph)) * env * 0.7);
    }
    return in;
}

bool WriteModule(const std::string& path, const std::string& title, const std::vector<Instrument>& instruments,
                 const std::vector<Pattern>& patterns, const std::vector<uint8_t>& order) {
    std::vector<uint8_t> out;
    // Writes exactly n bytes: s is truncated or padded with zeros.
    auto text = [&](const std::string& s, size_t n) {
        for (size_t i = 0; i < n; ++i) out.push_back(i < s.size() ? uint8_t(s[i]) : 0);
    };
    auto word = [&](size_t v) {  // big-endian, in 16-bit words
        // Halves before splitting, so a byte count of 4096 is written as 2048 = 0x08 0x00.
        out.push_back(uint8_t((v / 2) >> 8));
        out.push_back(uint8_t(v / 2));
    };
    // Layout: a 20-byte title, 31 headers of 30 bytes, the song length, a restart byte, 128 order
    // bytes and the 4-byte tag, so patterns start at byte 1084.
    text(title, 20);
    for (size_t i = 0; i < kSampleSlots; ++i) {
        if (i < instruments.size()) {
            const Instrument& in = instruments[i];
            text(in.name, 22);
            word(in.data.size());
            out.push_back(0);  // finetune
            out.push_back(in.volume);
            word(in.loopStart);
            // A non-looping instrument gets a loop length of one word.
            word(in.loopLength ? in.loopLength : 2);
        } else {
            text("", 22);
            word(0);
            out.push_back(0);
            out.push_back(0);
            word(0);
            word(2);
        }
    }
    // Song length is the number of order entries and must fit in a byte.
    out.push_back(uint8_t(order.size()));
    out.push_back(0);  // restart position
    // No pattern count is stored, so the patterns written must include every index the order list
    // names.
    for (size_t i = 0; i < kOrderSlots; ++i) out.push_back(i < order.size() ? order[i] : 0);
    text("M.K.", 4);
    for (const Pattern& p : patterns)
        for (const auto& row : p)
            for (const Cell& c : row) {
                // Four bytes per cell: instrument high nibble with period bits 8-11, period low
                // byte, instrument low nibble with effect, then parameter. Example: instrument 3,
                // period 428 (0x1AC), effect 0x0C and param 20 give 0x01 0xAC 0x3C 0x14.
                out.push_back(uint8_t((c.instrument & 0xF0) | (c.period >> 8)));
                out.push_back(uint8_t(c.period));
                out.push_back(uint8_t(((c.instrument & 0x0F) << 4) | c.effect));
                out.push_back(c.param);
            }
    // Sample data follows in instrument order, each block as long as its header says.
    for (const Instrument& in : instruments)
        for (int8_t v : in.data) out.push_back(uint8_t(v));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // A short write and a failing close both count as failure; the file is closed either way.
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

bool WriteTune(const std::string& path) {
    // These numbers match positions in the instrument vector passed to WriteModule below, counted
    // from 1.
    enum : uint8_t { kPluck = 1, kBass = 2, kTick = 3 };
    std::vector<Pattern> patterns(2);
    Pattern& a = patterns[0];
    Pattern& b = patterns[1];
    // About 80 ms a row.
    a[0][3] = Cell{0, 0, kEffectSpeed, 4};
    // The melody fills channel 0 with a note every 4 rows; "---" rows stay empty.
    Lay(a, 0, kPluck, 4, {"E-2", "G-2", "A-2", "G-2", "E-2", "D-2", "C-2", "D-2",
                          "E-2", "G-2", "A-2", "C-3", "A-2", "G-2", "E-2", "---"});
    Lay(b, 0, kPluck, 4, {"A-2", "C-3", "D-3", "C-3", "A-2", "G-2", "E-2", "G-2",
                          "A-2", "G-2", "E-2", "D-2", "C-2", "---", "D-2", "---"});
    // Bass on channel 1, one note every 8 rows.
    Lay(a, 1, kBass, 8, {"C-1", "G-1", "A-1", "E-1", "F-1", "C-1", "G-1", "G-1"});
    Lay(b, 1, kBass, 8, {"F-1", "F-1", "C-1", "C-1", "F-1", "G-1", "C-1", "C-1"});
    // Echoes only go on rows 2, 10, ..., 58 of channel 3, so the speed cell at row 0 of pattern a
    // survives. An echo needs a melody note on a row divisible by 8 whose halved period stays in
    // the table: E-2 (339) gives 169, but D-3 (202) would give 101, below 113, and is skipped.
    for (Pattern* p : {&a, &b}) {
        // A tick on every fourth row of channel 2.
        Lay(*p, 2, kTick, 4, std::vector<std::string>(16, "C-3"));
        // A soft echo of the melody an octave up, two rows late.
        for (int r = 0; r + 2 < kRows; r += 8)
            if (uint16_t period = (*p)[size_t(r)][0].period; period / 2 >= kPeriods.back())
                (*p)[size_t(r + 2)][3] = Cell{kPluck, uint16_t(period / 2), kEffectVolume, 20};
    }
    // Order plays a, b, a, b; the instruments are listed in the order the enum numbers them.
    return WriteModule(path, "bimble tune", {Pluck(), Bass(), Tick()}, patterns, {0, 1, 0, 1});
}

bool WriteSparkle(const std::string& path) {
    std::vector<Pattern> patterns(1);
    Pattern& p = patterns[0];
    // Speed 3 ticks a row, set on channel 3 of row 0.
    p[0][3] = Cell{0, 0, kEffectSpeed, 3};
    // Four bell notes on rows 0 to 3 of channel 0.
    Lay(p, 0, 1, 1, {"C-3", "E-3", "G-3", "B-3"});
    // Only the middle entry is a note, so G-2 lands on row 2 of channel 1.
    Lay(p, 1, 1, 2, {"---", "G-2", "---"});
    // Ends the song after half a second of sound.
    p[8][2] = Cell{0, 0, kEffectBreak, 0};
    // A single pattern played once; instrument 1 is the bell.
    return WriteModule(path, "bimble sparkle", {Bell()}, patterns, {0});
}
