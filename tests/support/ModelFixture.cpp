#include "ModelFixture.h"

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <system_error>

namespace vz::test {

namespace {

std::string NewRoot() {
    static std::atomic<int> counter{0};
    auto root = std::filesystem::temp_directory_path() /
                ("vz-model-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(root);
    return root.string();
}

}  // namespace

ModelPlatform::ModelPlatform() : root_(NewRoot()), folders_(root_) {
    platform_.folders = &folders_;
    platform_.dialogs = &dialogs_;
}

ModelPlatform::~ModelPlatform() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::unique_ptr<TZPF> ModelPlatform::Load(const Bytes& compressed) const {
    auto zpf = NewPackage();
    zpf->LoadFromStream(MemoryStream(compressed));
    return zpf;
}

std::unique_ptr<TZPF> ModelPlatform::RoundTrip(const TZPF& zpf,
                                               const PackageWriteOptions& options) const {
    return Load(WritePackage(zpf, options));
}

RawPackage::RawPackage() {
    WriteString(body_, "ZPF1");
    WriteString(body_, "C:\\plugins");
}

RawPackage& RawPackage::Add(int16_t tag, const Bytes& body) {
    WriteRecord(body_, tag, body);
    return *this;
}

RawPackage& RawPackage::AddRecords(const Bytes& framed) {
    body_.Write(framed.data(), framed.size());
    return *this;
}

Bytes RawPackage::Compressed(bool end) const {
    MemoryStream all(body_.Data());
    all.Seek(all.Size());
    if (end) WriteRecord(all, 255, {});
    return CompressBuffer(all.Data().data(), all.Size(), CompressionLevel::Fastest);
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
    if (zpf.NextScriptId <= id) zpf.NextScriptId = id + 1;
    return *zpf.Scripts.back();
}

}  // namespace vz::test
