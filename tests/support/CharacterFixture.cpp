/*
 * Builds the pieces of a test character and runs it. EventLog filters recorded lines, and Params
 * serialises action parameters as an int32 tag followed by the value. The frame, animation and
 * variable helpers fill a package model. CharacterRig owns the simulated platform and the model
 * being authored; Start writes that model, reads it back and opens the character window. Scripts
 * must be added before Start, while RunScript and Zuna need Start to have run.
 */
#include "CharacterFixture.h"

#include "image/kvBitmap.h"
#include "package/SystemVariables.h"

namespace vz::test {

// rfind from position 0 only matches at the start, so this keeps the lines that begin with prefix;
// an empty prefix keeps every line.
std::vector<std::string> EventLog::With(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

Params& Params::Int(int32_t value, int32_t tag) {
    WriteInt32(s_, tag);
    WriteInt32(s_, value);
    return *this;
}

// The text is closed by a single zero byte rather than preceded by its length.
Params& Params::Text(const std::string& text, int32_t tag) {
    WriteInt32(s_, tag);
    s_.Write(text.data(), text.size());
    uint8_t zero = 0;
    s_.Write(&zero, 1);
    return *this;
}

// A byte value takes one byte after its four-byte tag, not four.
Params& Params::Byte(uint8_t value, int32_t tag) {
    WriteInt32(s_, tag);
    s_.Write(&value, 1);
    return *this;
}

Params& Params::Tag(int32_t tag) {
    WriteInt32(s_, tag);
    return *this;
}

// A variable reference is written exactly like an integer, differing only in its default tag.
Params& Params::VarRef(int32_t variableId, int32_t tag) {
    return Int(variableId, tag);
}

// Every action made here has the name "Action" and 1 as its third argument.
TZPFExeAction Act(int32_t code, Bytes params) {
    return Action(code, "Action", 1, std::move(params));
}

TZunaFrame SolidFrame(uint16_t w, uint16_t h, uint16_t duration, Rect opaque, bool transparent) {
    // Transparent frames paint their background in the key colour (white),
    // from which the loader computes the frame's shape.
    TBitmap32 pixels(w, h);
    // A pixel gets the colour 0xFF336699 when the frame is not transparent or the point lies in
    // opaque, and white otherwise. An empty rect contains no points, so a transparent frame with
    // the default rect is all white.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.SetPixel(x, y,
                            !transparent || opaque.Contains({x, y}) ? 0xFF336699u : 0xFFFFFFFFu);
    TKVBitmap image;
    image.Assign(pixels);
    TZunaFrame frame;
    frame.Kind = kFrameImage;
    frame.Duration = duration;
    frame.Transparent = transparent ? 1 : 0;
    frame.TransparentColor = 0x00FFFFFF;
    // Only variant 0 is filled in; the other variants keep their defaults.
    frame.Variants[0].Made = true;
    frame.Variants[0].Image = image;
    return frame;
}

TZunaEvent& AddAnimation(TZPF& zpf, const std::string& name, uint16_t kind, size_t frames,
                         uint16_t repeat, int32_t rule, uint16_t w, uint16_t h) {
    TZunaEvent a;
    // The id is taken from NextAnimationId, which then advances, so animations added in a row get
    // consecutive ids.
    a.Id = zpf.NextAnimationId++;
    a.Name = name;
    a.Kind = kind;
    a.RepeatCount = repeat;
    a.PlacementRule = rule;
    a.Width = w;
    a.Height = h;
    // Each frame is a fully opaque w x h frame with duration 1.
    for (size_t i = 0; i < frames; ++i) a.Frames.push_back(SolidFrame(w, h, 1));
    zpf.Animations.push_back(std::move(a));
    return zpf.Animations.back();
}

TZunaVariable& AddVariable(TZPF& zpf, int32_t id, const std::string& name, ZunaValue value) {
    auto v = std::make_unique<TZunaVariable>();
    v->Id = id;
    v->Name = name;
    // A string value marks the variable as text; any other value counts as integer.
    v->ValueKind = std::holds_alternative<std::string>(value) ? kValueText : kValueInteger;
    v->Value = std::move(value);
    TZunaVariable* raw = v.get();
    // Package variables come before the system variables.
    auto at = zpf.Variables.begin() + long(zpf.UserVariables.size());
    zpf.Variables.insert(at, std::move(v));
    zpf.UserVariables.push_back(raw);
    return *raw;
}

// The simulated platform runs under a temporary root with the given seed and no executable or
// settings file, keeps its trace lines and uses the rig's settings store. The authored package
// starts with 11 options, all zero.
CharacterRig::CharacterRig(uint64_t seed) {
    sim_ = std::make_unique<sim::SimPlatform>(
        sim::SimOptions{.root = root_.Path().string(), .executable = "", .seed = seed, .settingsFile = ""});
    sim_->SetSettings(&settings);
    sim_->Trace().KeepLines(true);
    state_.platform = &sim_->Get();
    authoring_ = std::make_unique<TZPF>();
    authoring_->Options.assign(11, 0);
}

// The window is released first. The state's pointer to the temporary files is then cleared before
// the store is destroyed, so nothing is left pointing at it.
CharacterRig::~CharacterRig() {
    zuna_.reset();
    state_.TemporaryFiles = nullptr;
    temporaryFiles_.reset();
}

int32_t CharacterRig::AddNextScript(TZPFActionList actions, int32_t trigger) {
    // Takes the next script id and advances the counter; the name follows the id, so id 3 gives
    // "S3".
    const int32_t id = authoring_->NextScriptId++;
    vz::test::AddScript(*authoring_, id, "S" + std::to_string(id), std::move(actions), trigger);
    return id;
}

void CharacterRig::RunScript(int32_t id) {
    // FireScript runs inside RunEvent, with an empty sender and two empty texts.
    zuna_->Runner().RunEvent([&] { zuna_->Runner().FireScript(id, ScriptSender{}, "", ""); });
}

TfmZuna& CharacterRig::Start(const std::function<void(TfmZuna&)>& configure) {
    // Writing and reloading the package sends the model through the real writer and reader, so the
    // character sees only what survives that round trip.
    Bytes written = WritePackage(*authoring_);
    auto zpf = std::make_unique<TZPF>();
    zpf->LoadFromBuffer(written.data(), written.size());
    // The store draws from the platform's random source when there is one, and otherwise always
    // uses 0.
    temporaryFiles_ = std::make_unique<TTemporaryFile>(sim_->Get(), [random = sim_->Get().random](int n) {
        return random ? int(random->Below(n)) : 0;
    });
    state_.TemporaryFiles = temporaryFiles_.get();
    zuna_ = std::make_unique<TfmZuna>(sim_->Get(), std::move(zpf), state_);
    // The event log is attached before configure and StartCharacter, so the events of the start
    // sequence are recorded.
    zuna_->SetEvents(&log);
    if (configure) configure(*zuna_);
    zuna_->StartCharacter();
    return *zuna_;
}

}  // namespace vz::test
