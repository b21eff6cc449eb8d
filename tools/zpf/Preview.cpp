// zpf preview PKG ANIMATION -o OUT.gif: one animation as an animated GIF, at
// its frame durations and repeat count, the background cut away by each
// frame's window shape just as the character window shows it.
#include <algorithm>
#include <iostream>

#include "Command.h"
#include "GifWriter.h"
#include "OutputFile.h"
#include "PackageInput.h"
#include "image/ShapeSpans.h"
#include "image/kvBitmap.h"
#include "package/uZPF.h"

namespace zpf {

namespace {

constexpr const char* kUsage =
    "preview PKG ANIMATION -o OUT.gif [--variant 0|1|2]   an animation as an animated GIF";

int Usage(const std::string& problem) {
    std::cerr << "zpf preview: " << problem << "\nusage: zpf " << kUsage << "\n";
    return kExitUsage;
}

// The region in force while each frame shows: a frame's own shape, the one
// before it when marked the same, or the whole picture when the frame has
// no transparent colour.
class RegionTracker {
public:
    const std::vector<vz::ShapeSpan>* Next(const vz::TZunaFrame& frame,
                                           const vz::FrameVariant& v) {
        if (!frame.Transparent) return nullptr;
        if (!v.SameShape) current_ = vz::DecodeSpans(v.Shape);
        return &current_;
    }

private:
    std::vector<vz::ShapeSpan> current_;
};

// The largest GIF side a preview writes: an animation may declare a window of
// up to 65535 x 65535 pixels, and every GIF frame covers the whole window.
constexpr uint32_t kMaxPreviewSide = 2048;

// The part of the frame's picture the window (width x height) shows.
GifFrame FramePicture(const vz::FrameVariant& v, const std::vector<vz::ShapeSpan>* region,
                      uint32_t width, uint32_t height) {
    GifFrame out;
    vz::TBitmap32 shown;
    v.Image.DrawClipped(shown, int(width), int(height));
    const std::vector<vz::TColor32>& pixels = shown.Pixels();
    out.image.width = uint32_t(shown.Width());
    out.image.height = uint32_t(shown.Height());
    out.image.pixels.assign(pixels.size(), 0);
    auto opaque = [&](size_t i) { out.image.pixels[i] = 0xff000000u | (pixels[i] & 0xffffff); };
    if (!region) {
        for (size_t i = 0; i < pixels.size(); ++i) opaque(i);
        return out;
    }
    for (const auto& span : *region) {
        if (span.y >= out.image.height) continue;
        for (uint32_t x = span.xStart; x < span.xEnd && x < out.image.width; ++x)
            opaque(size_t(span.y) * out.image.width + x);
    }
    return out;
}

int RunPreview(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    std::string output;
    size_t variant = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" || args[i] == "--output") {
            if (++i >= args.size()) return Usage("-o needs a file name");
            output = args[i];
        } else if (args[i] == "--variant") {
            if (++i >= args.size() || args[i].size() != 1 || args[i][0] < '0' || args[i][0] > '2')
                return Usage("--variant needs 0 (normal), 1 (mirrored) or 2 (flipped)");
            variant = size_t(args[i][0] - '0');
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            return Usage("unknown option " + args[i]);
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2) return Usage("give a package and an animation name");
    if (output.empty()) return Usage("no output given (-o OUT.gif)");

    std::unique_ptr<PackageInput> input;
    try {
        input = std::make_unique<PackageInput>(positional[0], false);
    } catch (const EInputError& e) {
        std::cerr << "zpf preview: " << e.what() << "\n";
        return kExitUsage;
    }
    const vz::TZPF& zpf = input->Package();
    int32_t index = zpf.AnimationIndexByName(positional[1]);
    if (index < 0) {
        std::cerr << "zpf preview: no animation named \"" << positional[1] << "\"";
        if (zpf.Animations.empty()) {
            std::cerr << " (the package has no animations)\n";
        } else {
            std::cerr << "; the package has:";
            for (const auto& a : zpf.Animations) std::cerr << " \"" << a.Name << "\"";
            std::cerr << "\n";
        }
        return kExitFailure;
    }
    const vz::TZunaEvent& animation = zpf.Animations[size_t(index)];
    uint32_t width = std::min<uint32_t>(animation.Width, kMaxPreviewSide);
    uint32_t height = std::min<uint32_t>(animation.Height, kMaxPreviewSide);
    if (width != animation.Width || height != animation.Height)
        std::cerr << "zpf preview: the animation's window of " << animation.Width << " x "
                  << animation.Height << " is cut to " << width << " x " << height << "\n";
    std::vector<GifFrame> frames;
    RegionTracker region;
    for (const auto& frame : animation.Frames) {
        if (frame.Kind != vz::kFrameImage) continue;
        const vz::FrameVariant& v = frame.Variants[variant];
        if (!v.Made) {
            std::cerr << "zpf preview: the animation never shows variant " << variant
                      << " (no script mirrors or flips it)\n";
            return kExitFailure;
        }
        GifFrame picture = FramePicture(v, region.Next(frame, v), width, height);
        picture.delay = frame.Duration;
        frames.push_back(std::move(picture));
    }
    if (frames.empty()) {
        std::cerr << "zpf preview: the animation \"" << animation.Name
                  << "\" has no picture frames\n";
        return kExitFailure;
    }
    vz::Bytes gif;
    try {
        gif = EncodeAnimatedGif(width, height, frames, animation.RepeatCount);
    } catch (const EGifWriteError& e) {
        std::cerr << "zpf preview: " << e.what() << "\n";
        return kExitFailure;
    }
    std::string error;
    if (!WriteOutputFile(output, gif, false, error)) {
        std::cerr << "zpf preview: " << error << "\n";
        return kExitFailure;
    }
    return kExitOk;
}

const Register kPreview({"preview", kUsage, RunPreview});

}  // namespace

}  // namespace zpf
