// Script throughput: actions per second for a loop of Set Number Variable
// with a formula, and for a run of plain actions.
#include <benchmark/benchmark.h>

#include <memory>

#include "expr/SystemState.h"
#include "package/SystemVariables.h"
#include "platform/sim/SimPlatform.h"
#include "script/uZuna.h"

namespace {

using namespace vz;

Bytes TextParam(int32_t tag, const std::string& text) {
    MemoryStream s;
    WriteInt32(s, tag);
    s.Write(text.data(), text.size() + 1);
    return s.Data();
}

TZPFExeAction Act(int32_t code, Bytes params = {}) {
    TZPFExeAction a;
    a.code = code;
    a.flag = 1;
    a.params = std::move(params);
    return a;
}

struct Character {
    explicit Character(TZPFActionList actions) : sim() {
        sim.Desktop().SetTrace(nullptr);
        state.platform = &sim.Get();
        auto zpf = std::make_unique<TZPF>();
        auto v = std::make_unique<TZunaVariable>();
        v->Id = 1;
        v->Name = "I";
        v->Value = int32_t(0);
        zpf->UserVariables.push_back(v.get());
        zpf->Variables.push_back(std::move(v));
        AppendSystemVariables(*zpf);
        auto script = std::make_unique<TZunaScript>();
        script->Id = 1;
        script->Actions = std::move(actions);
        zpf->Scripts.push_back(std::move(script));
        zuna = std::make_unique<TfmZuna>(sim.Get(), std::move(zpf), state);
    }
    // Runs the script once; returns the actions it executed.
    uint64_t Run(uint64_t limit) {
        zuna->Package().Variables[0]->Value = int32_t(0);
        zuna->Runner().LimitActions(limit);
        try {
            zuna->Runner().RunScript(zuna->Package().ScriptById(1), -1);
        } catch (const EActionLimit&) {
        }
        return zuna->Runner().ActionCount();
    }
    sim::SimPlatform sim;
    SystemState state;
    std::unique_ptr<TfmZuna> zuna;
};

void BM_SetNumberVariableLoop(benchmark::State& state) {
    // While I < 1000: Set Number Variable I := I + 1 * 2 - 1. The guard ends
    // the loop at the same count should the variable action do nothing.
    Bytes target;
    {
        MemoryStream s;
        WriteInt32(s, 13);
        WriteInt32(s, 1);
        target = s.Data();
    }
    Bytes set = target;
    Bytes formula = TextParam(1, "I + 1 * 2 - 1");
    set.insert(set.end(), formula.begin(), formula.end());
    Character c({Act(30, TextParam(1, "<%I%> < 1000")), Act(22, set), Act(31)});
    uint64_t actions = 0;
    for (auto _ : state) actions += c.Run(10000);
    state.SetItemsProcessed(int64_t(actions));
}
BENCHMARK(BM_SetNumberVariableLoop)->Unit(benchmark::kMicrosecond);

void BM_PlainActions(benchmark::State& state) {
    // Mirror and Note, a thousand of each: decoding and dispatch alone.
    TZPFActionList actions;
    for (int i = 0; i < 1000; ++i) {
        actions.push_back(Act(12));
        actions.push_back(Act(82, TextParam(1, "a note for the author")));
    }
    Character c(actions);
    uint64_t done = 0;
    for (auto _ : state) done += c.Run(0);
    state.SetItemsProcessed(int64_t(done));
}
BENCHMARK(BM_PlainActions)->Unit(benchmark::kMicrosecond);

}  // namespace
