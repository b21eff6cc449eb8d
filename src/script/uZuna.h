#pragma once
// The character window: shows the current animation of its package, moves
// over the desktop, reacts to the mouse, keys and menu, and runs the
// package's scripts. Its runner and interpreter live in src/script, its window
// logic (placement, moves, clock, input) in src/display, its start sequence
// and menu commands in src/app.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "display/FramePlayer.h"
#include "package/uZPF.h"
#include "platform/Platform.h"
#include "script/ActionTable.h"
#include "script/CharacterPorts.h"
#include "script/PackageVariables.h"
#include "script/TextTemplates.h"

namespace vz {

// Who started the running script.
enum class SenderKind : uint8_t { Window, MenuItem, FormControl };

struct TSender {
    SenderKind Kind = SenderKind::Window;
    int32_t Tag = 0;   // menu items: the package entry's position + 1
    std::string Name;  // form controls: the control's name
};

// An array a script made (New Number Array, New Text Array).
struct TScriptArray {
    std::string Name;  // upper case
    uint8_t Kind = 0;  // 0 numbers, 1 texts
    uint16_t Count = 0;
    std::vector<int32_t> Numbers;
    std::vector<std::string> Texts;
};

// A run ended because nested script starts went deeper than the bound.
class EScriptNesting : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The headless player's guard against scripts that never end: once the
// number of executed actions passes the limit, every further action throws.
class EActionLimit : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Nested script starts deeper than this end the run as an error does.
constexpr int32_t kMaxScriptNesting = 256;

// The built-in menu items, in menu order.
enum class BuiltinItem : int32_t { Hide, Mute, Separator2, About, RunOnStartup, StayOnTop,
                                   Uninstall, Separator1, Close };
constexpr int32_t kBuiltinItemCount = 9;
// Menu item ids: package entries use their tag (position + 1); built-in
// items this base plus their position.
constexpr int32_t kBuiltinMenuIdBase = 1000000;

class TfmZuna : public IWindowHandler {
public:
    TfmZuna(const Platform& platform, std::unique_ptr<TZPF> package);
    ~TfmZuna() override;
    TfmZuna(const TfmZuna&) = delete;
    TfmZuna& operator=(const TfmZuna&) = delete;

    const Platform& platform;
    std::unique_ptr<TZPF> Package;
    std::unique_ptr<IWindow> Window;
    TFramePlayer Player;
    PackageVariables Variables;  // the package's variables as scripts see them
    ScriptTexts Texts;           // templates, formulas and conditions over them

    // Optional partners (null: the window works without them).
    std::unique_ptr<ICharacterBalloon> Balloon;
    ICharacterSounds* Sounds = nullptr;
    ICharacterEvents* Events = nullptr;

    // Launcher hooks. CharacterClosed answers -1 when the window is freed on close.
    std::function<int32_t()> CharacterClosed;
    std::function<void()> StayOnTopChanged;
    // Loads another package file into a new character window of this
    // process (the companion action calls it).
    std::function<void(const std::string& path)> OpenCharacter;

    // --- runtime state
    int32_t BalloonTicks = -1;  // 100 ms ticks before the balloon hides; -1 none
    std::vector<std::string> PendingAnimations;
    TSender Sender;
    std::string SenderForm;
    std::string SenderControl;
    std::vector<TScriptArray> ScriptArrays;

    bool DragAllowed = false;
    bool Dragging = false;
    bool AfterDoubleClick = false;
    uint16_t GrabX = 0, GrabY = 0;
    bool FollowMouse = false;
    uint16_t LastMouseX = 0, LastMouseY = 0;
    uint8_t AttachMode = 0;
    WindowId AttachWindow = 0;
    int32_t AttachDX = 0, AttachDY = 0, AttachLeft = 0, AttachTop = 0;
    bool HoldUpdates = false;
    int32_t HeldX = 0, HeldY = 0;
    std::unique_ptr<Region> HeldRegion;
    uint8_t SecondTicks = 0;
    bool Closing = false;
    bool Closed = false;
    bool ScreenSaverMode = false;
    // Started to configure the screen saver: after the start scripts the
    // settings are shown instead of the character, then the program ends.
    bool SaverConfigure = false;
    bool PreviewMode = false;       // the package was opened from a file
    std::string ExecutablePath;     // for Run on Startup and Uninstall
    Image AppIcon;                  // the About box shows it

    // Menu state.
    MenuModel Menu;
    bool MuteChecked = false;
    bool StayOnTopChecked = false;
    bool RunOnStartupChecked = false;

    // The headless player's guard: actions executed so far, and the limit (0: none).
    uint64_t ActionCount = 0;
    uint64_t MaxActions = 0;
    bool Halted = false;

    // --- runner (uZuna.cpp)
    void RunScript(const TZunaScript* script, int32_t context);
    ControlResult ExecuteAction(const TZPFExeAction& action, int32_t context);
    ActionSlots DecodeSlots(const Bytes& params);
    void FireScript(int32_t scriptId, const TSender& sender, const std::string& controlName,
                    const std::string& formName);
    void PlayByName(const std::string& name);
    void QueuePlayList(const std::string& name);
    void RaiseSlot(int32_t n, int32_t context = -1);
    void RaiseTrigger(int32_t n);
    // Runs fn as an event of the GUI thread: an error ends it and is shown
    // as the framework's default error message.
    void RunEvent(const std::function<void()>& fn);
    int32_t Random(int32_t n) { return platform.random->Below(n); }

    // The variable at a position of the package's list; null for -1 or none.
    TZunaVariable* VariableAt(int32_t position);
    // Every script assignment goes through here (so it can be observed).
    void AssignVariable(TZunaVariable& variable, const ZunaValue& value);
    // Finds the last-created array with the name (ignoring case); null when none.
    TScriptArray* FindArray(const std::string& name);

    // --- window logic (src/display/Character*.cpp)
    void MoveTo(int32_t x, int32_t y);
    void PlayAnimation(int32_t kind, int32_t subkind, int32_t position);
    // The start position of placement rule `rule` for the current animation
    // (stick rules set the attach state and run one clock tick).
    Point PlacementPosition(int32_t rule);
    void HoldDisplay();
    void ReleaseDisplay();
    void GoToFrame(int32_t position);
    void ReshapeWindows();
    void Timer1Timer();
    void SizeWindow();
    // The foreground window, skipping the program's own windows; 0 when none.
    WindowId ActiveWindow();
    TZunaEvent* CurrentAnimation();
    int32_t Left() const;
    int32_t Top() const;
    // Frame-player hooks.
    void OnFrameDone(const TZunaFrame& frame);
    void OnPassEnd(uint16_t kind);
    void OnAnimationEnd(uint16_t kind);
    void OnSetRegion(const Region& region);
    // Application messages.
    void OnApplicationState(bool minimized);
    void OnInstanceMessage(int32_t code, int32_t param);
    // IWindowHandler
    void OnMousePress(const MouseEvent& e) override;
    void OnMouseRelease(const MouseEvent& e) override;
    void OnMouseMove(const MouseEvent& e) override;
    void OnDoubleClick(const MouseEvent& e) override;
    void OnKeyDown(int32_t virtualKey) override;
    void OnKeyUp(int32_t virtualKey) override;
    void OnActivate() override;
    void OnCloseRequest() override;

    // --- start sequence and menu commands (src/app)
    void StartCharacter();
    void MenuCommand(int32_t itemId);
    void MenuHideShow();
    void MenuMute(bool checked);
    void MenuStayOnTop(bool fromClick);
    void MenuClose();
    void MenuEntryClicked(int32_t tag);
    void SetPackageSound(bool on);
    // The About box, modal.
    void ShowAbout();
    // Closes the window: trigger 1, the launcher's hook.
    void CloseWindow();
    // Reports the visible menu to the observer.
    void ReportMenu();

private:
    void InstallHooks();
    // Ends the program from the start sequence, before the window showed.
    void EndProgram();
    void DecodeItems(MemoryStream& s, ActionSlots& slots);
    bool hooksInstalled_ = false;
    bool limitReported_ = false;
    std::unique_ptr<IRepeatingTimer> timer1_;
    int32_t nesting_ = 0;
};

}  // namespace vz
