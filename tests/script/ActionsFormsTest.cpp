// The custom form actions and the character's runtime forms on the
// simulated desktop: showing, hiding and closing forms, the sender of form
// events, the property actions, Stay on Top and the saver's settings form.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CharacterFixture.h"
#include "expr/SystemState.h"
#include "package/FormControlRecords.h"
#include "package/ZunaForm.h"
#include "platform/sim/SimHttp.h"

namespace vz {
namespace {

using test::Act;
using test::Params;

// Numeric codes of the custom form actions, used directly through Act.
constexpr int32_t kShowFormCode = 16;
constexpr int32_t kHideFormCode = 17;
constexpr int32_t kHideAllCode = 18;
constexpr int32_t kGetPropertyCode = 32;
constexpr int32_t kSetPropertyCode = 33;
constexpr int32_t kCloseFormCode = 48;
constexpr int32_t kSetTextVariableCode = 21;
// The tag that marks a text parameter as a template whose <%NAME%> placeholders are filled in.
constexpr int32_t kTemplateTag = 15;

TZPFExeAction ShowFormAct(int32_t id, int32_t mode = 0) {
    return Act(kShowFormCode, Params().Int(id).Int(mode).Done());
}
TZPFExeAction FormAct(int32_t code, int32_t id) {
    return Act(code, Params().Int(id).Done());
}
// Parameter order: kind, control name, property number, and the variable that receives the value.
TZPFExeAction GetProp(int32_t kind, const std::string& name, int32_t property, int32_t variableId) {
    return Act(kGetPropertyCode, Params().Int(kind).Text(name).Int(property).VarRef(variableId).Done());
}
TZPFExeAction SetProp(int32_t kind, const std::string& name, int32_t property, const std::string& value) {
    return Act(kSetPropertyCode, Params().Int(kind).Text(name).Int(property).Text(value).Done());
}

struct FormActions : ::testing::Test {
    test::CharacterRig rig;

    FormActions() {
        test::AddAnimation(rig.Package(), "Idle", 0, 1, 0);
        test::AddVariable(rig.Package(), 1, "OUT", std::string());
        test::AddVariable(rig.Package(), 2, "WHO", std::string("Ada"));
    }

    // Builds the script directly and gives it the next free id. Ids stay distinct only as long as
    // every script is added this way.
    int32_t AddScript(std::vector<TZPFExeAction> actions, int32_t trigger = -1) {
        auto script = std::make_unique<TZunaScript>();
        script->Id = rig.Package().NextScriptId++;
        script->Trigger = trigger;
        script->Actions = std::move(actions);
        rig.Package().Scripts.push_back(std::move(script));
        return rig.Package().Scripts.back()->Id;
    }
    // A form "CARD" with an edit "NAME" and a button "GO" whose click runs
    // clickScript; its show and close scripts as given.
    int32_t AddCard(const std::string& formName, int32_t clickScript, int32_t showScript = -1,
                    int32_t closeScript = -1) {
        TMyForm form;
        form.Name = formName;
        form.Left = 30;
        form.Top = 40;
        form.Width = 220;
        form.Height = 120;
        form.OnShowScript().ScriptId = showScript;
        form.OnCloseScript().ScriptId = closeScript;
        TMyEdit edit;
        edit.Name = "NAME";
        edit.Left = 10;
        edit.Top = 10;
        edit.Width = 120;
        edit.Height = 20;
        TMyButton button;
        button.Name = "GO";
        button.Caption = "Go";
        button.Left = 10;
        button.Top = 40;
        button.Width = 60;
        button.Height = 24;
        button.OnClickScript().ScriptId = clickScript;
        auto f = std::make_unique<TZunaForm>();
        f->Id = rig.Package().NextFormId++;
        f->Name = formName;
        f->Definition = WriteFormDefinition({&form, &edit, &button});
        rig.Package().Forms.push_back(std::move(f));
        return rig.Package().Forms.back()->Id;
    }
    void Run(int32_t id) {
        TfmZuna& z = rig.Zuna();
        // RunEvent wraps the call the way an event would, and the empty ScriptSender means no form
        // is the sender.
        z.Runner().RunEvent([&] { z.Runner().FireScript(id, ScriptSender{}, "", ""); });
    }
    // Records a failure naming the form when the simulated desktop has no window for it.
    sim::SimFormWindow& Window(const std::string& name) {
        sim::SimFormWindow* w = rig.Sim().Forms().Find(name);
        EXPECT_NE(w, nullptr) << name;
        return *w;
    }
    int Count(const std::string& ev) {
        const auto& lines = rig.Sim().Trace().Lines();
        // Counts kept trace lines whose "ev" equals ev exactly as quoted.
        return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find("\"ev\":\"" + ev + "\"") != std::string::npos;
        }));
    }
    std::string Var(const std::string& name) {
        return rig.Zuna().Package().VariableByName(name)->AsText();
    }
};

// The close script is empty. It only lets the form have one, so a user close runs through it.
TEST_F(FormActions, ShowHideAndTheShownFlagFollowTheWindow) {
    int32_t closed = AddScript({});
    int32_t card = AddCard("CARD", -1, -1, closed);
    int32_t show = AddScript({ShowFormAct(card), ShowFormAct(card)});
    int32_t hide = AddScript({FormAct(kHideFormCode, card), FormAct(kHideFormCode, card)});
    int32_t badMode = AddScript({ShowFormAct(card, 7)});
    rig.Sim().Trace().KeepLines(true);
    rig.Start();

    // Mode 7 shows nothing, and the Shown flag stays false.
    Run(badMode);
    EXPECT_FALSE(Window("CARD").IsVisible());
    EXPECT_FALSE(rig.Zuna().Package().FormById(card)->Shown) << "a mode that shows nothing leaves the form hidden";

    Run(show);
    EXPECT_TRUE(Window("CARD").IsVisible());
    // The second show finds the form already shown and emits no second event.
    EXPECT_EQ(Count("form_show"), 1) << "the second Show Form finds the form shown";

    Run(hide);
    EXPECT_FALSE(Window("CARD").IsVisible());
    EXPECT_EQ(Count("form_hide"), 1);

    // The user closes the window: the form can be shown again.
    Run(show);
    Window("CARD").UserClose();
    EXPECT_FALSE(rig.Zuna().Package().FormById(card)->Shown);
    Run(show);
    EXPECT_TRUE(Window("CARD").IsVisible());
    // Three shows: the first, the one after hiding, and the one after the user close.
    EXPECT_EQ(Count("form_show"), 3);
}

TEST_F(FormActions, HideAllFormsClosesEveryShownForm) {
    int32_t a = AddCard("A", -1);
    int32_t b = AddCard("B", -1);
    // C is never shown and must stay hidden after the hide-all.
    AddCard("C", -1);
    int32_t show = AddScript({ShowFormAct(a), ShowFormAct(b)});
    int32_t hideAll = AddScript({Act(kHideAllCode)});
    rig.Start();
    Run(show);
    Run(hideAll);
    for (const char* name : {"A", "B", "C"}) EXPECT_FALSE(Window(name).IsVisible()) << name;
    EXPECT_FALSE(rig.Zuna().Package().FormById(a)->Shown);
    EXPECT_FALSE(rig.Zuna().Package().FormById(b)->Shown);
}

TEST_F(FormActions, ControlEventsRunScriptsWithTheFormAsSender) {
    // The button's script reads its own form's edit, and the sender's
    // value, then writes a variable into the edit through a placeholder.
    int32_t click = AddScript({GetProp(0, "NAME", 0, 1), SetProp(0, "card.name", 0, "<%WHO%>"),
                               GetProp(3, "", 12, 2)});
    int32_t card = AddCard("CARD", click);
    int32_t show = AddScript({ShowFormAct(card)});
    rig.Start();
    Run(show);
    sim::SimFormControl* edit = Window("CARD").FindControl("NAME");
    sim::SimFormControl* go = Window("CARD").FindControl("GO");
    ASSERT_TRUE(edit && go);
    // Typed text must be in the edit before the click, since the script reads it first.
    ASSERT_TRUE(edit->UserType("Bob"));
    ASSERT_TRUE(go->UserClick());

    EXPECT_EQ(Var("OUT"), "Bob");
    EXPECT_EQ(edit->Text(), "Ada") << "a placeholder value is the variable's";
    // The runner keeps the sender's form and control after the script ends, so they can be checked
    // here.
    EXPECT_EQ(rig.Zuna().Runner().SenderForm(), "CARD");
    EXPECT_EQ(rig.Zuna().Runner().SenderControl(), "GO");
    // Kind 3 reads the sender control's own property (12: its name).
    EXPECT_EQ(Var("WHO"), "GO");
}

TEST_F(FormActions, PropertiesOfMissingControlsAndOtherKindsDoNothing) {
    int32_t card = AddCard("CARD", -1);
    // Missing controls and kinds with nothing to act on change nothing on the form. The two reads
    // still store "0", replacing "" and "Ada".
    int32_t script = AddScript({SetProp(0, "NOPE", 0, "x"), GetProp(0, "NOPE", 0, 1),
                                SetProp(3, "", 0, "x"), GetProp(2, "ding", 0, 2)});
    int32_t show = AddScript({ShowFormAct(card)});
    rig.Start();
    Run(show);
    Run(script);
    EXPECT_EQ(Var("OUT"), "0") << "no control: the value stays 0";
    EXPECT_EQ(Var("WHO"), "0");
    EXPECT_EQ(Window("CARD").FindControl("NAME")->Text(), "");
}

TEST_F(FormActions, CloseFormFromItsOwnButtonRetiresTheForm) {
    // The form's id is taken before the form exists, so the click script can name it. The ASSERT
    // confirms that AddCard used it.
    int32_t card = rig.Package().NextFormId;
    int32_t click = AddScript({FormAct(kCloseFormCode, card), ShowFormAct(card)});
    ASSERT_EQ(AddCard("CARD", click), card);
    int32_t show = AddScript({ShowFormAct(card)});
    rig.Start();
    Run(show);
    ASSERT_TRUE(Window("CARD").FindControl("GO")->UserClick());
    // The Show Form after the close in the same script does not bring the form back.
    EXPECT_FALSE(Window("CARD").IsVisible()) << "closed for good, and not shown again";
    Run(show);
    // Even a later script cannot show the closed form again.
    EXPECT_FALSE(Window("CARD").IsVisible());
    EXPECT_FALSE(rig.Zuna().Package().FormById(card)->Shown);
}

TEST_F(FormActions, FormsFollowStayOnTopAndAreOwnWindows) {
    AddCard("CARD", -1);
    rig.Start();
    sim::SimFormWindow& w = Window("CARD");
    const auto& own = rig.State().OwnWindows;
    // The form's window is in the list right after start, before any show.
    EXPECT_NE(std::find(own.begin(), own.end(), int64_t(w.Id())), own.end());
    bool before = rig.Zuna().MenuState().StayOnTopChecked;
    // Each call flips the state whatever its argument, so the second call brings the window back
    // to where it was.
    rig.Zuna().MenuStayOnTop(true);
    EXPECT_EQ(w.StaysOnTop(), !before);
    rig.Zuna().MenuStayOnTop(true);
    EXPECT_EQ(w.StaysOnTop(), before);
}

TEST_F(FormActions, AMovieAtAnAddressIsFetchedIntoATemporaryFileWithItsDownloadScripts) {
    auto note = [this](const std::string& mark) {
        // Each note appends its mark to OUT through the template, so OUT records the order in
        // which the download scripts ran.
        return AddScript({Act(kSetTextVariableCode, Params().VarRef(1).Text("<%OUT%>" + mark, kTemplateTag).Done())});
    };
    int32_t start = note("s"), data = note("d"), end = note("e"), error = note("X");
    auto addMovieForm = [&](const std::string& name, const std::string& address) {
        TMyForm form;
        form.Name = name;
        form.Width = 200;
        form.Height = 100;
        TMyFlash movie;
        movie.Name = "CLIP";
        // An address source: the movie is fetched through the HTTP platform and not read from the
        // package.
        movie.FlashFile.Kind = 2;
        movie.FlashFile.Address = address;
        movie.Scripts[kOnDownloadStart].ScriptId = start;
        movie.Scripts[kOnDownloadData].ScriptId = data;
        movie.Scripts[kOnDownloadEnd].ScriptId = end;
        movie.Scripts[kOnDownloadError].ScriptId = error;
        auto f = std::make_unique<TZunaForm>();
        f->Id = rig.Package().NextFormId++;
        f->Name = name;
        f->Definition = WriteFormDefinition({&form, &movie});
        rig.Package().Forms.push_back(std::move(f));
        return AddScript({ShowFormAct(rig.Package().Forms.back()->Id)});
    };
    int32_t good = addMovieForm("GOOD", "http://media.example/clip.swf");
    int32_t bad = addMovieForm("BAD", "http://media.example/gone.swf");
    sim::SimHttpRoute clip;
    clip.chunks = {"FWS", "-movie"};
    // Two chunks, and only the "clip" address has a route.
    rig.Sim().Http().AddRoute("http://media.example/clip.swf", clip);
    rig.Start();

    Run(good);
    // One start, one data per chunk, one end: "s" + "dd" + "e".
    EXPECT_EQ(Var("OUT"), "sdde");
    std::string file = Window("GOOD").FindControl("CLIP")->Location();
    ASSERT_FALSE(file.empty());
    std::ifstream in(file, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The temporary file holds the chunks joined in order.
    EXPECT_EQ(content, "FWS-movie") << file;

    // Unanswered (404): the error script, no movie, the status for scripts.
    Run(bad);
    EXPECT_NE(Var("OUT").find('X'), std::string::npos) << Var("OUT");
    EXPECT_EQ(Window("BAD").FindControl("CLIP")->Location(), "");
    // The failed fetch leaves its status where scripts can read it.
    EXPECT_EQ(rig.State().LastError, 404);
}

TEST_F(FormActions, SaverConfigureShowsTheSettingsFormModally) {
    // The id is predicted before AddCard so the show script can hide this very form.
    int32_t card = rig.Package().NextFormId;
    // The show script closes the form again, which ends the modal show.
    int32_t onShow = AddScript({SetProp(0, "NAME", 0, "set"), FormAct(kHideFormCode, card)});
    AddCard("SSCONFIG", -1, onShow);
    rig.Sim().Trace().KeepLines(true);
    // The flag is set in the start hook, before launch decides what to show.
    rig.Start([](TfmZuna& z) { z.Launch().SaverConfigure = true; });
    EXPECT_EQ(Count("form_show"), 1);
    EXPECT_EQ(Count("about"), 0) << "the settings form stands in for the About box";
    // The show script's write reached the edit before the form closed.
    EXPECT_EQ(Window("SSCONFIG").FindControl("NAME")->Text(), "set");
}

}  // namespace
}  // namespace vz
