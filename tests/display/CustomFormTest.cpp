/*
 * Tests TfmCustomForm against the simulated platform, from a form definition to live windows and
 * controls. Each test describes a form through Definition, which serialises the descriptions with
 * WriteFormDefinition, and hands the bytes to Build; ShowForm then makes the simulated window and
 * its controls. The fixture gives every test a fresh temporary root named after it and removes it
 * at teardown. Every script the form runs reaches OnRunScript and is recorded in fired_ and log_.
 * The tests cover lookup by name, submit and reset, the property codes, placement, shaped and hint
 * windows, mouse handling, pictures, embedded pages and movies.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "data/IntegerText.h"
#include "display/ufmCustomForm.h"
#include "image/JpegPicture.h"
#include "platform/sim/SimPlatform.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

// One recorded script run. The defaulted comparison lets whole vectors of runs be compared in
// EXPECT_EQ.
struct Fired {
    int32_t id;
    std::string control;
    std::string text;
    std::string form;
    bool operator==(const Fired&) const = default;
};

// Descriptions made in the test and written as one definition.
class Definition {
public:
    // Each description lives in its own unique_ptr, so the returned reference stays valid when
    // list_ grows. Tests can keep editing it until Write.
    template <class T>
    T& Add(const std::string& name) {
        auto d = std::make_unique<T>();
        d->Name = name;
        T& ref = *d;
        list_.push_back(std::move(d));
        return ref;
    }
    // These defaults give the fpoDesigned point (10, 20) and the 200 x 100 client size that the
    // placement cases count from.
    TMyForm& Form(const std::string& name) {
        TMyForm& f = Add<TMyForm>(name);
        f.Left = 10;
        f.Top = 20;
        f.Width = 200;
        f.Height = 100;
        return f;
    }
    // Descriptions are written in the order they were added. The same-name test depends on that
    // order.
    Bytes Write() const {
        std::vector<const TMyObject*> ptrs;
        for (const auto& d : list_) ptrs.push_back(d.get());
        return WriteFormDefinition(ptrs);
    }

private:
    std::vector<std::unique_ptr<TMyObject>> list_;
};

class CustomFormTest : public ::testing::Test {
protected:
    // Leftovers from an earlier run are removed before the directory is made anew. KeepLines keeps
    // the trace lines so tests can search them later.
    CustomFormTest() {
        root_ = fs::temp_directory_path() /
                ("vz_customform_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        sim::SimOptions options;
        options.root = root_.string();
        sim_ = std::make_unique<sim::SimPlatform>(options);
        sim_->Trace().KeepLines(true);
        form_ = std::make_unique<TfmCustomForm>(sim_->Get());
        form_->OnRunScript = [this](int32_t id, const FormEventSender& s, const std::string& text,
                                    const std::string& formName) {
            fired_.push_back({id, s.control, text, formName});
            log_.push_back("script " + std::to_string(id));
        };
    }
    // The form goes first because it was made from the platform sim_ owns. The error_code overload
    // keeps cleanup failures from throwing in the destructor.
    ~CustomFormTest() override {
        form_.reset();
        sim_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // The simulated window is always registered as "form", whatever name the definition gives it.
    sim::SimFormWindow& Window() { return *sim_->Forms().Find("form"); }
    sim::SimFormControl& Control(const std::string& name) {
        sim::SimFormControl* c = Window().FindControl(name);
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }
    // Targets of the shell open requests, in the order they were made.
    std::vector<std::string> Opened() {
        std::vector<std::string> out;
        for (const auto& r : sim_->Shell().Requests()) out.push_back(r.target);
        return out;
    }
    // A value that is not text comes back as a marker string, so a wrong variant shows up in the
    // failure message.
    std::string Text(const FormPropertyValue& v) {
        const std::string* s = std::get_if<std::string>(&v);
        return s ? *s : "<not text>";
    }

    fs::path root_;
    std::unique_ptr<sim::SimPlatform> sim_;
    std::unique_ptr<TfmCustomForm> form_;
    std::vector<Fired> fired_;
    std::vector<std::string> log_;
};

// The form name comes back in upper case, and the form counts as one of the three descriptions.
// Lookup ignores case, accepts the form name as a prefix, and rejects any other prefix. Controls
// exist only after the first ShowForm.
TEST_F(CustomFormTest, BuildsFormAndControlsFoundByNameInAnyCaseAndUnderTheFormName) {
    Definition def;
    TMyForm& f = def.Form("Main");
    f.Caption = "Hello";
    f.OnShowScript().ScriptId = 3;
    f.OnCloseScript().ScriptId = 4;
    f.OnClickScript().ScriptId = 5;
    f.ActionURL = "http://example.org/send";
    def.Add<TMyLabel>("Caption1");
    def.Add<TMyButton>("Ok");
    TMyForm* built = form_->Build(def.Write());

    ASSERT_NE(built, nullptr);
    EXPECT_TRUE(form_->DefinitionComplete());
    EXPECT_EQ(form_->FormName(), "MAIN");
    EXPECT_EQ(form_->Descriptions().size(), 3u);
    EXPECT_EQ(form_->ShowScript(), 3);
    EXPECT_EQ(form_->CloseScript(), 4);
    EXPECT_EQ(form_->ClickScript(), 5);
    EXPECT_EQ(form_->ActionAddress(), "http://example.org/send");
    EXPECT_EQ(Window().Caption(), "Hello");

    TMyObject* label = form_->FindControl("caption1");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Type(), ControlRecordKind::Label);
    EXPECT_EQ(form_->FindControl("MAIN.CAPTION1"), label);
    EXPECT_EQ(form_->FindControl("main.Caption1"), label);
    EXPECT_EQ(form_->FindControl("main"), built);  // scripts reach the form by its own name
    EXPECT_EQ(form_->FindControl("other.caption1"), nullptr);
    EXPECT_EQ(form_->FindControl("nothing"), nullptr);
    EXPECT_EQ(form_->ControlOf(label), nullptr);  // controls come with the first show
}

// "Twin" and "twin" are one name. The later edit replaces the earlier label.
TEST_F(CustomFormTest, LastOfSeveralSameNamedDescriptionsWins) {
    Definition def;
    def.Form("F");
    def.Add<TMyLabel>("Twin");
    def.Add<TMyEdit>("twin");
    form_->Build(def.Write());
    ASSERT_NE(form_->FindControl("TWIN"), nullptr);
    EXPECT_EQ(form_->FindControl("TWIN")->Type(), ControlRecordKind::Edit);
}

TEST_F(CustomFormTest, UnknownRecordIsSkippedByItsLengthAndBrokenDefinitionKeepsWhatWasRead) {
    Definition labelOnly;
    labelOnly.Add<TMyLabel>("After");
    Bytes tail = labelOnly.Write();

    MemoryStream s;
    // A record is its int32 length, then an int16 type, then its data. Here the length 10 covers
    // the 2 type bytes plus 8 filler bytes, so the reader skips type 20 and goes on to the label.
    WriteInt32(s, 10);  // type 20: 2 bytes of type and 8 bytes nobody reads
    WriteInt16(s, 20);
    for (int i = 0; i < 8; ++i) WriteByte(s, 0xEE);
    s.Write(tail.data(), tail.size());
    Bytes withUnknown = s.TakeData();
    form_->Build(withUnknown);
    EXPECT_TRUE(form_->DefinitionComplete());
    ASSERT_NE(form_->FindControl("after"), nullptr);
    // That definition has no form record, so there is no form description, although the label
    // after the unknown record was read.
    EXPECT_EQ(form_->FormDescription(), nullptr);

    // The broken definition is the form "Two" without its end record, followed by the label's
    // bytes cut short. Build must keep the form it read, report the definition incomplete, and
    // drop everything from the earlier Build.
    Bytes cut(tail.begin(), tail.end() - 8);  // the end record and part of the label are gone
    Definition two;
    two.Form("Two");
    Bytes broken = two.Write();
    broken.resize(broken.size() - 6);  // drop the end record
    broken.insert(broken.end(), cut.begin(), cut.end());
    TMyForm* f = form_->Build(broken);
    EXPECT_FALSE(form_->DefinitionComplete());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(form_->FormName(), "TWO");
    EXPECT_EQ(form_->FindControl("after"), nullptr);  // rebuilt: the old label is gone
}

TEST_F(CustomFormTest, SubmitOpensAddressWithUnescapedQueryThenRunsTheButtonScript) {
    Definition def;
    def.Form("Ask").ActionURL = "http://example.org/ask";
    def.Add<TMyEdit>("q");
    TMyCheckBox& c = def.Add<TMyCheckBox>("c");
    c.CheckedValue = "1";
    def.Add<TMyEdit>("secret").IncludeOnSubmit = false;
    TMyButton& b = def.Add<TMyButton>("go");
    b.Mode = TButtonMode::SubmitForm;
    b.SubmitValue = "yes";
    b.OnClickScript().ScriptId = 9;
    form_->Build(def.Write());
    // FindControl("ask") returns the form description itself. Clearing its flag keeps the form out
    // of the query.
    form_->FindControl("ask")->IncludeOnSubmit = false;
    form_->ShowForm(kShowNormal);

    ASSERT_TRUE(Control("q").UserType("a b"));
    ASSERT_TRUE(Control("c").UserClick());
    Control("secret").UserType("hidden");
    ASSERT_TRUE(Control("go").UserClick());

    // The query takes the included controls in order, with values as typed and not escaped: q = "a
    // b", then the checked box's "1", then the button's "yes". "secret" is left out. The URL is
    // opened with empty parameters, and only then does the button's script 9 run.
    ASSERT_EQ(Opened(), std::vector<std::string>{"http://example.org/ask?q=a b&c=1&go=yes"});
    EXPECT_EQ(sim_->Shell().Requests()[0].params, "");
    ASSERT_FALSE(fired_.empty());
    EXPECT_EQ(fired_.back(), (Fired{9, "go", "go", "ASK"}));
}

// The action "smtp" opens nothing. Once the address is empty, the bare query "?e=x" is what gets
// opened.
TEST_F(CustomFormTest, SubmitToSmtpDoesNothingAndEmptyAddressOpensTheBareQuery) {
    Definition def;
    def.Form("F").ActionURL = "smtp";
    def.Add<TMyEdit>("e").Text = "x";
    form_->Build(def.Write());
    form_->FindControl("f")->IncludeOnSubmit = false;
    form_->Submit();
    EXPECT_TRUE(Opened().empty());

    ASSERT_TRUE(form_->SetProperty("f", kPropAddress, ""));
    form_->Submit();
    EXPECT_EQ(Opened(), std::vector<std::string>{"?e=x"});
}

// Reset puts every control back to its definition: the edit to "start", the box with a value
// unchecked, the box with an empty value checked, and the memo lines joined by CR LF. The button's
// submit value is kept, and the reset button's script 2 still runs.
TEST_F(CustomFormTest, ResetRestoresDefinitionValuesAndKeepsButtonSubmitValues) {
    Definition def;
    def.Form("F");
    def.Add<TMyEdit>("e").Text = "start";
    def.Add<TMyCheckBox>("on").CheckedValue = "1";
    def.Add<TMyCheckBox>("blank");  // empty CheckedValue: reset checks it
    def.Add<TMyMemo>("m").Lines = {"one", "two"};
    def.Add<TMyButton>("b").SubmitValue = "keep";
    TMyButton& r = def.Add<TMyButton>("reset");
    r.Mode = TButtonMode::ResetForm;
    r.OnClickScript().ScriptId = 2;
    form_->Build(def.Write());
    form_->ShowForm(kShowNormal);

    Control("e").UserType("changed");
    Control("on").UserClick();
    Control("m").UserType("other");
    ASSERT_TRUE(Control("reset").UserClick());

    EXPECT_EQ(Control("e").Text(), "start");
    EXPECT_FALSE(Control("on").IsChecked());
    EXPECT_TRUE(Control("blank").IsChecked());
    EXPECT_EQ(Control("m").Text(), "one\r\ntwo");
    EXPECT_EQ(Text(form_->GetProperty("b", kPropValue)), "keep");
    EXPECT_EQ(fired_.back().id, 2);
}

TEST_F(CustomFormTest, ValuesFollowEachControlKind) {
    Definition def;
    def.Form("F");
    def.Add<TMyRadioGroup>("radio").Items = {"red", "green"};
    def.Add<TMyListBox>("list").Items = {"a", "b"};
    def.Add<TMyComboBox>("combo").Items = {"x", "y"};
    def.Add<TMyCheckBox>("check").CheckedValue = "yes";
    def.Add<TMyLabel>("label").Caption = "L";
    def.Add<TMyMemo>("memo");
    form_->Build(def.Write());
    // Given before the controls exist, kept until they do.
    ASSERT_TRUE(form_->SetProperty("list", kPropValue, "b"));
    EXPECT_EQ(Text(form_->GetProperty("list", kPropValue)), "b");
    form_->ShowForm(kShowNormal);
    EXPECT_EQ(Control("list").ItemIndex(), 1);

    struct Case {
        const char* name;
        const char* set;
        const char* get;
    };
    // A value that is not one of the items clears the selection instead of keeping the old one. A
    // check box is checked only by its CheckedValue.
    const Case cases[] = {
        {"radio", "green", "green"}, {"radio", "blue", ""},  // not an item: nothing selected
        {"list", "a", "a"},          {"list", "zz", ""},
        {"combo", "free text", "free text"},
        {"check", "yes", "yes"},     {"check", "no", ""},
        {"label", "new", "new"},     {"memo", "l1\r\nl2", "l1\r\nl2"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(form_->SetProperty(c.name, kPropValue, c.set)) << c.name;
        EXPECT_EQ(Text(form_->GetProperty(c.name, kPropValue)), c.get) << c.name << " := " << c.set;
    }
    // These reflect the last set of each control: "blue" on the radio group and "no" on the check
    // box.
    EXPECT_EQ(Control("radio").ItemIndex(), -1);
    EXPECT_FALSE(Control("check").IsChecked());
    EXPECT_EQ(Control("label").Text(), "new");

    // A user choice is read back as the item's text.
    Control("radio").UserChoose(0);
    EXPECT_EQ(Text(form_->GetProperty("radio", kPropValue)), "red");
}

// Properties are checked against both the live control and the description.
TEST_F(CustomFormTest, PropertiesReadAndChangeDescriptionsAndControls) {
    Definition def;
    TMyForm& f = def.Form("Main");
    f.Caption = "Title";
    TMyEdit& e = def.Add<TMyEdit>("Edit1");
    e.Left = 5;
    e.Top = 6;
    e.Width = 70;
    e.Height = 20;
    e.Tag = 42;
    e.Cursor = -21;
    form_->Build(def.Write());
    form_->ShowForm(kShowNormal);
    Control("Edit1").UserType("typed");

    EXPECT_EQ(Text(form_->GetProperty("edit1", kPropText)), "typed");  // the control's text
    EXPECT_EQ(Text(form_->GetProperty("edit1", kPropCursor)), "-21");
    EXPECT_EQ(Text(form_->GetProperty("edit1", kPropEnabled)), "1");
    EXPECT_EQ(Text(form_->GetProperty("edit1", kPropLeft)), "5");
    EXPECT_EQ(Text(form_->GetProperty("edit1", kPropTop)), "6");
    EXPECT_EQ(Text(form_->GetProperty("edit1", kPropWidth)), "70");
    EXPECT_EQ(Text(form_->GetProperty("edit1", kPropHeight)), "20");
    EXPECT_EQ(Text(form_->GetProperty("edit1", kPropTag)), "42");
    EXPECT_EQ(Text(form_->GetProperty("edit1", kPropVisible)), "1");
    EXPECT_EQ(Text(form_->GetProperty("edit1", kPropName)), "Edit1");
    EXPECT_EQ(Text(form_->GetProperty("main", kPropText)), "Title");
    EXPECT_EQ(Text(form_->GetProperty("main", kPropVisible)), "1");
    // Codes a class does not have answer true; the form-only code answers 0.
    EXPECT_EQ(form_->GetProperty("edit1", kPropFile), FormPropertyValue(true));
    EXPECT_EQ(form_->GetProperty("edit1", kPropAddress), FormPropertyValue(true));
    EXPECT_EQ(form_->GetProperty("edit1", 20), FormPropertyValue(true));
    EXPECT_EQ(form_->GetProperty("edit1", kPropAlwaysOnTop), FormPropertyValue(int32_t{0}));
    EXPECT_EQ(form_->GetProperty("nobody", kPropText), FormPropertyValue(std::string()));
    EXPECT_EQ(form_->GetProperty("nobody", 20), FormPropertyValue(std::string()));

    EXPECT_TRUE(form_->SetProperty("edit1", kPropLeft, "30"));
    EXPECT_TRUE(form_->SetProperty("edit1", kPropWidth, "90"));
    // Left 30 and width 90 give right 120. Top 6 and height 20 give bottom 26.
    EXPECT_EQ(Control("Edit1").Bounds(), (Rect{30, 6, 120, 26}));
    EXPECT_TRUE(form_->SetProperty("edit1", kPropEnabled, "2"));  // only 1 enables
    EXPECT_FALSE(Control("Edit1").IsEnabled());
    EXPECT_TRUE(form_->SetProperty("edit1", kPropVisible, "0"));
    EXPECT_FALSE(Control("Edit1").IsVisible());
    EXPECT_TRUE(form_->SetProperty("edit1", kPropCursor, "abc"));  // not a number: 0
    EXPECT_EQ(Control("Edit1").Cursor(), 0);
    EXPECT_TRUE(form_->SetProperty("edit1", kPropText, "new"));
    EXPECT_EQ(Control("Edit1").Text(), "new");
    // After the rename, the control is found by its new name, both with and without the form
    // prefix, and it keeps its text.
    EXPECT_TRUE(form_->SetProperty("edit1", kPropName, "Renamed"));
    EXPECT_NE(form_->FindControl("main.renamed"), nullptr);
    EXPECT_EQ(Control("Renamed").Text(), "new");
    EXPECT_TRUE(form_->SetProperty("main", kPropText, "Other"));
    EXPECT_EQ(Window().Caption(), "Other");

    // Setting fails for an unknown name and for codes the edit lacks. Always-on-top is accepted
    // but ignored, and "1-2" is not a number, so it throws EConvertError.
    EXPECT_FALSE(form_->SetProperty("nobody", kPropText, "x"));
    EXPECT_FALSE(form_->SetProperty("renamed", kPropFile, "x"));
    EXPECT_FALSE(form_->SetProperty("renamed", kPropAddress, "x"));
    EXPECT_FALSE(form_->SetProperty("renamed", 14, "x"));
    EXPECT_FALSE(form_->SetProperty("renamed", -1, "x"));
    EXPECT_TRUE(form_->SetProperty("renamed", kPropAlwaysOnTop, "1"));  // changes nothing
    EXPECT_THROW(form_->SetProperty("renamed", kPropLeft, "1-2"), EConvertError);
}

// The characters' stay-on-top setting can force the form on top. Turning it off brings back the
// form's own setting, here off.
TEST_F(CustomFormTest, AlwaysOnTopFollowsTheFormAndTheCharactersStayOnTop) {
    Definition def;
    def.Form("Main");
    form_->Build(def.Write());
    EXPECT_FALSE(Window().StaysOnTop());
    EXPECT_TRUE(form_->SetProperty("main", kPropAlwaysOnTop, "1"));
    EXPECT_TRUE(Window().StaysOnTop());
    EXPECT_EQ(form_->GetProperty("main", kPropAlwaysOnTop), FormPropertyValue(true));
    EXPECT_TRUE(form_->SetProperty("main", kPropAlwaysOnTop, "0"));
    EXPECT_FALSE(Window().StaysOnTop());

    form_->SetCharacterStayOnTop(true);
    EXPECT_TRUE(Window().StaysOnTop());
    form_->SetCharacterStayOnTop(false);
    EXPECT_FALSE(Window().StaysOnTop());  // back to the form's own setting
}

// The show script runs with an empty control and the form name as its text. Closing and showing
// again in front mode must reuse the same control objects and raise the window again. The trace
// must contain a form_show event for this window with mode 2.
TEST_F(CustomFormTest, ShowCreatesControlsOnceAndRunsShowScript) {
    Definition def;
    def.Form("Main").OnShowScript().ScriptId = 11;
    def.Add<TMyLabel>("a");
    def.Add<TMyButton>("b");
    form_->Build(def.Write());
    form_->ShowForm(kShowNormal);
    ASSERT_EQ(Window().Controls().size(), 2u);
    sim::SimFormControl* first = Window().Controls()[0];
    EXPECT_TRUE(Window().IsVisible());
    EXPECT_EQ(fired_, (std::vector<Fired>{{11, "", "MAIN", "MAIN"}}));
    form_->Close();
    form_->ShowForm(kShowFront);
    EXPECT_EQ(Window().Controls().size(), 2u);
    EXPECT_EQ(Window().Controls()[0], first);  // kept, not made again
    EXPECT_GE(Window().RaiseCount(), 3);

    const auto& lines = sim_->Trace().Lines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) {
                               return l.find(R"("ev":"form_show","form":"form","mode":2)") != std::string::npos;
                           }),
              lines.end());
}

// ShowForm returns only when the user closes the form at 500 ms. The 100 ms callback shows that
// the clock keeps running during the modal loop. OnClosed fires once, and the close script 8 is
// the last one run.
TEST_F(CustomFormTest, ModalShowRunsTheLoopUntilTheFormCloses) {
    Definition def;
    def.Form("Main").OnCloseScript().ScriptId = 8;
    form_->Build(def.Write());
    int closed = 0;
    form_->OnClosed = [&] { ++closed; };
    int ticks = 0;
    sim_->Clock().CallAfter(100, [&] { ++ticks; });  // the character keeps running meanwhile
    sim_->Clock().CallAfter(500, [&] { Window().UserClose(); });
    form_->ShowForm(kShowModal);
    EXPECT_EQ(sim_->Clock().NowMs(), 500);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(Window().IsVisible());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(fired_.back().id, 8);
}

// The form is destroyed by a clock callback during its own modal loop, so the call uses a raw
// pointer. The loop must return at 200 ms.
TEST_F(CustomFormTest, ModalShowSurvivesTheFormBeingDestroyedMeanwhile) {
    Definition def;
    def.Form("Main");
    form_->Build(def.Write());
    TfmCustomForm* raw = form_.get();
    sim_->Clock().CallAfter(200, [&] { form_.reset(); });
    raw->ShowForm(kShowModal);
    EXPECT_EQ(form_, nullptr);
    EXPECT_EQ(sim_->Clock().NowMs(), 200);
}

// Window placement on the 1024 x 768 simulated screen, work area bottom 728;
// a sizeable frame is 4 wide at the sides and bottom, 23 at the top.
TEST_F(CustomFormTest, PositionsPlaceWindowOrClientAreaByTheirRule) {
    struct Case {
        uint8_t position;
        bool borderless;
        Point expected;
    };
    // The window size is the client size plus the frame: 200+4+4 = 208 and 100+23+4 = 127. Screen
    // centre, for example, gives ((1024-208)/2, (768-127)/2) = (408, 320). Borderless forms use
    // the client size.
    constexpr int32_t cw = 200, ch = 100, ww = 208, wh = 127;
    const Case cases[] = {
        {fpoDesigned, false, {10, 20}},
        {fpoScreenCenter, false, {(1024 - ww) / 2, (768 - wh) / 2}},
        {fpoAboveTaskbarLeft, false, {0, 728 - wh}},
        {fpoAboveTaskBarCenter, false, {(1024 - ww) / 2, 728 - wh}},
        {fpoAboveTaskBarCenter, true, {(1024 - cw) / 2, 728 - ch}},
        {fpoAboveTaskbarRight, false, {1024 - ww, 728 - wh}},
        {fpoTopLeftScreen, false, {0, 0}},
        {fpoTopCenterScreen, true, {(1024 - cw) / 2, 0}},
        {fpoTopRightScreen, true, {1024 - cw, 0}},
        {fpoBottomLeftScreen, false, {0, 768 - wh}},
        {fpoBottomRightScreen, true, {1024 - cw, 768 - ch}},
        {200, false, {10, 20}},  // unknown: as designed
    };
    // Each case builds the same form_ again from a fresh definition.
    for (const Case& c : cases) {
        Definition def;
        TMyForm& f = def.Form("P");
        f.Position = c.position;
        f.Borderless = c.borderless;
        form_->Build(def.Write());
        Rect b = Window().Bounds();
        EXPECT_EQ((Point{b.left, b.top}), c.expected)
            << "position " << int(c.position) << (c.borderless ? " borderless" : "");
        EXPECT_EQ(b.Width(), c.borderless ? cw : ww);
    }
}

// Wraps a pixel list, given row by row as the tests lay it out, into bitmap file bytes.
Bytes BitmapFile(int w, int h, const std::vector<uint32_t>& argb) {
    WindowsBitmap bmp;
    bmp.width = w;
    bmp.height = h;
    bmp.pixels = argb;
    return EncodeWindowsBitmap(bmp);
}

TEST_F(CustomFormTest, BorderlessFormTakesTheShapeOfItsBackgroundMinusTheCornerColour) {
    // The top-left pixel k is the colour cut away. Row 0 (k r r k) keeps x 1..2, written as the
    // span {1, 3, 0}. Row 1 (r r k k) keeps x 0..1, written as {0, 2, 1}.
    constexpr uint32_t k = 0xFF00FF00, r = 0xFFFF0000;
    Definition def;
    TMyForm& f = def.Form("Shape");
    f.Borderless = true;
    f.Width = 4;
    f.Height = 2;
    f.Background.Format = TMyFormBackground::kBitmap;
    f.Background.Data = BitmapFile(4, 2, {k, r, r, k,  //
                                          r, r, k, k});
    form_->Build(def.Write());
    EXPECT_EQ(Window().Border(), FormBorder::None);
    EXPECT_EQ(Window().Background().Width(), 4);
    form_->ShowForm(kShowNormal);
    EXPECT_EQ(Window().GetRegion(), Region::FromSpans({{1, 3, 0}, {0, 2, 1}}));

    // A bordered form keeps its whole window.
    Definition plain;
    TMyForm& p = plain.Form("Plain");
    p.Background = f.Background;
    form_->Build(plain.Write());
    form_->ShowForm(kShowNormal);
    EXPECT_EQ(Window().Border(), FormBorder::Sizeable);
}

// The hint style adds an 8-pixel tail below the bubble: 30 becomes 38 and 50 becomes 58. Its
// region drops the rounded corners, keeps the tail under the bubble's left end, and keeps nothing
// else below the bubble.
TEST_F(CustomFormTest, HintStyleDrawsABubbleWithATailAndGrowsByTheTail) {
    Definition def;
    TMyForm& f = def.Form("Tip");
    f.BorderStyle = fbsHint;
    f.Width = 64;
    f.Height = 30;
    form_->Build(def.Write());
    EXPECT_EQ(Window().Border(), FormBorder::None);
    EXPECT_EQ(Window().ClientHeight(), 38);
    const Region& region = Window().GetRegion();
    ASSERT_FALSE(region.IsFull());
    EXPECT_FALSE(region.Contains({0, 0}));    // rounded corner
    EXPECT_TRUE(region.Contains({32, 15}));   // the bubble
    EXPECT_TRUE(region.Contains({5, 33}));    // the tail below its left end
    EXPECT_FALSE(region.Contains({40, 33}));  // nothing else below the bubble

    ASSERT_TRUE(form_->SetProperty("tip", kPropHeight, "50"));
    EXPECT_EQ(Window().ClientHeight(), 58);
    EXPECT_TRUE(Window().GetRegion().Contains({32, 45}));
}

// Pressing on the background runs the form's click script 6. Moving with the left button held
// shifts the window by the cursor delta (100, 50). Moving with no button held, or pressing the
// right button, does nothing.
TEST_F(CustomFormTest, MouseOnTheBackgroundRunsScriptsAndDragsTheForm) {
    Definition def;
    TMyForm& f = def.Form("Drag");
    f.Dragable = true;
    f.OnClickScript().ScriptId = 6;
    form_->Build(def.Write());
    form_->ShowForm(kShowNormal);
    fired_.clear();

    Window().UserPress({30, 40}, MouseButton::Left);
    EXPECT_EQ(fired_, (std::vector<Fired>{{6, "", "DRAG", "DRAG"}}));
    Rect before = Window().Bounds();
    Window().UserMove({130, 90}, kLeftHeld);
    Rect after = Window().Bounds();
    EXPECT_EQ(after.left, before.left + 100);  // the grabbed point stays under the pointer
    EXPECT_EQ(after.top, before.top + 50);
    Window().UserMove({200, 200}, 0);  // button up: no drag
    EXPECT_EQ(Window().Bounds(), after);

    fired_.clear();
    Window().UserPress({1, 1}, MouseButton::Right);
    EXPECT_TRUE(fired_.empty());

    // The canvas script of a background click: 0 until set, -1 switches it off.
    Window().UserClick({5, 5});
    EXPECT_EQ(fired_.back(), (Fired{0, "", "", "DRAG"}));
    form_->SetBackgroundScript(12);
    Window().UserClick({5, 5});
    EXPECT_EQ(fired_.back(), (Fired{12, "", "", "DRAG"}));
    fired_.clear();
    form_->SetBackgroundScript(-1);
    Window().UserClick({5, 5});
    EXPECT_EQ(fired_, (std::vector<Fired>{{6, "", "DRAG", "DRAG"}}));  // only the form's own click
}

// The form is rebuilt per pass. The hook is asked only when Showpopup is set.
TEST_F(CustomFormTest, PopupMenuOnlyWhenTheFormAsksForIt) {
    for (bool popup : {false, true}) {
        Definition def;
        def.Form("M").Showpopup = popup;
        form_->Build(def.Write());
        form_->ShowForm(kShowNormal);
        int asked = 0;
        form_->OnPopupMenu = [&](Point) { ++asked; };
        Window().UserContextMenu({3, 3});
        EXPECT_EQ(asked, popup ? 1 : 0);
    }
}

// Huge or negative sizes, an unknown border style, an unknown bevel shape and unreadable JPEG and
// GIF data must not fail. The window stays within 1024 x 768 and non-negative in height. Bad
// pictures end up empty, the edit's negative height becomes 0, and its font stays at most 256.
TEST_F(CustomFormTest, AbsurdDefinitionsStayWithinTheDesktop) {
    Definition def;
    TMyForm& f = def.Form("Huge");
    f.Width = INT_MAX;
    f.Height = INT_MIN;
    f.Left = INT_MIN;
    f.Top = INT_MAX;
    f.BorderStyle = 250;
    f.Background.Format = TMyFormBackground::kJpeg;
    f.Background.Data = Bytes(64, 0xFF);
    TMyEdit& e = def.Add<TMyEdit>("e");
    e.Width = INT_MAX;
    e.Height = -100;
    e.Left = INT_MIN;
    e.Font.Size = INT_MAX;
    e.Font.Height = INT_MIN;
    def.Add<TMyBevel>("b").Shape = 99;
    TMyImage& img = def.Add<TMyImage>("img");
    img.Image.Format = TMyFormBackground::kGif;
    img.Image.Data = {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF};
    form_->Build(def.Write());
    form_->ShowForm(kShowNormal);

    EXPECT_LE(Window().ClientWidth(), 1024);
    EXPECT_LE(Window().ClientHeight(), 768);
    EXPECT_GE(Window().ClientHeight(), 0);
    EXPECT_TRUE(Window().Background().IsEmpty());
    Rect b = Control("e").Bounds();
    EXPECT_LE(b.Width(), kMaxControlExtent);
    EXPECT_EQ(b.Height(), 0);
    EXPECT_LE(Control("e").Font().size, 256);
    EXPECT_TRUE(Control("img").Picture().IsEmpty());

    // Values set later are limited in the same way as those from the definition.
    EXPECT_TRUE(form_->SetProperty("huge", kPropWidth, "99999999"));
    EXPECT_TRUE(form_->SetProperty("huge", kPropLeft, "-2000000000"));
    EXPECT_LE(Window().ClientWidth(), 1024);
    EXPECT_GE(Window().Bounds().left, -1024);
}

// A JPEG and a bitmap of 3 x 2 pixels must reach their controls at width 3. The mouse entering the
// picture button runs its OnChangeBitmap script 21.
TEST_F(CustomFormTest, PicturesOfEveryFormatReachTheirControls) {
    WindowsBitmap bmp;
    bmp.width = 3;
    bmp.height = 2;
    bmp.pixels.assign(6, 0xFF102030);
    Definition def;
    def.Form("P");
    TMyImage& jpeg = def.Add<TMyImage>("jpeg");
    jpeg.Image.Format = TMyFormBackground::kJpeg;
    jpeg.Image.Data = EncodeJpeg(bmp);
    TMyBitBtn& btn = def.Add<TMyBitBtn>("btn");
    btn.IdleBitmap.Format = TMyFormBackground::kBitmap;
    btn.IdleBitmap.Data = EncodeWindowsBitmap(bmp);
    btn.OnChangeBitmap.ScriptId = 21;
    form_->Build(def.Write());
    form_->ShowForm(kShowNormal);
    EXPECT_EQ(Control("jpeg").Picture().Width(), 3);
    EXPECT_EQ(Control("btn").Picture().Width(), 3);

    fired_.clear();
    Control("btn").UserEnter();
    EXPECT_EQ(fired_, (std::vector<Fired>{{21, "btn", "btn", "P"}}));
}

// Two frames of 2 x 1 pixels, red-blue then blue-red, looping for ever.
const Bytes kTwoFrameGif = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x01, 0x00, 0xF0, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
    0x00, 0xFF, 0x21, 0xFF, 0x0B, 0x4E, 0x45, 0x54, 0x53, 0x43, 0x41, 0x50, 0x45, 0x32, 0x2E, 0x30, 0x03,
    0x01, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x0A, 0x00, 0x21, 0xF9, 0x04, 0x00, 0x14, 0x00, 0x00,
    0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x0C, 0x0A, 0x00, 0x3B};

// The background shows the first frame (red, then blue), while the image control keeps both
// frames. Its current picture equals the background, its first frame.
TEST_F(CustomFormTest, GifImagesAnimateAndGifBackgroundsShowTheirFirstFrame) {
    Definition def;
    TMyForm& f = def.Form("G");
    f.Background.Format = TMyFormBackground::kGif;
    f.Background.Data = kTwoFrameGif;
    TMyImage& img = def.Add<TMyImage>("anim");
    img.Image.Format = TMyFormBackground::kGif;
    img.Image.Data = kTwoFrameGif;
    form_->Build(def.Write());
    form_->ShowForm(kShowNormal);
    EXPECT_EQ(Window().Background().Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(Window().Background().Pixel(1, 0), 0xFF0000FFu);
    EXPECT_EQ(Control("anim").AnimationFrames(), 2u);
    EXPECT_EQ(Control("anim").Picture(), Window().Background());
}

// The trace hook adds "shell" to log_ when the open event is written. The expected log thus proves
// the submit opens the address before the click script 4 runs. The button's empty value gives
// "pic=".
TEST_F(CustomFormTest, PictureButtonInSubmitModeSubmitsBeforeItsClickScript) {
    Definition def;
    def.Form("F").ActionURL = "http://h/";
    TMyBitBtn& b = def.Add<TMyBitBtn>("pic");
    b.Mode = TButtonMode::SubmitForm;
    b.OnClickScript().ScriptId = 4;
    form_->Build(def.Write());
    form_->FindControl("f")->IncludeOnSubmit = false;
    form_->ShowForm(kShowNormal);
    sim_->Trace().onLine = [this](const std::string& line) {
        if (line.find(R"("ev":"open")") != std::string::npos) log_.push_back("shell");
    };
    log_.clear();
    Control("pic").UserEnter();
    Control("pic").UserPress();
    Control("pic").UserRelease();
    EXPECT_EQ(log_, (std::vector<std::string>{"shell", "script 4"}));
    EXPECT_EQ(Opened(), std::vector<std::string>{"http://h/?pic="});
}

// The page is written as root/tmp/index.htm with each line ended by CR LF. Backslash paths become
// folders. The two paths checked at root and tmp, one climbing with "..", one absolute, are not
// written there. OnTemporaryPath must hear of both the img folder and the page.
TEST_F(CustomFormTest, EmbeddedHtmlIsWrittenWithItsPicturesInsideTheTemporaryFolder) {
    Definition def;
    def.Form("F");
    TMyHTML& h = def.Add<TMyHTML>("page");
    h.HTML.Kind = 1;
    h.HTML.Lines = {"<html>", "<img src=\"img/a.gif\">", "</html>"};
    h.HTML.DocumentPath = "C:\\work\\site\\index.htm";
    h.HTML.ImageFiles = TMyHTMLFile::MakeImageFiles({
        {"img/a.gif", {'G', 'I', 'F'}},
        {"img\\sub\\b.png", {1, 2}},
        {"../escape.txt", {9}},
        {"/etc/abs.txt", {9}},
    });
    form_->Build(def.Write());
    std::vector<std::pair<std::string, bool>> listed;
    form_->OnTemporaryPath = [&](const std::string& p, bool folder) { listed.push_back({p, folder}); };
    form_->ShowForm(kShowNormal);

    fs::path tmp = root_ / "tmp";
    fs::path doc = tmp / "index.htm";
    EXPECT_EQ(Control("page").Location(), doc.string());
    std::ifstream in(doc, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "<html>\r\n<img src=\"img/a.gif\">\r\n</html>\r\n");
    EXPECT_TRUE(fs::exists(tmp / "img" / "a.gif"));
    EXPECT_TRUE(fs::exists(tmp / "img" / "sub" / "b.png"));
    EXPECT_FALSE(fs::exists(root_ / "escape.txt"));
    EXPECT_FALSE(fs::exists(tmp / "escape.txt"));
    EXPECT_NE(std::find(listed.begin(), listed.end(), std::make_pair((tmp / "img").string(), true)),
              listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), std::make_pair(doc.string(), false)), listed.end());

    // The file property still returns the path from the definition. Setting the address points the
    // control at it directly.
    EXPECT_EQ(Text(form_->GetProperty("page", kPropFile)), "C:\\work\\site\\index.htm");
    EXPECT_TRUE(form_->SetProperty("page", kPropAddress, "http://example.org/"));
    EXPECT_EQ(Control("page").Location(), "http://example.org/");
}

// The embedded movie's bytes and the bytes the download hook returns, with handled false, are both
// written through OnWriteTempFile. Their locations are the paths that hook returns, in order. The
// remote address and its two script ids reach the request.
TEST_F(CustomFormTest, MoviesAreWrittenToTemporaryFilesOrLeftToTheDownloadHook) {
    Definition def;
    def.Form("F");
    TMyFlash& embedded = def.Add<TMyFlash>("embedded");
    embedded.FlashFile.Kind = 1;
    embedded.FlashFile.MovieData = {'F', 'W', 'S'};
    TMyFlash& remote = def.Add<TMyFlash>("remote");
    remote.FlashFile.Kind = 2;
    remote.FlashFile.Address = "http://example.org/m.swf";
    remote.Scripts[kOnDownloadStart].ScriptId = 31;
    remote.Scripts[kOnDownloadEnd].ScriptId = 33;
    form_->Build(def.Write());

    std::vector<Bytes> written;
    form_->OnWriteTempFile = [&](const std::string& ext, const Bytes& data) {
        EXPECT_EQ(ext, ".SWF");
        written.push_back(data);
        return "/tmp/movie" + std::to_string(written.size()) + ".swf";
    };
    std::vector<TfmCustomForm::MovieRequest> requests;
    form_->OnDownloadMovie = [&](const TfmCustomForm::MovieRequest& r, bool& handled, Bytes& data) {
        requests.push_back(r);
        handled = false;
        data = {'C', 'W', 'S'};
    };
    form_->ShowForm(kShowNormal);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], (Bytes{'F', 'W', 'S'}));
    EXPECT_EQ(written[1], (Bytes{'C', 'W', 'S'}));
    EXPECT_EQ(Control("embedded").Location(), "/tmp/movie1.swf");
    EXPECT_EQ(Control("remote").Location(), "/tmp/movie2.swf");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].address, "http://example.org/m.swf");
    EXPECT_EQ(requests[0].startScript, 31);
    EXPECT_EQ(requests[0].endScript, 33);
    EXPECT_EQ(Text(form_->GetProperty("remote", kPropAddress)), "http://example.org/m.swf");

    // A hook that takes care of the movie itself leaves no file behind.
    form_->OnDownloadMovie = [](const TfmCustomForm::MovieRequest&, bool& handled, Bytes&) { handled = true; };
    EXPECT_TRUE(form_->SetProperty("remote", kPropAddress, "http://example.org/other.swf"));
    EXPECT_EQ(written.size(), 2u);

    // A file named by a script is read and written anew; a missing one gives an empty movie.
    fs::path movie = root_ / "own.swf";
    std::ofstream(movie, std::ios::binary) << "ZWS";
    EXPECT_TRUE(form_->SetProperty("embedded", kPropFile, movie.string()));
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[2], (Bytes{'Z', 'W', 'S'}));
    EXPECT_EQ(Text(form_->GetProperty("embedded", kPropFile)), movie.string());
    EXPECT_TRUE(form_->SetProperty("embedded", kPropFile, (root_ / "missing.swf").string()));
    EXPECT_TRUE(written.back().empty());

    // Errors of the hooks are swallowed: the form just has no movie.
    form_->OnWriteTempFile = [](const std::string&, const Bytes&) -> std::string {
        throw std::runtime_error("disk full");
    };
    EXPECT_TRUE(form_->SetProperty("embedded", kPropFile, movie.string()));
}

}  // namespace
}  // namespace vz
