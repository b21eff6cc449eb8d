#pragma once
// The character's custom forms: one runtime form (TfmCustomForm) per form
// definition of the package, built when the character is made. Form events
// start package scripts through the runner with the form and control as the
// sender; the forms follow the character's Stay on Top and join the
// program's own windows.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/ufmCustomForm.h"
#include "platform/Platform.h"
#include "script/HttpClient.h"

namespace vz {

class TZPF;
class TZunaForm;
class ScriptRunner;
struct SystemState;

class CharacterForms {
public:
    // What the character lends its forms.
    struct Hooks {
        // The character's popup menu at a screen point.
        std::function<void(Point screen)> popupMenu;
        // A GET through the character's HTTP client, running the given
        // progress and failure scripts; unset, movies at an address stay away.
        std::function<HttpGetResult(const std::string& address, const HttpScripts& scripts, std::string& body)>
            httpGet;
    };

    // The form windows join state's own-window list while they live.
    CharacterForms(const Platform& platform, TZPF& package, ScriptRunner& runner, SystemState& state,
                   Hooks hooks);
    // Deletes the files and (emptied) folders the forms left in the
    // temporary folder. They are listed with the process's temporary-file
    // manager too, so a crash leaves them only until the next start.
    ~CharacterForms();
    CharacterForms(const CharacterForms&) = delete;
    CharacterForms& operator=(const CharacterForms&) = delete;

    // Fetches a movie a form's movie control names at an address. Unset,
    // the movie comes through Hooks::httpGet (see FetchMovie).
    TfmCustomForm::DownloadMovieHook DownloadMovie;

    // The runtime form of a definition; null once it was closed for good.
    TfmCustomForm* RuntimeOf(const TZunaForm& form) const;

    // Show Form: nothing when the form is missing, closed for good, already
    // shown, or the mode is not one of kShowNormal, kShowModal, kShowFront.
    void Show(int32_t formId, int32_t mode);
    // Hide Form: closes a shown form.
    void Hide(int32_t formId);
    // Hide All Forms, in package order.
    void HideAll();
    // Close Form: closes the form and retires its runtime form for the rest
    // of the run.
    void CloseForever(int32_t formId);

    // The runtime form, of all package forms, that has a control of this
    // name (FormName.Name also matches); the last one in package order.
    TfmCustomForm* FormWithControl(const std::string& name) const;

    // The settings form of a screen saver ("SSCONFIG"), shown modally; false
    // when the package has none.
    bool ShowSaverSettings();

    // The character's Stay on Top switched.
    void SetCharacterStayOnTop(bool on);
    // Sets the shape of the shown shaped forms again.
    void ReapplyRegions();

    // Window ids of every runtime form (for the own-window list).
    std::vector<WindowId> WindowIds() const;

private:
    struct Entry;
    Entry* Find(int32_t formId) const;
    void Connect(Entry& entry);
    void ShowEntry(Entry& entry, int32_t mode);
    // The movie's bytes from its address, with the control's download
    // scripts as the transfer's progress and failure scripts. A failed
    // transfer leaves the control without a movie (handled).
    void FetchMovie(const TfmCustomForm::MovieRequest& request, bool& handled, Bytes& data);

    const Platform& platform_;
    TZPF& package_;
    ScriptRunner& runner_;
    SystemState& state_;
    Hooks hooks_;
    // What the forms wrote into the temporary folder (HTML documents and
    // their pictures), in the order written: folders before their files.
    std::vector<std::string> temporary_;
    std::vector<std::unique_ptr<Entry>> entries_;
    // Runtime forms closed for good. They may be closed by a script their
    // own control started, so they are kept (hidden and without hooks) until
    // the character ends rather than destroyed under that control's feet.
    std::vector<std::unique_ptr<TfmCustomForm>> retired_;
};

}  // namespace vz
