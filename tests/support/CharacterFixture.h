#pragma once
// A character on the simulated desktop for behaviour tests: build a package
// model, write it with the package writer and load it back, start the
// character window, then drive the virtual clock and input and read what
// happened as short event lines ("slot 3 s7", "anim Walk", "move 10 20"...).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "data/uTemporaryFile.h"
#include "expr/SystemState.h"
#include "PackageFixture.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimSettingsStore.h"
#include "script/uZuna.h"

namespace vz::test {

class EventLog : public ICharacterEvents {
public:
    void OnAnimation(int32_t, const std::string& name) override { Add("anim " + name); }
    void OnFrame(int32_t, int32_t frame, int32_t variant) override {
        Add("frame " + std::to_string(frame) + (variant ? " v" + std::to_string(variant) : ""));
    }
    void OnSlot(int32_t slot, int32_t script) override {
        Add("slot " + std::to_string(slot) + " s" + std::to_string(script));
    }
    void OnTrigger(int32_t trigger, int32_t script) override {
        Add("trigger " + std::to_string(trigger) + " s" + std::to_string(script));
    }
    void OnVariable(const std::string& name, const std::string& value) override {
        Add("var " + name + "=" + value);
    }
    void OnShow() override { Add("show"); }
    void OnHide() override { Add("hide"); }
    void OnScriptError(const std::string& text) override { Add("error " + text); }
    void OnExit() override { Add("exit"); }

    void Add(const std::string& line) { lines.push_back(line); }
    // The lines that begin with prefix, in order.
    std::vector<std::string> With(const std::string& prefix) const;
    std::vector<std::string> lines;
};

// Parameter blocks: int32 tag, then the value.
class Params {
public:
    Params& Int(int32_t value, int32_t tag = 0);
    Params& Text(const std::string& text, int32_t tag = 1);
    Params& Byte(uint8_t value, int32_t tag = 7);
    Params& Tag(int32_t tag);  // an item without a value
    Params& VarRef(int32_t variableId, int32_t tag = 13);
    Bytes Done() const { return s_.Data(); }

private:
    MemoryStream s_;
};

TZPFExeAction Act(int32_t code, Bytes params = {});

// An image frame of w x h: wholly opaque, or, when transparent, opaque only
// inside `opaque` (nothing at all when it is empty).
TZunaFrame SolidFrame(uint16_t w, uint16_t h, uint16_t duration, Rect opaque = {},
                      bool transparent = false);

// An animation with `frames` solid frames of 10 ms each.
TZunaEvent& AddAnimation(TZPF& zpf, const std::string& name, uint16_t kind, size_t frames = 1,
                         uint16_t repeat = 1, int32_t rule = 18, uint16_t w = 40, uint16_t h = 30);

TZunaVariable& AddVariable(TZPF& zpf, int32_t id, const std::string& name, ZunaValue value);

class CharacterRig {
public:
    explicit CharacterRig(uint64_t seed = 1);
    ~CharacterRig();

    // The package being authored (before Start).
    TZPF& Package() { return *authoring_; }
    // Writes the package, loads it back and starts the character.
    // configure runs on the window before its start sequence.
    TfmZuna& Start(const std::function<void(TfmZuna&)>& configure = {});
    TfmZuna& Zuna() { return *zuna_; }
    // A script with the next free id, named "S<id>", before Start; its id.
    int32_t AddNextScript(TZPFActionList actions, int32_t trigger = -1);
    // Runs a script of the started character as an event of its GUI thread.
    void RunScript(int32_t id);
    sim::SimPlatform& Sim() { return *sim_; }
    // The system state the character reads and writes.
    SystemState& State() { return state_; }
    void Advance(int64_t ms) { sim_->Clock().AdvanceBy(ms); }
    EventLog log;
    sim::SimSettingsStore settings;

private:
    TempDir root_;
    std::unique_ptr<sim::SimPlatform> sim_;
    SystemState state_;
    // As the launcher's: made when the character starts, purged at the end.
    std::unique_ptr<TTemporaryFile> temporaryFiles_;
    std::unique_ptr<TZPF> authoring_;
    std::unique_ptr<TfmZuna> zuna_;
};

}  // namespace vz::test
