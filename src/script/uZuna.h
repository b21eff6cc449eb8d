#pragma once
// The character: one package on the desktop. It owns its parts and joins
// them: the stage (window, frame player, moves and the 100 ms clock), the
// script runner, the speech and sound partners, the package's variables and
// texts as scripts see them, and the popup menu's state. The stage's host and
// the commands actions give are answered here; the start sequence and the
// menu commands are in src/app. A new subsystem (forms, canvases, documents,
// network, media) joins as a part of its own.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "display/CharacterStage.h"
#include "display/CharacterVoice.h"
#include "display/Canvases.h"
#include "expr/SystemState.h"
#include "media/PackageMusic.h"
#include "package/uZPF.h"
#include "platform/Platform.h"
#include "script/ActionContext.h"
#include "script/CharacterLaunch.h"
#include "script/CharacterMenuState.h"
#include "script/CharacterForms.h"
#include "script/CharacterPorts.h"
#include "script/HttpClient.h"
#include "script/PackageVariables.h"
#include "script/ScriptRunner.h"
#include "script/TextTemplates.h"
#include "script/XmlDocuments.h"

namespace vz {

class TfmZuna : private IStageHost, private ICharacterCommands {
public:
    // `state`: the program's system state, which outlives the character.
    TfmZuna(const Platform& platform, std::unique_ptr<TZPF> package, SystemState& state);
    ~TfmZuna() override;
    TfmZuna(const TfmZuna&) = delete;
    TfmZuna& operator=(const TfmZuna&) = delete;

    const Platform& platform() const { return platform_; }
    SystemState& State() { return state_; }
    TZPF& Package() { return *package_; }
    CharacterStage& Stage() { return *stage_; }
    ScriptRunner& Runner() { return *runner_; }
    CharacterVoice& Voice() { return *voice_; }
    PackageMusic& Music() { return *music_; }
    CharacterMenuState& MenuState() { return menu_; }
    MenuModel& Menu() { return menu_.Menu; }
    PackageVariables& Variables() { return *variables_; }
    ScriptTexts& Texts() { return *texts_; }
    CharacterForms& Forms() { return *forms_; }
    HttpClient& Http() { return *http_; }
    // A GET through the character's client with the proxy the scripts chose
    // (for forms' web requests and documents loaded from an address).
    HttpGetResult HttpGet(const std::string& address, const HttpScripts& scripts,
                          std::string& buffer);
    // What the launcher set up; read by the start sequence.
    CharacterLaunch& Launch() { return launch_; }
    Canvases& Drawing() { return *canvases_; }
    XmlDocuments& Xml() { return *xml_; }
    // Fetches the body behind an address for Load XML From Address; the
    // HTTP part sets it when it joins. Unset: every such fetch fails.
    XmlFetch FetchXmlAddress;
    // An observer of what the character does; null for none.
    void SetEvents(ICharacterEvents* events);

    // --- start sequence and menu commands (src/app)
    void StartCharacter();
    void MenuCommand(int32_t itemId);
    void MenuHideShow();
    void MenuMute(bool checked);
    void MenuStayOnTop(bool fromClick);
    void MenuClose();
    // Registers or removes the login entry under the package title and
    // checks the menu item; the menu and both actions come here.
    void SetRunOnStartup(bool on) override;
    void MenuEntryClicked(int32_t tag);
    void SetPackageSound(bool on);
    // The About box, modal.
    void ShowAbout();
    // Closes the window: trigger 1, the launcher's hook.
    void CloseWindow() override;
    bool Closed() const override { return closed_; }
    // Reports the visible menu to the observer.
    void ReportMenu();
    // A package sound that could not play: the observer hears of each, the
    // user once per distinct message (a looping frame must not flood them).
    void ReportSoundError(const std::string& message);
    // A message from a companion copy of the player.
    void OnInstanceMessage(int32_t code, int32_t param);

private:
    // IStageHost
    void RaiseSlot(Slot slot, int32_t context) override;
    void RaiseTrigger(Trigger trigger) override;
    void RunFrameScript(int32_t scriptId) override;
    void RunEvent(const std::function<void()>& fn) override;
    void PlayByName(const std::string& name) override;
    void ShowPopupMenu(Point screen) override;
    void FollowedPointer() override;
    void AnimationStarted(int32_t position, const std::string& name) override;
    void FrameShown(int32_t animation, int32_t frame, int32_t variant) override;
    void FrameStepFailed(const std::string& what) override;
    // ICharacterCommands
    void HideOrShow() override;
    void SetMuted(bool muted) override { MenuMute(muted); }
    void ToggleStayOnTop() override { MenuStayOnTop(false); }
    void CloseCharacter() override { CloseWindow(); }
    void MenuChanged() override { ReportMenu(); }

    void InstallHooks();
    // A music item's file: as given, beside the executable, or in the
    // package's folder; empty plays the item's embedded data.
    std::string MusicFile(const std::string& name) const;
    // Ends the program from the start sequence, before the window showed.
    void EndProgram();

    const Platform& platform_;
    SystemState& state_;
    std::unique_ptr<TZPF> package_;
    ICharacterEvents* events_ = nullptr;
    CharacterLaunch launch_;
    CharacterMenuState menu_;
    // The parts, in the order they are made (and the reverse of their end).
    std::unique_ptr<PackageVariables> variables_;
    std::unique_ptr<ScriptTexts> texts_;
    // Before the voice: the package sounds it holds stop the music on their end.
    std::unique_ptr<PackageMusic> music_;
    std::unique_ptr<CharacterVoice> voice_;
    std::unique_ptr<CharacterStage> stage_;
    std::unique_ptr<ScriptRunner> runner_;
    std::unique_ptr<CharacterForms> forms_;
    std::unique_ptr<Canvases> canvases_;
    std::unique_ptr<XmlDocuments> xml_;
    std::unique_ptr<IHttpTransport> noNetwork_;  // when the platform has no transport
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<ActionContext> actions_;
    bool hooksInstalled_ = false;
    bool closed_ = false;
    std::set<std::string> soundErrorsShown_;
};

}  // namespace vz
