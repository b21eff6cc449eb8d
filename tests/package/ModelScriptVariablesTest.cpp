// The package's variables seen through the interface texts and formulas use.
#include <gtest/gtest.h>

#include "ModelFixture.h"
#include "expr/SystemState.h"
#include "package/PackageScriptVariables.h"
#include "package/SystemVariables.h"
#include "script/TextTemplates.h"

using namespace vz;
using namespace vz::test;

// A package with one user variable, VISITS (id 1, value 4), is written and read back, then seen
// through PackageScriptVariables bound to `state` so that system variables read live values.
TEST(ModelScriptVariables, TemplatesAndFormulasReadAndWriteThePackagesVariables) {
    SystemState state;
    ModelPlatform p;
    auto model = p.NewPackage();
    auto visits = std::make_unique<TZunaVariable>();
    visits->Id = 1;
    visits->Name = "VISITS";
    visits->Value = int32_t{4};
    model->UserVariables.push_back(visits.get());
    model->Variables.push_back(std::move(visits));
    auto zpf = p.RoundTrip(*model);
    UseSystemState(*zpf, state);
    state.TimerCounter = 12;

    PackageScriptVariables variables(*zpf);
    // The 37 entries are the package's one variable plus the 36 system variables that every load
    // appends.
    ASSERT_EQ(variables.Count(), 37u);
    ScriptTextSources sources;
    sources.variables = &variables;
    ScriptTexts texts(sources);
    // Names are matched without regard to case: "visits" and "CURRENT_TIMER" both resolve, giving
    // 4 and the timer counter of 12.
    EXPECT_EQ(texts.ExpandTemplate("<%visits%> visits, timer <%CURRENT_TIMER%>"),
              "4 visits, timer 12");
    // The formula works out as 4 * 10 + 12 = 52.
    EXPECT_EQ(texts.EvaluateFormula("<%VISITS%> * 10 + <%current_timer%>"), 52);
    EXPECT_TRUE(texts.EvaluateCondition("<%VISITS%> = 4"));

    // Assigning through the interface runs a system variable's side effect.
    variables.Assign(*variables.Find("current_timer"), "40");
    // Assigning a system variable writes the shared SystemState, not only the variable's stored
    // value.
    EXPECT_EQ(state.TimerCounter, 40);
    variables.Assign(*variables.Find("visits"), "5");
    // A user variable's assignment lands in the package's own record, found by its id of 1.
    EXPECT_EQ(zpf->VariableById(1)->AsInteger(), 5);
}
