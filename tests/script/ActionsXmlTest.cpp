// XML document actions run by the character's scripts on the simulated
// desktop: loading from a file or an address runs the success or failure
// script, changes survive a save and a fresh load, and reads land in
// variables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "CharacterFixture.h"
#include "expr/SystemState.h"

namespace vz {
namespace {

using test::Act;
using test::Params;

constexpr int32_t kN = 1;  // integer N
constexpr int32_t kT = 2;  // text T
constexpr int32_t kU = 3;  // text U
constexpr int32_t kV = 4;  // text V

TZPFExeAction Do(ActionCode code, Params params = Params()) {
    return Act(CodeOf(code), params.Done());
}
TZPFExeAction SetText(int32_t var, const std::string& text) {
    return Do(ActionCode::SetTextVariable, Params().VarRef(var).Text(text));
}

struct XmlActions : ::testing::Test {
    test::CharacterRig rig;

    XmlActions() {
        test::AddAnimation(rig.Package(), "Idle", 0, 1, 0);
        test::AddVariable(rig.Package(), kN, "N", int32_t(-5));
        test::AddVariable(rig.Package(), kT, "T", std::string());
        test::AddVariable(rig.Package(), kU, "U", std::string());
        test::AddVariable(rig.Package(), kV, "V", std::string());
        rig.Package().NextVariableId = 5;
    }

    int32_t AddScript(std::vector<TZPFExeAction> actions, int32_t trigger = -1) {
        return rig.AddNextScript(std::move(actions), trigger);
    }
    void Run(int32_t id) { rig.RunScript(id); }
    std::string Var(const std::string& name) {
        return rig.Zuna().Package().VariableByName(name)->AsText();
    }
    std::filesystem::path Documents() { return rig.Sim().Get().folders->DocumentsFolder(); }
    void WriteDocument(const std::string& name, const std::string& text) {
        std::ofstream(Documents() / name, std::ios::binary) << text;
    }
    // Load, success script, failure script.
    Params Load(const std::string& what, int32_t ok, int32_t failed) {
        return Params().Text(what).Int(ok).Int(failed);
    }
};

// Three scripts share one character: edit loads in.xml and changes it, reload puts out.xml into a
// second document, and names reads from both documents. N, T, U and V carry each result out to the
// checks below.
TEST_F(XmlActions, ChangesSurviveASaveAndALoadIntoAnotherDocument) {
    WriteDocument("in.xml", R"(<list><item name="a" size="1"/><other/><item name="b"/></list>)");
    // The success script counts "ITEM" in upper case and expects 2. Node names therefore match in
    // any case, and the node called other is not counted.
    int32_t loaded = AddScript({Do(ActionCode::CountNodes, Params().Text("ITEM").VarRef(kN))});
    int32_t failed = AddScript({SetText(kT, "failed")});
    // Worked through in.xml: NAME occurrence 1 turns the second item's "b" into "b2", and
    // colour=red is added to item 0. A node named extra is appended, and other is deleted.
    // Attribute 1 of item 0 is size, since name is 0, so deleting it leaves name and colour. The
    // .txt save is expected to write nothing.
    int32_t edit = AddScript({
        Do(ActionCode::LoadXmlFile, Load("in.xml", loaded, failed)),
        // Occurrence 1 of NAME is in the second item.
        Do(ActionCode::SetAttribute, Params().Text("item").Text("NAME").Int(1).Text("b2")),
        Do(ActionCode::SetOrAddAttribute, Params().Text("item").Text("colour").Int(0).Text("red")),
        Do(ActionCode::AddNode, Params().Text("extra").Text("k").Text("v")),
        Do(ActionCode::DeleteNode, Params().Text("other").Int(0)),
        Do(ActionCode::DeleteAttribute, Params().Text("item").Int(0).Int(1)),  // size
        Do(ActionCode::SaveXmlFile, Params().Text("out.xml")),
        Do(ActionCode::SaveXmlFile, Params().Text("out.txt")),
    });
    // Selecting "Copy" switches to a second document, so out.xml loads beside the first one
    // instead of over it. After other was deleted, the root's children are item, item, extra, so
    // node 2 is extra. Item 0 keeps two attributes.
    int32_t reload = AddScript({
        Do(ActionCode::SelectXmlDocument, Params().Text("Copy")),
        Do(ActionCode::LoadXmlFile, Load("out.xml", -1, failed)),
        Do(ActionCode::GetAttribute, Params().Text("ITEM").Text("name").Int(1).VarRef(kT)),
        Do(ActionCode::GetAttribute, Params().Text("item").Text("colour").Int(0).VarRef(kU)),
        Do(ActionCode::GetNodeName, Params().Int(2).VarRef(kV)),
        Do(ActionCode::CountAttributes, Params().Text("item").Int(0).VarRef(kN)),
    });
    // On item 0, attribute 1 is now colour and there is no attribute 2. No node is called nope,
    // and there is no child 3. So only T changes among the first four reads. The empty name
    // selects the first document, where other was deleted, and "copy" finds "Copy".
    int32_t names = AddScript({
        Do(ActionCode::GetAttributeName, Params().Text("item").Int(0).Int(1).VarRef(kT)),
        // Unknown positions and names store nothing (U keeps "red").
        Do(ActionCode::GetAttributeName, Params().Text("item").Int(0).Int(2).VarRef(kU)),
        Do(ActionCode::GetAttribute, Params().Text("nope").Text("name").Int(0).VarRef(kU)),
        Do(ActionCode::GetNodeName, Params().Int(3).VarRef(kU)),
        // The first document is where it was left, under any case of its name.
        Do(ActionCode::SelectXmlDocument, Params().Text("")),
        Do(ActionCode::CountNodes, Params().Text("other").VarRef(kN)),
        Do(ActionCode::SelectXmlDocument, Params().Text("copy")),
        Do(ActionCode::GetAttribute, Params().Text("item").Text("name").Int(0).VarRef(kV)),
    });
    // Every script and variable is set up before Start, and the runs come after it.
    rig.Start();

    Run(edit);
    // N is 2, not the -5 it started at, so the success script ran against in.xml as it was loaded,
    // before any edit.
    EXPECT_EQ(Var("N"), "2");  // the success script saw the loaded document
    EXPECT_EQ(Var("T"), "");
    EXPECT_TRUE(std::filesystem::exists(Documents() / "out.xml"));
    EXPECT_FALSE(std::filesystem::exists(Documents() / "out.txt"));

    Run(reload);
    EXPECT_EQ(Var("T"), "b2");
    EXPECT_EQ(Var("U"), "red");
    EXPECT_EQ(Var("V"), "extra");
    // The two attributes counted are name and colour, since size was deleted before the save.
    EXPECT_EQ(Var("N"), "2");  // name and colour

    Run(names);
    EXPECT_EQ(Var("T"), "colour");
    EXPECT_EQ(Var("U"), "red");
    EXPECT_EQ(Var("N"), "0");
    EXPECT_EQ(Var("V"), "a");
    // The log shows exactly two stores into V, one in reload and one in names. The failed reads in
    // names wrote nothing to V.
    EXPECT_EQ(rig.log.With("var V="), (std::vector<std::string>{"var V=extra", "var V=a"}));
}

// Three load failures: a missing file, an address with no fetch hook installed, and loads and
// edits made after the current document was deleted.
TEST_F(XmlActions, FailedLoadsRunTheFailureScriptAndAMissingFileSetsLastError) {
    int32_t loaded = AddScript({SetText(kT, "loaded")});
    int32_t failed = AddScript({SetText(kT, "failed")});
    int32_t missing = AddScript({Do(ActionCode::LoadXmlFile, Load("missing.xml", loaded, failed))});
    int32_t noFetch = AddScript({Do(ActionCode::LoadXmlFromAddress,
                                    Load("http://example.test/a.xml", loaded, failed))});
    // After DeleteXmlDocument there is no current document. The load runs neither script, so T
    // stays empty, and AddNode and CountNodes leave N at its starting -5.
    int32_t noDocument = AddScript({
        Do(ActionCode::DeleteXmlDocument),
        Do(ActionCode::LoadXmlFile, Load("missing.xml", loaded, failed)),
        Do(ActionCode::AddNode, Params().Text("x").Text("a").Text("1")),
        Do(ActionCode::CountNodes, Params().Text("x").VarRef(kN)),
    });
    rig.Start();

    Run(missing);
    EXPECT_EQ(Var("T"), "failed");
    EXPECT_EQ(rig.State().LastError, kXmlFileNotFound);

    // An address the simulated desktop does not answer fails, and the
    // HTTP client's failure sets the last error to the answer's status.
    rig.State().LastError = 0;
    // T is emptied before each run, so "failed" can only come from that run's failure script.
    rig.Zuna().Package().VariableByName("T")->Assign(ZunaValue(std::string()));
    Run(noFetch);
    EXPECT_EQ(Var("T"), "failed");
    EXPECT_EQ(rig.State().LastError, 404);

    // With no current document nothing runs and nothing is stored.
    rig.Zuna().Package().VariableByName("T")->Assign(ZunaValue(std::string()));
    Run(noDocument);
    EXPECT_EQ(Var("T"), "");
    EXPECT_EQ(Var("N"), "-5");
}

// Unlike the test above, this one installs a fetch hook. Only the feed address gets a body, and
// any other address gets nullopt, which makes the load fail.
TEST_F(XmlActions, LoadFromAddressHandsTheSuccessScriptTheNewDocument) {
    const std::string address = "http://example.test/feed.xml";
    int32_t loaded = AddScript({
        Do(ActionCode::CountNodes, Params().Text("entry").VarRef(kN)),
        Do(ActionCode::GetAttribute, Params().Text("entry").Text("title").Int(1).VarRef(kT)),
    });
    int32_t failed = AddScript({SetText(kU, "failed")});
    int32_t good = AddScript({Do(ActionCode::LoadXmlFromAddress, Load(address, loaded, failed))});
    int32_t bad = AddScript({Do(ActionCode::LoadXmlFromAddress,
                                Load("http://example.test/gone", loaded, failed))});
    std::vector<std::string> asked;
    // Start takes a callback that adjusts the character before it starts. Here it replaces
    // FetchXmlAddress with a stub that records every address it is asked for.
    rig.Start([&](TfmZuna& z) {
        z.FetchXmlAddress = [&](const std::string& at) -> std::optional<std::string> {
            asked.push_back(at);
            if (at != address) return std::nullopt;
            return R"(<feed><entry title="one"/><entry title="two"/></feed>)";
        };
    });

    Run(good);
    EXPECT_EQ(Var("N"), "2");
    // Occurrence 1 of entry is the second one, so its title is "two".
    EXPECT_EQ(Var("T"), "two");
    EXPECT_EQ(Var("U"), "");
    Run(bad);
    EXPECT_EQ(Var("U"), "failed");
    // Each load asked the hook once, in the order the scripts ran.
    EXPECT_EQ(asked, (std::vector<std::string>{address, "http://example.test/gone"}));
}

}  // namespace
}  // namespace vz
