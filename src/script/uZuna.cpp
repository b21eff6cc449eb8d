#include "script/uZuna.h"

#include "package/SystemVariables.h"
#include "platform/Instances.h"
#include "script/CharacterHttp.h"

namespace vz {

TfmZuna::TfmZuna(const Platform& p, std::unique_ptr<TZPF> package, TSystemState& state)
    : platform_(p), state_(state), package_(std::move(package)) {
    UseSystemState(*package_, state_);
    variables_ = std::make_unique<PackageVariables>(package_.get());
    texts_ = std::make_unique<ScriptTexts>(
        ScriptTextSources{.variables = variables_.get(),
                          .folders = p.folders,
                          .dialogs = p.dialogs,
                          .packageDir = package_->PackageDir,
                          .uniform = [rnd = p.random] { return double(rnd->Next()) / 4294967296.0; }});
    voice_ = std::make_unique<CharacterVoice>();
    stage_ = std::make_unique<CharacterStage>(p, *package_, state_, *voice_,
                                              static_cast<IStageHost&>(*this));
    runner_ = std::make_unique<ScriptRunner>(p, *package_, *texts_, *stage_);
    if (!p.http) noNetwork_ = MakeNoNetworkTransport();
    http_ = std::make_unique<HttpClient>(p.http ? *p.http : *noNetwork_);
    ConnectHttpClient(*http_, *runner_, state_);
    actions_ = std::make_unique<ActionContext>(ActionContext{
        .platform = p,
        .package = *package_,
        .runner = *runner_,
        .texts = *texts_,
        .stage = *stage_,
        .voice = *voice_,
        .commands = static_cast<ICharacterCommands&>(*this),
        .http = http_.get(),
        .launch = &launch_,
        .menu = &menu_});
    runner_->SetActionContext(actions_.get());
}

TfmZuna::~TfmZuna() {
    if (hooksInstalled_) {
        platform_.application->SetStateHandler(nullptr);
        platform_.instances->SetHandler(nullptr);
    }
    voice_->HideBalloon();
    // The stage goes before the voice whose sound players its frames use.
    stage_.reset();
}

HttpGetResult TfmZuna::HttpGet(const std::string& address, const HttpScripts& scripts,
                               std::string& buffer) {
    return CharacterHttpGet(*http_, *package_, address, scripts, buffer);
}

void TfmZuna::SetEvents(ICharacterEvents* events) {
    events_ = events;
    runner_->SetEvents(events);
}

void TfmZuna::OnInstanceMessage(int32_t code, int32_t param) {
    RunEvent([&] {
        if (code == kMsgRunScript) {
            if (TZunaScript* s = package_->ScriptAt(param)) runner_->FireScript(s->Id, TSender{}, "", "");
        } else if (code == kMsgPlayAnimation) {
            if (TZunaEvent* a = package_->AnimationAt(param)) runner_->PlayByName(a->Name);
        } else if (code == kMsgClose) {
            CloseWindow();
        }
    });
}

// --- the stage's host

void TfmZuna::RaiseSlot(Slot slot, int32_t context) {
    runner_->RaiseSlot(slot, context);
}

void TfmZuna::RaiseTrigger(Trigger trigger) {
    runner_->RaiseTrigger(trigger);
}

void TfmZuna::RunFrameScript(int32_t scriptId) {
    runner_->RunScript(package_->ScriptById(scriptId), -1);
}

void TfmZuna::RunEvent(const std::function<void()>& fn) {
    runner_->RunEvent(fn);
}

void TfmZuna::PlayByName(const std::string& name) {
    runner_->PlayByName(name);
}

void TfmZuna::ShowPopupMenu(Point screen) {
    int32_t chosen = platform_.menus->PopupMenu(menu_.Menu, screen);
    if (chosen != -1) MenuCommand(chosen);
}

void TfmZuna::FollowedPointer() {
    if (launch_.StayOnTopChanged) launch_.StayOnTopChanged();
}

void TfmZuna::AnimationStarted(int32_t position, const std::string& name) {
    if (events_) events_->OnAnimation(position, name);
}

void TfmZuna::FrameShown(int32_t animation, int32_t frame, int32_t variant) {
    if (events_) events_->OnFrame(animation, frame, variant);
}

void TfmZuna::FrameStepFailed(const std::string& what) {
    if (events_) events_->OnScriptError(what);
}

void TfmZuna::HideOrShow() {
    MenuHideShow();
}

}  // namespace vz
