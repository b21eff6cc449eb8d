/*
 * Builds the character's parts, tears them down and answers the stage's host calls. The
 * constructor makes the parts in dependency order: variables, then the texts that read them,
 * music, voice, stage and runner, then the HTTP client (over a no-network transport when the
 * platform gives none), forms, canvases and XML documents, and last the action context that hands
 * the runner a reference to each of them. Callbacks set here capture this, so they reach the
 * character's members as they are when fired. Most host overrides forward to the runner, or to the
 * observer when one is set.
 */
#include "script/uZuna.h"

#include <algorithm>

#include "package/SystemVariables.h"
#include "platform/Instances.h"
#include "script/FileLookup.h"
#include "script/CharacterHttp.h"

namespace vz {

TfmZuna::TfmZuna(const Platform& p, std::unique_ptr<TZPF> package, SystemState& state)
    : platform_(p), state_(state), package_(std::move(package)) {
    UseSystemState(*package_, state_);
    variables_ = std::make_unique<PackageVariables>(package_.get());
    texts_ = std::make_unique<ScriptTexts>(
        ScriptTextSources{.variables = variables_.get(),
                          .folders = p.folders,
                          .dialogs = p.dialogs,
                          .packageDir = package_->PackageDir,
                          .uniform = [rnd = p.random] { return double(rnd->Next()) / 4294967296.0; }});
    music_ = std::make_unique<PackageMusic>(p.audio, *p.timers, *p.clock);
    // Music looks files up through MusicFile, so a music item is found as given, beside the
    // executable or in the package folder.
    music_->ResolveFile = [this](const std::string& name) { return MusicFile(name); };
    music_->OnError = [this](const std::string& file, const std::string& message) {
        ReportSoundError(file + ": " + message);
    };
    voice_ = std::make_unique<CharacterVoice>();
    stage_ = std::make_unique<CharacterStage>(p, *package_, state_, *voice_,
                                              static_cast<IStageHost&>(*this));
    runner_ = std::make_unique<ScriptRunner>(p, *package_, *texts_, *stage_);
    // The fallback transport exists only when the platform has none; http_ keeps a reference to
    // it, and noNetwork_ is declared before http_ so it is destroyed after the client.
    if (!p.http) noNetwork_ = MakeNoNetworkTransport();
    http_ = std::make_unique<HttpClient>(p.http ? *p.http : *noNetwork_);
    ConnectHttpClient(*http_, *runner_, state_);
    FetchXmlAddress = [this](const std::string& address) -> std::optional<std::string> {
        std::string body;
        // Any result that is not ok, whatever its cause, becomes no body, which the documents
        // treat as a failed load; a successful body is passed on unchanged.
        if (!HttpGet(address, HttpScripts{}, body).ok()) return std::nullopt;
        return body;
    };
    forms_ = std::make_unique<CharacterForms>(
        p, *package_, *runner_, state_,
        CharacterForms::Hooks{
            .popupMenu = [this](Point screen) { ShowPopupMenu(screen); },
            .httpGet = [this](const std::string& address, const HttpScripts& scripts, std::string& body) {
                return HttpGet(address, scripts, body);
            }});
    canvases_ = std::make_unique<Canvases>(*p.windows, *p.painter);
    canvases_->OnRunScript = [this](int32_t scriptId) {
        // The script runs inside the runner's event wrapper with an empty sender and empty texts,
        // the same way an instance message fires one.
        runner_->RunEvent([&] { runner_->FireScript(scriptId, ScriptSender{}, "", ""); });
    };
    canvases_->OnPopupMenu = [this](Point screen) { ShowPopupMenu(screen); };
    // The list lives in the shared system state, which outlives the character, so holding a
    // reference to it stays valid; window ids are stored widened to int64_t.
    canvases_->OnWindowMade = [&own = state_.OwnWindows](WindowId id) { own.push_back(int64_t(id)); };
    canvases_->OnWindowGone = [&own = state_.OwnWindows](WindowId id) {
        // Erase-remove drops every copy of the id, so a window added twice still leaves the list
        // completely.
        own.erase(std::remove(own.begin(), own.end(), int64_t(id)), own.end());
    };
    xml_ = std::make_unique<XmlDocuments>(XmlDocumentServices{
        .texts = texts_.get(),
        .folders = p.folders,
        .temporaryFiles = nullptr,
        .fetch = [this](const std::string& address) -> std::optional<std::string> {
            // FetchXmlAddress is read on each call rather than copied once, so a later assignment
            // takes effect, and an empty one makes every fetch fail.
            if (!FetchXmlAddress) return std::nullopt;
            return FetchXmlAddress(address);
        }});
    actions_ = std::make_unique<ActionContext>(ActionContext{
        .platform = p,
        .package = *package_,
        .runner = *runner_,
        .texts = *texts_,
        .stage = *stage_,
        .voice = *voice_,
        .commands = static_cast<ICharacterCommands&>(*this),
        .forms = forms_.get(),
        .canvases = *canvases_,
        .xml = *xml_,
        .state = state_,

        .http = http_.get(),
        .launch = &launch_,
        .menu = &menu_});
    // The runner gets the context only after every part it refers to exists.
    runner_->SetActionContext(actions_.get());
}

TfmZuna::~TfmZuna() {
    // The handlers are cleared first, so no state change or instance message reaches a character
    // whose parts are already going.
    if (hooksInstalled_) {
        platform_.application->SetStateHandler(nullptr);
        platform_.instances->SetHandler(nullptr);
    }
    voice_->HideBalloon();
    // Forms are dropped before the stage and the voice they were built around.
    forms_.reset();
    // The stage goes before the voice whose sound players its frames use.
    stage_.reset();
}

std::string TfmZuna::MusicFile(const std::string& name) const {
    if (name.empty()) return {};
    // Trace for "song.mid" with the executable at "/opt/z/vz": "song.mid" is tried as given, then
    // "/opt/z/song.mid", then PackageDir + "song.mid".
    if (auto found = FindExistingFile(name)) return *found;
    const std::string exe = platform_.folders ? platform_.folders->ExecutablePath() : std::string();
    // find_last_of accepts either slash; with no slash at all the executable's folder is skipped.
    if (size_t slash = exe.find_last_of("/\\"); slash != std::string::npos) {
        if (auto found = FindExistingFile(exe.substr(0, slash + 1) + name)) return *found;
    }
    if (!package_->PackageDir.empty()) {
        // PackageDir is joined to the name without adding a separator.
        if (auto found = FindExistingFile(package_->PackageDir + name)) return *found;
    }
    return {};
}

void TfmZuna::ReportSoundError(const std::string& message) {
    if (events_) events_->OnScriptError(message);
    // insert reports true only for a message not yet in the set, so the dialog shows once per
    // distinct text while the observer hears every occurrence.
    if (soundErrorsShown_.insert(message).second && platform_.dialogs)
        platform_.dialogs->ShowMessage(message, MessageKind::Error);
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
            // param is a position in the package; a position with no script, or no animation
            // below, is ignored.
            if (TZunaScript* s = package_->ScriptAt(param)) runner_->FireScript(s->Id, ScriptSender{}, "", "");
        } else if (code == kMsgPlayAnimation) {
            if (TZunaEvent* a = package_->AnimationAt(param)) runner_->PlayByName(a->Name);
        } else if (code == kMsgClose) {
            CloseWindow();
        } else if (code == kMsgShow) {
            // Started again elsewhere: whatever hid the character, it shows.
            if (!stage_->Window().IsVisible()) MenuHideShow();
            // A minimized application is restored before the window is raised, so the raise acts
            // on a window that can be seen.
            if (platform_.application->IsMinimized()) platform_.application->Restore();
            stage_->Window().BringToFront();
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
    // Unlike an instance message, the script is looked up by its id, not by its position.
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
    // -1 from the popup means no item was chosen, and nothing runs.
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
