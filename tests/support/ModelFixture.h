#pragma once
// Building package models in tests: a package object on the simulated
// platform, loading written packages back, and raw record bodies for the
// cases the writer cannot produce (malformed or foreign records).
#include <memory>
#include <string>

#include "PackageFixture.h"
#include "package/PackageWriter.h"
#include "package/uZPF.h"

namespace vz::test {

// Package objects on the simulated machine, in a private temporary root.
class ModelPlatform {
public:
    const Platform& platform() const { return env_.platform; }
    std::unique_ptr<TZPF> NewPackage() const { return std::make_unique<TZPF>(); }
    // Loads a compressed package.
    std::unique_ptr<TZPF> Load(const Bytes& compressed) const;
    // Writes the model and loads it back.
    std::unique_ptr<TZPF> RoundTrip(const TZPF& zpf, const PackageWriteOptions& options = {}) const;

private:
    SimEnvironment env_;
};

// A decompressed package: magic, plug-in path, then records appended by hand.
class RawPackage {
public:
    RawPackage() : content_("C:\\plugins") {}
    RawPackage& Add(int16_t tag, const Bytes& body);
    RawPackage& Add(int16_t tag, const MemoryStream& body) { return Add(tag, body.Data()); }
    RawPackage& AddRecords(const Bytes& framedRecords);
    // With the end record 255 unless `end` is false.
    Bytes Compressed(bool end = true) const;

private:
    PackageContent content_;
};

// Writer options for an animation layout.
PackageWriteOptions Layout(int16_t animationLayout);

// Small builders for model pieces.
TZPFExeAction Action(int32_t code, const std::string& name = "Action", int32_t flag = 1,
                     Bytes params = {});
// A call-script action (code 20) calling `scriptId`.
TZPFExeAction CallScript(int32_t scriptId);
TZunaScript& AddScript(TZPF& zpf, int32_t id, std::string name, TZPFActionList actions,
                       int32_t trigger = -1);

}  // namespace vz::test
