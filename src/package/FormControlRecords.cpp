#include "package/FormControlRecords.h"

namespace vz {

namespace {

// Booleans the format treats as true only when the byte is 1.
bool ReadStrictBool(MemoryStream& s) {
    return ReadByte(s) == 1;
}
bool ReadBool(MemoryStream& s) {
    return ReadByte(s) != 0;
}
void WriteBool(MemoryStream& s, bool v) {
    WriteByte(s, v ? 1 : 0);
}

void Add(FieldList& out, std::string name, FieldValue value) {
    out.push_back({std::move(name), std::move(value)});
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += "\r\n";
        text += lines[i];
    }
    return text;
}

// Sizes new controls of each kind get before a definition sets them.
constexpr int kEditSize[2] = {121, 21};
constexpr int kComboBoxSize[2] = {145, 21};
constexpr int kRadioGroupSize[2] = {185, 105};
constexpr int kListBoxSize[2] = {121, 97};
constexpr int kCheckBoxSize[2] = {97, 17};
constexpr int kMemoSize[2] = {185, 89};
constexpr int kBrowserSize[2] = {300, 150};

}  // namespace

// --- owned parts ---

void TMyFont::LoadFromStream(MemoryStream& s) {
    Name = ReadString(s);
    Color = ReadInt32(s);
    Size = ReadInt32(s);
    Style = ReadByte(s);
    Charset = ReadByte(s);
    // Applied last, so the stored height decides the font's height.
    Height = ReadInt32(s);
}

void TMyFont::SaveToStream(MemoryStream& s) const {
    WriteString(s, Name);
    WriteInt32(s, Color);
    WriteInt32(s, Size);
    WriteByte(s, Style);
    WriteByte(s, Charset);
    WriteInt32(s, Height);
}

void TMyFont::List(const std::string& p, FieldList& out) const {
    Add(out, p + ".Name", Name);
    Add(out, p + ".Color", int64_t{Color});
    Add(out, p + ".Size", int64_t{Size});
    Add(out, p + ".Style", int64_t{Style});
    Add(out, p + ".Charset", int64_t{Charset});
    Add(out, p + ".Height", int64_t{Height});
}

void TMyFormBackground::LoadFromStream(MemoryStream& s) {
    Data = ReadBlob(s);
    Kept = ReadInt32(s);
    Format = ReadByte(s);
    Decode();
}

void TMyFormBackground::SaveToStream(MemoryStream& s) const {
    WriteBlob(s, Data);
    WriteInt32(s, Kept);
    WriteByte(s, Format);
}

void TMyFormBackground::Decode() {
    Bitmap = WindowsBitmap();
    if (Format == kBitmap) DecodeWindowsBitmap(Data, Bitmap);
}

void TMyFormBackground::List(const std::string& p, FieldList& out) const {
    Add(out, p + ".Size", static_cast<int64_t>(Data.size()));
    Add(out, p + ".Kept", int64_t{Kept});
    Add(out, p + ".Format", int64_t{Format});
    if (Format == kBitmap) {
        Add(out, p + ".Width", int64_t{Bitmap.width});
        Add(out, p + ".Height", int64_t{Bitmap.height});
    }
}

void TMyHTMLFile::LoadFromStream(MemoryStream& s) {
    Kind = ReadByte(s);
    if (Kind == 2) {
        Address = ReadString(s);
        return;
    }
    ReadStringList(s, Lines);
    ImageFiles = ReadBlob(s);
    DocumentPath = ReadString(s);
}

void TMyHTMLFile::SaveToStream(MemoryStream& s) const {
    WriteByte(s, Kind);
    if (Kind == 2) {
        WriteString(s, Address);
        return;
    }
    WriteStringList(s, Lines);
    WriteBlob(s, ImageFiles);
    WriteString(s, DocumentPath);
}

std::vector<HtmlImageFile> TMyHTMLFile::ImageFileList() const {
    std::vector<HtmlImageFile> files;
    if (ImageFiles.empty()) return files;
    MemoryStream s(ImageFiles);
    int32_t count = ReadInt32(s);
    RequireRoom(s, count, 5);  // an empty reference and an empty file at least
    for (int32_t i = 0; i < count; ++i) {
        HtmlImageFile f;
        f.Reference = ReadString(s);
        int32_t size = ReadInt32(s);
        RequireRoom(s, size, 1);
        f.Content.assign(s.Cursor(), s.Cursor() + size);
        s.Skip(static_cast<size_t>(size));
        files.push_back(std::move(f));
    }
    return files;
}

Bytes TMyHTMLFile::MakeImageFiles(const std::vector<HtmlImageFile>& files) {
    MemoryStream s;
    WriteInt32(s, static_cast<int32_t>(files.size()));
    for (const HtmlImageFile& f : files) {
        WriteString(s, f.Reference);
        WriteBlob(s, f.Content);
    }
    return s.TakeData();
}

void TMyHTMLFile::List(const std::string& p, FieldList& out) const {
    Add(out, p + ".Kind", int64_t{Kind});
    if (Kind == 2) {
        Add(out, p + ".Address", Address);
        return;
    }
    Add(out, p + ".Lines", Lines);
    Add(out, p + ".ImageFiles", static_cast<int64_t>(ImageFiles.size()));
    Add(out, p + ".DocumentPath", DocumentPath);
}

void TMyFlashFile::LoadFromStream(MemoryStream& s) {
    Kind = ReadByte(s);
    if (Kind == 2) {
        Address = ReadString(s);
        return;
    }
    MovieData = ReadBlob(s);
    FileName = ReadString(s);
}

void TMyFlashFile::SaveToStream(MemoryStream& s) const {
    WriteByte(s, Kind);
    if (Kind == 2) {
        WriteString(s, Address);
        return;
    }
    WriteBlob(s, MovieData);
    WriteString(s, FileName);
}

void TMyFlashFile::List(const std::string& p, FieldList& out) const {
    Add(out, p + ".Kind", int64_t{Kind});
    if (Kind == 2) {
        Add(out, p + ".Address", Address);
        return;
    }
    Add(out, p + ".MovieData", static_cast<int64_t>(MovieData.size()));
    Add(out, p + ".FileName", FileName);
}

// --- base ---

void TMyObject::SaveToStream(MemoryStream& s) const {
    WriteInt16(s, static_cast<int16_t>(Type()));
    SaveBody(s);
}

void TMyObject::SetValue(const std::optional<std::string>&) {
    Value = GetValue();
}

void TMyObject::ReadCommon(MemoryStream& s) {
    Name = ReadString(s);
    Left = ReadInt32(s);
    Top = ReadInt32(s);
    Width = ReadInt32(s);
    Height = ReadInt32(s);
    Tag = ReadInt32(s);
    Visible = ReadBool(s);
    Cursor = static_cast<int16_t>(ReadInt32(s));
    IncludeOnSubmit = ReadBool(s);
    SetEnabled(ReadBool(s));
    Showpopup = ReadBool(s);
    // Room for settings of later versions: skipped unread.
    int32_t extension = ReadInt32(s);
    if (extension < 0) throw EStreamReadError("negative extension size");
    s.Skip(static_cast<size_t>(extension));
}

void TMyObject::WriteCommon(MemoryStream& s) const {
    WriteString(s, Name);
    WriteInt32(s, Left);
    WriteInt32(s, Top);
    WriteInt32(s, Width);
    WriteInt32(s, Height);
    WriteInt32(s, Tag);
    WriteBool(s, Visible);
    WriteInt32(s, Cursor);
    WriteBool(s, IncludeOnSubmit);
    WriteBool(s, Enabled);
    WriteBool(s, Showpopup);
    WriteInt32(s, 0);
}

void TMyObject::ListCommon(FieldList& out) const {
    Add(out, "Name", Name);
    Add(out, "Left", int64_t{Left});
    Add(out, "Top", int64_t{Top});
    Add(out, "Width", int64_t{Width});
    Add(out, "Height", int64_t{Height});
    Add(out, "Tag", int64_t{Tag});
    Add(out, "Visible", Visible);
    Add(out, "Cursor", int64_t{Cursor});
    Add(out, "IncludeOnSubmit", IncludeOnSubmit);
    Add(out, "Enabled", Enabled);
    Add(out, "Showpopup", Showpopup);
}

FieldList TMyObject::Fields() const {
    FieldList out;
    ListCommon(out);
    ListOwn(out);
    if (Value) Add(out, "Value", *Value);
    if (InitialValue) Add(out, "InitialValue", *InitialValue);
    return out;
}

// --- classes ---

TMyForm::TMyForm() {
    Width = 423;
    Height = 309;
}

void TMyForm::CenterOn(int screenWidth, int screenHeight) {
    Left = (screenWidth - Width) / 2;
    Top = (screenHeight - Height) / 2;
}

void TMyForm::LoadFromStream(MemoryStream& s) {
    ReadCommon(s);
    Caption = ReadString(s);
    Color = static_cast<uint32_t>(ReadInt32(s));
    BorderStyle = ReadByte(s);
    Position = ReadByte(s);
    Background.LoadFromStream(s);
    Borderless = ReadBool(s);
    BorderIcons = ReadByte(s);
    ActionURL = ReadString(s);
    AlwaysOnTop = ReadStrictBool(s);
    FullScreen = ReadStrictBool(s);
    Dragable = ReadStrictBool(s);
    ReadScript(s, kOnShow);
    ReadScript(s, kOnClose);
    ReadScript(s, kOnClick);
}

void TMyForm::SaveBody(MemoryStream& s) const {
    WriteCommon(s);
    WriteString(s, Caption);
    WriteInt32(s, static_cast<int32_t>(Color));
    WriteByte(s, BorderStyle);
    WriteByte(s, Position);
    Background.SaveToStream(s);
    WriteBool(s, Borderless);
    WriteByte(s, BorderIcons);
    WriteString(s, ActionURL);
    WriteBool(s, AlwaysOnTop);
    WriteBool(s, FullScreen);
    WriteBool(s, Dragable);
    WriteScript(s, kOnShow);
    WriteScript(s, kOnClose);
    WriteScript(s, kOnClick);
}

void TMyForm::ListOwn(FieldList& out) const {
    Add(out, "Caption", Caption);
    Add(out, "Color", int64_t{Color});
    Add(out, "BorderStyle", int64_t{BorderStyle});
    Add(out, "Position", int64_t{Position});
    Background.List("Background", out);
    Add(out, "Borderless", Borderless);
    Add(out, "BorderIcons", int64_t{BorderIcons});
    Add(out, "ActionURL", ActionURL);
    Add(out, "AlwaysOnTop", AlwaysOnTop);
    Add(out, "FullScreen", FullScreen);
    Add(out, "Dragable", Dragable);
    Add(out, "_OnShow", int64_t{Scripts[kOnShow].ScriptId});
    Add(out, "_OnClose", int64_t{Scripts[kOnClose].ScriptId});
    Add(out, "_OnClick", int64_t{Scripts[kOnClick].ScriptId});
}

void TMyLabel::LoadFromStream(MemoryStream& s) {
    // The one class whose text comes before the common block.
    Caption = ReadString(s);
    ReadCommon(s);
    Font.LoadFromStream(s);
    ReadScript(s, kOnClick);
    InitialValue = Caption;
}

void TMyLabel::SaveBody(MemoryStream& s) const {
    WriteString(s, Caption);
    WriteCommon(s);
    Font.SaveToStream(s);
    WriteScript(s, kOnClick);
}

void TMyLabel::ListOwn(FieldList& out) const {
    Add(out, "Caption", Caption);
    Font.List("Font", out);
    Add(out, "_OnClick", int64_t{Scripts[kOnClick].ScriptId});
}

TMyImage::TMyImage() {
    Width = Height = 100;
}

void TMyImage::LoadFromStream(MemoryStream& s) {
    ReadCommon(s);
    Image.LoadFromStream(s);
    ReadScript(s, kOnClick);
}

void TMyImage::SaveBody(MemoryStream& s) const {
    WriteCommon(s);
    Image.SaveToStream(s);
    WriteScript(s, kOnClick);
}

void TMyImage::ListOwn(FieldList& out) const {
    Image.List("Image", out);
    Add(out, "_OnClick", int64_t{Scripts[kOnClick].ScriptId});
}

TMyEdit::TMyEdit() {
    Width = kEditSize[0];
    Height = kEditSize[1];
}

void TMyEdit::LoadFromStream(MemoryStream& s) {
    ReadCommon(s);
    Text = ReadString(s);
    PasswordField = ReadBool(s);
    Font.LoadFromStream(s);
    ReadScript(s, kOnChange);
    InitialValue = Text;
}

void TMyEdit::SaveBody(MemoryStream& s) const {
    WriteCommon(s);
    WriteString(s, Text);
    WriteBool(s, PasswordField);
    Font.SaveToStream(s);
    WriteScript(s, kOnChange);
}

void TMyEdit::ListOwn(FieldList& out) const {
    Add(out, "Text", Text);
    Add(out, "PasswordField", PasswordField);
    Font.List("Font", out);
    Add(out, "_OnChange", int64_t{Scripts[kOnChange].ScriptId});
}

TMyButton::TMyButton() {
    Width = 75;
    Height = 25;
}

void TMyButton::SetValue(const std::optional<std::string>& value) {
    SubmitValue = value.value_or("");
    TMyObject::SetValue(value);
}

void TMyButton::LoadFromStream(MemoryStream& s) {
    ReadCommon(s);
    Caption = ReadString(s);
    std::string submit = ReadString(s);
    Mode = ReadByte(s);
    Font.LoadFromStream(s);
    ReadScript(s, kOnClick);
    SetValue(submit);
}

void TMyButton::SaveBody(MemoryStream& s) const {
    WriteCommon(s);
    WriteString(s, Caption);
    WriteString(s, SubmitValue);
    WriteByte(s, Mode);
    Font.SaveToStream(s);
    WriteScript(s, kOnClick);
}

void TMyButton::ListOwn(FieldList& out) const {
    Add(out, "Caption", Caption);
    Add(out, "SubmitValue", SubmitValue);
    Add(out, "Mode", int64_t{Mode});
    Font.List("Font", out);
    Add(out, "_OnClick", int64_t{Scripts[kOnClick].ScriptId});
}

void TMyItemsControl::LoadFromStream(MemoryStream& s) {
    ReadCommon(s);
    ReadStringList(s, Items);
    Font.LoadFromStream(s);
    ReadScript(s, kOnClick);
}

void TMyItemsControl::SaveBody(MemoryStream& s) const {
    WriteCommon(s);
    WriteStringList(s, Items);
    Font.SaveToStream(s);
    WriteScript(s, kOnClick);
}

void TMyItemsControl::ListOwn(FieldList& out) const {
    Add(out, "Items", Items);
    Font.List("Font", out);
    Add(out, "_OnClick", int64_t{Scripts[kOnClick].ScriptId});
}

TMyComboBox::TMyComboBox() {
    Width = kComboBoxSize[0];
    Height = kComboBoxSize[1];
}

TMyListBox::TMyListBox() {
    Width = kListBoxSize[0];
    Height = kListBoxSize[1];
}

TMyRadioGroup::TMyRadioGroup() {
    Width = kRadioGroupSize[0];
    Height = kRadioGroupSize[1];
}

void TMyRadioGroup::LoadFromStream(MemoryStream& s) {
    ReadCommon(s);
    ReadStringList(s, Items);
    Caption = ReadString(s);
    Color = static_cast<uint32_t>(ReadInt32(s));
    Font.LoadFromStream(s);
    ReadScript(s, kOnClick);
}

void TMyRadioGroup::SaveBody(MemoryStream& s) const {
    WriteCommon(s);
    WriteStringList(s, Items);
    WriteString(s, Caption);
    WriteInt32(s, static_cast<int32_t>(Color));
    Font.SaveToStream(s);
    WriteScript(s, kOnClick);
}

void TMyRadioGroup::ListOwn(FieldList& out) const {
    Add(out, "Items", Items);
    Add(out, "Caption", Caption);
    Add(out, "Color", int64_t{Color});
    Font.List("Font", out);
    Add(out, "_OnClick", int64_t{Scripts[kOnClick].ScriptId});
}

TMyCheckBox::TMyCheckBox() {
    Width = kCheckBoxSize[0];
    Height = kCheckBoxSize[1];
}

void TMyCheckBox::LoadFromStream(MemoryStream& s) {
    ReadCommon(s);
    Caption = ReadString(s);
    CheckedValue = ReadString(s);
    Checked = ReadStrictBool(s);
    Font.LoadFromStream(s);
    ReadScript(s, kOnClick);
    if (Checked) {
        Value = CheckedValue;
    } else {
        Value.reset();
    }
}

void TMyCheckBox::SaveBody(MemoryStream& s) const {
    WriteCommon(s);
    WriteString(s, Caption);
    WriteString(s, CheckedValue);
    WriteBool(s, Checked);
    Font.SaveToStream(s);
    WriteScript(s, kOnClick);
}

void TMyCheckBox::ListOwn(FieldList& out) const {
    Add(out, "Caption", Caption);
    Add(out, "CheckedValue", CheckedValue);
    Add(out, "Checked", Checked);
    Font.List("Font", out);
    Add(out, "_OnClick", int64_t{Scripts[kOnClick].ScriptId});
}

TMyMemo::TMyMemo() {
    Width = kMemoSize[0];
    Height = kMemoSize[1];
}

void TMyMemo::LoadFromStream(MemoryStream& s) {
    ReadCommon(s);
    ReadStringList(s, Lines);
    Font.LoadFromStream(s);
    ReadScript(s, kOnClick);
    ReadScript(s, kOnChange);
    InitialValue = JoinLines(Lines);
}

void TMyMemo::SaveBody(MemoryStream& s) const {
    WriteCommon(s);
    WriteStringList(s, Lines);
    Font.SaveToStream(s);
    WriteScript(s, kOnClick);
    WriteScript(s, kOnChange);
}

void TMyMemo::ListOwn(FieldList& out) const {
    Add(out, "Lines", Lines);
    Font.List("Font", out);
    Add(out, "_OnClick", int64_t{Scripts[kOnClick].ScriptId});
    Add(out, "_OnChange", int64_t{Scripts[kOnChange].ScriptId});
}

TMyHTML::TMyHTML() {
    Width = kBrowserSize[0];
    Height = kBrowserSize[1];
}

void TMyHTML::LoadFromStream(MemoryStream& s) {
    ReadCommon(s);
    HTML.LoadFromStream(s);
}

void TMyHTML::SaveBody(MemoryStream& s) const {
    WriteCommon(s);
    HTML.SaveToStream(s);
}

void TMyHTML::ListOwn(FieldList& out) const {
    HTML.List("HTML", out);
}

TMyFlash::TMyFlash() {
    Width = 160;
    Height = 100;
}

void TMyFlash::LoadFromStream(MemoryStream& s) {
    ReadCommon(s);
    FlashFile.LoadFromStream(s);
    ReadScript(s, kOnDownloadError);
    ReadScript(s, kOnDownloadStart);
    ReadScript(s, kOnDownloadData);
    ReadScript(s, kOnDownloadEnd);
}

void TMyFlash::SaveBody(MemoryStream& s) const {
    WriteCommon(s);
    FlashFile.SaveToStream(s);
    WriteScript(s, kOnDownloadError);
    WriteScript(s, kOnDownloadStart);
    WriteScript(s, kOnDownloadData);
    WriteScript(s, kOnDownloadEnd);
}

void TMyFlash::ListOwn(FieldList& out) const {
    FlashFile.List("FlashFile", out);
    Add(out, "_OnDownloadError", int64_t{Scripts[kOnDownloadError].ScriptId});
    Add(out, "_OnDownloadStart", int64_t{Scripts[kOnDownloadStart].ScriptId});
    Add(out, "_OnDownloadData", int64_t{Scripts[kOnDownloadData].ScriptId});
    Add(out, "_OnDownloadEnd", int64_t{Scripts[kOnDownloadEnd].ScriptId});
}

TMyBevel::TMyBevel() {
    Width = 300;
    Height = 200;
}

void TMyBevel::LoadFromStream(MemoryStream& s) {
    ReadCommon(s);
    Style = ReadByte(s);
    Shape = ReadByte(s);
}

void TMyBevel::SaveBody(MemoryStream& s) const {
    WriteCommon(s);
    WriteByte(s, Style);
    WriteByte(s, Shape);
}

void TMyBevel::ListOwn(FieldList& out) const {
    Add(out, "Style", int64_t{Style});
    Add(out, "Shape", int64_t{Shape});
}

TMyBitBtn::TMyBitBtn() {
    Width = 75;
    Height = 25;
}

void TMyBitBtn::SetValue(const std::optional<std::string>& value) {
    SubmitValue = value.value_or("");
    TMyObject::SetValue(value);
}

void TMyBitBtn::LoadFromStream(MemoryStream& s) {
    ReadCommon(s);
    Mode = ReadByte(s);
    _IdleBitmap.LoadFromStream(s);
    _HoverBitmap.LoadFromStream(s);
    _ClickBitmap.LoadFromStream(s);
    ReadScript(s, kOnClick);
    _OnChangeBitmap.ScriptId = ReadInt32(s);
}

void TMyBitBtn::SaveBody(MemoryStream& s) const {
    WriteCommon(s);
    WriteByte(s, Mode);
    _IdleBitmap.SaveToStream(s);
    _HoverBitmap.SaveToStream(s);
    _ClickBitmap.SaveToStream(s);
    WriteScript(s, kOnClick);
    WriteInt32(s, _OnChangeBitmap.ScriptId);
}

void TMyBitBtn::ListOwn(FieldList& out) const {
    Add(out, "Mode", int64_t{Mode});
    _IdleBitmap.List("_IdleBitmap", out);
    _HoverBitmap.List("_HoverBitmap", out);
    _ClickBitmap.List("_ClickBitmap", out);
    Add(out, "_OnClick", int64_t{Scripts[kOnClick].ScriptId});
    Add(out, "_OnChangeBitmap", int64_t{_OnChangeBitmap.ScriptId});
}

// --- definitions ---

std::unique_ptr<TMyObject> CreateDescription(int16_t type) {
    switch (static_cast<TMyType>(type)) {
        case TMyType::Form:
            return std::make_unique<TMyForm>();
        case TMyType::Label:
            return std::make_unique<TMyLabel>();
        case TMyType::Image:
            return std::make_unique<TMyImage>();
        case TMyType::Edit:
            return std::make_unique<TMyEdit>();
        case TMyType::Button:
            return std::make_unique<TMyButton>();
        case TMyType::ComboBox:
            return std::make_unique<TMyComboBox>();
        case TMyType::RadioGroup:
            return std::make_unique<TMyRadioGroup>();
        case TMyType::ListBox:
            return std::make_unique<TMyListBox>();
        case TMyType::CheckBox:
            return std::make_unique<TMyCheckBox>();
        case TMyType::Memo:
            return std::make_unique<TMyMemo>();
        case TMyType::HTML:
            return std::make_unique<TMyHTML>();
        case TMyType::Flash:
            return std::make_unique<TMyFlash>();
        case TMyType::Bevel:
            return std::make_unique<TMyBevel>();
        case TMyType::BitBtn:
            return std::make_unique<TMyBitBtn>();
    }
    return nullptr;
}

void ReadFormDefinition(const Bytes& definition, FormDefinition& out) {
    out.Descriptions.clear();
    out.FormDescription = nullptr;
    MemoryStream s(definition);
    for (;;) {
        int32_t length = ReadInt32(s);
        // A record always holds its type; a shorter length could only send the
        // reader backwards or into the type it is about to read.
        if (length < 2) throw EStreamReadError("form record too short");
        size_t next = s.Position() + static_cast<size_t>(length);
        int16_t type = ReadInt16(s);
        if (type == kDefinitionEnd) return;
        if (auto d = CreateDescription(type)) {
            d->LoadFromStream(s);
            if (d->Type() == TMyType::Form) out.FormDescription = static_cast<TMyForm*>(d.get());
            out.Descriptions.push_back(std::move(d));
        }
        // Whatever the class read, the next record starts where the length says.
        if (next > s.Size()) throw EStreamReadError("form record past the end");
        s.Seek(next);
    }
}

Bytes WriteFormDefinition(const std::vector<const TMyObject*>& descriptions) {
    MemoryStream s;
    for (const TMyObject* d : descriptions) {
        MemoryStream record;
        d->SaveToStream(record);
        WriteInt32(s, static_cast<int32_t>(record.Size()));
        s.Write(record.Data().data(), record.Size());
    }
    WriteInt32(s, 2);
    WriteInt16(s, kDefinitionEnd);
    return s.TakeData();
}

Bytes WriteFormDefinition(const FormDefinition& definition) {
    std::vector<const TMyObject*> list;
    for (const auto& d : definition.Descriptions) list.push_back(d.get());
    return WriteFormDefinition(list);
}

}  // namespace vz
