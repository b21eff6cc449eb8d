/*
 * Builds one runtime form per package form definition, wires its events in Connect and adds its
 * window id to state's own-window list; each Entry pairs a definition with its runtime form. Show,
 * Hide, HideAll and CloseForever find forms by id through the package and keep the definition's
 * Shown flag in step with the window. CloseForever moves a runtime form into retired_ with its
 * hooks cleared instead of destroying it. The destructor clears the script, close, popup and movie
 * hooks of live and retired forms, drops their ids from the own-window list, then deletes the
 * recorded temporary paths newest first.
 */
#include "script/CharacterForms.h"

#include <algorithm>
#include <filesystem>

#include "data/uTemporaryFile.h"
#include "expr/SystemState.h"
#include "package/uZPF.h"
#include "script/ScriptRunner.h"

namespace vz {

namespace {

// The form a screen saver shows for its settings.
constexpr const char* kSaverSettingsForm = "SSCONFIG";

}  // namespace

// definition points into package_.Forms and is not owned; runtime is null once CloseForever has
// moved it to retired_.
struct CharacterForms::Entry {
    TZunaForm* definition = nullptr;
    std::unique_ptr<TfmCustomForm> runtime;
};

CharacterForms::CharacterForms(const Platform& platform, TZPF& package, ScriptRunner& runner,
                               SystemState& state, Hooks hooks)
    : platform_(platform), package_(package), runner_(runner), state_(state), hooks_(std::move(hooks)) {
    // A platform without form windows (a bare test platform) leaves the
    // package's forms without runtime forms: the form actions then do nothing.
    if (!platform_.forms) return;
    for (const auto& form : package_.Forms) {
        auto entry = std::make_unique<Entry>();
        entry->definition = form.get();
        // Every definition starts hidden for this character, whatever an earlier run left in the
        // flag.
        entry->definition->Shown = false;
        entry->runtime = std::make_unique<TfmCustomForm>(platform_, form->Name);
        entry->runtime->Build(form->Definition);
        // The hooks capture the Entry's address, which stays put because entries_ holds it through
        // a unique_ptr.
        Connect(*entry);
        state_.OwnWindows.push_back(int64_t(entry->runtime->Window().Id()));
        entries_.push_back(std::move(entry));
    }
}

CharacterForms::~CharacterForms() {
    std::vector<int64_t>& own = state_.OwnWindows;
    auto forget = [&own](TfmCustomForm& form) {
        form.OnRunScript = nullptr;
        form.OnClosed = nullptr;
        form.OnPopupMenu = nullptr;
        form.OnDownloadMovie = nullptr;
        // Erase-remove drops every copy of this window id from the list.
        own.erase(std::remove(own.begin(), own.end(), int64_t(form.Window().Id())), own.end());
    };
    for (auto& entry : entries_)
        if (entry->runtime) forget(*entry->runtime);
    for (auto& form : retired_) forget(*form);
    // The runtime forms are destroyed here, after their hooks were cleared and before the files
    // they wrote are removed.
    entries_.clear();
    retired_.clear();
    // Files before the folders that hold them; a folder still holding
    // something not ours stays.
    for (auto it = temporary_.rbegin(); it != temporary_.rend(); ++it) {
        std::error_code ec;
        // The error_code overload makes a failure, such as a folder that is not empty or a path
        // already gone, be skipped instead of thrown.
        std::filesystem::remove(*it, ec);
    }
}

void CharacterForms::Connect(Entry& entry) {
    TfmCustomForm& form = *entry.runtime;
    TZunaForm* definition = entry.definition;
    form.OnRunScript = [this](int32_t id, const FormEventSender& sender, const std::string& text,
                              const std::string& formName) {
        // The sender's name is the control's name, or the form's name when the event has no
        // control.
        ScriptSender who{SenderKind::FormControl, 0, sender.control.empty() ? sender.form : sender.control};
        runner_.RunEvent([&] { runner_.FireScript(id, who, text, formName); });
    };
    // Captures the definition rather than this, so a form closed by the user is marked hidden and
    // Show works on it again.
    form.OnClosed = [definition] { definition->Shown = false; };
    form.OnPopupMenu = [this](Point screen) {
        if (hooks_.popupMenu) hooks_.popupMenu(screen);
    };
    form.OnWriteTempFile = [this](const std::string& extension, const Bytes& data) {
        TTemporaryFile* files = state_.TemporaryFiles;
        // With no temporary-file manager in state nothing is written and the path is empty.
        return files ? files->WriteTempFile(extension, data.data(), data.size()) : std::string();
    };
    form.OnTemporaryPath = [this](const std::string& path, bool folder) {
        // Recorded in the order written, even without a manager, so the destructor's reverse walk
        // removes files before the folders listed ahead of them.
        temporary_.push_back(path);
        if (TTemporaryFile* files = state_.TemporaryFiles)
            folder ? files->RegisterFolder(path) : files->Register(path);
    };
    form.OnDownloadMovie = [this](const TfmCustomForm::MovieRequest& request, bool& handled, Bytes& data) {
        // DownloadMovie is checked at each request, so setting it after construction still takes
        // over from FetchMovie.
        if (DownloadMovie)
            DownloadMovie(request, handled, data);
        else
            FetchMovie(request, handled, data);
    };
}

void CharacterForms::FetchMovie(const TfmCustomForm::MovieRequest& request, bool& handled, Bytes& data) {
    // No HTTP hook: the request counts as handled with data left empty, so the control gets no
    // movie.
    if (!hooks_.httpGet) {
        handled = true;
        return;
    }
    HttpScripts scripts{.begin = request.startScript,
                        .data = request.dataScript,
                        .end = request.endScript,
                        .failure = request.errorScript};
    std::string body;
    if (!hooks_.httpGet(request.address, scripts, body).ok()) {
        handled = true;
        return;
    }
    // On success handled stays as the caller passed it, with the body as the movie's bytes.
    data.assign(body.begin(), body.end());
}

CharacterForms::Entry* CharacterForms::Find(int32_t formId) const {
    // An unknown id, or a definition without an entry (a platform without forms), gives null.
    const TZunaForm* definition = package_.FormById(formId);
    if (!definition) return nullptr;
    for (const auto& entry : entries_)
        if (entry->definition == definition) return entry.get();
    return nullptr;
}

TfmCustomForm* CharacterForms::RuntimeOf(const TZunaForm& form) const {
    for (const auto& entry : entries_)
        if (entry->definition == &form) return entry->runtime.get();
    return nullptr;
}

void CharacterForms::ShowEntry(Entry& entry, int32_t mode) {
    // Set before ShowForm, so a Show of the same form during the show finds it shown and returns.
    entry.definition->Shown = true;
    // A retired form stays alive, so the show may outlive its entry's hold
    // on it (its show script can close it for good).
    TfmCustomForm* form = entry.runtime.get();
    form->ShowForm(mode);
}

void CharacterForms::Show(int32_t formId, int32_t mode) {
    // Any other mode value is ignored.
    if (mode != kShowNormal && mode != kShowModal && mode != kShowFront) return;
    Entry* entry = Find(formId);
    if (!entry || !entry->runtime || entry->definition->Shown) return;
    ShowEntry(*entry, mode);
}

void CharacterForms::Hide(int32_t formId) {
    Entry* entry = Find(formId);
    if (!entry || !entry->runtime || !entry->definition->Shown) return;
    entry->runtime->Close();
    // Cleared here too, whether or not Close also reports through OnClosed.
    entry->definition->Shown = false;
}

void CharacterForms::HideAll() {
    // Close scripts may show or hide forms in turn; the list itself stays.
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = *entries_[i];
        if (!entry.runtime || !entry.definition->Shown) continue;
        entry.runtime->Close();
        entry.definition->Shown = false;
    }
}

void CharacterForms::CloseForever(int32_t formId) {
    Entry* entry = Find(formId);
    if (!entry || !entry->runtime) return;
    // Moving out leaves entry->runtime null, so later Show, Hide, Close and lookups skip this
    // entry while its definition stays.
    std::unique_ptr<TfmCustomForm> form = std::move(entry->runtime);
    form->Close();
    form->OnRunScript = nullptr;
    form->OnClosed = nullptr;
    form->OnPopupMenu = nullptr;
    form->OnDownloadMovie = nullptr;
    entry->definition->Shown = false;
    // Kept alive until the destructor, with its hooks already unset.
    retired_.push_back(std::move(form));
}

TfmCustomForm* CharacterForms::FormWithControl(const std::string& name) const {
    // Walks backward so the last form in package order wins; on an empty list the loop does not
    // run.
    for (size_t i = entries_.size(); i-- > 0;) {
        TfmCustomForm* form = entries_[i]->runtime.get();
        if (form && form->FindControl(name)) return form;
    }
    return nullptr;
}

// Unlike Show there is no Shown check; false also when the form was closed for good.
bool CharacterForms::ShowSaverSettings() {
    TZunaForm* definition = package_.FormByName(kSaverSettingsForm);
    if (!definition) return false;
    for (const auto& entry : entries_) {
        if (entry->definition != definition || !entry->runtime) continue;
        // Shows only the first entry for the definition, then returns true.
        ShowEntry(*entry, kShowModal);
        return true;
    }
    return false;
}

void CharacterForms::SetCharacterStayOnTop(bool on) {
    for (const auto& entry : entries_)
        if (entry->runtime) entry->runtime->SetCharacterStayOnTop(on);
}

void CharacterForms::ReapplyRegions() {
    for (const auto& entry : entries_)
        if (entry->runtime && entry->runtime->IsVisible()) entry->runtime->ReapplyRegion();
}

std::vector<WindowId> CharacterForms::WindowIds() const {
    std::vector<WindowId> ids;
    for (const auto& entry : entries_)
        if (entry->runtime) ids.push_back(entry->runtime->Window().Id());
    return ids;
}

}  // namespace vz
