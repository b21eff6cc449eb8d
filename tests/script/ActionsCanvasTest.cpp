// Canvas actions run by the character's scripts on the simulated desktop:
// what a script draws reaches the shown canvas window, reads come back into
// variables, and the window answers clicks and the stacking of the character.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CharacterFixture.h"
#include "expr/SystemState.h"
#include "package/Sha1.h"
#include "platform/sim/CanvasTrace.h"
#include "platform/sim/SimWindow.h"

namespace vz {
namespace {

using test::Act;
using test::Params;

// Variable ids used by the scripts below as read targets.
constexpr int32_t kN = 1;  // integer N
constexpr int32_t kW = 2;  // integer W
constexpr int32_t kH = 3;  // integer H

// With 0x00BBGGRR, red is 0x0000FF, which is 255 in decimal as the log check below shows.
constexpr int32_t kRed = 0x0000FF;  // Windows colours: 0x00BBGGRR
constexpr int32_t kWhite = 0xFFFFFF;
// The colour of the fixture's solid frames (0xFF336699 as ARGB).
constexpr int32_t kFrameColour = 0x996633;
constexpr int32_t kSolid = 0;

// Wraps a test action with the numeric code of the action and finished parameters.
TZPFExeAction Do(ActionCode code, Params params = Params()) {
    return Act(CodeOf(code), params.Done());
}

struct CanvasActions : ::testing::Test {
    test::CharacterRig rig;

    // Every test starts with N = 7 and W = H = 0, so a read that stores nothing leaves these
    // values in place.
    CanvasActions() {
        test::AddAnimation(rig.Package(), "Idle", 0, 1, 0);
        test::AddVariable(rig.Package(), kN, "N", int32_t(7));
        test::AddVariable(rig.Package(), kW, "W", int32_t(0));
        test::AddVariable(rig.Package(), kH, "H", int32_t(0));
        // Later variable ids start after the three ids registered here.
        rig.Package().NextVariableId = 4;
    }

    int32_t AddScript(std::vector<TZPFExeAction> actions, int32_t trigger = -1) {
        return rig.AddNextScript(std::move(actions), trigger);
    }
    TfmZuna& Start() {
        // The hook runs before the character starts, so even the first canvas events reach the
        // trace.
        return rig.Start([this](TfmZuna& z) { sim::TraceCanvases(z.Drawing(), rig.Sim().Trace()); });
    }
    void Run(int32_t id) { rig.RunScript(id); }
    int32_t Var(const std::string& name) {
        return rig.Zuna().Package().VariableByName(name)->AsInteger();
    }
    // Keeps only the canvas_show lines of the kept trace, in order.
    std::vector<std::string> Shows() {
        std::vector<std::string> out;
        for (const std::string& line : rig.Sim().Trace().Lines())
            if (line.find("\"ev\":\"canvas_show\"") != std::string::npos) out.push_back(line);
        return out;
    }
    // The cast holds because the windows are made by the simulated platform.
    sim::SimWindow& CanvasWindow(int32_t slot = 0) {
        return static_cast<sim::SimWindow&>(*rig.Zuna().Drawing().WindowOf(slot));
    }
};

// The text of a field of a trace line ("key":value or "key":"value").
std::string Field(const std::string& line, const std::string& key) {
    size_t at = line.find("\"" + key + "\":");
    if (at == std::string::npos) return "<none>";
    // Skips the two quotes and the colon around the key. For "x" in "\"x\":500" the index moves
    // from the first quote by 1 + 3 to the 5.
    at += key.size() + 3;
    if (line[at] == '"') {
        size_t end = line.find('"', at + 1);
        return line.substr(at + 1, end - at - 1);
    }
    // An unquoted value ends at the next comma or closing brace.
    size_t end = line.find_first_of(",}", at);
    return line.substr(at, end - at);
}

// The canvas is 20×10 and starts white. Red fills the left 10 columns, and the reserved drawing
// action changes no pixel, as the checksum shows. The last two actions run after the show and must
// not change the shown picture.
TEST_F(CanvasActions, DrawingReachesTheShownCanvasCutToTheKeyColour) {
    int32_t draw = AddScript({
        Do(ActionCode::NewCanvas, Params().Int(20).Int(10)),
        Do(ActionCode::SetBrush, Params().Int(kRed).Int(kSolid)),
        Do(ActionCode::FillRectangle, Params().Int(0).Int(0).Int(10).Int(10)),
        Do(ActionCode::ReservedDrawing, Params().Int(99)),
        Do(ActionCode::ShowCanvas, Params().Int(500).Int(400)),
        // Drawing after the show does not reach the window's snapshot.
        Do(ActionCode::SetBrush, Params().Int(0).Int(kSolid)),
        Do(ActionCode::FillRectangle, Params().Int(0).Int(0).Int(20).Int(10)),
    });
    Start();
    Run(draw);

    // Left half red, right half white, as 24-bit rows top to bottom.
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            // Rows are packed as R, G, B per pixel: a red pixel is FF 00 00 and a white one FF FF
            // FF.
            uint8_t red = 0xFF, other = x < 10 ? 0x00 : 0xFF;
            rgb.insert(rgb.end(), {red, other, other});
        }
    std::vector<std::string> shows = Shows();
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(Field(shows[0], "slot"), "0");
    EXPECT_EQ(Field(shows[0], "x"), "500");
    EXPECT_EQ(Field(shows[0], "y"), "400");
    EXPECT_EQ(Field(shows[0], "w"), "20");
    EXPECT_EQ(Field(shows[0], "h"), "10");
    // The checksum covers exactly what was shown, so a fill made after the show would change it.
    EXPECT_EQ(Field(shows[0], "sha1"), Sha1Hex(rgb.data(), rgb.size()));

    // The white half is the key colour and is cut away.
    Region region = CanvasWindow().GetRegion();
    // The region is in window coordinates: columns 0–9 are kept and 10–19 are cut.
    EXPECT_TRUE(region.Contains({0, 0}));
    EXPECT_TRUE(region.Contains({9, 9}));
    EXPECT_FALSE(region.Contains({10, 0}));
    EXPECT_FALSE(region.Contains({19, 9}));
}

TEST_F(CanvasActions, ReadsStoreOnlyWhenTheSlotHasAPictureAndAVariableIsNamed) {
    // Slot 5 has no picture, so each read and draw here does nothing, and the show finds nothing
    // to show.
    int32_t emptySlot = AddScript({
        Do(ActionCode::SelectCanvas, Params().Int(5)),
        Do(ActionCode::GetPixel, Params().Int(0).Int(0).VarRef(kN)),
        Do(ActionCode::TextWidth, Params().Text("Hello").VarRef(kW)),
        Do(ActionCode::TextHeight, Params().Text("Hello").VarRef(kH)),
        // Drawing on the empty slot does nothing.
        Do(ActionCode::DrawLine, Params().Int(0).Int(0).Int(5).Int(5)),
        Do(ActionCode::ShowCanvas, Params().Int(0).Int(0)),
    });
    // Slot 0 already has a picture at start, as the red read-back shows. An index out of range
    // falls back to slot 0.
    int32_t slotZero = AddScript({
        Do(ActionCode::SelectCanvas, Params().Int(40)),  // out of range: slot 0
        Do(ActionCode::SetPixel, Params().Int(3).Int(4).Int(kRed)),
        Do(ActionCode::GetPixel, Params().Int(3).Int(4).VarRef(kN)),
        Do(ActionCode::GetPixel, Params().Int(0).Int(0)),  // no variable: nothing stored
        Do(ActionCode::TextWidth, Params().Text("Hello")),
        Do(ActionCode::TextWidth, Params().Text("Hello").VarRef(kW)),
        Do(ActionCode::TextHeight, Params().Text("Hello").VarRef(kH)),
    });
    int32_t outside = AddScript({Do(ActionCode::GetPixel, Params().Int(50).Int(0).VarRef(kN))});
    Start();

    Run(emptySlot);
    EXPECT_EQ(Var("N"), 7);
    EXPECT_EQ(Var("W"), 0);
    EXPECT_EQ(Var("H"), 0);
    EXPECT_TRUE(Shows().empty());
    // Drawing on an empty slot does not create a picture in it.
    EXPECT_EQ(rig.Zuna().Drawing().At(5), nullptr);

    Run(slotZero);
    EXPECT_EQ(rig.Zuna().Drawing().CurrentIndex(), 0);
    EXPECT_EQ(Var("N"), kRed);
    EXPECT_GT(Var("W"), 0);
    EXPECT_GT(Var("H"), 0);
    // Only the read with a named variable is logged, and its value is kRed in decimal.
    EXPECT_EQ(rig.log.With("var N="), std::vector<std::string>{"var N=255"});

    // Outside the picture reads the invalid colour.
    Run(outside);
    // x = 50 lies outside the picture, so the read stores -1.
    EXPECT_EQ(Var("N"), -1);
}

// The frame is found by name without regard to case ("bLOB"). The reads show that it covers (2,3)
// to (5,6), while (6,3), just to the right, stays white.
TEST_F(CanvasActions, DrawFrameBlendsTheNamedAnimationsFrameOnlyWhenItExists) {
    test::AddAnimation(rig.Package(), "Blob", 1, 1, 1, 18, 4, 4);
    int32_t draw = AddScript({
        Do(ActionCode::DrawFrame, Params().Int(2).Int(3).Text("bLOB").Int(0)),
        Do(ActionCode::GetPixel, Params().Int(2).Int(3).VarRef(kN)),
        Do(ActionCode::GetPixel, Params().Int(5).Int(6).VarRef(kW)),
        Do(ActionCode::GetPixel, Params().Int(6).Int(3).VarRef(kH)),
    });
    // Frame 1 does not exist: after the clear nothing is drawn and (2,3) stays white.
    int32_t pastEnd = AddScript({
        Do(ActionCode::ClearCanvas),
        Do(ActionCode::DrawFrame, Params().Int(2).Int(3).Text("Blob").Int(1)),
        Do(ActionCode::GetPixel, Params().Int(2).Int(3).VarRef(kN)),
    });
    Start();
    Run(draw);
    EXPECT_EQ(Var("N"), kFrameColour);
    EXPECT_EQ(Var("W"), kFrameColour);
    EXPECT_EQ(Var("H"), kWhite);
    Run(pastEnd);
    EXPECT_EQ(Var("N"), kWhite);
}

TEST_F(CanvasActions, AShownCanvasRunsItsScriptOnClickAndFollowsStayOnTop) {
    // Run on a click, this script blackens pixel (0,0) and reads it back, so N = 0 proves the
    // click ran it.
    int32_t clicked = AddScript({Do(ActionCode::SetPixel, Params().Int(0).Int(0).Int(0)),
                                 Do(ActionCode::GetPixel, Params().Int(0).Int(0).VarRef(kN))});
    int32_t plain = AddScript({
        Do(ActionCode::NewCanvas, Params().Int(10).Int(10)),
        Do(ActionCode::SetBrush, Params().Int(kRed).Int(kSolid)),
        Do(ActionCode::FillRectangle, Params().Int(0).Int(0).Int(5).Int(10)),
        Do(ActionCode::ShowCanvas, Params().Int(500).Int(400)),
    });
    int32_t withScript = AddScript({
        Do(ActionCode::SetCanvasScript, Params().Int(clicked)),
        Do(ActionCode::ShowCanvas, Params().Int(500).Int(400)),
    });
    Start();

    Run(plain);
    // (502,405) is local (2,5), inside the red left half. With no canvas script the click leaves N
    // at 7.
    rig.Sim().Desktop().Click({502, 405}, MouseButton::Left);
    EXPECT_EQ(Var("N"), 7);

    Run(withScript);
    rig.Sim().Desktop().Click({502, 405}, MouseButton::Left);
    EXPECT_EQ(Var("N"), 0);

    int popups = rig.Sim().Menus().PopupCount();
    // A right click opens one more popup menu, whether or not a script is set.
    rig.Sim().Desktop().Click({502, 405}, MouseButton::Right);
    EXPECT_EQ(rig.Sim().Menus().PopupCount(), popups + 1);

    bool before = CanvasWindow().StaysOnTop();
    // The call flips the canvas's stacking, and the canvas then matches the character's stage
    // window.
    rig.Zuna().MenuStayOnTop(false);
    EXPECT_NE(CanvasWindow().StaysOnTop(), before);
    EXPECT_EQ(CanvasWindow().StaysOnTop(), rig.Zuna().Stage().Window().StaysOnTop());
    // The shape survives the change of stacking.
    EXPECT_TRUE(CanvasWindow().GetRegion().Contains({2, 2}));
    EXPECT_FALSE(CanvasWindow().GetRegion().Contains({8, 8}));
}

TEST_F(CanvasActions, CanvasWindowsAreOwnWindowsWhileTheyLive) {
    int32_t show = AddScript({
        Do(ActionCode::NewCanvas, Params().Int(10).Int(10)),
        Do(ActionCode::SetBrush, Params().Int(kRed).Int(kSolid)),
        Do(ActionCode::FillRectangle, Params().Int(0).Int(0).Int(10).Int(10)),
        Do(ActionCode::ShowCanvas, Params().Int(500).Int(400)),
    });
    int32_t renew = AddScript({Do(ActionCode::NewCanvas, Params().Int(10).Int(10))});
    // A visible program window to report as active once the canvas is skipped.
    DesktopWindow editor;
    editor.title = "Editor";
    editor.rect = {100, 100, 400, 300};
    editor.visible = true;
    WindowId other = rig.Sim().Desktop().AddWindow(editor);
    Start();
    Run(show);
    // own is a reference, so it reflects the list after the later runs too.
    const std::vector<int64_t>& own = rig.State().OwnWindows;
    WindowId canvas = CanvasWindow().Id();
    EXPECT_NE(std::find(own.begin(), own.end(), int64_t(canvas)), own.end());

    // The canvas holding the focus is skipped: the active window is the
    // program below it, as scripts and sticking see it.
    rig.Sim().Desktop().SetForeground(canvas);
    // The active window variables skip the focused canvas and report the editor's id and left
    // edge.
    EXPECT_EQ(rig.Zuna().Package().VariableByName("ACTIVE_WINDOW_ID")->AsInteger(), int32_t(other));
    EXPECT_EQ(rig.Zuna().Package().VariableByName("ACTIVE_WINDOW_LEFT")->AsInteger(), 100);

    // A new canvas in the slot ends the old window, which leaves the list.
    Run(renew);
    // The new canvas replaces the slot's old window, and that window's id leaves the list.
    EXPECT_EQ(std::find(own.begin(), own.end(), int64_t(canvas)), own.end());
}

}  // namespace
}  // namespace vz
