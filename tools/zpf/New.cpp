// zpf new NAME: a starter character an artist can replace piece by piece.
// Everything it writes builds, checks clean and plays: drawn frames of one
// size with hard edges, a short sound, a manifest that uses them, a README.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "Command.h"
#include "PngImage.h"

namespace zpf {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage = "new NAME [--dir FOLDER]   a starter character folder to build on";

constexpr uint32_t kFrameSide = 64;
// Colours are packed with alpha in the top byte, then red, green and blue, as WritePng unpacks
// them. All drawn colours are fully opaque and kClear is fully transparent, so no pixel is
// semi-transparent.
constexpr uint32_t kClear = 0x00000000u;
constexpr uint32_t kBody = 0xff3aa06au;
constexpr uint32_t kBodyDark = 0xff24704au;
constexpr uint32_t kEyeWhite = 0xfff4f4f4u;
constexpr uint32_t kPupil = 0xff202020u;
constexpr uint32_t kMouth = 0xff7a2030u;
// The chirp lasts 0.18 s at 22050 samples per second, which is about 3969 one-byte samples once
// truncated.
constexpr uint32_t kSoundRate = 22050;
constexpr double kSoundSeconds = 0.18;
constexpr double kSoundPitch = 660.0;
constexpr double kPi = 3.14159265358979323846;

// Draw varies only with these fields. RunNew draws four frames from them: the default pose, eyes
// closed, right arm up and a squash of 6.
struct Pose {
    int eyesOpen = 1;   // 0 closed (a blink)
    int armUp = 0;      // 1: the right arm waves
    int squash = 0;     // pixels the body sinks (a bow)
};

bool InEllipse(int x, int y, int cx, int cy, int rx, int ry) {
    const double dx = double(x - cx) / rx, dy = double(y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

// Hard-edged pixels only: the window shape is one bit per pixel.
RgbaImage Draw(const Pose& pose) {
    // Each frame starts fully transparent. Inside the pixel loop each later test overwrites the
    // earlier ones, so the order body, arms, eyes, mouth decides what lies on top.
    RgbaImage image;
    image.width = image.height = kFrameSide;
    image.pixels.assign(size_t(kFrameSide) * kFrameSide, kClear);
    const int top = 14 + pose.squash;
    for (int y = 0; y < int(kFrameSide); ++y)
        for (int x = 0; x < int(kFrameSide); ++x) {
            uint32_t& px = image.At(uint32_t(x), uint32_t(y));
            // With squash 6 the ellipse is centred at y 41 with half-height 21, and top is 20. The
            // body then spans y 20 to 62: it sinks 6 pixels at the top, while the bottom stays at
            // 62 as in the default pose. Rows below 52 get the darker rim.
            if (InEllipse(x, y, 32, 38 + pose.squash / 2, 20, 24 - pose.squash / 2) && y >= top)
                px = y > 52 ? kBodyDark : kBody;
            // Arms are 7 by 11 pixel rectangles at the sides. A raised right arm moves up to rows
            // 14 to 30.
            const bool leftArm = x >= 6 && x <= 12 && y >= 34 && y <= 44;
            const bool rightArm = pose.armUp ? (x >= 52 && x <= 58 && y >= 14 && y <= 30)
                                             : (x >= 52 && x <= 58 && y >= 34 && y <= 44);
            if (leftArm || rightArm) px = kBodyDark;
            // Eyes sit at x 24 and 40 and move down with the squash. The pupil is drawn one pixel
            // right of and below the white, and a closed eye is a 9-pixel line in the pupil
            // colour.
            for (int eye : {24, 40}) {
                if (pose.eyesOpen) {
                    if (InEllipse(x, y, eye, 30 + pose.squash, 5, 6)) px = kEyeWhite;
                    if (InEllipse(x, y, eye + 1, 31 + pose.squash, 2, 3)) px = kPupil;
                } else if (y == 31 + pose.squash && x >= eye - 4 && x <= eye + 4) {
                    px = kPupil;
                }
            }
            if (y == 44 + pose.squash && x >= 26 && x <= 38) px = kMouth;
        }
    return image;
}

// Appends the lowest byte of v first, as RIFF wants: v = 16 with 4 bytes gives 10 00 00 00 in hex.
void PutLE(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

// A short rising chirp, 8-bit mono PCM in a RIFF WAVE file.
std::string Chirp() {
    const uint32_t samples = uint32_t(kSoundRate * kSoundSeconds);
    std::string pcm;
    // The phase grows as t times (1 + 2t), so the tone rises from 660 Hz to about 1135 Hz at 0.18
    // s. The loudness fades linearly towards zero.
    for (uint32_t i = 0; i < samples; ++i) {
        const double t = double(i) / kSoundRate;
        const double fade = 1.0 - double(i) / samples;
        const double v = std::sin(2 * kPi * kSoundPitch * t * (1.0 + t * 2)) * fade;
        // Unsigned 8-bit samples centre on 128, and the amplitude of 90 keeps each sample between
        // 38 and 218.
        pcm.push_back(char(uint8_t(128 + std::lround(v * 90))));
    }
    std::string w = "RIFF";
    // The RIFF size counts everything after it: 4 bytes of "WAVE", 24 of the fmt chunk and 8 of
    // the data header make the 36, plus the samples.
    PutLE(w, uint32_t(36 + pcm.size()), 4);
    w += "WAVEfmt ";
    // The fmt chunk in order: size 16, format 1 (PCM), one channel, the sample rate, and a byte
    // rate equal to that rate since each sample is one byte. Then come block align 1 and 8 bits.
    // The comma operator writes them left to right.
    PutLE(w, 16, 4), PutLE(w, 1, 2), PutLE(w, 1, 2), PutLE(w, kSoundRate, 4),
        PutLE(w, kSoundRate, 4), PutLE(w, 1, 2), PutLE(w, 8, 2);
    w += "data";
    PutLE(w, uint32_t(pcm.size()), 4);
    return w + pcm;
}

// An ordered_json keeps the keys in the order written here. The frame and sound paths match the
// files RunNew writes. The scripts and animations named in actions and menus are the ones defined
// here, so renaming one means renaming its uses.
nlohmann::ordered_json Manifest(const std::string& title) {
    using J = nlohmann::ordered_json;
    return J{
        {"character", {{"title", title},
                       {"about", title + " is a new character. Replace this text."},
                       {"version", "0.1"},
                       {"author", "You"},
                       {"link", "https://example.org/"}}},
        {"options", {{"draggable", true}, {"tray_icon", true}}},
        {"variables", J::array({J{{"name", "PATS"}, {"type", "integer"}, {"value", 0}}})},
        {"sounds", J::array({J{{"file", "sounds/chirp.wav"}}})},
        {"scripts",
         J::array({J{{"name", "SayHello"},
                     {"trigger", "click"},
                     {"actions",
                      J::array({J{{"action", "Set Number Variable"},
                                  {"params", J::array({J{{"variable", "PATS"}},
                                                       J{{"formula", "<%PATS%> + 1"}}})}},
                                J{{"action", "Play Sound"},
                                  {"params", J::array({J{{"sound", "chirp.wav"}}, 0})}},
                                J{{"action", "Show Text"},
                                  {"params", J::array({J{{"template", "Hello! That is pat number <%PATS%>."}},
                                                       10, -20, 30})}},
                                J{{"action", "Play Animation"},
                                  {"params", J::array({J{{"animation", "Wave"}}})}}})}},
                   J{{"name", "Bow"},
                     {"actions", J::array({J{{"action", "Play Animation"},
                                             {"params", J::array({J{{"animation", "Bow"}}})}}})}}})},
        {"animations",
         J::array({J{{"name", "Hello"},
                     {"kind", "startup"},
                     {"placement", 18},
                     {"frames", J::array({J{{"png", "frames/wave_00.png"}, {"duration", 30}},
                                          J{{"png", "frames/idle_00.png"}, {"duration", 30}}})}},
                   J{{"name", "Idle"},
                     {"kind", "idle"},
                     {"repeat", 0},
                     {"frames", J::array({J{{"png", "frames/idle_00.png"}, {"duration", 200}},
                                          J{{"png", "frames/blink_00.png"}, {"duration", 15}}})}},
                   J{{"name", "Wave"},
                     {"kind", 3},
                     {"repeat", 2},
                     {"frames", J::array({J{{"png", "frames/wave_00.png"}, {"duration", 25}},
                                          J{{"png", "frames/idle_00.png"}, {"duration", 25}}})}},
                   J{{"name", "Bow"},
                     {"kind", 3},
                     {"frames", J::array({J{{"png", "frames/bow_00.png"}, {"duration", 60}}})}},
                   J{{"name", "Bye"},
                     {"kind", "closing"},
                     {"frames", J::array({J{{"png", "frames/bow_00.png"}, {"duration", 50}}})}}})},
        {"menus", J::array({J{{"caption", "Say hello"}, {"script", "SayHello"}},
                            J{{"caption", "Bow"}, {"script", "Bow"}}})}};
}

// The commands shown use NAME.json, the file RunNew writes. The frame size comes from kFrameSide,
// so the text stays in step with the drawn frames.
std::string Readme(const std::string& name) {
    return "# " + name +
           "\n\n"
           "A starter character made by `zpf new`. Build and try it:\n\n"
           "    zpf check " + name + ".json\n"
           "    zpf build " + name + ".json -o " + name + ".zpf\n"
           "    zpf preview " + name + ".zpf Wave -o wave.gif\n"
           "    zpf run " + name + ".zpf --until 5000\n\n"
           "## For the artist\n\n"
           "- Frames are PNG files in `frames/`, all " + std::to_string(kFrameSide) + " x " +
           std::to_string(kFrameSide) +
           " pixels. Keep every frame of an animation the same size.\n"
           "- The window takes the shape of the picture: pixels with alpha below 128 are holes,\n"
           "  all others are shown fully solid. Draw hard edges (no antialiasing, no soft\n"
           "  shadows); `zpf check` counts the semi-transparent pixels it finds.\n"
           "- Durations are in hundredths of a second.\n"
           "- Sounds are in `sounds/` (WAVE files play from memory).\n\n"
           "## What is in the manifest\n\n"
           "- `Hello` plays when the character starts, `Idle` whenever nothing else plays,\n"
           "  `Bye` when it closes.\n"
           "- A click runs `SayHello`: it counts the pats, chirps, says hello and waves.\n"
           "- The menu has Say hello and Bow.\n\n"
           "See docs/manifest.md for every field and docs/actions.md for every action.\n";
}

// Binary mode writes the bytes unchanged. A failed open also leaves the stream failed, so the same
// flush check reports it.
void WriteText(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// The name becomes both the default folder and the manifest's file name. The allowed set has no
// '/' or '.', so NAME.json stays a single file name. The cast keeps isalnum defined for bytes
// above 127.
bool ValidName(const std::string& name) {
    if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' '))
            return false;
    return true;
}

int RunNew(const std::vector<std::string>& args) {
    std::string name, dir;
    // The first argument not starting with '-' is the name, and '--dir' takes the next one. A
    // second name, an empty argument, any other flag or a trailing '--dir' is a usage error. For
    // example, "new Frog --dir out" writes out/Frog.json.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--dir" && i + 1 < args.size()) {
            dir = args[++i];
        } else if (!args[i].empty() && args[i][0] != '-' && name.empty()) {
            name = args[i];
        } else {
            std::cerr << "zpf new: unexpected " << args[i] << "\nusage: zpf " << kUsage << "\n";
            return kExitUsage;
        }
    }
    if (!ValidName(name)) {
        std::cerr << "zpf new: give a name of letters, digits, spaces, '-' and '_' (at most 64)\n"
                  << "usage: zpf " << kUsage << "\n";
        return kExitUsage;
    }
    const fs::path folder = dir.empty() ? fs::path(name) : fs::path(dir);
    std::error_code ec;
    // An existing path is refused even if it is an empty folder, so existing files are not
    // overwritten. If the check itself fails, exists returns false and writing goes ahead.
    if (fs::exists(folder, ec)) {
        std::cerr << "zpf new: " << folder.string() << " exists already; nothing written\n";
        return kExitFailure;
    }
    // Folder creation, WritePng and WriteText all report failure by throwing. Any such failure
    // ends the command with the failure code, and files written before it stay on disk.
    try {
        fs::create_directories(folder / "frames");
        fs::create_directories(folder / "sounds");
        // All four frames come from Draw at the same 64-pixel size, under the names the manifest
        // refers to.
        WritePng((folder / "frames/idle_00.png").string(), Draw({}));
        WritePng((folder / "frames/blink_00.png").string(), Draw({.eyesOpen = 0}));
        WritePng((folder / "frames/wave_00.png").string(), Draw({.armUp = 1}));
        WritePng((folder / "frames/bow_00.png").string(), Draw({.squash = 6}));
        WriteText(folder / "sounds/chirp.wav", Chirp());
        WriteText(folder / (name + ".json"), Manifest(name).dump(2) + "\n");
        WriteText(folder / "README.md", Readme(name));
    } catch (const std::exception& e) {
        std::cerr << "zpf new: " << e.what() << "\n";
        return kExitFailure;
    }
    std::cout << "made " << (folder / (name + ".json")).string() << "; try: zpf check "
              << (folder / (name + ".json")).string() << "\n";
    return kExitOk;
}

// RunNew is in an unnamed namespace, so other files cannot name it. It is handed over here
// together with the command word, the usage line and the help text.
const Register kNew({"new", kUsage, RunNew,
                     "Makes FOLDER (default: NAME) with NAME.json, drawn frames, a sound and a\n"
                     "README for the artist. The folder must not exist yet."});

}  // namespace

}  // namespace zpf
