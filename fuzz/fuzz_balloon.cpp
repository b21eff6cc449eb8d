// Balloon texts come from scripts: any bytes must render into a picture no
// larger than the balloon's bound, with a region that covers exactly the
// pixels that are not the key colour.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "display/uKVHint.h"
#include "platform/sim/SimPainter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vz;
    std::string text(reinterpret_cast<const char*>(data), size);
    sim::SimPainter painter;
    Image picture = RenderBalloon(painter, ReplaceApostropheCodes(text));
    if (picture.Width() > kMaxBalloonSide || picture.Height() > kMaxBalloonSide) std::abort();
    if (picture.Width() < 8 || picture.Height() < 16) std::abort();
    Region region = BalloonRegion(picture);
    size_t covered = 0, notKey = 0;
    for (const Span& s : region.Spans()) covered += size_t(s.right - s.left);
    for (Argb p : picture.Pixels()) notKey += (p & 0xFFFFFF) != 0x008000;
    if (covered != notKey) std::abort();
    return 0;
}
