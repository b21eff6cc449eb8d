/*
 * Gives each form description one VisitFields walk over its stored settings and drives it with
 * three visitors: FieldReader fills the settings from a stream, FieldWriter stores them, and
 * FieldLister names them for dumps with the common block first. ReadFormDefinition reads
 * length-framed records, makes a description for each known type and lets it load;
 * WriteFormDefinition frames each description the same way and closes with the end record. After a
 * load, SetEnabled and Loaded set the values that are not stored, such as Value and InitialValue.
 */
#include "package/FormControlRecords.h"

namespace vz {

namespace {

// Joins with CR LF between lines and none after the last: {"a", "b"} gives "a\r\nb", and no lines
// give an empty text.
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

// The published names of the script references, by slot.
constexpr const char* kScriptSlotNames[kScriptSlotCount] = {
    "_OnClick",         "_OnChange",        "_OnShow",         "_OnClose",      "_Unused",
    "_OnDownloadError", "_OnDownloadStart", "_OnDownloadData", "_OnDownloadEnd"};

// Reads each setting in walk order; the order in VisitFields is the stream layout, so reordering a
// visit breaks every stored definition.
class FieldReader : public FieldVisitor {
public:
    explicit FieldReader(MemoryStream& s) : s_(s) {}
    void Text(const char*, std::string& v) override { v = ReadString(s_); }
    void Int32(const char*, int32_t& v) override { v = ReadInt32(s_); }
    void Int32(const char*, uint32_t& v) override { v = static_cast<uint32_t>(ReadInt32(s_)); }
    // The int32 is cut to its low 16 bits; 65535 reads as -1.
    void Int32(const char*, int16_t& v) override { v = static_cast<int16_t>(ReadInt32(s_)); }
    void Byte(const char*, uint8_t& v) override { v = ReadByte(s_); }
    void Bool(const char*, bool& v) override { v = ReadByte(s_) != 0; }
    // Only a byte of 1 is true here, while Bool takes any nonzero byte: 2 reads as false here and
    // as true there.
    void StrictBool(const char*, bool& v) override { v = ReadByte(s_) == 1; }
    void Lines(const char*, std::vector<std::string>& v) override { ReadStringList(s_, v); }
    void Blob(const char*, Bytes& v) override { v = ReadBlob(s_); }
    void Extension() override {
        int32_t size = ReadInt32(s_);
        // A negative size would turn into a huge size_t skip, so it is refused first.
        if (size < 0) throw EStreamReadError("negative extension size");
        s_.Skip(static_cast<size_t>(size));
    }
    void Derived(const char*, int64_t) override {}
    void BeginPart(const char*) override {}
    void EndPart() override {}
    bool Reading() const override { return true; }

private:
    MemoryStream& s_;
};

// Writes in the same walk order; both kinds of bool store 1 or 0, so a Bool byte of 2 saves back
// as 1 and a StrictBool byte of 2 as 0.
class FieldWriter : public FieldVisitor {
public:
    explicit FieldWriter(MemoryStream& s) : s_(s) {}
    void Text(const char*, std::string& v) override { WriteString(s_, v); }
    void Int32(const char*, int32_t& v) override { WriteInt32(s_, v); }
    void Int32(const char*, uint32_t& v) override { WriteInt32(s_, static_cast<int32_t>(v)); }
    void Int32(const char*, int16_t& v) override { WriteInt32(s_, v); }
    void Byte(const char*, uint8_t& v) override { WriteByte(s_, v); }
    void Bool(const char*, bool& v) override { WriteByte(s_, v ? 1 : 0); }
    void StrictBool(const char*, bool& v) override { WriteByte(s_, v ? 1 : 0); }
    void Lines(const char*, std::vector<std::string>& v) override { WriteStringList(s_, v); }
    void Blob(const char*, Bytes& v) override { WriteBlob(s_, v); }
    // Only an empty extension is written, so bytes the reader skipped there are not saved again.
    void Extension() override { WriteInt32(s_, 0); }
    void Derived(const char*, int64_t) override {}
    void BeginPart(const char*) override {}
    void EndPart() override {}

private:
    MemoryStream& s_;
};

// Lists the settings by name; the shared ones go first, wherever the record
// keeps them.
class FieldLister : public FieldVisitor {
public:
    void Text(const char* n, std::string& v) override { Add(n, v); }
    void Int32(const char* n, int32_t& v) override { Add(n, int64_t{v}); }
    void Int32(const char* n, uint32_t& v) override { Add(n, int64_t{v}); }
    void Int32(const char* n, int16_t& v) override { Add(n, int64_t{v}); }
    void Byte(const char* n, uint8_t& v) override { Add(n, int64_t{v}); }
    void Bool(const char* n, bool& v) override { Add(n, v); }
    void StrictBool(const char* n, bool& v) override { Add(n, v); }
    void Lines(const char* n, std::vector<std::string>& v) override { Add(n, v); }
    void Blob(const char* n, Bytes& v) override { Add(n, static_cast<int64_t>(v.size())); }
    void Extension() override {}
    void Derived(const char* n, int64_t v) override { Add(n, v); }
    // Names inside a part get its prefix, as "Font.Name"; parts do not nest, since EndPart clears
    // the prefix.
    void BeginPart(const char* name) override { prefix_ = std::string(name) + "."; }
    void EndPart() override { prefix_.clear(); }
    void BeginCommon() override { inCommon_ = true; }
    void EndCommon() override { inCommon_ = false; }

    // Common settings lead, then the class's own, each group in walk order; a label's Caption,
    // read before the common block, is listed after it.
    FieldList Take() {
        FieldList out = std::move(common_);
        for (auto& f : own_) out.push_back(std::move(f));
        return out;
    }

private:
    void Add(const char* name, FieldValue value) {
        (inCommon_ ? common_ : own_).push_back({prefix_ + name, std::move(value)});
    }
    std::string prefix_;
    bool inCommon_ = false;
    FieldList common_;
    FieldList own_;
};

// Brackets a part's walk so the lister prefixes its names; the reader and writer ignore the
// bracket.
template <typename Part>
void VisitPart(FieldVisitor& v, const char* name, Part& part) {
    v.BeginPart(name);
    part.VisitFields(v);
    v.EndPart();
}

}  // namespace

// --- owned parts ---

void TMyFont::VisitFields(FieldVisitor& v) {
    v.Text("Name", Name);
    v.Int32("Color", Color);
    v.Int32("Size", Size);
    v.Byte("Style", Style);
    v.Byte("Charset", Charset);
    // Last, so the stored height decides the font's height.
    v.Int32("Height", Height);
}

void TMyFormBackground::VisitFields(FieldVisitor& v) {
    // The blob is published as "Size", so a dump shows the picture's byte count under that name.
    v.Blob("Size", Data);
    v.Int32("Kept", Kept);
    v.Byte("Format", Format);
    // Decoding right after the three stored values keeps Bitmap in step with Data on every load.
    if (v.Reading()) Decode();
    // Width and Height are listed only for Windows bitmaps, taken from the decoded picture; they
    // are never stored.
    if (Format == kBitmap) {
        v.Derived("Width", Bitmap.width);
        v.Derived("Height", Bitmap.height);
    }
}

void TMyFormBackground::LoadFromStream(MemoryStream& s) {
    FieldReader reader(s);
    VisitFields(reader);
}

void TMyFormBackground::Decode() {
    // Bitmap is cleared first, so GIF and JPEG pictures leave it empty rather than holding an
    // earlier bitmap.
    Bitmap = WindowsBitmap();
    if (Format == kBitmap) DecodeWindowsBitmap(Data, Bitmap);
}

void TMyHTMLFile::VisitFields(FieldVisitor& v) {
    v.Byte("Kind", Kind);
    // An address-kind document stores only its address; Lines, ImageFiles and DocumentPath stay as
    // they were and are not written.
    if (Kind == kFileAtAddress) {
        v.Text("Address", Address);
        return;
    }
    v.Lines("Lines", Lines);
    v.Blob("ImageFiles", ImageFiles);
    v.Text("DocumentPath", DocumentPath);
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
        // Each file's content is a sized run of bytes; the size is checked against what is left
        // before it is copied.
        RequireRoom(s, size, 1);
        f.Content.assign(s.Cursor(), s.Cursor() + size);
        s.Skip(static_cast<size_t>(size));
        files.push_back(std::move(f));
    }
    return files;
}

// Builds the layout ImageFileList reads: a count, then for each file the reference and a sized
// blob.
Bytes TMyHTMLFile::MakeImageFiles(const std::vector<HtmlImageFile>& files) {
    MemoryStream s;
    WriteInt32(s, static_cast<int32_t>(files.size()));
    for (const HtmlImageFile& f : files) {
        WriteString(s, f.Reference);
        WriteBlob(s, f.Content);
    }
    return s.TakeData();
}

void TMyFlashFile::VisitFields(FieldVisitor& v) {
    v.Byte("Kind", Kind);
    // Same split as the HTML file: kind 2 keeps just Address, other kinds MovieData and FileName.
    if (Kind == kFileAtAddress) {
        v.Text("Address", Address);
        return;
    }
    v.Blob("MovieData", MovieData);
    v.Text("FileName", FileName);
}

// --- base ---

void TMyObject::SaveToStream(MemoryStream& s) const {
    WriteInt16(s, static_cast<int16_t>(Type()));
    SaveBody(s);
}

void TMyObject::LoadFromStream(MemoryStream& s) {
    FieldReader reader(s);
    VisitFields(reader);
    // Called after the walk so a class's SetEnabled override sees the stored flag; Loaded then
    // sets what follows from the settings.
    SetEnabled(Enabled);
    Loaded();
}

// The writer and the lister only read the settings they visit; the walk
// is shared with the reader, which is why it takes them by reference.
void TMyObject::SaveBody(MemoryStream& s) const {
    FieldWriter writer(s);
    const_cast<TMyObject*>(this)->VisitFields(writer);
}

FieldList TMyObject::Fields() const {
    FieldLister lister;
    const_cast<TMyObject*>(this)->VisitFields(lister);
    FieldList out = lister.Take();
    // Value and InitialValue are not stored; they come after the walk's settings, and only when
    // set.
    if (Value) out.push_back({"Value", *Value});
    if (InitialValue) out.push_back({"InitialValue", *InitialValue});
    return out;
}

// The argument is ignored here: Value takes GetValue, which in this base is Value itself; the
// button classes store the argument in SubmitValue first.
void TMyObject::SetValue(const std::optional<std::string>&) {
    Value = GetValue();
}

// The shared block; its Extension comes last, so a class's own settings follow any extension
// bytes.
void TMyObject::VisitCommon(FieldVisitor& v) {
    v.BeginCommon();
    v.Text("Name", Name);
    v.Int32("Left", Left);
    v.Int32("Top", Top);
    v.Int32("Width", Width);
    v.Int32("Height", Height);
    v.Int32("Tag", Tag);
    v.Bool("Visible", Visible);
    v.Int32("Cursor", Cursor);
    v.Bool("IncludeOnSubmit", IncludeOnSubmit);
    v.Bool("Enabled", Enabled);
    v.Bool("Showpopup", Showpopup);
    v.Extension();
    v.EndCommon();
}

// Stores the slot's script id as an int32 under the slot's published name; ids default to -1.
void TMyObject::VisitScript(FieldVisitor& v, ScriptSlot slot) {
    v.Int32(kScriptSlotNames[slot], Scripts[slot].ScriptId);
}

// --- classes ---

TMyForm::TMyForm() {
    Width = 423;
    Height = 309;
}

// Integer halves of the leftover room: a 423 by 309 form on a 1024 by 768 screen gets Left 300,
// Top 229.
void TMyForm::CenterOn(int screenWidth, int screenHeight) {
    Left = (screenWidth - Width) / 2;
    Top = (screenHeight - Height) / 2;
}

void TMyForm::VisitFields(FieldVisitor& v) {
    VisitCommon(v);
    v.Text("Caption", Caption);
    v.Int32("Color", Color);
    v.Byte("BorderStyle", BorderStyle);
    v.Byte("Position", Position);
    VisitPart(v, "Background", Background);
    v.Bool("Borderless", Borderless);
    v.Byte("BorderIcons", BorderIcons);
    v.Text("ActionURL", ActionURL);
    v.StrictBool("AlwaysOnTop", AlwaysOnTop);
    v.StrictBool("FullScreen", FullScreen);
    v.StrictBool("Dragable", Dragable);
    // The form's scripts are stored show, close, click, not in slot order.
    VisitScript(v, kOnShow);
    VisitScript(v, kOnClose);
    VisitScript(v, kOnClick);
}

void TMyLabel::VisitFields(FieldVisitor& v) {
    // The one class whose text comes before the common block.
    v.Text("Caption", Caption);
    VisitCommon(v);
    VisitPart(v, "Font", Font);
    VisitScript(v, kOnClick);
}

void TMyLabel::Loaded() {
    // InitialValue keeps the caption as read, and Fields lists it.
    InitialValue = Caption;
}

TMyImage::TMyImage() {
    Width = Height = 100;
}

void TMyImage::VisitFields(FieldVisitor& v) {
    VisitCommon(v);
    VisitPart(v, "Image", Image);
    VisitScript(v, kOnClick);
}

TMyEdit::TMyEdit() {
    Width = kEditSize[0];
    Height = kEditSize[1];
}

void TMyEdit::VisitFields(FieldVisitor& v) {
    VisitCommon(v);
    v.Text("Text", Text);
    v.Bool("PasswordField", PasswordField);
    VisitPart(v, "Font", Font);
    VisitScript(v, kOnChange);
}

void TMyEdit::Loaded() {
    InitialValue = Text;
}

TMyButton::TMyButton() {
    Width = 75;
    Height = 25;
}

void TMyButton::SetValue(const std::optional<std::string>& value) {
    // No value gives an empty SubmitValue; the base then copies SubmitValue into Value through
    // GetValue.
    SubmitValue = value.value_or("");
    TMyObject::SetValue(value);
}

void TMyButton::VisitFields(FieldVisitor& v) {
    VisitCommon(v);
    v.Text("Caption", Caption);
    v.Text("SubmitValue", SubmitValue);
    v.Byte("Mode", Mode);
    VisitPart(v, "Font", Font);
    VisitScript(v, kOnClick);
}

void TMyButton::Loaded() {
    // Value mirrors the stored SubmitValue after a load.
    SetValue(SubmitValue);
}

// Shared by combo and list boxes, which differ only in type code and default size.
void ItemsControlRecord::VisitFields(FieldVisitor& v) {
    VisitCommon(v);
    v.Lines("Items", Items);
    VisitPart(v, "Font", Font);
    VisitScript(v, kOnClick);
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

void TMyRadioGroup::VisitFields(FieldVisitor& v) {
    VisitCommon(v);
    v.Lines("Items", Items);
    v.Text("Caption", Caption);
    v.Int32("Color", Color);
    VisitPart(v, "Font", Font);
    VisitScript(v, kOnClick);
}

TMyCheckBox::TMyCheckBox() {
    Width = kCheckBoxSize[0];
    Height = kCheckBoxSize[1];
}

void TMyCheckBox::VisitFields(FieldVisitor& v) {
    VisitCommon(v);
    v.Text("Caption", Caption);
    v.Text("CheckedValue", CheckedValue);
    v.StrictBool("Checked", Checked);
    VisitPart(v, "Font", Font);
    VisitScript(v, kOnClick);
}

void TMyCheckBox::Loaded() {
    // Value is set only for a checked box, which needs a stored byte of exactly 1; an unchecked
    // box has no value at all.
    if (Checked) {
        Value = CheckedValue;
    } else {
        Value.reset();
    }
}

TMyMemo::TMyMemo() {
    Width = kMemoSize[0];
    Height = kMemoSize[1];
}

void TMyMemo::VisitFields(FieldVisitor& v) {
    VisitCommon(v);
    v.Lines("Lines", Lines);
    VisitPart(v, "Font", Font);
    VisitScript(v, kOnClick);
    VisitScript(v, kOnChange);
}

void TMyMemo::Loaded() {
    // The memo's initial value is its lines as one text, joined with CR LF.
    InitialValue = JoinLines(Lines);
}

TMyHTML::TMyHTML() {
    Width = kBrowserSize[0];
    Height = kBrowserSize[1];
}

void TMyHTML::VisitFields(FieldVisitor& v) {
    VisitCommon(v);
    // The HTML control stores no script references of its own.
    VisitPart(v, "HTML", HTML);
}

TMyFlash::TMyFlash() {
    Width = 160;
    Height = 100;
}

void TMyFlash::VisitFields(FieldVisitor& v) {
    VisitCommon(v);
    VisitPart(v, "FlashFile", FlashFile);
    // Movie controls store the four download scripts, in slot order, and no click script.
    VisitScript(v, kOnDownloadError);
    VisitScript(v, kOnDownloadStart);
    VisitScript(v, kOnDownloadData);
    VisitScript(v, kOnDownloadEnd);
}

TMyBevel::TMyBevel() {
    Width = 300;
    Height = 200;
}

void TMyBevel::VisitFields(FieldVisitor& v) {
    VisitCommon(v);
    v.Byte("Style", Style);
    v.Byte("Shape", Shape);
}

TMyBitBtn::TMyBitBtn() {
    Width = 75;
    Height = 25;
}

// SubmitValue is not stored, and with no Loaded override a loaded BitBtn keeps Value unset.
void TMyBitBtn::SetValue(const std::optional<std::string>& value) {
    SubmitValue = value.value_or("");
    TMyObject::SetValue(value);
}

void TMyBitBtn::VisitFields(FieldVisitor& v) {
    VisitCommon(v);
    v.Byte("Mode", Mode);
    VisitPart(v, "_IdleBitmap", IdleBitmap);
    VisitPart(v, "_HoverBitmap", HoverBitmap);
    VisitPart(v, "_ClickBitmap", ClickBitmap);
    VisitScript(v, kOnClick);
    // The bitmap-change script is stored after the click script but lives outside Scripts, so it
    // has no slot.
    v.Int32("_OnChangeBitmap", OnChangeBitmap.ScriptId);
}

// --- definitions ---

std::unique_ptr<TMyObject> CreateDescription(int16_t type) {
    // Every ControlRecordKind gets its class; a code outside them falls through to nullptr.
    switch (static_cast<ControlRecordKind>(type)) {
        case ControlRecordKind::Form:
            return std::make_unique<TMyForm>();
        case ControlRecordKind::Label:
            return std::make_unique<TMyLabel>();
        case ControlRecordKind::Image:
            return std::make_unique<TMyImage>();
        case ControlRecordKind::Edit:
            return std::make_unique<TMyEdit>();
        case ControlRecordKind::Button:
            return std::make_unique<TMyButton>();
        case ControlRecordKind::ComboBox:
            return std::make_unique<TMyComboBox>();
        case ControlRecordKind::RadioGroup:
            return std::make_unique<TMyRadioGroup>();
        case ControlRecordKind::ListBox:
            return std::make_unique<TMyListBox>();
        case ControlRecordKind::CheckBox:
            return std::make_unique<TMyCheckBox>();
        case ControlRecordKind::Memo:
            return std::make_unique<TMyMemo>();
        case ControlRecordKind::HTML:
            return std::make_unique<TMyHTML>();
        case ControlRecordKind::Flash:
            return std::make_unique<TMyFlash>();
        case ControlRecordKind::Bevel:
            return std::make_unique<TMyBevel>();
        case ControlRecordKind::BitBtn:
            return std::make_unique<TMyBitBtn>();
    }
    return nullptr;
}

void ReadFormDefinition(const Bytes& definition, FormDefinition& out) {
    out.Descriptions.clear();
    out.FormDescription = nullptr;
    MemoryStream s(definition);
    for (;;) {
        // length counts the type code and the body, not the length field itself.
        int32_t length = ReadInt32(s);
        // A record always holds its type; a shorter length could only send the
        // reader backwards or into the type it is about to read.
        if (length < 2) throw EStreamReadError("form record too short");
        // next is taken before the type is read: with the cursor at 4 after the length, a length
        // of 2 gives next 6, right after the type code.
        size_t next = s.Position() + static_cast<size_t>(length);
        int16_t type = ReadInt16(s);
        // The end record's body is never read, and nothing after it is looked at.
        if (type == kDefinitionEnd) return;
        if (auto d = CreateDescription(type)) {
            d->LoadFromStream(s);
            // Each form record replaces the pointer, so the last one wins; the list keeps
            // ownership.
            if (d->Type() == ControlRecordKind::Form) out.FormDescription = static_cast<TMyForm*>(d.get());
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
        // Each record is built on its own first so that its size, type code included, can lead it.
        WriteInt32(s, static_cast<int32_t>(record.Size()));
        s.Write(record.Data().data(), record.Size());
    }
    // The end record: length 2, covering just the type code -1.
    WriteInt32(s, 2);
    WriteInt16(s, kDefinitionEnd);
    return s.TakeData();
}

// The list lends raw pointers; the definition keeps ownership.
Bytes WriteFormDefinition(const FormDefinition& definition) {
    std::vector<const TMyObject*> list;
    for (const auto& d : definition.Descriptions) list.push_back(d.get());
    return WriteFormDefinition(list);
}

}  // namespace vz
