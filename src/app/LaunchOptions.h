#pragma once
// The launch decisions taken before any window exists: how the program was
// started (player or screen saver, and which saver mode), what the command
// line asks for, and the rules companion copies use to find each other.
//
// Arguments are examined by their leading characters, ignoring case, with
// the value written in the same argument ("-ZPFPATHC:\dir"). Package paths
// and "-DLL"/"-ZPFPATH" are read only when the launcher is not given a path by
// its caller; "-VS", "-VE" and "-VH" always.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Instances.h"

namespace vz {

enum class SaverMode : uint8_t { Run = 0, Preview = 1, Configure = 2 };

struct EntryDecision {
    bool screenSaverFile = false;  // the executable's extension is ".SCR"
    bool install = false;          // ".SCR" with "-INSTALL": register as saver, then end
    SaverMode saverMode = SaverMode::Run;
    // The application title to set before the launcher starts; none keeps
    // the default.
    std::optional<std::string> title;
    std::string firstArg;   // upper-cased (screen-saver decisions)
    std::string secondArg;  // upper-cased; the preview window's handle in decimal
};

// exePath: the program's own file; args: arguments 1..N.
EntryDecision DecideEntry(const std::string& exePath, const std::vector<std::string>& args);

// Where the saver preview draws the icon inside a window whose outer
// rectangle runs from (left, top) to (right, bottom), both inclusive.
struct PreviewIconPlace {
    int32_t x = 0;
    int32_t y = 0;
};
PreviewIconPlace PreviewIconPosition(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                     int32_t iconWidth, int32_t iconHeight);

// Most characters a "-DLL" or "-ZPFPATH" value keeps.
constexpr size_t kMaxSwitchValue = 255;

// A package variable preset by "-VS": variable `index` (package order) gets
// `value` as text, when the package has that many variables.
struct PresetVariable {
    int32_t index = 0;
    std::string value;
};

struct LaunchSwitches {
    // Read only when the launcher is not given a path.
    std::optional<std::string> packagePath;  // the last argument naming a package
    std::optional<std::string> pluginDll;    // "-DLL"
    std::optional<std::string> packageDir;   // "-ZPFPATH"
    // Always read, applied in argument order.
    std::vector<PresetVariable> presets;        // "-VS", in order
    std::optional<std::string> companionTitle;  // "-VE": the package title to use
    std::optional<std::string> parentTitle;     // "-VH"
    bool scrPreview = false;                    // "-SCRPREVIEW", exactly
    // "--watch PACKAGE": play that package and reload it when it changes.
    std::optional<std::string> watchPath;
};

// The switch of a player that reloads its package when the file changes.
inline constexpr const char* kWatchSwitch = "--watch";

LaunchSwitches ParseLaunchSwitches(const std::vector<std::string>& args);

// The character runs with screen-saver behaviour (any input ends it). Not
// so in a saver daemon's window: the daemon watches the input and ends us.
bool IsScreenSaverRun(const std::string& exePath, const std::vector<std::string>& args);

// A second start of a character that already runs under its title hands
// over to that copy (which shows itself) instead of opening another one: so
// a character hidden where no tray icon can bring it back is brought back by
// starting it again. Not so for savers (the daemon runs one per screen, the
// saver lock keeps one), companion copies, the authoring tool's previews and
// packages that do not name themselves (namesItself false: they all share the
// player's default title).
bool HandsOverToRunningCopy(const std::string& exePath, const std::vector<std::string>& args,
                            const std::string& packageTitle, bool namesItself);

// The switch naming the window a saver daemon hands over to play in.
inline constexpr const char* kWindowIdSwitch = "-window-id";
// The window of "-window-id ID" (decimal, or hexadecimal after "0x"); none
// when the switch is absent or its value is no window id.
std::optional<uint64_t> SaverHostWindow(const std::vector<std::string>& args);

// Whether the launcher deletes the first argument's file when it ends: the
// authoring tool hands over a temporary package named exactly "preview.tmp".
bool IsPreviewPackage(const std::string& firstArg);

// --- companion copies

// Titles of companion copies begin with this mark.
inline constexpr const char* kCompanionMark = "KESH_ZEZED";

bool IsCompanionTitle(const std::string& title);

// The argument line a character hands to a companion copy of the program.
std::string CompanionArguments(const std::string& packagePath, uint8_t companionIndex,
                               const std::string& applicationTitle);

// Titles to post kMsgClose to when a character closes: a main copy tells
// companions 0 to 8; a companion tells only its parent.
std::vector<std::string> CloseMessageTargets(const std::string& applicationTitle,
                                             const std::string& parentTitle);

// Splits a parameter text into arguments as the original platform's programs
// read their command line: blanks separate, double quotes group and are
// dropped ("a b" c -> [a b] [c]).
std::vector<std::string> SplitArguments(const std::string& text);

}  // namespace vz
