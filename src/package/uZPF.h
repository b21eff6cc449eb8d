#pragma once
// The package object: one character's whole package in memory, loaded from a
// package file or from the trailer of a self-contained character program.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "expr/uZunaVariable.h"
#include "package/PlayList.h"
#include "data/WireStream.h"
#include "package/ZunaEvent.h"
#include "package/ZunaForm.h"
#include "package/ZunaMenu.h"
#include "package/ZunaScript.h"
#include "package/ZunaSound.h"

namespace vz {

// Where the package came from.
enum class ContainerKind { None, File, Exe };

// How the last load ended. The player cares only for a package file it cannot
// read (a bad package is just an empty or partial one); tools report it.
enum class LoadOutcome {
    None,            // nothing loaded yet, or cleared
    Unreadable,      // the package file could not be read
    NoTrailer,       // an executable without the trailer mark
    NotDecodable,    // not a complete zlib stream
    WrongMagic,      // inflated, but not a package
    Truncated,       // the records ended early or a record could not be read
    TrailerDamaged,  // the package loaded, the trailer behind it ended early
    Complete,
};

// Kinds of files carried behind the package in an executable trailer.
constexpr int32_t kExtraElamp = 109;
constexpr int32_t kExtraNpmod = 110;
constexpr int32_t kExtraNamed = 202;
constexpr int32_t kExtraEnd = 255;
constexpr int32_t kTrailerMark = 130;
constexpr int16_t kRecordEnd = 255;

struct ExtraFileInfo {
    int32_t kind = 0;
    std::string name;  // file name in the temporary folder; empty: not written
    size_t size = 0;
    Bytes content;
};

class TZPF {
public:
    TZPF();
    ~TZPF();
    TZPF(const TZPF&) = delete;
    TZPF& operator=(const TZPF&) = delete;

    // Each load returns its outcome (also kept in Outcome).
    // Loads the package appended to an executable. Never throws: a file
    // without the trailer mark loads nothing; any other error ends the load
    // quietly with what was read so far. The trailer's extra files are only
    // kept (ExtraFiles); WriteExtraFiles puts them on disk.
    LoadOutcome LoadFromExe(const std::string& path);
    // The same for the executable's bytes already in memory.
    LoadOutcome LoadFromExeData(const Bytes& file);
    // Loads a package file; one that cannot be read leaves the package empty
    // and gives Unreadable.
    LoadOutcome LoadFromFile(const std::string& path);
    // Parses a compressed package. Never throws.
    LoadOutcome LoadFromStream(const MemoryStream& compressed);
    LoadOutcome LoadFromBuffer(const uint8_t* compressed, size_t size);
    void Clear();
    bool Option(size_t index) const { return index < Options.size() && Options[index] == 1; }

    // Container fields.
    ContainerKind Container = ContainerKind::None;
    LoadOutcome Outcome = LoadOutcome::None;
    std::string Title = "Screen Zuna Viewer";
    std::string DesignVersion;
    std::string AboutText;
    int32_t InfoFlags = 0;
    std::string PluginDll;
    std::string PackageDir;
    // The package file it was loaded from (LoadFromFile); empty otherwise.
    std::string SourceFile;
    std::vector<ExtraFileInfo> ExtraFiles;  // entries of the trailer, in order

    // Option block and text table.
    Bytes Options;
    std::vector<std::string> TextTable;

    // Id counters, 1 after clearing.
    int32_t NextAnimationId = 1;
    int32_t NextScriptId = 1;
    int32_t NextFormId = 1;
    int32_t NextVariableId = 1;

    bool SoundOff = false;

    // The package's records, in package order.
    std::vector<TZunaEvent> Animations;
    std::vector<std::unique_ptr<TZunaScript>> Scripts;
    // Package variables first, then the system variables.
    std::vector<std::unique_ptr<TZunaVariable>> Variables;
    // The package variables alone, in package order.
    std::vector<TZunaVariable*> UserVariables;
    std::vector<TZunaSound> Sounds;
    std::vector<TZunaMenu> Menus;
    std::vector<TPlayList> PlayLists;
    std::vector<std::unique_ptr<TZunaForm>> Forms;

    // Look-ups. Names compare upper-cased; where several entries match a
    // name the last wins, while look-ups by id stop at the first match.
    // Each yields nullptr (or -1) when nothing matches.
    TZunaEvent* AnimationAt(int32_t index);
    int32_t AnimationIndexByName(const std::string& name) const;
    TZunaScript* ScriptAt(int32_t index);
    TZunaScript* ScriptById(int32_t id);
    const TZunaScript* ScriptById(int32_t id) const;
    TZunaScript* ScriptByName(const std::string& name);
    // The script of event slot `slot` of the animation at `animation`.
    TZunaScript* SlotScript(int32_t animation, int32_t slot);
    TZunaVariable* VariableAt(int32_t index);
    TZunaVariable* VariableById(int32_t id);
    int32_t VariableIndexById(int32_t id) const;
    TZunaVariable* VariableByName(const std::string& name);
    // The entry with that caption and its position (-1 when none).
    TZunaMenu* MenuByCaption(const std::string& caption, int32_t* index = nullptr);
    TZunaForm* FormAt(int32_t index);
    TZunaForm* FormById(int32_t id);
    // Compares the stored name as it is with the upper-cased query.
    TZunaForm* FormByName(const std::string& name);

    // While a package loads: the images frames may share, in decoding order.
    std::vector<TKVBitmap>& LoadImages() { return loadImages_; }

private:
    void ReadRecords(MemoryStream& s);
    void ReadTrailer(const Bytes& data, size_t pos);

    std::vector<TKVBitmap> loadImages_;
};

}  // namespace vz
