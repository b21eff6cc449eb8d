// Formulas, conditions and templates from arbitrary bytes: every input must
// end in a value or an ordinary exception, never a crash, a hang or runaway
// memory. The first byte picks what the rest is fed to.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "expr/MemoryScriptVariables.h"
#include "expr/ParseExpr.h"
#include "script/TextTemplates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t selector = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    double draw = 0.25;
    auto uniform = [&draw] {
        draw = draw * 3.7 - static_cast<int>(draw * 3.7);
        return draw;
    };

    vz::MemoryScriptVariables vars;
    vars.Add("COUNT", vz::kIntegerValue, "3");
    vars.Add("NAME", vz::kTextValue, "Bob");
    vars.Add("SELF", vz::kTextValue, "<%SELF%>x");
    vars.Add("LOOP", vz::kTextValue, "loop+");
    vars.Add("NONE", 9, "");
    vz::ScriptTextSources sources;
    sources.variables = &vars;
    sources.uniform = uniform;
    vz::ScriptTexts texts(sources);

    switch (selector % 4) {
        case 0: {
            try {
                vz::TExpressionParser parser(vz::EvalContext{uniform});
                int index = parser.StoreExpression(text);
                parser.TextOf(index);
                parser.TextOf(index);  // a second evaluation sees assigned variables
                // The same text again is found in the store, not compiled.
                if (parser.StoreExpression(text) != index) __builtin_trap();
            } catch (const std::exception&) {
            }
            break;
        }
        case 1:
            texts.EvaluateFormula(text);
            break;
        case 2:
            texts.EvaluateCondition(text);
            break;
        default:
            texts.ExpandTemplate(text);
            break;
    }
    return 0;
}
