#pragma once
// TfmCustomForm: the window that shows one custom form of a package. It reads
// the form definition into descriptions, configures its window from the form
// description, creates the controls on the first show, sends every form and
// control event to its owner through OnRunScript, submits the form's values
// to an address and lets scripts read and change properties by name.
//
// The form knows nothing of the character: the owner installs the hooks.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "display/CustomFormPicture.h"
#include "package/FormControlRecords.h"
#include "platform/Platform.h"

namespace vz {

// Property codes of SetProperty and GetProperty.
enum FormProperty : int32_t {
    kPropText = 0,
    kPropCursor = 1,
    kPropEnabled = 2,
    kPropFile = 3,
    kPropHeight = 4,
    kPropLeft = 5,
    kPropTop = 6,
    kPropAddress = 7,
    kPropValue = 8,
    kPropVisible = 9,
    kPropWidth = 10,
    kPropTag = 11,
    kPropName = 12,
    kPropAlwaysOnTop = 13,
};

// Show modes of ShowForm.
enum FormShow : int32_t { kShowNormal = 0, kShowModal = 1, kShowFront = 2 };

// What GetProperty answers: a text, a boolean or an integer.
using FormPropertyValue = std::variant<std::string, bool, int32_t>;

// Who raised a script: the form (its background, showing or closing) or one
// of its controls.
struct FormEventSender {
    std::string form;     // FormName
    std::string control;  // the control's Name; empty for the form itself
};

// The largest client area of a form relative to the desktop, and the
// coordinate range of controls: larger values are cut to these.
constexpr int32_t kMaxControlExtent = 16384;

class TfmCustomForm {
public:
    // scriptId, sender, text (a control's Name, FormName or empty), FormName.
    using RunScriptHook = std::function<void(int32_t scriptId, const FormEventSender& sender,
                                             const std::string& text, const std::string& formName)>;
    // Fetches a movie address: the hook sets handled when it took care of the
    // movie itself, or leaves the movie's bytes in data.
    struct MovieRequest {
        std::string address;
        int32_t startScript = -1;
        int32_t dataScript = -1;
        int32_t endScript = -1;
        int32_t errorScript = -1;
    };
    using DownloadMovieHook = std::function<void(const MovieRequest& request, bool& handled, Bytes& data)>;

    // Creates the (hidden) window through platform.forms; windowName names
    // it in traces (the package's form name serves well). Throws
    // std::logic_error when the platform has no form factory.
    explicit TfmCustomForm(const Platform& platform, const std::string& windowName = "form");
    ~TfmCustomForm();
    TfmCustomForm(const TfmCustomForm&) = delete;
    TfmCustomForm& operator=(const TfmCustomForm&) = delete;

    // Reads a definition, replacing every description (and control). A
    // definition that breaks off keeps what was read before the fault
    // (DefinitionComplete() is then false). Returns the form description.
    TMyForm* Build(const Bytes& definition);
    bool DefinitionComplete() const { return complete_; }

    // Mode 0 show, 1 show modally (returns when the form closes or is
    // destroyed meanwhile), 2 show and bring to the front.
    void ShowForm(int32_t mode);
    // Hides the form, runs its close script and reports OnClosed.
    void Close();
    bool IsVisible() const;

    // The description named name, or FormName + "." + name, in any letter
    // case; the last one when several match; null when none.
    TMyObject* FindControl(const std::string& name) const;
    // Property codes above. A value that looks like a malformed integer
    // throws EConvertError (it ends the calling script).
    bool SetProperty(const std::string& name, int32_t code, const std::string& value);
    // Empty text when no description matches or reading fails.
    FormPropertyValue GetProperty(const std::string& name, int32_t code);

    void SetBackgroundScript(int32_t id) { backgroundScript_ = id; }
    void Submit();
    void ResetAll();
    void FireScript(int32_t id, const std::string& control, const std::string& text);

    // The character's Stay on Top: on puts the form on top; off returns it
    // to its own AlwaysOnTop setting. ReapplyRegion sets a shaped form's
    // window shape again.
    void SetCharacterStayOnTop(bool on);
    void ReapplyRegion();

    // --- hooks, installed by the owner
    RunScriptHook OnRunScript;
    DownloadMovieHook OnDownloadMovie;
    std::function<void()> OnClosed;
    // The user asked for the popup menu on a form that shows it (Showpopup).
    std::function<void(Point screen)> OnPopupMenu;
    // Writes data to a new temporary file with this extension and lists it
    // for deletion; returns its path or empty.
    std::function<std::string(const std::string& extension, const Bytes& data)> OnWriteTempFile;
    // A file or folder this form placed in the temporary folder, to be
    // listed for deletion.
    std::function<void(const std::string& path, bool folder)> OnTemporaryPath;

    // --- state
    const std::string& FormName() const { return formName_; }
    const std::string& ActionAddress() const { return actionAddress_; }
    int32_t ClickScript() const { return clickScript_; }
    int32_t ShowScript() const { return showScript_; }
    int32_t CloseScript() const { return closeScript_; }
    int32_t BackgroundScript() const { return backgroundScript_; }
    bool ControlsCreated() const { return controlsCreated_; }
    TMyForm* FormDescription() const { return definition_.FormDescription; }
    const std::vector<std::unique_ptr<TMyObject>>& Descriptions() const { return definition_.Descriptions; }
    IFormWindow& Window() { return *window_; }
    // The platform control of a description; null before the first show.
    IFormControl* ControlOf(const TMyObject* description) const;
    // The description's value as the form runtime sees it (the control's
    // state where the class reads it from there).
    std::optional<std::string> GetValue(TMyObject& description);
    void SetValue(TMyObject& description, const std::optional<std::string>& value);

private:
    struct Runtime;

    void ApplyFormDescription(TMyForm& form);
    void PlaceWindow(const TMyForm& form);
    void ApplyBorder(const TMyForm& form);
    void DrawHintShape();
    void CreateControls();
    void CreateControl(Runtime& rt);
    void ApplyCommon(Runtime& rt);
    void ButtonAction(TMyObject& d, uint8_t mode);
    std::string WriteHtmlDocument(const TMyHTMLFile& html);
    std::string ObtainMovie(TMyFlash& flash);
    void LoadMovie(Runtime& rt);
    void SetFormClientSize();
    void Reset(TMyObject& d);
    void SetEnabled(TMyObject& d, bool on);
    Runtime* RuntimeOf(const TMyObject* d) const;
    FormFont FontOf(const TMyFont& f) const;
    Rect ClampedBounds(const TMyObject& d) const;
    bool IsShaped() const;

    // The window handlers.
    void OnPress(const MouseEvent& e);
    void OnMove(const MouseEvent& e);
    void OnBackgroundClick();

    const Platform& platform_;
    std::unique_ptr<IFormWindow> window_;
    FormDefinition definition_;
    std::vector<std::unique_ptr<Runtime>> runtime_;
    bool complete_ = true;
    std::string formName_;
    std::string actionAddress_;
    int32_t clickScript_ = -1;
    int32_t showScript_ = -1;
    int32_t closeScript_ = -1;
    int32_t backgroundScript_ = 0;
    TMyFormBackground runtimeBackground_;
    Image backgroundImage_;  // what the Background shows
    bool dragEnabled_ = false;
    Point grab_;
    bool controlsCreated_ = false;
    bool characterOnTop_ = false;
    // Cleared when the form goes, so a modal show that outlives it returns
    // without touching it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vz
