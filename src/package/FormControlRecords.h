#pragma once
// Custom-form descriptions: the settings of a package form and of each control
// on it, as stored in a form definition. A description holds settings only;
// the platform control it makes when the form is shown comes with the form
// runtime. Field names follow the format's published property names.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "data/WireStream.h"
#include "image/WindowsBitmap.h"

namespace vz {

// Type codes of the definition records.
enum class ControlRecordKind : int16_t {
    Form = 1,
    Label = 2,
    Image = 3,
    Edit = 4,
    Button = 5,
    ComboBox = 6,
    RadioGroup = 7,
    ListBox = 8,
    CheckBox = 9,
    Memo = 10,
    HTML = 11,
    Flash = 12,
    Bevel = 13,
    BitBtn = 14,
};
constexpr int16_t kDefinitionEnd = -1;  // 65535 on the wire

enum TButtonMode : uint8_t { Normal = 0, SubmitForm = 1, ResetForm = 2 };
enum TFormBorder : uint8_t {
    fbsDialog,
    fbsSingle,
    fbsNone,
    fbsSizeable,
    fbsToolWindow,
    fbsSizeToolWin,
    fbsHint
};
enum TFormPosition : uint8_t {
    fpoDesigned,
    fpoDefault,
    fpoDefaultPosOnly,
    fpoDefaultSizeOnly,
    fpoScreenCenter,
    fpoDesktopCenter,
    fpoMainFormCenter,
    fpoOwnerFormCenter,
    fpoAboveTaskbarLeft,
    fpoAboveTaskBarCenter,
    fpoAboveTaskbarRight,
    fpoTopLeftScreen,
    fpoTopCenterScreen,
    fpoTopRightScreen,
    fpoBottomLeftScreen,
    fpoBottomCenterScreen,
    fpoBottomRightScreen
};
// BorderIcons bits.
constexpr uint8_t kBorderIconSystemMenu = 1;
constexpr uint8_t kBorderIconMinimize = 2;
constexpr uint8_t kBorderIconMaximize = 4;
constexpr uint8_t kBorderIconHelp = 8;

constexpr uint32_t kColorBtnFace = 0x8000000F;
constexpr uint32_t kColorWindowText = 0x80000008;

// One named setting of a description, for dumps.
using FieldValue = std::variant<int64_t, bool, std::string, std::vector<std::string>>;
struct DescriptionField {
    std::string name;
    FieldValue value;
};
using FieldList = std::vector<DescriptionField>;

// Walks the stored settings of a description (or of a part of one) in stream
// order, each with its published name. Reading, writing and listing for dumps
// are three visitors over the same walk, so a setting is declared once.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void Text(const char* name, std::string& value) = 0;
    // All three are stored as int32.
    virtual void Int32(const char* name, int32_t& value) = 0;
    virtual void Int32(const char* name, uint32_t& value) = 0;
    virtual void Int32(const char* name, int16_t& value) = 0;
    virtual void Byte(const char* name, uint8_t& value) = 0;
    // A byte; any value but 0 reads as true.
    virtual void Bool(const char* name, bool& value) = 0;
    // A byte; only 1 reads as true.
    virtual void StrictBool(const char* name, bool& value) = 0;
    virtual void Lines(const char* name, std::vector<std::string>& value) = 0;
    // An int32 size and the bytes; listed by its size.
    virtual void Blob(const char* name, Bytes& value) = 0;
    // Room for settings of later versions: an int32 size and that many bytes,
    // skipped on reading, written empty, not listed.
    virtual void Extension() = 0;
    // A value worked out from the stored ones; listed only.
    virtual void Derived(const char* name, int64_t value) = 0;
    // The settings between Begin and End belong to the named part (listed
    // as "Part.Setting").
    virtual void BeginPart(const char* name) = 0;
    virtual void EndPart() = 0;
    // The settings every description shares; dumps list them first.
    virtual void BeginCommon() {}
    virtual void EndCommon() {}
    // True while the walk fills the settings from a stream.
    virtual bool Reading() const { return false; }
};

struct TMyFont {
    std::string Name = "MS Sans Serif";
    int32_t Color = static_cast<int32_t>(kColorWindowText);
    int32_t Size = 8;
    uint8_t Style = 0;  // bit 0 bold, 1 underline, 2 italic, 3 strike-out
    uint8_t Charset = 1;
    int32_t Height = -11;

    void VisitFields(FieldVisitor& v);
};

struct TMyScript {
    int32_t ScriptId = -1;
};

// A picture stored in a form: the image bytes, an int32 kept as read, and the
// format character ("2" GIF, "3" Windows bitmap, "4" JPEG).
struct TMyFormBackground {
    static constexpr uint8_t kGif = '2';
    static constexpr uint8_t kBitmap = '3';
    static constexpr uint8_t kJpeg = '4';

    Bytes Data;
    int32_t Kept = 0;
    uint8_t Format = 0;
    // Windows bitmaps are decoded on load; GIF and JPEG pictures are decoded
    // by the picture decoders of the form runtime from Data.
    WindowsBitmap Bitmap;

    void VisitFields(FieldVisitor& v);
    void LoadFromStream(MemoryStream& s);
    void Decode();
};

// One file of an embedded HTML document's image-files block.
struct HtmlImageFile {
    std::string Reference;  // as written in the document
    Bytes Content;
};

struct TMyHTMLFile {
    uint8_t Kind = 1;  // 1 embedded document, 2 address
    std::string Address;
    std::vector<std::string> Lines;
    Bytes ImageFiles;  // int32 count, then reference string and file blob each
    std::string DocumentPath;

    void VisitFields(FieldVisitor& v);
    // The entries of ImageFiles; throws EStreamReadError when it is malformed.
    std::vector<HtmlImageFile> ImageFileList() const;
    static Bytes MakeImageFiles(const std::vector<HtmlImageFile>& files);
};

struct TMyFlashFile {
    uint8_t Kind = 1;  // 1 embedded, 2 address
    Bytes MovieData;
    std::string FileName;
    std::string Address;

    void VisitFields(FieldVisitor& v);
};

// The nine script references every description carries.
enum ScriptSlot : size_t {
    kOnClick,
    kOnChange,
    kOnShow,
    kOnClose,
    kUnusedScript,
    kOnDownloadError,
    kOnDownloadStart,
    kOnDownloadData,
    kOnDownloadEnd,
    kScriptSlotCount
};

// Kind of an HTML document or movie that is fetched from an address; other
// kinds carry their content.
constexpr uint8_t kFileAtAddress = 2;

class TMyObject {
public:
    virtual ~TMyObject() = default;

    virtual ControlRecordKind Type() const = 0;
    virtual const char* ClassName() const = 0;

    // The int16 type code, then the body.
    void SaveToStream(MemoryStream& s) const;
    // The body only (the reader of the definition has read the type code).
    void LoadFromStream(MemoryStream& s);
    void SaveBody(MemoryStream& s) const;
    // Every stored setting, in stream order.
    virtual void VisitFields(FieldVisitor& v) = 0;

    // Stores GetValue as Value; classes apply the value first.
    virtual void SetValue(const std::optional<std::string>& value);
    virtual std::optional<std::string> GetValue() const { return Value; }
    void Reset() { SetValue(InitialValue); }
    virtual void SetEnabled(bool flag) { Enabled = flag; }

    // Every setting with its published name, in stream order.
    FieldList Fields() const;

    std::string Name;
    int32_t Tag = 0;
    uint32_t Color = kColorBtnFace;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    TMyFont Font;
    bool Visible = true;
    std::optional<std::string> Value;
    std::optional<std::string> InitialValue;
    int16_t Cursor = 0;
    bool IncludeOnSubmit = true;
    bool Enabled = true;
    bool Showpopup = false;
    std::array<TMyScript, kScriptSlotCount> Scripts;

    TMyScript& OnClickScript() { return Scripts[kOnClick]; }
    TMyScript& OnChangeScript() { return Scripts[kOnChange]; }
    TMyScript& OnShowScript() { return Scripts[kOnShow]; }
    TMyScript& OnCloseScript() { return Scripts[kOnClose]; }

protected:
    void VisitCommon(FieldVisitor& v);
    void VisitScript(FieldVisitor& v, ScriptSlot slot);
    // After reading: the settings that follow from the stored ones.
    virtual void Loaded() {}
};

class TMyForm : public TMyObject {
public:
    TMyForm();
    ControlRecordKind Type() const override { return ControlRecordKind::Form; }
    const char* ClassName() const override { return "TMyForm"; }
    void VisitFields(FieldVisitor& v) override;
    // The creation-time position: centred on a screen of the given size.
    void CenterOn(int screenWidth, int screenHeight);

    std::string Caption;
    uint8_t BorderStyle = fbsSizeable;
    uint8_t Position = fpoDesigned;
    TMyFormBackground Background;
    bool Borderless = false;
    uint8_t BorderIcons = kBorderIconSystemMenu | kBorderIconMinimize | kBorderIconMaximize;
    std::string ActionURL;
    bool AlwaysOnTop = false;
    bool FullScreen = false;
    bool Dragable = false;
};

class TMyLabel : public TMyObject {
public:
    ControlRecordKind Type() const override { return ControlRecordKind::Label; }
    const char* ClassName() const override { return "TMyLabel"; }
    void VisitFields(FieldVisitor& v) override;
    std::string Caption;

protected:
    void Loaded() override;
};

class TMyImage : public TMyObject {
public:
    TMyImage();
    ControlRecordKind Type() const override { return ControlRecordKind::Image; }
    const char* ClassName() const override { return "TMyImage"; }
    void VisitFields(FieldVisitor& v) override;
    TMyFormBackground Image;
};

class TMyEdit : public TMyObject {
public:
    TMyEdit();
    ControlRecordKind Type() const override { return ControlRecordKind::Edit; }
    const char* ClassName() const override { return "TMyEdit"; }
    void VisitFields(FieldVisitor& v) override;
    std::string Text;
    bool PasswordField = false;

protected:
    void Loaded() override;
};

class TMyButton : public TMyObject {
public:
    TMyButton();
    ControlRecordKind Type() const override { return ControlRecordKind::Button; }
    const char* ClassName() const override { return "TMyButton"; }
    void VisitFields(FieldVisitor& v) override;
    void SetValue(const std::optional<std::string>& value) override;
    std::optional<std::string> GetValue() const override { return SubmitValue; }
    std::string Caption = "Button";
    std::string SubmitValue;
    uint8_t Mode = TButtonMode::Normal;

protected:
    void Loaded() override;
};

// Combo box, list box: items, font, click.
class ItemsControlRecord : public TMyObject {
public:
    void VisitFields(FieldVisitor& v) override;
    std::vector<std::string> Items;
};

class TMyComboBox : public ItemsControlRecord {
public:
    TMyComboBox();
    ControlRecordKind Type() const override { return ControlRecordKind::ComboBox; }
    const char* ClassName() const override { return "TMyComboBox"; }
};

class TMyListBox : public ItemsControlRecord {
public:
    TMyListBox();
    ControlRecordKind Type() const override { return ControlRecordKind::ListBox; }
    const char* ClassName() const override { return "TMyListBox"; }
};

class TMyRadioGroup : public TMyObject {
public:
    TMyRadioGroup();
    ControlRecordKind Type() const override { return ControlRecordKind::RadioGroup; }
    const char* ClassName() const override { return "TMyRadioGroup"; }
    void VisitFields(FieldVisitor& v) override;
    std::vector<std::string> Items;
    std::string Caption;
};

class TMyCheckBox : public TMyObject {
public:
    TMyCheckBox();
    ControlRecordKind Type() const override { return ControlRecordKind::CheckBox; }
    const char* ClassName() const override { return "TMyCheckBox"; }
    void VisitFields(FieldVisitor& v) override;
    std::string Caption;
    std::string CheckedValue;
    bool Checked = false;

protected:
    void Loaded() override;
};

class TMyMemo : public TMyObject {
public:
    TMyMemo();
    ControlRecordKind Type() const override { return ControlRecordKind::Memo; }
    const char* ClassName() const override { return "TMyMemo"; }
    void VisitFields(FieldVisitor& v) override;
    std::vector<std::string> Lines;

protected:
    void Loaded() override;
};

class TMyHTML : public TMyObject {
public:
    TMyHTML();
    ControlRecordKind Type() const override { return ControlRecordKind::HTML; }
    const char* ClassName() const override { return "TMyHTML"; }
    void VisitFields(FieldVisitor& v) override;
    TMyHTMLFile HTML;
};

class TMyFlash : public TMyObject {
public:
    TMyFlash();
    ControlRecordKind Type() const override { return ControlRecordKind::Flash; }
    const char* ClassName() const override { return "TMyFlash"; }
    void VisitFields(FieldVisitor& v) override;
    TMyFlashFile FlashFile;
};

class TMyBevel : public TMyObject {
public:
    TMyBevel();
    ControlRecordKind Type() const override { return ControlRecordKind::Bevel; }
    const char* ClassName() const override { return "TMyBevel"; }
    void VisitFields(FieldVisitor& v) override;
    uint8_t Shape = 0;  // box
    uint8_t Style = 1;  // raised
};

class TMyBitBtn : public TMyObject {
public:
    TMyBitBtn();
    ControlRecordKind Type() const override { return ControlRecordKind::BitBtn; }
    const char* ClassName() const override { return "TMyBitBtn"; }
    void VisitFields(FieldVisitor& v) override;
    void SetValue(const std::optional<std::string>& value) override;
    std::optional<std::string> GetValue() const override { return SubmitValue; }
    uint8_t Mode = TButtonMode::Normal;
    std::string SubmitValue;  // not stored
    TMyFormBackground IdleBitmap;
    TMyFormBackground HoverBitmap;
    TMyFormBackground ClickBitmap;
    TMyScript OnChangeBitmap;
};

// A new description of the given record type; nullptr for other types.
std::unique_ptr<TMyObject> CreateDescription(int16_t type);

// A form definition read into descriptions, in definition order, as the form
// runtime builds them: the form description is in the list too.
struct FormDefinition {
    std::vector<std::unique_ptr<TMyObject>> Descriptions;
    TMyForm* FormDescription = nullptr;  // the last form record, owned by the list
};

// Reads the record loop of a definition: per record an int32 length (bytes up
// to the next record), an int16 type and the body. Unknown types are skipped
// by their length; type 65535 ends the list. Stream errors (a record too
// short to hold its type, a body or record reaching past the data, no end
// record) throw EStreamReadError; `out` keeps the descriptions read so far.
void ReadFormDefinition(const Bytes& definition, FormDefinition& out);
// Writes descriptions as a definition, ending with the end record.
Bytes WriteFormDefinition(const std::vector<const TMyObject*>& descriptions);
Bytes WriteFormDefinition(const FormDefinition& definition);

}  // namespace vz
