#pragma once
// The launcher: the invisible main form of the player. It creates the
// character windows, loads their packages from the program itself or from a
// file named on the command line, applies the command-line switches, keeps
// the tray icon, answers the character's close by telling companion copies
// and ending the program. With "--watch" it replaces the character whenever
// its package file is rebuilt.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/LaunchOptions.h"
#include "app/PackageWatcher.h"
#include "data/uTemporaryFile.h"
#include "expr/SystemState.h"
#include "package/ExtraFiles.h"
#include "platform/Platform.h"

namespace vz {

class TfmZuna;
class TZPF;

// "Error loading application": anything that fails while the first
// character opens.
inline constexpr const char* kErrorLoadingApplication = "Error loading application";
// A package file named to the launcher that cannot be read.
inline constexpr const char* kErrorDecodingFile = "Error decoding file";

class TfmPlayer {
public:
    // args: the command-line arguments 1..N; icon: the application icon (tray).
    TfmPlayer(const Platform& platform, std::vector<std::string> args, Image icon = {});
    ~TfmPlayer();
    TfmPlayer(const TfmPlayer&) = delete;
    TfmPlayer& operator=(const TfmPlayer&) = delete;

    // The launcher's creation: opens the first character; errors are shown as
    // "Error loading application" and the launcher stays.
    void FormCreate();

    // One character window with its package loaded; path empty: the package
    // named on the command line or appended to the program.
    TfmZuna& CreateCharacter(const std::string& path);
    // CreateCharacter, the tray and menu adjustments, then the start sequence.
    void OpenCharacter(const std::string& path);
    // A character closed: tell companion copies, end the program.
    int32_t CharacterClosed(TfmZuna& character);
    void StayOnTopChanged(TfmZuna& character);
    // True when the character already ran in another copy, which was asked
    // to show itself: this launcher opened nothing and ends.
    bool HandedOver() const { return handedOver_; }

    // Called for every new character before its start sequence; the host
    // attaches what the core cannot make itself (balloon, sound partners).
    std::function<void(TfmZuna&)> OnCharacterCreated;

    // --- watching the package ("--watch PACKAGE")
    // Loads the package file again; when it loads and has something to play,
    // the characters close (no closing animation, no close scripts) and the
    // new one starts where the first one stood. A package that does not load
    // leaves the character playing and is reported once, through
    // OnWatchMessage and the character's balloon.
    void ReloadCharacter(const std::string& path);
    // Reports of the watch (the host writes them to standard error).
    std::function<void(const std::string&)> OnWatchMessage;
    PackageWatcher* Watcher() { return watcher_.get(); }

    std::vector<std::unique_ptr<TfmZuna>> Characters;
    bool FromFile = false;
    std::string ParentTitle;
    std::unique_ptr<ITrayIcon> Tray;

    // The program's system state, shared by every character.
    SystemState& State() { return state_; }

private:
    // Loads a package file; one that cannot be read is reported and throws.
    void LoadPackageFile(TZPF& zpf, const std::string& path);

    const Platform& platform_;
    std::vector<std::string> args_;
    Image icon_;
    SystemState state_;
    // One for the whole process: made at start (purging what an earlier run
    // left behind), freed after the characters (purging what this run made).
    std::unique_ptr<TTemporaryFile> temporaryFiles_;
    // The extra files the characters' programs carried; removed at the end.
    std::vector<WrittenExtraFiles> extraFiles_;
    bool closing_ = false;
    // A package the watch loaded, for the next CreateCharacter.
    std::unique_ptr<TZPF> reloaded_;
    std::unique_ptr<PackageWatcher> watcher_;
    bool handedOver_ = false;
    bool openedOnce_ = false;
};

// Why a package loaded for a reload cannot replace the character; empty
// when it can.
std::string ReloadProblem(const TZPF& zpf);

}  // namespace vz
