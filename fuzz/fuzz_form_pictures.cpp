// Form definitions with pictures from untrusted bytes: the runtime form must
// build, show and answer property requests whatever the definition holds
// (sizes, positions, fonts, broken GIF, JPEG and bitmap pictures), and the
// picture decoders must take any bytes. The first input byte picks whether
// the rest is a whole definition or one picture of each format.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "display/ufmCustomForm.h"
#include "image/GifPicture.h"
#include "image/JpegPicture.h"
#include "platform/sim/SimPlatform.h"

namespace {

vz::sim::SimPlatform& Desktop() {
    static vz::sim::SimPlatform sim;
    return sim;
}

void Pictures(const vz::Bytes& data) {
    vz::GifPicture gif;
    if (vz::DecodeGif(data, gif)) {
        for (const vz::GifFrame& f : gif.frames)
            if (f.bitmap.pixels.size() != size_t(f.bitmap.width) * size_t(f.bitmap.height)) std::abort();
    }
    vz::WindowsBitmap jpeg;
    if (vz::DecodeJpeg(data, jpeg) && jpeg.pixels.size() != size_t(jpeg.width) * size_t(jpeg.height)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    vz::Bytes rest(data + 1, data + size);
    if (data[0] & 1) {
        Pictures(rest);
        return 0;
    }
    vz::sim::SimPlatform& sim = Desktop();
    vz::TfmCustomForm form(sim.Get());
    form.Build(rest);
    form.ShowForm(vz::kShowNormal);
    vz::Rect screen = sim.Desktop().Screen();
    if (form.Window().ClientWidth() > screen.Width() || form.Window().ClientHeight() > screen.Height()) std::abort();
    for (const auto& d : form.Descriptions()) {
        for (int32_t code = 0; code <= vz::kPropAlwaysOnTop + 1; ++code) form.GetProperty(d->Name, code);
    }
    for (const std::string& v : {std::string("0"), std::string("99999999"), std::string("-7")}) {
        for (const auto& d : form.Descriptions()) {
            try {
                form.SetProperty(d->Name, vz::kPropWidth, v);
                form.SetProperty(d->Name, vz::kPropValue, v);
            } catch (const std::exception&) {
            }
        }
    }
    form.Submit();
    form.ResetAll();
    return 0;
}
