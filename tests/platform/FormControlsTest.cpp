/*
 * Tests simulated forms and their controls, which are created through the platform's form factory.
 * Results are checked in two ways: state read back through the interfaces, and the JSON trace
 * lines the simulator records. Each test builds a form, then changes its border, position,
 * controls or region before asserting. User actions go through the Sim classes' User* methods and
 * UserClick, which report whether the action reached the control. A hidden form, a disabled or
 * invisible control, or an unsuitable kind of control turns the action away.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/SimPlatform.h"

namespace vz::sim {
namespace {

class SimFormTest : public ::testing::Test {
protected:
    // Events reads back the retained trace lines, so lines must be kept from the very first action
    // on.
    SimFormTest() { sim_.Trace().KeepLines(true); }
    std::vector<std::string> Events(const std::string& ev) {
        std::vector<std::string> out;
        for (const std::string& l : sim_.Trace().Lines())
            if (l.find("\"ev\":\"" + ev + "\"") != std::string::npos) out.push_back(l.substr(l.find("\"ev\"")));
        return out;
    }
    SimPlatform sim_;
};

TEST_F(SimFormTest, ShowAndHideAreTracedWithTheOuterRectangle) {
    auto form = sim_.Get().forms->CreateForm("ask");
    form->SetBorder(FormBorder::Sizeable);
    form->Move(100, 50);
    form->SetClientSize(200, 100);
    form->Show(FormShowMode::Modal);
    form->Hide();
    form->Hide();  // already hidden: nothing more
    form->SetBorder(FormBorder::None);
    form->Show(FormShowMode::Normal);
    // With a Sizeable border the traced rectangle is the client area plus the frame, so 200x100
    // becomes 208x127. After switching to None the second show reports exactly 200x100. The mode
    // is 1 for Modal and 0 for Normal.
    EXPECT_EQ(Events("form_show"),
              (std::vector<std::string>{R"("ev":"form_show","form":"ask","mode":1,"x":100,"y":50,"w":208,"h":127})",
                                        R"("ev":"form_show","form":"ask","mode":0,"x":100,"y":50,"w":200,"h":100})"}));
    // The second Hide found the form already hidden, so there is just one hide event.
    EXPECT_EQ(Events("form_hide"), (std::vector<std::string>{R"("ev":"form_hide","form":"ask"})"}));
    // Find returns the live form while a handle to it is held.
    EXPECT_EQ(sim_.Forms().Find("ask"), form.get());
    form->SetFullScreen(true);
    // Full screen makes the form's bounds the whole desktop screen.
    EXPECT_EQ(form->Bounds(), sim_.Desktop().Screen());
    form.reset();
    // Destroying the handle removes the form from the simulator's registry.
    EXPECT_EQ(sim_.Forms().Find("ask"), nullptr);
}

TEST_F(SimFormTest, ControlsKeepTheirStateAndTraceEveryChange) {
    auto form = sim_.Get().forms->CreateForm("f");
    auto edit = form->CreateControl(ControlKind::Edit, "pw");
    edit->SetText("abc");
    edit->SetPasswordMode(true);
    edit->SetItems({"ignored"});  // not a list: nothing
    auto* simEdit = static_cast<SimFormControl*>(edit.get());
    // Password mode masks each character with '*' in the shown text (three for "abc"), while Text
    // still returns the real value.
    EXPECT_EQ(simEdit->ShownText(), "***");
    EXPECT_EQ(edit->Text(), "abc");
    // Items set on an edit control are dropped.
    EXPECT_TRUE(simEdit->Items().empty());

    auto list = form->CreateControl(ControlKind::ListBox, "l");
    list->SetItems({"a", "b"});
    list->SetItemIndex(5);  // out of range: none
    EXPECT_EQ(list->ItemIndex(), -1);
    list->SetItemIndex(1);
    EXPECT_EQ(list->ItemIndex(), 1);
    list->SetItems({"c"});  // new items: selection gone
    // Replacing the items clears the selection even though index 1 was valid before.
    EXPECT_EQ(list->ItemIndex(), -1);

    auto bevel = form->CreateControl(ControlKind::Bevel, "bv");
    bevel->SetText("no text on a bevel");
    // A bevel drops any text it is given.
    EXPECT_EQ(bevel->Text(), "");

    // Entries 1 and 2 are the text and password changes to pw, in call order. The value is a JSON
    // string or a boolean, by property.
    EXPECT_EQ(Events("control")[1], R"("ev":"control","form":"f","name":"pw","property":"text","value":"abc"})");
    EXPECT_EQ(Events("control")[2], R"("ev":"control","form":"f","name":"pw","property":"password","value":true})");
    // A freshly created label starts with empty text.
    EXPECT_EQ(form->CreateControl(ControlKind::Label, "x")->Text(), "");
}

TEST_F(SimFormTest, UserActionsReachOnlyUsableControls) {
    auto form = sim_.Get().forms->CreateForm("f");
    auto box = form->CreateControl(ControlKind::CheckBox, "c");
    auto* c = static_cast<SimFormControl*>(box.get());
    int clicks = 0;
    box->onClick = [&] { ++clicks; };
    box->SetVisible(true);
    EXPECT_FALSE(c->UserClick());  // form hidden
    form->Show(FormShowMode::Normal);
    EXPECT_TRUE(c->UserClick());
    // A click that gets through both toggles the check box and runs onClick.
    EXPECT_TRUE(box->IsChecked());
    box->SetEnabled(false);
    EXPECT_FALSE(c->UserClick());
    box->SetEnabled(true);
    box->SetVisible(false);
    EXPECT_FALSE(c->UserClick());
    // Only the one click made while the form was shown and the box enabled and visible reached the
    // handler.
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(c->UserType("text"));  // a check box takes no typing
}

TEST_F(SimFormTest, PictureButtonFacesFollowPointerAndButton) {
    auto form = sim_.Get().forms->CreateForm("f");
    form->Show(FormShowMode::Normal);
    auto b = form->CreateControl(ControlKind::PictureButton, "pb");
    auto* pb = static_cast<SimFormControl*>(b.get());
    b->SetVisible(true);
    b->SetFaces(Image(1, 1, 1), Image(2, 2, 2), Image(3, 3, 3));
    std::vector<PictureButtonFace> seen;
    int clicks = 0;
    b->onFaceChange = [&] { seen.push_back(b->Face()); };
    b->onClick = [&] { ++clicks; };

    pb->UserEnter();
    pb->UserPress();
    pb->UserLeave();    // pressed but outside: idle
    pb->UserEnter();    // back over it while held: pressed
    pb->UserRelease();  // released over it: a click
    pb->UserPress();
    pb->UserLeave();
    pb->UserRelease();  // released outside: no click
    using F = PictureButtonFace;
    // Each step fires onFaceChange. Enter gives Hover; press gives Pressed; leave while held gives
    // Idle; enter while held gives Pressed; release over it gives Hover and a click; press gives
    // Pressed; leave gives Idle. The final release outside fires once more with Idle unchanged.
    EXPECT_EQ(seen, (std::vector<F>{F::Hover, F::Pressed, F::Idle, F::Pressed, F::Hover, F::Pressed, F::Idle,
                                    F::Idle}));
    EXPECT_EQ(clicks, 1);
    // After the release outside, the shown picture is the idle face: the 1x1 image passed first to
    // SetFaces.
    EXPECT_EQ(pb->Picture().Width(), 1);
}

TEST_F(SimFormTest, BackgroundMouseRespectsTheRegionAndReportsScreenPoints) {
    auto form = sim_.Get().forms->CreateForm("f");
    form->SetBorder(FormBorder::Tool);
    form->Move(10, 20);
    form->SetClientSize(50, 50);
    std::vector<MouseEvent> presses;
    form->onMousePress = [&](const MouseEvent& e) { presses.push_back(e); };
    auto* f = sim_.Forms().Find("f");
    f->UserPress({1, 1}, MouseButton::Left);  // hidden
    form->Show(FormShowMode::Normal);
    // From here on, only client points inside this region count as hits on the form.
    form->SetRegion(Region::FromSpans({{0, 10, 5}}));
    f->UserPress({1, 1}, MouseButton::Left);  // outside the shape
    f->UserPress({2, 5}, MouseButton::Left);
    ASSERT_EQ(presses.size(), 1u);
    FormFrame frame = form->Frame();
    // The screen point adds the form's position, the frame's left and top insets from Frame(), and
    // the client point. For the press at (2, 5), x = 10 + left + 2.
    EXPECT_EQ(presses[0].screen, (Point{10 + frame.left + 2, 20 + frame.top + 5}));
    // The held mask records the left button as down during its own press.
    EXPECT_EQ(presses[0].held, kLeftHeld);
}

}  // namespace
}  // namespace vz::sim
