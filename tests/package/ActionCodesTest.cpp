#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "package/ActionCodes.h"

using namespace vz;

namespace {

std::string Folded(std::string_view name) {
    std::string out;
    for (char c : name)
        if (c != ' ' && c != '_' && c != '-') out.push_back(char(std::tolower((unsigned char)c)));
    return out;
}

// Authors write actions by name; two names that fold to the same text would
// make one of the actions unreachable, and a row out of place would give a
// name the wrong code.
TEST(ActionCodes, EveryNameLeadsBackToItsOwnCode) {
    std::set<std::string> seen;
    for (const ActionInfo& info : AllActions()) {
        SCOPED_TRACE(std::string(info.name));
        EXPECT_TRUE(seen.insert(Folded(info.name)).second) << "name given twice";
        EXPECT_EQ(ActionCodeByName(info.name), CodeOf(info.code));
        EXPECT_EQ(ActionName(CodeOf(info.code)), info.name);
    }
}

TEST(ActionCodes, NamesAreMatchedLooselyAndUnknownsAreRefused) {
    struct Case {
        const char* name;
        int32_t code;
    };
    const Case cases[] = {
        {"Show Text", 2},
        {"show_text", 2},
        {"SHOW-TEXT", 2},
        {"flipanimationvertical", 11},
        {"Run Script", 20},
        {"Text To Number", 115},
        {"Open Address", 0},
        {"Show", -1},
        {"", -1},
        {"Show Text Now", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(ActionCodeByName(c.name), c.code) << c.name;
}

TEST(ActionCodes, CodesOutsideTheTableHaveNoRow) {
    for (int32_t code : {-1, kLastActionCode + 1, 100000}) {
        EXPECT_EQ(FindActionInfo(code), nullptr) << code;
        EXPECT_TRUE(ActionName(code).empty()) << code;
    }
    ASSERT_NE(FindActionInfo(kLastActionCode), nullptr);
    EXPECT_EQ(FindActionInfo(kLastActionCode)->name, "Text To Number");
}

// The parameter lists are what a reference of the actions is made from: each
// is a run of used slots with nothing after the first unused one.
TEST(ActionCodes, ParameterListsHaveNoGaps) {
    for (const ActionInfo& info : AllActions()) {
        SCOPED_TRACE(std::string(info.name));
        const size_t n = info.ParamCount();
        for (size_t i = n; i < kActionParamSlots; ++i)
            EXPECT_EQ(info.params[i].kind, ParamKind::None) << "slot " << i + 1;
    }
    const ActionInfo& show = *FindActionInfo(CodeOf(ActionCode::ShowText));
    ASSERT_EQ(show.ParamCount(), 4u);
    EXPECT_EQ(show.params[0].kind, ParamKind::Text);
    EXPECT_EQ(show.params[3].kind, ParamKind::Integer);
    EXPECT_EQ(FindActionInfo(CodeOf(ActionCode::Else))->ParamCount(), 0u);
}

}  // namespace
