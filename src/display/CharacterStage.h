#pragma once
// The character on the desktop: its window, the frame player showing the
// current animation, where the window stands and how it moves (placement and
// stick rules, edge slots, dragging, following the pointer, holding the
// display) and the 100 ms clock. What happens here is told to the stage's
// host, which runs the package's scripts for it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/CharacterSignals.h"
#include "display/CharacterVoice.h"
#include "display/FramePlayer.h"
#include "platform/Platform.h"

namespace vz {

struct SystemState;

// What the stage asks of the character that owns it.
class IStageHost {
public:
    virtual ~IStageHost() = default;
    // Runs the script of a slot of the current animation; context is the
    // animation's position for its start slot, -1 otherwise.
    virtual void RaiseSlot(Slot slot, int32_t context = -1) = 0;
    // Runs every package script with the trigger, in package order.
    virtual void RaiseTrigger(Trigger trigger) = 0;
    // Runs a frame's own script by its id.
    virtual void RunFrameScript(int32_t scriptId) = 0;
    // Runs fn as an event of the GUI thread: an error ends it and is reported.
    virtual void RunEvent(const std::function<void()>& fn) = 0;
    // Plays an animation by name (play-list entries and random forms).
    virtual void PlayByName(const std::string& name) = 0;
    // The right button went down at a screen point.
    virtual void ShowPopupMenu(Point screen) = 0;
    // Closes the character; Closed tells whether it is closed already.
    virtual void CloseWindow() = 0;
    virtual bool Closed() const = 0;
    // The window followed the pointer to a new place.
    virtual void FollowedPointer() = 0;
    // Reports for observers.
    virtual void AnimationStarted(int32_t position, const std::string& name) = 0;
    virtual void FrameShown(int32_t animation, int32_t frame, int32_t variant) = 0;
    virtual void FrameStepFailed(const std::string& what) = 0;
};

class CharacterStage : public IWindowHandler {
public:
    CharacterStage(const Platform& platform, TZPF& package, SystemState& state,
                   CharacterVoice& voice, IStageHost& host);
    ~CharacterStage() override;
    CharacterStage(const CharacterStage&) = delete;
    CharacterStage& operator=(const CharacterStage&) = delete;

    IWindow& Window() { return *window_; }
    const IWindow& Window() const { return *window_; }
    FramePlayer& Player() { return player_; }

    // Connects the frame player and resets the motion state (the start
    // sequence).
    void Start();
    void StartClock();
    void StopClock();

    // The current animation; null before the first one started.
    TZunaEvent* CurrentAnimation() { return player_.Current(); }
    int32_t Left() const;
    int32_t Top() const;

    void MoveTo(int32_t x, int32_t y);
    // Starts an animation: position -1 picks one of the kind and subkind at
    // random, a valid position plays that one whatever its kind.
    void PlayAnimation(int32_t kind, int32_t subkind, int32_t position);
    // The start position of a placement rule for the current animation
    // (stick rules set the stick state and run one clock tick).
    Point PlacementPosition(int32_t rule);
    void HoldDisplay();
    void ReleaseDisplay();
    void GoToFrame(int32_t position);
    // Windows were recreated (stay on top): their shapes are applied again.
    void ReshapeWindows();
    // One tick of the 100 ms clock.
    void Tick();
    void SizeWindow();
    // The foreground window, skipping the program's own windows; 0 when none.
    WindowId ActiveWindow();

    void SetDragAllowed(bool allowed) { dragAllowed_ = allowed; }
    bool FollowsPointer() const { return followMouse_; }
    // The user chose Close: the window closes when the closing animation ends.
    void BeginClosing() { closing_ = true; }
    // Animation names queued by play lists, played as animations end.
    std::vector<std::string>& PendingAnimations() { return pending_; }

    // Any user input ends the character from now on (a running screen
    // saver): the pointer's place is noted and the program's input watched.
    void WatchInputAsSaver();
    bool WatchesInput() const { return saverWatch_; }

    // The application was minimized or restored.
    void OnApplicationState(bool minimized);
    // IWindowHandler
    void OnMousePress(const MouseEvent& e) override;
    void OnMouseRelease(const MouseEvent& e) override;
    void OnMouseMove(const MouseEvent& e) override;
    void OnDoubleClick(const MouseEvent& e) override;
    void OnKeyDown(int32_t virtualKey) override;
    void OnKeyUp(int32_t virtualKey) override;
    void OnActivate() override;
    void OnCloseRequest() override;

private:
    void OnFrameDone(const TZunaFrame& frame);
    void OnAnimationEnd(uint16_t kind);
    void OnSetRegion(const Region& region);
    void FollowPointer();
    void FollowStuckWindow();

    const Platform& platform_;
    TZPF& package_;
    SystemState& state_;
    CharacterVoice& voice_;
    IStageHost& host_;
    std::unique_ptr<IWindow> window_;
    FramePlayer player_;
    std::unique_ptr<IRepeatingTimer> clock_;
    std::vector<std::string> pending_;

    bool dragAllowed_ = false;
    bool dragging_ = false;
    bool afterDoubleClick_ = false;
    uint16_t grabX_ = 0, grabY_ = 0;
    bool followMouse_ = false;
    uint16_t lastMouseX_ = 0, lastMouseY_ = 0;
    int32_t attachMode_ = 0;  // a stick rule, 0 none
    WindowId attachWindow_ = 0;
    int32_t attachDX_ = 0, attachDY_ = 0, attachLeft_ = 0, attachTop_ = 0;
    bool holdUpdates_ = false;
    int32_t heldX_ = 0, heldY_ = 0;
    std::unique_ptr<Region> heldRegion_;
    uint8_t secondTicks_ = 0;
    bool closing_ = false;
    bool saverWatch_ = false;
    Point saverCursor_;
};

}  // namespace vz
