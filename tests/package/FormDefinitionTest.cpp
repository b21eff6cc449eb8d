/*
 * Tests the form definition reader and writer in two ways: records built by hand, and descriptions
 * of every control class written and then read back. A definition is a run of records. Each record
 * is an int32 length that counts the 2-byte type plus the body, then the type, then the body. A
 * record of type kDefinitionEnd stops the reading. The helpers write common blocks, fonts and
 * records in that layout, so the tests can check field order, boolean and cursor rules, skipping
 * by length, and the errors raised on malformed input. Descriptions are compared through Dump, so
 * two descriptions match when every field listed by Fields() renders alike.
 */
#include <gtest/gtest.h>

#include "package/FormControlRecords.h"

using namespace vz;

namespace {

// Writes a common block by hand, with `extension` bytes of later settings.
void Common(MemoryStream& s, const std::string& name, uint8_t visible = 1, int32_t extension = 0) {
    // Field order as the reader takes it: name, five int32 values, visible, cursor, three flag
    // bytes, then an int32 count of extension bytes followed by that many bytes. A negative count
    // writes no bytes but is still stored.
    WriteString(s, name);
    for (int32_t v : {10, 20, 30, 40, 7}) WriteInt32(s, v);  // Left Top Width Height Tag
    WriteByte(s, visible);
    // 0x10005 therefore reads back as Cursor 5.
    WriteInt32(s, 0x10005);  // cursor: low 16 bits kept
    WriteByte(s, 0);         // IncludeOnSubmit
    WriteByte(s, 1);         // Enabled
    WriteByte(s, 0);         // Showpopup
    // The reader skips these bytes unread; the overlap test hides an end record inside them.
    WriteInt32(s, extension);
    for (int32_t i = 0; i < extension; ++i) WriteByte(s, 0xee);
}

// Font layout as read back: name, an int32, the size, two bytes, then the height. The label test
// reads Size 10 and Height -16 from one block, so both values are kept.
void Font(MemoryStream& s, int32_t size, int32_t height) {
    WriteString(s, "Arial");
    WriteInt32(s, 0x0000ff);
    WriteInt32(s, size);
    WriteByte(s, 5);
    WriteByte(s, 0);
    WriteInt32(s, height);
}

// One record: length, type, body.
void Record(MemoryStream& def, int16_t type, const Bytes& body) {
    // The length counts the 2-byte type, so a 10-byte body is stored with length 12, and the
    // reader finds the next record at that offset.
    WriteInt32(def, static_cast<int32_t>(body.size() + 2));
    WriteInt16(def, type);
    def.Write(body.data(), body.size());
}

void End(MemoryStream& def) {
    // An end record has length 2: its type and no body.
    WriteInt32(def, 2);
    WriteInt16(def, kDefinitionEnd);
}

// Renders a field value for Dump: integers in decimal, booleans as words, strings quoted, and
// lists with a comma after every item, so {"a","b"} gives [a,b,].
std::string FieldText(const FieldValue& v) {
    struct {
        std::string operator()(int64_t i) { return std::to_string(i); }
        std::string operator()(bool b) { return b ? "true" : "false"; }
        std::string operator()(const std::string& s) { return '"' + s + '"'; }
        std::string operator()(const std::vector<std::string>& l) {
            std::string t = "[";
            for (const auto& s : l) t += s + ",";
            return t + "]";
        }
    } visit;
    return std::visit(visit, v);
}

// Tests treat two descriptions as equal when these strings match, so only the fields listed by
// Fields() take part.
std::string Dump(const TMyObject& d) {
    std::string out = d.ClassName();
    for (const auto& f : d.Fields()) out += " " + f.name + "=" + FieldText(f.value);
    return out;
}

// A description of every class with settings unlike its defaults.
std::vector<std::unique_ptr<TMyObject>> EveryClass() {
    std::vector<std::unique_ptr<TMyObject>> list;
    // Types 1 to 14 are the range CreateDescription accepts; DefaultsOfNewDescriptions checks that
    // 0 and 15 give null.
    for (int16_t type = 1; type <= 14; ++type) {
        auto d = CreateDescription(type);
        d->Name = "c" + std::to_string(type);
        d->Left = type;
        d->Top = -type;
        d->Tag = 100 + type;
        d->Visible = false;
        d->Cursor = -2;
        d->IncludeOnSubmit = false;
        d->Enabled = false;
        d->Showpopup = true;
        d->Font.Name = "Courier";
        d->Font.Height = -16;
        // Every script slot gets type*10, so a slot the class does not store comes back as -1
        // instead of this value.
        for (auto& script : d->Scripts) script.ScriptId = type * 10;
        // Only the first cast that succeeds sets class fields, so the order of the branches
        // decides which settings a type receives.
        if (auto* f = dynamic_cast<TMyForm*>(d.get())) {
            f->Caption = "Settings";
            f->BorderStyle = fbsHint;
            f->Position = fpoAboveTaskBarCenter;
            f->Background.Data = {1, 2, 3};
            f->Background.Kept = 77;
            f->Background.Format = TMyFormBackground::kJpeg;
            f->Borderless = f->AlwaysOnTop = f->FullScreen = f->Dragable = true;
            f->BorderIcons = kBorderIconHelp;
            f->ActionURL = "http://example.invalid/form";
        } else if (auto* l = dynamic_cast<TMyLabel*>(d.get())) {
            l->Caption = "Hello";
        } else if (auto* e = dynamic_cast<TMyEdit*>(d.get())) {
            e->Text = "typed";
            e->PasswordField = true;
        } else if (auto* b = dynamic_cast<TMyButton*>(d.get())) {
            b->Caption = "OK";
            b->SubmitValue = "yes";
            b->Mode = SubmitForm;
        } else if (auto* i = dynamic_cast<ItemsControlRecord*>(d.get())) {
            i->Items = {"one", "two"};
        } else if (auto* r = dynamic_cast<TMyRadioGroup*>(d.get())) {
            r->Items = {"a", "b", "c"};
            r->Caption = "Pick";
            r->Color = 0x123456;
        } else if (auto* c = dynamic_cast<TMyCheckBox*>(d.get())) {
            c->Caption = "Sound";
            c->CheckedValue = "on";
            c->Checked = true;
        } else if (auto* m = dynamic_cast<TMyMemo*>(d.get())) {
            m->Lines = {"first", "second"};
        } else if (auto* h = dynamic_cast<TMyHTML*>(d.get())) {
            h->HTML.Lines = {"<img src=\"img/a.gif\">"};
            h->HTML.ImageFiles = TMyHTMLFile::MakeImageFiles({{"img/a.gif", {'G', 'I', 'F'}}});
            h->HTML.DocumentPath = "C:\\docs\\page.html";
        } else if (auto* fl = dynamic_cast<TMyFlash*>(d.get())) {
            fl->FlashFile.Kind = 2;
            fl->FlashFile.Address = "http://example.invalid/movie";
        } else if (auto* bv = dynamic_cast<TMyBevel*>(d.get())) {
            bv->Shape = 3;
            bv->Style = 0;
        } else if (auto* bb = dynamic_cast<TMyBitBtn*>(d.get())) {
            bb->Mode = ResetForm;
            bb->HoverBitmap.Data = {9};
            bb->HoverBitmap.Format = TMyFormBackground::kGif;
            bb->OnChangeBitmap.ScriptId = 99;
        }
        list.push_back(std::move(d));
    }
    return list;
}

}  // namespace

// The written list is compared field by field with what is read, after copying over the Value and
// InitialValue fields that loading computes.
TEST(FormDefinition, EveryClassRoundTripsWithItsValuesSetOnLoad) {
    FormDefinition written;
    written.Descriptions = EveryClass();
    Bytes bytes = WriteFormDefinition(written);
    FormDefinition read;
    ReadFormDefinition(bytes, read);
    ASSERT_EQ(read.Descriptions.size(), 14u);
    ASSERT_NE(read.FormDescription, nullptr);
    // The form pointer aims into Descriptions, here at entry 0, which holds the type-1 record.
    EXPECT_EQ(read.FormDescription, read.Descriptions[0].get());
    for (size_t i = 0; i < 14; ++i) {
        const TMyObject& d = *read.Descriptions[i];
        // Records come back in the order written, so entry i has type i+1.
        EXPECT_EQ(static_cast<int>(d.Type()), static_cast<int>(i + 1));
        // Values set on load are the only difference from what was written.
        TMyObject& w = *written.Descriptions[i];
        std::optional<std::string> expectedValue, expectedInitial;
        switch (d.Type()) {
            case ControlRecordKind::Label:
                expectedInitial = "Hello";
                break;
            case ControlRecordKind::Edit:
                expectedInitial = "typed";
                break;
            case ControlRecordKind::Memo:
                // The memo's lines are joined with CR LF into a single initial value.
                expectedInitial = "first\r\nsecond";
                break;
            case ControlRecordKind::Button:
                expectedValue = "yes";
                break;
            case ControlRecordKind::CheckBox:
                // CheckedValue becomes Value only because Checked was set true; the stored-bytes
                // test shows that an unchecked box leaves Value empty.
                expectedValue = "on";
                break;
            default:
                break;
        }
        EXPECT_EQ(d.Value, expectedValue) << d.ClassName();
        EXPECT_EQ(d.InitialValue, expectedInitial) << d.ClassName();
        // With these two copied over, only stored fields can still differ in the dump.
        w.Value = d.Value;
        w.InitialValue = d.InitialValue;
        EXPECT_EQ(Dump(d), Dump(w));
    }
    // Writing what was read gives the same bytes again.
    EXPECT_EQ(WriteFormDefinition(read), bytes);
    // The unused ninth-slot scripts of classes that do not store them stay -1.
    EXPECT_EQ(read.Descriptions[1]->Scripts[kOnChange].ScriptId, -1);
    // Index 10 is type 11, the description EveryClass filled with one image file; its packed block
    // must unpack to the same reference and bytes.
    auto* html = static_cast<TMyHTML*>(read.Descriptions[10].get());
    auto files = html->HTML.ImageFileList();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].Reference, "img/a.gif");
    EXPECT_EQ(files[0].Content, (Bytes{'G', 'I', 'F'}));
}

TEST(FormDefinition, DefaultsOfNewDescriptions) {
    TMyForm form;
    EXPECT_EQ(form.Width, 423);
    EXPECT_EQ(form.Height, 309);
    EXPECT_EQ(form.BorderStyle, fbsSizeable);
    EXPECT_EQ(form.BorderIcons, 7);
    EXPECT_EQ(form.Color, kColorBtnFace);
    // Centring halves the free space and rounds down: (1024-423)/2 = 300.5 gives 300, and
    // (768-309)/2 = 229.5 gives 229.
    form.CenterOn(1024, 768);
    EXPECT_EQ(form.Left, 300);
    EXPECT_EQ(form.Top, 229);
    TMyButton button;
    EXPECT_EQ(button.Caption, "Button");
    EXPECT_EQ(button.Width, 75);
    TMyBevel bevel;
    EXPECT_EQ(bevel.Shape, 0);
    EXPECT_EQ(bevel.Style, 1);
    EXPECT_EQ(bevel.Width, 300);
    for (int16_t type = 1; type <= 14; ++type) {
        auto d = CreateDescription(type);
        // Every class starts visible, included on submit, enabled and without popup, with every
        // script slot at -1.
        EXPECT_TRUE(d->Visible && d->IncludeOnSubmit && d->Enabled && !d->Showpopup);
        for (const auto& script : d->Scripts) EXPECT_EQ(script.ScriptId, -1);
    }
    EXPECT_EQ(CreateDescription(0), nullptr);
    EXPECT_EQ(CreateDescription(15), nullptr);
}

TEST(FormDefinition, StoredBytesAreReadAsTheFormatSays) {
    MemoryStream def;
    // Label: caption first, a common block with 12 bytes of later settings and
    // Visible 2 (any non-zero is true), a font whose height wins over its size.
    MemoryStream label;
    WriteString(label, "Name:");
    Common(label, "lbl", 2, 12);
    Font(label, 10, -16);
    // Script id for the label's click slot; it reads back as Scripts[kOnClick].
    WriteInt32(label, 5);
    Record(def, 2, label.Data());
    // An unknown record type 20 of length 10: skipped by its length.
    WriteInt32(def, 10);
    WriteInt16(def, 20);
    // Eight bytes plus the 2-byte type make up the stored length of 10.
    for (int i = 0; i < 8; ++i) WriteByte(def, 0xff);
    // A check box stored with Checked 2: unchecked, only 1 counts.
    MemoryStream check;
    Common(check, "chk");
    WriteString(check, "Sound");
    WriteString(check, "1");
    WriteByte(check, 2);
    Font(check, 8, -11);
    // A script id of -1, the same value the script slots of new descriptions hold.
    WriteInt32(check, -1);
    Record(def, 9, check.Data());
    End(def);
    // Anything after the end record is not read.
    WriteInt32(def, 0);

    FormDefinition read;
    ReadFormDefinition(def.Data(), read);
    ASSERT_EQ(read.Descriptions.size(), 2u);
    // Without a type-1 record, FormDescription stays null.
    EXPECT_EQ(read.FormDescription, nullptr);
    auto& lbl = static_cast<TMyLabel&>(*read.Descriptions[0]);
    EXPECT_EQ(lbl.Caption, "Name:");
    EXPECT_EQ(lbl.Name, "lbl");
    EXPECT_TRUE(lbl.Visible);
    EXPECT_FALSE(lbl.IncludeOnSubmit);
    EXPECT_EQ(lbl.Cursor, 5);
    EXPECT_EQ(lbl.Tag, 7);
    // The font values read correctly, which shows that the 12 extension bytes were skipped whole.
    EXPECT_EQ(lbl.Font.Height, -16);
    EXPECT_EQ(lbl.Font.Size, 10);
    EXPECT_EQ(lbl.Scripts[kOnClick].ScriptId, 5);
    auto& chk = static_cast<TMyCheckBox&>(*read.Descriptions[1]);
    EXPECT_FALSE(chk.Checked);
    EXPECT_FALSE(chk.Value.has_value());
    // Reset applies the initial (empty) value: the base step keeps Value.
    chk.Reset();
    EXPECT_FALSE(chk.Value.has_value());
}

TEST(FormDefinition, ReadingFollowsRecordLengthsWhateverTheBodyHeld) {
    // A bevel record with 3 spare bytes after its body, and one whose length
    // ends inside its body: the next record starts where the length says.
    MemoryStream bevel;
    Common(bevel, "b1");
    // Two bytes after the common block; the second one is read as Shape.
    WriteByte(bevel, 0);
    WriteByte(bevel, 2);
    Bytes body = bevel.Data();
    MemoryStream def;
    Bytes padded = body;
    // Three bytes the bevel reader never consumes; the next record is still found through the
    // length.
    padded.insert(padded.end(), {7, 7, 7});
    Record(def, 13, padded);
    End(def);
    FormDefinition read;
    ReadFormDefinition(def.Data(), read);
    ASSERT_EQ(read.Descriptions.size(), 1u);
    EXPECT_EQ(static_cast<TMyBevel&>(*read.Descriptions[0]).Shape, 2);

    // A length ending inside the body: the body is read whole, then reading
    // goes back to where the length points, here an end record hidden in the
    // common block's extension bytes.
    MemoryStream overlap;
    WriteString(overlap, "b2");
    for (int32_t v : {1, 2, 3, 4, 5}) WriteInt32(overlap, v);
    WriteByte(overlap, 1);
    WriteInt32(overlap, 0);
    WriteByte(overlap, 1);
    WriteByte(overlap, 1);
    WriteByte(overlap, 0);
    // Extension count 6, exactly the size of the end record written next.
    WriteInt32(overlap, 6);
    // Offset of the hidden end record within the body.
    size_t hidden = overlap.Size();
    End(overlap);
    WriteByte(overlap, 0);
    WriteByte(overlap, 4);
    MemoryStream def2;
    // A length of 2 + hidden points the next record at the hidden end record, which sits before
    // the body's last two bytes.
    WriteInt32(def2, static_cast<int32_t>(2 + hidden));
    WriteInt16(def2, 13);
    def2.Write(overlap.Data().data(), overlap.Size());
    // Reading into the same FormDefinition again; the count of 1 shows that the earlier
    // description is not kept.
    ReadFormDefinition(def2.Data(), read);
    ASSERT_EQ(read.Descriptions.size(), 1u);
    EXPECT_EQ(read.Descriptions[0]->Name, "b2");
    // The body is read whole, so Shape is its last byte, 4, even though the length stopped
    // earlier.
    EXPECT_EQ(static_cast<TMyBevel&>(*read.Descriptions[0]).Shape, 4);
}

TEST(FormDefinition, MalformedDefinitionsAreReadErrors) {
    MemoryStream bevel;
    Common(bevel, "b1");
    WriteByte(bevel, 0);
    WriteByte(bevel, 2);
    struct Case {
        const char* name;
        Bytes bytes;
        // How many descriptions must already be in the list when the error is thrown; records
        // finished before the error are kept.
        size_t readBefore;
    };
    std::vector<Case> cases;
    {
        MemoryStream d;
        Record(d, 13, bevel.Data());
        cases.push_back({"no end record", d.TakeData(), 1});
    }
    {
        MemoryStream d;
        Record(d, 13, bevel.Data());
        WriteInt32(d, -6);  // would send the reader back to the start forever
        WriteInt16(d, 13);
        cases.push_back({"negative length", d.TakeData(), 1});
    }
    {
        MemoryStream d;
        // Length 0 is shorter than the 2-byte type it must cover.
        WriteInt32(d, 0);
        WriteInt16(d, kDefinitionEnd);
        cases.push_back({"length too short for the type", d.TakeData(), 0});
    }
    {
        MemoryStream d;
        // Length 1000, with only the type behind it.
        WriteInt32(d, 1000);
        WriteInt16(d, 20);
        cases.push_back({"record past the end", d.TakeData(), 0});
    }
    {
        MemoryStream d;
        Bytes cut = bevel.Data();
        // The record's length agrees with the shortened body, so only the body's own reading can
        // fail.
        cut.resize(cut.size() - 1);
        Record(d, 13, cut);
        cases.push_back({"body cut short", d.TakeData(), 0});
    }
    {
        MemoryStream d, b;
        // Extension count -4: no bytes follow, and the count alone makes the record an error.
        Common(b, "x", 1, -4);
        Record(d, 13, b.Data());
        End(d);
        cases.push_back({"negative extension size", d.TakeData(), 0});
    }
    {
        MemoryStream d, b;
        Common(b, "list");
        WriteInt32(b, 0x7fffffff);  // item count no data can hold
        Record(d, 6, b.Data());
        End(d);
        cases.push_back({"string list count past the data", d.TakeData(), 0});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormDefinition read;
        EXPECT_THROW(ReadFormDefinition(c.bytes, read), EStreamReadError);
        EXPECT_EQ(read.Descriptions.size(), c.readBefore);
    }
    // Image files whose count or sizes do not fit their block.
    TMyHTMLFile html;
    // A four-byte block, too short for the count it announces.
    html.ImageFiles = {0xff, 0xff, 0xff, 0x7f};
    EXPECT_THROW(html.ImageFileList(), EStreamReadError);
    html.ImageFiles = TMyHTMLFile::MakeImageFiles({{"a", {1, 2}}});
    // Dropping the last byte leaves the single file's stored size larger than what remains.
    html.ImageFiles.pop_back();
    EXPECT_THROW(html.ImageFileList(), EStreamReadError);
}

TEST(FormDefinition, PicturesDecodeWindowsBitmapsOnLoad) {
    WindowsBitmap bmp;
    bmp.width = 2;
    bmp.height = 1;
    bmp.pixels = {0xffff0000, 0xff0000ff};
    MemoryStream s;
    // First picture: the encoded bitmap, the int32 42 kept as it is, and the bitmap format byte.
    WriteBlob(s, EncodeWindowsBitmap(bmp));
    WriteInt32(s, 42);
    WriteByte(s, TMyFormBackground::kBitmap);
    // Second picture: three raw bytes with an unknown format byte, so the data is kept but no
    // bitmap is decoded.
    WriteBlob(s, Bytes{1, 2, 3});
    WriteInt32(s, 0);
    WriteByte(s, 'x');  // unknown format: an empty picture
    // Both pictures load in turn from the same stream, so each load must stop exactly at its own
    // end.
    s.Seek(0);
    TMyFormBackground picture, unknown;
    picture.LoadFromStream(s);
    unknown.LoadFromStream(s);
    EXPECT_EQ(picture.Kept, 42);
    EXPECT_EQ(picture.Bitmap.width, 2);
    // Pixel 0xff0000ff comes back as 0x00ff0000: the top byte is cleared and the lowest and third
    // bytes are exchanged.
    EXPECT_EQ(picture.Bitmap.ColorAt(1, 0), 0x00ff0000u);
    EXPECT_TRUE(unknown.Bitmap.Empty());
    EXPECT_EQ(unknown.Data.size(), 3u);
}
