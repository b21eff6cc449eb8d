#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/MemoryScriptVariables.h"
#include "platform/sim/SimDialogs.h"
#include "script/TextTemplates.h"

using namespace vz;

namespace {

class TextTemplates : public ::testing::Test {
protected:
    TextTemplates() {
        ScriptTextSources sources;
        sources.variables = &vars;
        sources.dialogs = &dialogs;
        sources.uniform = [] { return 0.5; };
        texts = std::make_unique<ScriptTexts>(sources);
    }
    void Int(const std::string& name, const std::string& value) {
        vars.Add(name, kIntegerValue, value);
    }
    void Text(const std::string& name, const std::string& value) {
        vars.Add(name, kTextValue, value);
    }

    MemoryScriptVariables vars;
    sim::SimDialogs dialogs;
    std::unique_ptr<ScriptTexts> texts;
};

struct Case {
    const char* in;
    const char* out;
};

}  // namespace

TEST_F(TextTemplates, PlaceholdersQuotesAndBareNames) {
    Int("X", "5");
    Int("COUNT", "3");
    Text("NAME", "Bob");
    Text("GREETING", "Hi <%NAME%>");
    Text("A_1", "one");
    const std::vector<Case> cases = {
        {"<%X%> and <%x%>", "5 and 5"},
        {"it's", "it's"},              // one quote stays
        {"'a' 'b'", "a b"},            // quotes removed in pairs
        {"<%GREETING%>!", "Hi Bob!"},  // a value's placeholder is expanded in turn
        {"count+1", "3+1"},
        {"COUNT * 2", "3 * 2"},
        {"(count)", "(3)"},
        {"count", "count"},  // no operator follows: left alone
        {"x1+2", "x1+2"},    // X1 is another name
        {"a_1-1", "one-1"},
        {"2count+1", "23+1"},                              // digits before a name do not join it
        {"<%NOBODY%> and <%X%>", "<%NOBODY%> and <%X%>"},  // the pass ends
        {"%> <%X%>", "%> <%X%>"},
        {"<%>", "<%>"},
        {"<%X", "<%X"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(texts->ExpandTemplate(c.in), c.out) << c.in;
}

TEST_F(TextTemplates, SelfReferringValuesStopExpanding) {
    Text("LOOP", "<%LOOP%>x");
    std::string once = texts->ExpandTemplate("<%LOOP%>");
    EXPECT_EQ(once, "<%LOOP%>" + std::string(kMaxTemplateReplacements, 'x'));

    Text("Y", "y+");
    std::string bare = texts->ExpandTemplate("y+1");
    EXPECT_EQ(bare.size(), 2 + kMaxTemplateReplacements * 1 + 1u);

    // A name joined across a blank is not in the text: nothing to replace,
    // and the scan goes on to the names after it.
    Int("AB", "7");
    Int("C", "4");
    EXPECT_EQ(texts->ExpandTemplate("a b+c*2"), "a b+4*2");

    // A large value that holds its own placeholder stops at the size bound.
    Text("BIG", std::string(1 << 20, 'z') + "<%BIG%>");
    EXPECT_LE(texts->ExpandTemplate("<%BIG%>").size(), kMaxExpandedTextSize);
}

TEST_F(TextTemplates, FormulasGiveIntegersAndReportErrorsOnce) {
    Int("COUNT", "3");
    Text("WORD", "abc");
    Text("NUM", "12");
    struct FormulaCase {
        const char* formula;
        int32_t value;
    };
    const std::vector<FormulaCase> cases = {
        {"count+1", 4},
        {"<%COUNT%>*2", 6},
        {"7/2", 0},  // fractional
        {"8/2", 4},
        {"3 > 2", 0},  // "True" is no integer text
        {"", 0},
        {"nobody + 1", 0},  // not-a-number
        {"-5 * 3", -15},
        {"<%NUM%> + 1", 13},  // formulas see text values bare
        {"2147483647", 2147483647},
        {"random * 10", 5},
    };
    for (const auto& c : cases) EXPECT_EQ(texts->EvaluateFormula(c.formula), c.value) << c.formula;
    EXPECT_TRUE(dialogs.History().empty());

    EXPECT_EQ(texts->EvaluateFormula("(<%COUNT%> + "), 0);
    ASSERT_EQ(dialogs.History().size(), 1u);
    EXPECT_EQ(dialogs.History()[0].text, "Error prosessing formula :\r(<%COUNT%> + ");

    // Beyond 32 bits the integer text does not convert: an error as well.
    EXPECT_EQ(texts->EvaluateFormula("3000000000"), 0);
    EXPECT_EQ(texts->EvaluateFormula("1/0"), 0);
    EXPECT_EQ(dialogs.History().size(), 3u);
}

TEST_F(TextTemplates, ConditionsQuoteTextsAndCountUnknownNamesAsZero) {
    Int("COUNT", "3");
    Text("NAME", "Bob");
    Text("SELF", "<%SELF%>");
    vars.Add("NOVALUE", 7, "");
    struct ConditionCase {
        const char* condition;
        bool value;
    };
    const std::vector<ConditionCase> cases = {
        {"<%NAME%> = 'bob'", true},
        {"<%name%> = 'bob'", true},  // placeholders ignore case
        {"<%UNKNOWN%> = 0", true},
        {"<%COUNT%> > 2", true},
        {"<%COUNT%> + 1", false},  // a number is not a truth
        {"1", false},
        {"1 = 1", true},
        {"count > 2", false},         // no bare-name pass: an unassigned variable
        {"(<%COUNT%>", false},        // errors are false, silently
        {"<%SELF%> = 'x'", false},    // its own placeholder: bounded, then false
        {"%> <%COUNT%> = 3", false},  // the stray "%>" stays and fails to parse
        {"<%X%> = 0 and <%Y%> = 0", true},
        {"<%NOVALUE%> = 0", true},  // a variable without a value is not put in
        {"<%COUNT%> = 3 and <%COUNT", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(texts->EvaluateCondition(c.condition), c.value) << c.condition;
    }
    EXPECT_TRUE(dialogs.History().empty());
}

TEST_F(TextTemplates, ValueReferences) {
    Int("COUNT", "42");
    Text("NAME", "Bob");
    EXPECT_EQ(texts->ValueRefText("<%name%>"), "Bob");
    EXPECT_EQ(texts->ValueRefText("<%COUNT%>"), "42");
    EXPECT_EQ(texts->ValueRefText("<%NOBODY%>"), "");
    EXPECT_EQ(texts->ValueRefText("<%NAME"), "");
    EXPECT_EQ(texts->ValueRefText("plain <%NAME%>"), "plain <%NAME%>");
    EXPECT_EQ(texts->ValueRefNumber("<%count%>"), 42);
    EXPECT_EQ(texts->ValueRefNumber("<%NAME%>"), 0);
    EXPECT_EQ(texts->ValueRefNumber("<%NOBODY%>"), 0);
    EXPECT_EQ(texts->ValueRefNumber("-17"), -17);
    EXPECT_EQ(texts->ValueRefNumber("3.5"), 0);
    EXPECT_EQ(texts->ValueRefNumber(" 4"), 0);
}

TEST(ScriptVariablesLookup, LastMatchWinsIgnoringCase) {
    MemoryScriptVariables vars;
    vars.Add("Score", kIntegerValue, "1");
    vars.Add("SCORE", kIntegerValue, "2");
    vars.Add("other", kTextValue, "x");
    ASSERT_TRUE(vars.Find("score"));
    EXPECT_EQ(*vars.Find("score"), 1u);
    EXPECT_EQ(vars.Name(0), "SCORE");
    EXPECT_FALSE(vars.Find("scor"));

    // The integer-text rule on assignment.
    vars.Assign(0, "12abc");
    EXPECT_EQ(vars.AsInteger(0), 0);
    vars.Assign(0, "-7");
    EXPECT_EQ(vars.AsText(0), "-7");
    EXPECT_THROW(vars.Assign(0, "1-2"), std::exception);
}
