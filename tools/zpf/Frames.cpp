// zpf frames: every frame and variant of a package as a PNG picture, cut out
// along its window shape, and one contact sheet per animation. People would
// rather look at a character than read its dump.
#include <png.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <iostream>

#include "Command.h"
#include "PackageInput.h"
#include "image/FrameSheet.h"
#include "image/kvBitmap.h"
#include "package/uZPF.h"

namespace zpf {

// One image variant of a frame as the loader left it.
struct FrameVariantView {
    const vz::TKVBitmap* image = nullptr;
    const vz::Bytes* shape = nullptr;
    bool sameShape = false;
};

struct FrameView {
    bool transparent = false;
    std::array<std::optional<FrameVariantView>, 3> variants;
};

struct AnimationView {
    std::string name;
    std::vector<FrameView> frames;
};

// Writes a 32-bit surface as an 8-bit RGBA PNG. Throws std::runtime_error.
void WritePng(const std::filesystem::path& path, const vz::TBitmap32& picture) {
    if (picture.Empty()) throw std::runtime_error("empty picture: " + path.string());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path.string());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> row(static_cast<size_t>(picture.Width()) * 4);
    bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    if (ok) {
        png_init_io(png, f);
        png_set_IHDR(png, info, static_cast<png_uint_32>(picture.Width()),
                     static_cast<png_uint_32>(picture.Height()), 8, PNG_COLOR_TYPE_RGBA,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < picture.Height(); ++y) {
            const vz::TColor32* src = picture.Row(y);
            for (int x = 0; x < picture.Width(); ++x) {
                row[x * 4 + 0] = static_cast<uint8_t>(src[x] >> 16);
                row[x * 4 + 1] = static_cast<uint8_t>(src[x] >> 8);
                row[x * 4 + 2] = static_cast<uint8_t>(src[x]);
                row[x * 4 + 3] = static_cast<uint8_t>(src[x] >> 24);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    if (!ok) throw std::runtime_error("cannot encode " + path.string());
}

// A file-name part made only of safe characters, whatever the package holds.
std::string SafeName(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (out.size() >= 40) break;
        out += std::isalnum(c) || c == '-' || c == '_' ? static_cast<char>(c) : '_';
    }
    return out.empty() ? "unnamed" : out;
}

// A picture a package declares may be up to 65535 pixels a side: pictures
// written are cut to this (their top-left part), and a contact sheet is left
// out when its cells would hold more than kMaxSheetPixels pixels.
constexpr int kMaxPictureSide = 2048;
constexpr size_t kMaxSheetPixels = size_t{64} << 20;

// Writes aNNN_name_fNNN_vN.png for every variant the loader made and
// aNNN_name_sheet.png for the normal variants of each animation, into `dir`
// only. Returns the number of files written.
size_t WriteAnimationPictures(const std::filesystem::path& dir,
                              const std::vector<AnimationView>& animations) {
    size_t written = 0;
    char prefix[32];
    for (size_t a = 0; a < animations.size(); ++a) {
        const AnimationView& anim = animations[a];
        std::snprintf(prefix, sizeof prefix, "a%03zu_", a);
        std::string base = prefix + SafeName(anim.name);
        std::vector<vz::TBitmap32> sheet;
        // The shape in force per variant: a same-shape frame keeps the last one.
        std::array<const vz::Bytes*, 3> inForce = {nullptr, nullptr, nullptr};
        for (size_t f = 0; f < anim.frames.size(); ++f) {
            const FrameView& frame = anim.frames[f];
            for (size_t v = 0; v < 3; ++v) {
                if (!frame.variants[v] || !frame.variants[v]->image) continue;
                const FrameVariantView& view = *frame.variants[v];
                const vz::Bytes* shape = nullptr;
                static const vz::Bytes kNoShape;
                if (frame.transparent) {
                    if (!view.sameShape) inForce[v] = view.shape;
                    shape = inForce[v] ? inForce[v] : &kNoShape;
                }
                vz::TBitmap32 picture =
                    vz::CutOutFrame(*view.image, shape, kMaxPictureSide, kMaxPictureSide);
                if (v == 0) sheet.push_back(picture);
                if (picture.Empty()) continue;
                char name[64];
                std::snprintf(name, sizeof name, "_f%03zu_v%zu.png", f, v);
                WritePng(dir / (base + name), picture);
                ++written;
            }
        }
        size_t cells = 0;
        for (const vz::TBitmap32& p : sheet)
            cells = std::max(cells, size_t(p.Width()) * size_t(p.Height()));
        if (cells * sheet.size() > kMaxSheetPixels) continue;  // no sheet of giants
        vz::TBitmap32 contact = vz::ContactSheet(sheet);
        if (!contact.Empty()) {
            WritePng(dir / (base + "_sheet.png"), contact);
            ++written;
        }
    }
    return written;
}

namespace {

// The loader's frames seen through the picture writer's small view.
std::vector<AnimationView> ViewsOf(const vz::TZPF& zpf) {
    std::vector<AnimationView> views;
    for (const vz::TZunaEvent& anim : zpf.Animations) {
        AnimationView view;
        view.name = anim.Name;
        for (const vz::TZunaFrame& frame : anim.Frames) {
            FrameView fv;
            fv.transparent = frame.Transparent != 0;
            if (frame.Kind == vz::kFrameImage) {
                for (size_t v = 0; v < 3; ++v) {
                    const vz::FrameVariant& variant = frame.Variants[v];
                    if (!variant.Made) continue;
                    fv.variants[v] = FrameVariantView{&variant.Image, &variant.Shape, variant.SameShape};
                }
            }
            view.frames.push_back(std::move(fv));
        }
        views.push_back(std::move(view));
    }
    return views;
}

int RunFrames(const std::vector<std::string>& args) {
    std::string package, out;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size()) {
            out = args[++i];
        } else if (package.empty() && args[i].rfind("--", 0) != 0) {
            package = args[i];
        } else {
            package.clear();
            break;
        }
    }
    if (package.empty() || out.empty()) {
        std::cerr << "usage: zpf frames PKG --out DIR\n";
        return kExitUsage;
    }
    try {
        PackageInput input(package, /*withFolders=*/false);
        for (const auto& w : input.Warnings())
            std::cerr << "zpf frames: warning: " << package << ": " << w << "\n";
        std::error_code ec;
        std::filesystem::create_directories(out, ec);
        if (!std::filesystem::is_directory(out)) {
            std::cerr << "zpf frames: cannot create the folder " << out << "\n";
            return kExitFailure;
        }
        size_t written = WriteAnimationPictures(out, ViewsOf(input.Package()));
        std::cout << written << " pictures written to " << out << "\n";
        return kExitOk;
    } catch (const EInputError& e) {
        std::cerr << "zpf frames: " << e.what() << "\n";
        return kExitUsage;
    }
}

const Register kFrames({"frames",
                        "frames PKG --out DIR   every frame and variant as PNG, and a contact "
                        "sheet per animation",
                        RunFrames});

}  // namespace

}  // namespace zpf
