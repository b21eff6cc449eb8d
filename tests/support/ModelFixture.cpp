/*
 * Builds and loads package models for tests. ModelPlatform turns compressed bytes into a fresh
 * TZPF, and RoundTrip sends a model through WritePackage and straight back through Load.
 * RawPackage appends records by hand to a PackageContent and compresses a finished copy of it. The
 * free helpers put together actions and scripts and register each script with its package.
 */
#include "ModelFixture.h"

namespace vz::test {

std::unique_ptr<TZPF> ModelPlatform::Load(const Bytes& compressed) const {
    auto zpf = NewPackage();
    zpf->LoadFromStream(MemoryStream(compressed));
    return zpf;
}

std::unique_ptr<TZPF> ModelPlatform::RoundTrip(const TZPF& zpf,
                                               const PackageWriteOptions& options) const {
    return Load(WritePackage(zpf, options));
}

RawPackage& RawPackage::Add(int16_t tag, const Bytes& body) {
    content_.Add(tag, body);
    return *this;
}

RawPackage& RawPackage::AddRecords(const Bytes& framed) {
    // The bytes go into the content stream with no tag or framing added, so `framed` must already
    // hold complete records.
    content_.Stream().Write(framed.data(), framed.size());
    return *this;
}

Bytes RawPackage::Compressed(bool end) const {
    // Finish runs on a copy because Compressed is const, so content_ never gets an end record and
    // more records can still be added afterwards.
    PackageContent copy = content_;
    return CompressPackage(copy.Finish(end), CompressionLevel::Fastest);
}

PackageWriteOptions Layout(int16_t animationLayout) {
    PackageWriteOptions options;
    options.animationLayout = animationLayout;
    return options;
}

TZPFExeAction Action(int32_t code, const std::string& name, int32_t flag, Bytes params) {
    TZPFExeAction a;
    a.name = name;
    a.code = code;
    a.flag = flag;
    a.params = std::move(params);
    return a;
}

TZPFExeAction CallScript(int32_t scriptId) {
    MemoryStream p;
    // The parameters are an int32 0 followed by the script id, the pair that CalledScriptId reads
    // back.
    WriteInt32(p, 0);
    WriteInt32(p, scriptId);
    return Action(kCodeCallScript, "Run Script", 1, p.TakeData());
}

TZunaScript& AddScript(TZPF& zpf, int32_t id, std::string name, TZPFActionList actions,
                       int32_t trigger) {
    auto script = std::make_unique<TZunaScript>();
    script->Id = id;
    script->Name = std::move(name);
    script->Actions = std::move(actions);
    script->Trigger = trigger;
    zpf.Scripts.push_back(std::move(script));
    // Keeps NextScriptId past every id added here: adding id 5 when NextScriptId is 3 moves it to
    // 6, while a lower id leaves it unchanged.
    if (zpf.NextScriptId <= id) zpf.NextScriptId = id + 1;
    return *zpf.Scripts.back();
}

}  // namespace vz::test
