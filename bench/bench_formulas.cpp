// The formula language against muparser, in one run:
// - create, compile, evaluate: what every script formula costs, because the
//   callers make a fresh parser for each formula they evaluate;
// - evaluate only: a formula compiled once and evaluated with changing values.
// Goal: no slower than muparser for the first, within 2x for the second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "expr/MemoryScriptVariables.h"
#include "expr/ParseExpr.h"
#include "script/TextTemplates.h"

#ifdef VZ_HAVE_MUPARSER
#include <muParser.h>
#endif

namespace {

// Typical script formulas after their variables were put in as text: window
// positions, counters, percentages, small conditions. Written in the syntax
// both languages share.
const std::vector<std::string> kScriptFormulas = {
    "(640 - 120) / 2",    "35 * 2 + 7",
    "100 - 12 * 3",       "(1024 - 200) / 4 + 16",
    "sqrt(16) + abs(-3)", "min(3, 9) + max(2, 5)",
    "480 * 75 / 100",     "2 ^ 10 - 1",
    "sin(0.5) * 100",     "3 > 2",
};

const char* kCompiledFormula = "x * 2 + y / 3 - sin(x) * (y - 1)";

double Uniform() {
    return 0.5;
}

void BM_CreateCompileEvaluate_Vz(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& formula : kScriptFormulas) {
            vz::TExpressionParser parser(vz::EvalContext{&Uniform});
            benchmark::DoNotOptimize(parser.ValueOf(parser.StoreExpression(formula)));
        }
    }
    state.SetItemsProcessed(state.iterations() * kScriptFormulas.size());
}
BENCHMARK(BM_CreateCompileEvaluate_Vz);

// The same through the script text operation, as scripts reach it: the text
// shown with TextOf and read back as an integer.
void BM_EvaluateFormulaText_Vz(benchmark::State& state) {
    vz::MemoryScriptVariables vars;
    vars.Add("LEFT", vz::kIntegerValue, "120");
    vars.Add("WIDTH", vz::kIntegerValue, "640");
    vz::ScriptTextSources sources;
    sources.variables = &vars;
    sources.uniform = &Uniform;
    vz::ScriptTexts texts(sources);
    for (auto _ : state) {
        benchmark::DoNotOptimize(texts.EvaluateFormula("(<%WIDTH%> - <%LEFT%>) / 2"));
        benchmark::DoNotOptimize(texts.EvaluateFormula("left+35*2"));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_EvaluateFormulaText_Vz);

void BM_EvaluateCompiled_Vz(benchmark::State& state) {
    vz::TExpressionParser parser;
    int index = parser.StoreExpression(kCompiledFormula);
    double* x = parser.FindWord("x")->ValuePtr();
    double* y = parser.FindWord("y")->ValuePtr();
    *y = 7;
    int step = 0;
    for (auto _ : state) {
        *x = (step++ % 1000) * 0.01;  // script-sized values
        benchmark::DoNotOptimize(parser.ValueOf(index));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateCompiled_Vz);

#ifdef VZ_HAVE_MUPARSER
void BM_CreateCompileEvaluate_Mu(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& formula : kScriptFormulas) {
            mu::Parser parser;
            parser.SetExpr(formula);
            benchmark::DoNotOptimize(parser.Eval());
        }
    }
    state.SetItemsProcessed(state.iterations() * kScriptFormulas.size());
}
BENCHMARK(BM_CreateCompileEvaluate_Mu);

void BM_EvaluateCompiled_Mu(benchmark::State& state) {
    mu::Parser parser;
    double x = 0;
    double y = 7;
    parser.DefineVar("x", &x);
    parser.DefineVar("y", &y);
    parser.SetExpr(kCompiledFormula);
    parser.Eval();  // the first evaluation compiles
    int step = 0;
    for (auto _ : state) {
        x = (step++ % 1000) * 0.01;
        benchmark::DoNotOptimize(parser.Eval());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateCompiled_Mu);
#endif

}  // namespace
