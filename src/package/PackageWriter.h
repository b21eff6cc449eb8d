#pragma once
// Writes a package model back out: the exact inverse of the loader, record
// for record, in any of the four animation layouts.
#include <cstdint>
#include <string>

#include "package/ContainerWriter.h"
#include "data/Deflate.h"
#include "data/WireStream.h"
#include "package/ZunaEvent.h"

namespace vz {

class TZPF;

struct PackageWriteOptions {
    int16_t animationLayout = kLayoutIds;  // 128, 138, 394 or 650
    CompressionLevel level = CompressionLevel::Default;
    std::string pluginPath;  // the second string of the package; the loader ignores it
};

// Adds every record the loader reads to `content`, in the order the loader
// needs them (scripts before the animations and menus that refer to them). Scripts the loader makes again from inline
// actions (menu entries always, animations in the oldest layout) are left
// out of the script record so the reload does not double them.
void WritePackageRecords(const TZPF& zpf, PackageContent& content,
                         const PackageWriteOptions& options = {});

// The decompressed package: magic, plug-in path, records, end record.
Bytes WritePackageBody(const TZPF& zpf, const PackageWriteOptions& options = {});

// The compressed package, as a package file holds it.
Bytes WritePackage(const TZPF& zpf, const PackageWriteOptions& options = {});

}  // namespace vz
