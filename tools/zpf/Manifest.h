#pragma once
// The authoring manifest (docs/manifest.md) compiled into package records.
// Compiling checks every entry and collects every problem it finds, each with
// the path of the entry and field it concerns; nothing is half-built.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "PngImage.h"
#include "package/ExeAction.h"
#include "package/ZunaEvent.h"
#include "package/ZunaFrame.h"
#include "package/ZunaSound.h"
#include "data/WireStream.h"

namespace zpf {

struct ManifestProblem {
    std::string where;  // e.g. animations[2] "walk".frames[0].png
    std::string message;
    std::string Text() const { return where.empty() ? message : where + ": " + message; }
};

class EManifestError : public std::runtime_error {
public:
    explicit EManifestError(std::vector<ManifestProblem> problems);
    std::vector<ManifestProblem> problems;
};

struct CompiledVariable {
    int32_t id = 0;
    std::string name;  // upper case, as the loader keeps it
    std::string note;
    uint8_t variableClass = 0;
    int32_t systemType = 0;
    uint8_t valueKind = 0;  // 0 integer, 1 text
    int32_t intValue = 0;
    std::string textValue;
};

struct CompiledScript {
    int32_t id = 0;
    std::string name;
    std::string description;
    int32_t stored1 = 1;
    int32_t stored2 = 0;
    int32_t trigger = -1;
    vz::TZPFActionList actions;
};

struct CompiledSoundRef {
    uint16_t kind = vz::kSoundWave;
    std::string name;
    int32_t index = -1;
    uint8_t mode = 1;
};

using vz::kFrameDocument;
using vz::kFrameImage;

struct CompiledFrame {
    int16_t kind = kFrameImage;
    uint16_t stored1 = 0;
    uint16_t stored2 = 0;
    uint16_t duration = 15;  // tens of milliseconds
    bool transparent = false;
    uint32_t storedColor = 0;  // 0x00BBGGRR, as the frame record stores it
    int32_t storedInt1 = -1;
    int32_t storedInt2 = -1;
    RgbaImage image;  // opaque pixels; background pixels hold the key colour
    std::string document;
    int32_t scriptId = -1;
    std::vector<CompiledSoundRef> sounds;
};

constexpr int kSlotCount = int(vz::kSlotCount);

struct CompiledAnimation {
    int32_t id = 0;
    std::string name;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t stored1 = 80;
    uint16_t stored2 = 80;
    uint16_t kind = 0;
    uint8_t subkind = 0;
    std::string text;
    uint16_t repeat = 1;
    int32_t placementRule = 18;
    vz::Bytes placementParams;
    std::vector<int32_t> slots = std::vector<int32_t>(kSlotCount, -1);
    std::vector<CompiledFrame> frames;
};

struct CompiledSound {
    uint16_t kind = vz::kSoundWave;
    std::string name;
    vz::Bytes content;
};

struct CompiledMenu {
    std::string caption;
    std::string parent;
    int32_t flags = 3;
    int32_t transparentColor = 0;
    int32_t scriptId = -1;
    vz::TZPFActionList actions;
    vz::Bytes image;  // a bitmap file, possibly empty
};

struct CompiledPlayList {
    std::string name;
    std::string text2;
    uint8_t mode = 0;
    int16_t value = 0;
    std::vector<std::string> items;
};

struct CompiledForm {
    int32_t id = 0;
    std::string name;
    vz::Bytes definition;  // the serialised form and its controls
};

// What the character calls itself: window title, tray hint, About box.
struct CompiledCharacter {
    bool given = false;
    std::string title, about, version, author, link;
};

struct CompiledPackage {
    int layout = vz::kLayoutIds;
    CompiledCharacter character;
    vz::Bytes options;
    std::vector<std::string> textTable;
    std::vector<CompiledVariable> variables;
    std::vector<CompiledScript> scripts;
    std::vector<CompiledAnimation> animations;
    std::vector<CompiledSound> sounds;
    std::vector<CompiledMenu> menus;
    std::vector<CompiledPlayList> playlists;
    std::vector<CompiledForm> forms;
    int32_t nextAnimationId = 1;
    int32_t nextScriptId = 1;
    int32_t nextFormId = 1;
    int32_t nextVariableId = 1;
    std::vector<std::string> warnings;
};

// Compiles a manifest file; relative file names in it are taken from the
// manifest's folder. Throws EManifestError listing every problem found.
CompiledPackage CompileManifestFile(const std::string& path);
// Compiles manifest text; `baseDir` is the folder relative file names start from.
CompiledPackage CompileManifestText(const std::string& text, const std::string& baseDir);

}  // namespace zpf

namespace vz {
class TZPF;
}

namespace zpf {

// Fills an empty package object with the compiled records, frame images
// stored as `layout` keeps them (alpha bitmaps with their shapes for 394 and
// 650, compressed bitmap files for 128 and 138). In the oldest layout, where
// slots and frames hold actions instead of script ids, each reference
// becomes one Run Script action calling the script.
void FillPackage(const CompiledPackage& compiled, int layout, vz::TZPF& zpf);
// The compressed package file for the compiled manifest.
vz::Bytes WriteCompiledPackage(const CompiledPackage& compiled, int layout);

}  // namespace zpf
