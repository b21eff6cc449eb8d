#pragma once
// The authoring manifest (docs/manifest.md) compiled into package records.
// Compiling checks every entry and collects every problem it finds, each with
// the path of the entry and field it concerns; nothing is half-built.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "PngImage.h"
#include "package/ExeAction.h"
#include "package/ZunaEvent.h"
#include "package/ZunaFrame.h"
#include "package/ZunaSound.h"
#include "package/uZPF.h"
#include "data/WireStream.h"

namespace zpf {

struct ManifestProblem {
    std::string where;  // e.g. animations[2] "walk".frames[0].png
    std::string message;
    std::string Text() const { return where.empty() ? message : where + ": " + message; }
};

class EManifestError : public std::runtime_error {
public:
    explicit EManifestError(std::vector<ManifestProblem> problems);
    std::vector<ManifestProblem> problems;
};

using vz::kFrameDocument;
using vz::kFrameImage;
constexpr int kSlotCount = int(vz::kSlotCount);

// A compiled manifest: the package model as the core holds it, and each
// picture frame's pixels as drawn (background already in the frame's key
// colour). How a picture is stored depends on the layout the package is
// written in, so the pictures wait beside the model until then.
struct CompiledPackage {
    int layout = vz::kLayoutIds;
    std::unique_ptr<vz::TZPF> model = std::make_unique<vz::TZPF>();
    std::vector<std::vector<RgbaImage>> pictures;  // [animation][frame]; empty for documents
    std::vector<std::string> warnings;
};

// Compiles a manifest file; relative file names in it are taken from the
// manifest's folder. Throws EManifestError listing every problem found.
CompiledPackage CompileManifestFile(const std::string& path);
// Compiles manifest text; `baseDir` is the folder relative file names start from.
CompiledPackage CompileManifestText(const std::string& text, const std::string& baseDir);

// Stores the pictures in the model's frames as `layout` keeps them (alpha
// bitmaps with their shapes for 394 and 650, compressed bitmap files for 128
// and 138). In the oldest layout, where slots and frames hold actions instead
// of script ids, each reference becomes one Run Script action calling the
// script. Storing again for another layout replaces what the last one stored.
void StorePictures(CompiledPackage& compiled, int layout);
// The compressed package file for the compiled manifest in `layout`.
vz::Bytes WriteCompiledPackage(CompiledPackage& compiled, int layout);

}  // namespace zpf
