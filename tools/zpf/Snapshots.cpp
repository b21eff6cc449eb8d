/*
 * Writes PNG pictures of what the simulated desktop shows into a folder. WriteSnapshots first
 * writes each owned desktop window that is visible and not minimized, then each visible custom
 * form drawn with the simulator's painter. Unique gives every picture a file name, and one `taken`
 * list is shared by both loops so that windows and forms never collide. Write copies an image into
 * an RgbaImage, sets pixels outside the given shape to 0, and records the path.
 */
#include "Snapshots.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "PngImage.h"
#include "platform/sim/SimFormPicture.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimWindow.h"

namespace zpf {

namespace {

namespace fs = std::filesystem;

// Window and form names become file names: anything but letters, digits,
// '-' and '_' is replaced, so a package's form name cannot leave the folder.
std::string FileStem(const std::string& name) {
    std::string out;
    for (char ch : name) {
        // Only ASCII letters and digits pass, so each byte of a multibyte character becomes its
        // own '_'. For example, "a/b.x" becomes "a_b_x", and an empty name becomes "_".
        bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                     ch == '-' || ch == '_';
        out += plain ? ch : '_';
    }
    return out.empty() ? "_" : out;
}

void Write(const vz::Image& img, const vz::Region& shape, const fs::path& path,
           std::vector<std::string>& written) {
    // An empty image produces no file and adds no path to `written`.
    if (img.IsEmpty()) return;
    RgbaImage png;
    png.width = uint32_t(img.Width());
    png.height = uint32_t(img.Height());
    png.pixels.resize(size_t(png.width) * png.height);
    for (int32_t y = 0; y < img.Height(); ++y)
        for (int32_t x = 0; x < img.Width(); ++x)
            png.At(uint32_t(x), uint32_t(y)) = shape.Contains({x, y}) ? img.Pixel(x, y) : 0;
    WritePng(path.string(), png);
    written.push_back(path.string());
}

// A name not taken yet in this folder by this run.
fs::path Unique(const fs::path& dir, const std::string& stem, std::vector<std::string>& taken) {
    std::string name = stem;
    // The first use of a stem keeps it as is, and later uses get "_2", "_3" and so on. For
    // example, two windows named "main" give main.png and main_2.png.
    for (int n = 2; std::find(taken.begin(), taken.end(), name) != taken.end(); ++n)
        name = stem + "_" + std::to_string(n);
    taken.push_back(name);
    return dir / (name + ".png");
}

}  // namespace

std::vector<std::string> WriteSnapshots(vz::sim::SimPlatform& sim, const std::string& dir) {
    std::error_code ec;
    // The error code is ignored here. The is_directory check below catches both a failed creation
    // and a plain file that already has this name.
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir)) throw std::runtime_error("--snapshots: cannot make folder " + dir);
    std::vector<std::string> written;
    std::vector<std::string> taken;
    for (const vz::DesktopWindow& w : sim.Desktop().Windows()) {
        vz::sim::SimWindow* own = sim.Desktop().OwnWindow(w.id);
        // Desktop entries with no simulated window of their own are skipped.
        if (!own || !own->IsVisible() || own->IsMinimized()) continue;
        Write(own->Shown(), own->GetRegion(), Unique(dir, FileStem(own->Name()), taken), written);
    }
    for (const vz::sim::SimFormWindow* form : sim.Forms().All()) {
        if (!form->IsVisible()) continue;
        vz::Image picture = vz::sim::DrawSimForm(*form, sim.Painter());
        // The shape is in client pixels; the picture includes the frame.
        vz::Region shape = vz::Region::Full();
        // The region is tested in client coordinates, so the frame offset is subtracted. Picture
        // pixel (frame.left, frame.top) is tested as client point (0,0). Pixels outside the region
        // stay 0.
        if (!form->GetRegion().IsFull()) {
            vz::FormFrame frame = form->Frame();
            vz::Image masked(picture.Width(), picture.Height(), 0);
            for (int32_t y = 0; y < picture.Height(); ++y)
                for (int32_t x = 0; x < picture.Width(); ++x)
                    if (form->GetRegion().Contains({x - frame.left, y - frame.top}))
                        masked.SetPixel(x, y, picture.Pixel(x, y));
            picture = std::move(masked);
        }
        // The masking is already done above, so Write gets a full shape. The "form_" prefix keeps
        // form files apart from window files.
        Write(picture, shape, Unique(dir, "form_" + FileStem(form->Name()), taken), written);
    }
    return written;
}

}  // namespace zpf
