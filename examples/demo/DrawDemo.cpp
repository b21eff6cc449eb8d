// Draws the demo character, Bimble, frame by frame, and synthesises its sound.
//
//   draw_demo OUTPUT_DIR
//
// writes OUTPUT_DIR/frames/*.png, OUTPUT_DIR/sounds/boop.wav and the music
// (DemoTunes.cpp: sounds/tune.mod, sounds/sparkle.mod). Everything
// is made here from shapes: a round sprout creature with an outline, soft
// shading, a leaf on its head and eyes that blink. Shapes are signed distance
// functions sampled 4 x 4 times per pixel, so edges come out smooth.
#include <png.h>

#include "DemoTunes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr int kSize = 96;  // frame width and height
constexpr int kSuper = 4;  // samples per pixel in each direction
constexpr double kHalfCovered = 0.5;  // coverage from which an edge pixel is shown
constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};

// Splits 0xRRGGBB into channels in 0..1; any bits above the low 24 are ignored.
Rgb Hex(uint32_t c) {
    return {((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0};
}
Rgb Mix(Rgb a, Rgb b, double t) {
    // t is clamped, so values outside 0..1 give a or b exactly; t = 0.3 moves 30% of the way from
    // a to b.
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

const Rgb kInk = Hex(0x2b2340);
const Rgb kBodyLight = Hex(0x9aefc8);
const Rgb kBody = Hex(0x5cc79c);
const Rgb kBodyDark = Hex(0x35917a);
const Rgb kBelly = Hex(0xd4f7e2);
const Rgb kCheek = Hex(0xff98ae);
const Rgb kLeaf = Hex(0x86d64e);
const Rgb kLeafDark = Hex(0x4c9a2c);
const Rgb kFoot = Hex(0x3f9d80);
const Rgb kWhite = Hex(0xffffff);
const Rgb kTongue = Hex(0xf2708c);
const Rgb kSoil = Hex(0x8d5b3b);
const Rgb kSoilLight = Hex(0xb07a52);
const Rgb kStar = Hex(0xffd64a);
const Rgb kHeart = Hex(0xff5577);

// A signed distance function (negative inside) and the box the shape lies in,
// so filling it visits only the samples it can cover.
struct Shape {
    // Distance at a point in canvas pixels, negative inside.
    std::function<double(double, double)> f;
    // The defaults mark an unbounded shape; Heart and Star return such shapes, so their fills are
    // limited only by the box given to Fill.
    double x0 = -1e9, y0 = -1e9, x1 = 1e9, y1 = 1e9;

    Shape() = default;
    // Implicit, so a lambda converts straight to a Shape. The constraint keeps Shape itself out,
    // so copying a Shape uses the copy constructor instead of wrapping it in another
    // std::function.
    template <typename F>
    requires(!std::is_same_v<std::decay_t<F>, Shape>)
        Shape(F fn, double ax0 = -1e9, double ay0 = -1e9, double ax1 = 1e9, double ay1 = 1e9)
        : f(std::move(fn)), x0(ax0), y0(ay0), x1(ax1), y1(ay1) {}
    double operator()(double x, double y) const { return f(x, y); }
};

// A frame under construction, at kSuper times the resolution, premultiplied.
class Canvas {
public:
    // 384 x 384 samples of four doubles each (premultiplied red, green, blue, then alpha), all
    // zero, which is fully transparent.
    Canvas() : px_(size_t(kSize * kSuper) * kSize * kSuper * 4, 0.0) {}

    using Sdf = Shape;
    using Shade = std::function<Rgb(double, double)>;

    // Paints where sdf < grow, within the box, above clipY (canvas pixels).
    void Fill(const Sdf& sdf, const Shade& shade, double x0, double y0, double x1, double y1,
              double grow = 0.0, double opacity = 1.0) {
        const int n = kSize * kSuper;
        // The caller's box is narrowed to the shape's own box, widened by grow plus a pixel so a
        // grown outline is not cut.
        x0 = std::max(x0, sdf.x0 - grow - 1), y0 = std::max(y0, sdf.y0 - grow - 1);
        x1 = std::min(x1, sdf.x1 + grow + 1), y1 = std::min(y1, sdf.y1 + grow + 1);
        // Pixel coordinates times kSuper give sample indices, clamped to the canvas.
        int sx0 = std::max(0, int(std::floor(x0 * kSuper)));
        int sy0 = std::max(0, int(std::floor(y0 * kSuper)));
        int sx1 = std::min(n, int(std::ceil(x1 * kSuper)));
        int sy1 = std::min(n, int(std::ceil(std::min(y1, clipY) * kSuper)));
        for (int sy = sy0; sy < sy1; ++sy) {
            // Each sample is tested at its centre; sample 5 sits at 1.375.
            double y = (sy + 0.5) / kSuper;
            // Needed besides the bound above: with clipY = 89.1 the bound allows sample row 356,
            // whose centre 89.125 is already past the clip.
            if (y >= clipY) break;
            for (int sx = sx0; sx < sx1; ++sx) {
                double x = (sx + 0.5) / kSuper;
                // Testing against grow rather than 0 dilates the shape by grow pixels, which is
                // how outlines are drawn.
                if (sdf(x, y) >= grow) continue;
                Rgb c = shade(x, y);
                double* p = &px_[(size_t(sy) * n + sx) * 4];
                // Every covered sample gets the fill's full opacity; soft edges only appear when
                // Resolve averages the 16 samples of a pixel.
                double a = opacity;
                // Source-over on premultiplied values: colour c at opacity 0.75 onto an empty
                // sample stores 0.75 c and alpha 0.75.
                p[0] = c.r * a + p[0] * (1 - a);
                p[1] = c.g * a + p[1] * (1 - a);
                p[2] = c.b * a + p[2] * (1 - a);
                p[3] = a + p[3] * (1 - a);
            }
        }
    }
    void Fill(const Sdf& sdf, Rgb colour, double x0, double y0, double x1, double y1,
              double grow = 0.0, double opacity = 1.0) {
        // Wraps a flat colour as a shade that ignores position.
        Fill(
            sdf, [colour](double, double) { return colour; }, x0, y0, x1, y1, grow, opacity);
    }

    // Averages the samples into 0xAARRGGBB pixels. A character window is cut
    // to its shape pixel by pixel, so a pixel is either shown or not: the
    // antialiasing smooths the outline's colours, and each edge pixel at least
    // half covered is kept solid (the cut the player's build tool would make,
    // done here so the art builds without warnings).
    std::vector<uint32_t> Resolve() const {
        std::vector<uint32_t> out(size_t(kSize) * kSize);
        const int n = kSize * kSuper;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Sums of premultiplied channels and alpha over the pixel's 4 x 4 samples.
                double s[4] = {};
                for (int j = 0; j < kSuper; ++j)
                    for (int i = 0; i < kSuper; ++i) {
                        const double* p = &px_[(size_t(y * kSuper + j) * n + x * kSuper + i) * 4];
                        for (int k = 0; k < 4; ++k) s[k] += p[k];
                    }
                // Mean coverage: 8 of 16 opaque samples give 0.5 and the pixel is kept; 7 give
                // 0.4375 and it is dropped.
                double a = s[3] / (kSuper * kSuper);
                auto channel = [&](double v) {
                    // Dividing by summed alpha undoes premultiplication, so the colour is the
                    // alpha-weighted mean of the samples; fully empty pixels get 0 channels.
                    return a > 0 ? uint32_t(std::lround(std::clamp(v / s[3], 0.0, 1.0) * 255)) : 0u;
                };
                const uint32_t alpha = a >= kHalfCovered ? 0xff : 0;
                // Packed as alpha, red, green, blue from the high byte down, row by row.
                out[size_t(y) * kSize + x] = alpha << 24 |
                                             channel(s[0]) << 16 | channel(s[1]) << 8 |
                                             channel(s[2]);
            }
        return out;
    }

    double clipY = 1e9;  // nothing is drawn at or below this row (the ground line)

private:
    std::vector<double> px_;
};

// --- signed distance functions (negative inside) ---

Canvas::Sdf Ellipse(double cx, double cy, double rx, double ry, double angle = 0) {
    // Points are rotated by -angle into the ellipse's own axes.
    double c = std::cos(angle), s = std::sin(angle);
    auto f = [=](double x, double y) {
        double dx = x - cx, dy = y - cy;
        double u = dx * c + dy * s, v = -dx * s + dy * c;
        // k is 1 on the ellipse and below 1 inside.
        double k = std::hypot(u / rx, v / ry);
        // Scaling by the short radius makes this an exact distance for a circle and an
        // approximation otherwise.
        return (k - 1) * std::min(rx, ry);
    };
    // The distance is scaled by the short radius, so a grown outline reaches
    // further along the long axis than the radius itself.
    double r = std::max(rx, ry) * (1 + 2.5 / std::min(rx, ry));
    // The box is a square around the centre, so it holds for any rotation; rx 29 and ry 26 give a
    // half-width of about 31.8.
    return Canvas::Sdf(f, cx - r, cy - r, cx + r, cy + r);
}

Canvas::Sdf Circle(double cx, double cy, double r) {
    return Ellipse(cx, cy, r, r);
}

Canvas::Sdf Segment(double ax, double ay, double bx, double by, double r) {
    auto f = [=](double x, double y) {
        double px = x - ax, py = y - ay, vx = bx - ax, vy = by - ay;
        // h is the segment parameter of the nearest point, clamped to the ends, so the shape is a
        // capsule; the 1e-9 floor turns a zero-length segment into a disc around (ax, ay).
        double h = std::clamp((px * vx + py * vy) / std::max(1e-9, vx * vx + vy * vy), 0.0, 1.0);
        return std::hypot(px - vx * h, py - vy * h) - r;
    };
    // The box spans both end points plus the radius.
    return Canvas::Sdf(f, std::min(ax, bx) - r, std::min(ay, by) - r, std::max(ax, bx) + r,
                       std::max(ay, by) + r);
}

// A ring of radius R around (cx, cy), only where from..to (radians, y down).
Canvas::Sdf Arc(double cx, double cy, double R, double thickness, double from, double to) {
    auto f = [=](double x, double y) {
        // atan2 gives (-pi, pi]; the loop moves the angle to the first turn at or past from, which
        // assumes from <= to and a span under a full turn.
        double a = std::atan2(y - cy, x - cx);
        while (a < from) a += 2 * kPi;
        // Outside the span the distance is to the nearer end point, giving round caps.
        if (a > to) {
            double ex =
                std::min(std::hypot(x - cx - R * std::cos(from), y - cy - R * std::sin(from)),
                         std::hypot(x - cx - R * std::cos(to), y - cy - R * std::sin(to)));
            return ex - thickness;
        }
        // Inside the span the distance is from the circle of radius R, so the ring is 2 *
        // thickness wide.
        return std::abs(std::hypot(x - cx, y - cy) - R) - thickness;
    };
    double r = R + thickness;
    return Canvas::Sdf(f, cx - r, cy - r, cx + r, cy + r);
}

Canvas::Sdf Union(Canvas::Sdf a, Canvas::Sdf b) {
    // Takes the nearer of the two surfaces, with a box covering both boxes; both shapes are held
    // by value in the closure.
    return Canvas::Sdf([=](double x, double y) { return std::min(a(x, y), b(x, y)); },
                       std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
                       std::max(a.y1, b.y1));
}

// A heart of height about 1.1 s with its point at (cx, cy + s / 2).
Canvas::Sdf Heart(double cx, double cy, double s) {
    // Returned through the implicit conversion, so the shape box is unbounded.
    return [=](double x, double y) {
        // In heart space the point is at the origin and y grows upwards.
        double px = std::abs(x - cx) / s, py = (cy + s * 0.5 - y) / s;
        auto dot2 = [](double a, double b) { return a * a + b * b; };
        // Above the line px + py = 1 the point is nearest a round lobe of radius sqrt(2)/4 centred
        // at (0.25, 0.75).
        if (py + px > 1.0) return (std::sqrt(dot2(px - 0.25, py - 0.75)) - std::sqrt(2.0) / 4) * s;
        double m = std::max(px + py, 0.0) * 0.5;
        // Below that line, the distance is to the nearer of the point (0, 1) and the diagonal px =
        // py; it is made negative when px < py.
        double d = std::sqrt(std::min(dot2(px, py - 1.0), dot2(px - m, py - m)));
        // Multiplying by s turns the distance back into pixels.
        return (px - py < 0 ? -d : d) * s;
    };
}

Canvas::Sdf Star(double cx, double cy, double r, double turn) {
    return [=](double x, double y) {
        // Angle relative to the star's own turn.
        double a = std::atan2(y - cy, x - cx) - turn;
        double d = std::hypot(x - cx, y - cy);
        // The angle is folded into one of five 72-degree sectors and measured from the sector
        // middle, so k runs from cos(pi/5), about 0.81, at sector edges to 1 in the middle.
        double k = std::cos(std::fmod(std::fmod(a, 2 * kPi / 5) + 2 * kPi, 2 * kPi / 5) - kPi / 5);
        // The ninth power sharpens the points: edge is r at each sector middle, which makes a tip,
        // and about 0.53 r between tips.
        double edge = r * (0.45 + 0.55 * std::pow(k, 9));
        // A radial difference rather than a true distance, so outlines grown from it are only
        // roughly even.
        return d - edge;
    };
}

// --- the character ---

enum class Eyes { Open, Closed, Happy, Wide };
enum class Mouth { Smile, Open, Grin, Small };

// One frame's parameters; a default Pose is the standing, smiling, unscaled character with no
// mound.
struct Pose {
    double hop = 0;     // body lift above the ground, pixels
    double squash = 1;  // body height factor (width compensates)
    double scale = 1;   // whole character, anchored at the ground
    double tilt = 0;    // body lean, radians
    Eyes eyes = Eyes::Open;
    double look = 0;  // -1 left .. 1 right (pupils)
    int face = 0;     // -1 facing left, 1 right: features shift that way
    Mouth mouth = Mouth::Smile;
    double leaf = 0;                  // leaf sway, radians
    double footL = 0, footR = 0;      // foot x offsets (walking)
    double liftL = 0, liftR = 0;      // foot lift
    double armL = 0.35, armR = 0.35;  // arm angles from hanging down, radians
    bool dangle = false;              // held up by the mouse: feet hang low
    double ground = -1;               // >= 0: a soil mound; the creature is hidden below this row
    double mound = 1;                 // mound size factor
    int stars = 0;                    // number of twinkling stars around
    // Angle offset of the star ring; it also drives each star's size pulse.
    double starTurn = 0;
    int hearts = 0;
    // Pixels the hearts have moved up.
    double heartRise = 0;
    bool sweat = false;
};

// Horizontal centre of the 96-wide frame, and the row the feet stand on.
constexpr double kGroundX = 48, kGroundY = 91;

void DrawMound(Canvas& c, const Pose& p, bool front) {
    // At mound 1 the mound's radii are 36 by 9 pixels.
    double w = 36 * p.mound, h = 9 * p.mound;
    double gy = p.ground;
    // A mound smaller than 1/36 is not drawn.
    if (w < 1) return;
    double saved = c.clipY;
    // The character's ground clip must not cut the mound, so clipping is lifted here and restored
    // on exit.
    c.clipY = 1e9;
    // Centred 2 pixels below the ground row.
    auto mound = Ellipse(kGroundX, gy + 2, w, h);
    // The front pass keeps only rows below gy - 1.5, so the front mound covers the character's cut
    // edge at the ground row; the back pass keeps the whole mound.
    auto topHalf = [=](double x, double y) {
        return std::max(mound(x, y), front ? gy - 1.5 - y : -1e9);
    };
    // Ink outline first, grown by 1.6, then the soil fill inside it.
    c.Fill(topHalf, kInk, kGroundX - w - 3, gy - h - 3, kGroundX + w + 3, gy + h + 5, 1.6);
    c.Fill(
        topHalf,
        [=](double x, double y) {
            // Vertical gradient from lighter soil at gy - h to darker at gy + h; Mix clamps the
            // rows beyond.
            double t = (y - (gy - h)) / (2 * h);
            Rgb base = Mix(kSoilLight, kSoil, t);
            // a few pebbles of lighter soil
            double spots = std::sin(x * 1.7) * std::sin(y * 2.3);
            // Where the sine product exceeds 0.8 the soil lightens, giving a fixed pebble pattern.
            return spots > 0.8 ? Mix(base, kSoilLight, 0.7) : base;
        },
        kGroundX - w - 3, gy - h - 3, kGroundX + w + 3, gy + h + 5);
    c.clipY = saved;
}

void DrawCharacter(Canvas& c, const Pose& p) {
    const double s = p.scale;
    // Height follows squash and width shrinks by its square root: squash 0.86 gives ry 22.4 and rx
    // 31.3 at scale 1.
    const double ry = 26 * p.squash * s, rx = 29 / std::sqrt(p.squash) * s;
    const double feetH = 6 * s;
    // Dangling lifts the body 8 pixels but not the feet, so the feet hang below it.
    double footDrop = p.dangle ? 8 * s : 0;
    const double cx = kGroundX;
    // Places the body's bottom feetH above the ground; at rest cy = 91 - 6 - 26 = 59.
    const double cy = kGroundY - feetH - ry - p.hop * s - footDrop;
    const double ct = std::cos(p.tilt), st = std::sin(p.tilt);
    // Body-space (u, v) relative to the body centre, leaned by the tilt.
    auto at = [&](double u, double v) {
        // Maps body-space (u, v) to canvas coordinates by rotating through the tilt about the body
        // centre.
        return std::pair<double, double>{cx + u * ct - v * st, cy + u * st + v * ct};
    };
    // Horizontal shift of the face toward the facing side, 6 pixels at scale 1.
    const double fx = p.face * 6 * s;

    // Silhouette parts, drawn first as a thick ink outline, then filled.
    auto body = Ellipse(cx, cy, rx, ry, p.tilt);
    // The stem base sits 2 pixels inside the top of the body.
    auto [stemX, stemY] = at(0, -ry + 2 * s);
    // -pi/2 points straight up, because y grows downward; the leaf sway turns it from there.
    double stemAngle = p.leaf - kPi / 2;
    double tipX = stemX + std::cos(stemAngle) * 10 * s, tipY = stemY + std::sin(stemAngle) * 10 * s;
    auto stem = Segment(stemX, stemY, tipX, tipY, 1.4 * s);
    // Two leaves branch from the stem tip at different angles, each centred along its own
    // direction so it starts near the tip.
    double leafA = stemAngle + 0.9, leafB = stemAngle - 1.1;
    auto leaf1 = Ellipse(tipX + std::cos(leafA) * 8 * s, tipY + std::sin(leafA) * 8 * s, 9 * s,
                         4.2 * s, leafA);
    auto leaf2 = Ellipse(tipX + std::cos(leafB) * 6 * s, tipY + std::sin(leafB) * 6 * s, 6.5 * s,
                         3.2 * s, leafB);
    // Feet follow the hop but not squash or tilt.
    double fy = kGroundY - feetH * 0.6 - p.hop * s;
    auto footL =
        Ellipse(cx - 13 * s + p.footL * s, fy - p.liftL * s, 8 * s, 5 * s, p.dangle ? -0.5 : 0);
    auto footR =
        Ellipse(cx + 13 * s + p.footR * s, fy - p.liftR * s, 8 * s, 5 * s, p.dangle ? 0.5 : 0);
    auto arm = [&](double side, double angle) {
        // Shoulder just inside the body edge, 4 pixels below the centre in body space.
        auto [ax, ay] = at(side * (rx - 3 * s), 4 * s);
        // The right arm at 0.35 points at pi/2 - 0.35, down and outward, and at 1.9 slightly above
        // horizontal; the side sign mirrors this for the left arm.
        double dir = kPi / 2 - side * angle + p.tilt;  // 0 rad: hanging straight down
        double ex = ax + std::cos(dir) * 9 * s, ey = ay + std::sin(dir) * 9 * s;
        return Segment(ax, ay, ex, ey, 3.6 * s);
    };
    auto armL = arm(-1, p.armL), armR = arm(1, p.armR);

    // Fill box: 60 pixels either side of the centre, 40 above the body and 10 below the ground.
    const double L = cx - 60, T = cy - ry - 40, R = cx + 60, B = kGroundY + 10;
    // Every part is first painted in ink, grown by at least 1.02 pixels; the fills below cover the
    // insides, leaving one outline around the whole silhouette.
    for (const auto& part : {stem, leaf1, leaf2, footL, footR, armL, armR, body})
        c.Fill(part, kInk, L, T, R, B, 1.7 * std::max(s, 0.6));

    // Fills, back to front.
    c.Fill(stem, kLeafDark, L, T, R, B);
    // Shade for one leaf: a dark vein within 0.6 s across its axis through the stem tip, and a 30%
    // darker rim within a pixel of the edge.
    auto leafShade = [&](Canvas::Sdf leaf, double angle, double len) {
        return [=](double x, double y) {
            // a darker vein along the leaf's long axis
            double u = (x - tipX) * std::cos(angle) + (y - tipY) * std::sin(angle);
            double v = -(x - tipX) * std::sin(angle) + (y - tipY) * std::cos(angle);
            (void)u;
            (void)len;
            return std::abs(v) < 0.6 * s ? kLeafDark
                                         : Mix(kLeaf, kLeafDark, -leaf(x, y) < 1 ? 0.3 : 0);
        };
    };
    c.Fill(leaf1, leafShade(leaf1, leafA, 16 * s), L, T, R, B);
    c.Fill(leaf2, leafShade(leaf2, leafB, 12 * s), L, T, R, B);
    // Feet come before the body, so the body overlaps them.
    c.Fill(footL, kFoot, L, T, R, B);
    c.Fill(footR, kFoot, L, T, R, B);
    auto bodyShade = [&](double x, double y) {
        // light from the upper left: a soft highlight and a darker lower rim
        double u = (x - cx) / rx, v = (y - cy) / ry;
        // Light falls off along (0.6, 0.8) in radius units: 0.55 at the centre, clamped to 1 at
        // the upper left edge and 0.05 at the lower right.
        double light = std::clamp(0.55 - 0.5 * (u * 0.6 + v * 0.8), 0.0, 1.0);
        // Above 0.5 it blends toward the light tone and below toward the dark one, both giving
        // kBody at 0.5.
        Rgb base = light > 0.5 ? Mix(kBody, kBodyLight, (light - 0.5) * 1.6)
                               : Mix(kBodyDark, kBody, light * 2);
        // Small elliptical highlight around (-0.38, -0.5) in radius units; u and v ignore the
        // tilt.
        double hx = u + 0.38, hy = v + 0.5;
        if (hx * hx * 1.6 + hy * hy * 3.2 < 0.05) base = Mix(base, kWhite, 0.55);
        return base;
    };
    c.Fill(body, bodyShade, L, T, R, B);
    auto [bellyX, bellyY] = at(fx * 0.4, ry * 0.45);
    // Belly at 85% opacity, shifted a little toward the face.
    c.Fill(Ellipse(bellyX, bellyY, rx * 0.55, ry * 0.42, p.tilt), kBelly, L, T, R, B, 0, 0.85);
    // Arms come after the body so they lie over it.
    c.Fill(armL, kBody, L, T, R, B);
    c.Fill(armR, kBody, L, T, R, B);

    // Face.
    for (int side : {-1, 1}) {
        // Eye centres 11 pixels either side of the shifted face line, 5 above the body centre.
        auto [ex, ey] = at(side * 11 * s + fx, -5 * s);
        // Pupil shift: look 1 moves it 2.2 pixels right.
        double lx = p.look * 2.2 * s;
        switch (p.eyes) {
            case Eyes::Open:
                // An ink eye with two white glints, all shifted by the look.
                c.Fill(Ellipse(ex + lx, ey, 4.6 * s, 6.4 * s, p.tilt), kInk, L, T, R, B);
                c.Fill(Circle(ex + lx - 1.4 * s, ey - 2.4 * s, 1.7 * s), kWhite, L, T, R, B);
                c.Fill(Circle(ex + lx + 1.6 * s, ey + 2.2 * s, 0.8 * s), kWhite, L, T, R, B);
                break;
            // The ring and the white stay centred; only the pupil and its glint follow the look.
            case Eyes::Wide:
                c.Fill(Circle(ex, ey, 7 * s), kInk, L, T, R, B);
                c.Fill(Circle(ex, ey, 5.6 * s), kWhite, L, T, R, B);
                c.Fill(Circle(ex + lx, ey + 0.5 * s, 3.1 * s), kInk, L, T, R, B);
                c.Fill(Circle(ex + lx - 1 * s, ey - 0.8 * s, 1 * s), kWhite, L, T, R, B);
                break;
            case Eyes::Closed:
                // With y down, angles 0.35 to pi - 0.35 give the lower part of a circle centred 3
                // pixels above the eye.
                c.Fill(Arc(ex, ey - 3 * s, 5 * s, 1.2 * s, 0.35, kPi - 0.35), kInk, L, T, R, B);
                break;
            case Eyes::Happy:
                // The upper part of a circle centred 3 pixels below the eye.
                c.Fill(Arc(ex, ey + 3 * s, 5 * s, 1.3 * s, kPi + 0.35, 2 * kPi - 0.35), kInk, L, T,
                       R, B);
                break;
        }
        auto [kx, ky] = at(side * 19 * s + fx * 0.8, 5 * s);
        // Cheeks at 75% opacity, so the body shading shows through.
        c.Fill(Ellipse(kx, ky, 5 * s, 3 * s, p.tilt), kCheek, L, T, R, B, 0, 0.75);
    }
    auto [mx, my] = at(fx, 6 * s);
    switch (p.mouth) {
        case Mouth::Smile:
            // A lower arc; Small is a narrower one, and Open is an ink oval with a tongue.
            c.Fill(Arc(mx, my - 2 * s, 5 * s, 1.1 * s, 0.45, kPi - 0.45), kInk, L, T, R, B);
            break;
        case Mouth::Small:
            c.Fill(Arc(mx, my - 1 * s, 2.6 * s, 1.0 * s, 0.4, kPi - 0.4), kInk, L, T, R, B);
            break;
        case Mouth::Open:
            c.Fill(Ellipse(mx, my + 1 * s, 3.4 * s, 4.2 * s, p.tilt), kInk, L, T, R, B);
            c.Fill(Ellipse(mx, my + 3 * s, 2.2 * s, 1.6 * s, p.tilt), kTongue, L, T, R, B);
            break;
        case Mouth::Grin: {
            auto half = [=](double x, double y) {
                // Keeps only points below my - s, the lower half of the disc.
                return std::max(Circle(mx, my - 1 * s, 6 * s)(x, y), my - 1 * s - y);
            };
            c.Fill(half, kInk, L, T, R, B);
            c.Fill(Ellipse(mx, my + 3 * s, 3 * s, 1.8 * s), kTongue, L, T, R, B);
            break;
        }
    }
    if (p.sweat) {
        // Drop beside the upper right of the body, placed in body space.
        auto [dx, dy] = at(rx * 0.75, -ry * 0.55);
        // A disc with a thin segment rising 4 pixels from its centre.
        auto drop = Union(Circle(dx, dy, 2.6 * s), Segment(dx, dy - 4 * s, dx, dy, 1.2 * s));
        // Outline grown by 1.1, then the fill colour.
        c.Fill(drop, kInk, L, T, R, B, 1.1);
        c.Fill(drop, Hex(0x9fdcff), L, T, R, B);
    }
}

void DrawSparkles(Canvas& c, const Pose& p) {
    double saved = c.clipY;
    c.clipY = 1e9;
    // Stars are spaced evenly on an ellipse of 36 by 7 pixels around (48, 16), each turned by its
    // own angle; starTurn rotates the whole ring.
    for (int i = 0; i < p.stars; ++i) {
        double a = p.starTurn + i * 2 * kPi / p.stars;
        double x = kGroundX + std::cos(a) * 36, y = 16 + std::sin(a) * 7;
        // Radius pulses between 4 and 7 pixels, out of step from star to star.
        double r = 5.5 + 1.5 * std::sin(p.starTurn * 3 + i);
        auto star = Star(x, y, r, a);
        // Star's shape box is unbounded, so this 9-pixel box alone limits the samples visited.
        c.Fill(star, kInk, x - 9, y - 9, x + 9, y + 9, 1.3);
        c.Fill(star, kStar, x - 9, y - 9, x + 9, y + 9);
    }
    for (int i = 0; i < p.hearts; ++i) {
        // The first heart sits left and the rest right, each later one 6 pixels lower; heartRise
        // moves them all up.
        double x = kGroundX + (i == 0 ? -30 : 31), y = 30 - p.heartRise + i * 6;
        auto heart = Heart(x, y, 9);
        c.Fill(heart, kInk, x - 9, y - 9, x + 9, y + 9, 1.3);
        c.Fill(heart, kHeart, x - 9, y - 9, x + 9, y + 9);
    }
    c.clipY = saved;
}

std::vector<uint32_t> Render(const Pose& p) {
    Canvas c;
    // Order matters: the back mound, then the character clipped at the ground row, then the front
    // mound over the cut, then the sparkles on top.
    if (p.ground >= 0) {
        DrawMound(c, p, false);
        // The clip is set after the back mound so the mound itself can reach below the ground row.
        c.clipY = p.ground;
    }
    DrawCharacter(c, p);
    c.clipY = 1e9;
    if (p.ground >= 0) DrawMound(c, p, true);
    DrawSparkles(c, p);
    return c.Resolve();
}

bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Repacks 0xAARRGGBB pixels into R, G, B, A bytes, row after row.
    std::vector<png_byte> raw(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        raw[i * 4] = png_byte(pixels[i] >> 16);
        raw[i * 4 + 1] = png_byte(pixels[i] >> 8);
        raw[i * 4 + 2] = png_byte(pixels[i]);
        raw[i * 4 + 3] = png_byte(pixels[i] >> 24);
    }
    // libpng takes one pointer per row, each kSize * 4 bytes apart.
    std::vector<png_bytep> rows(kSize);
    for (int y = 0; y < kSize; ++y) rows[size_t(y)] = raw.data() + size_t(y) * kSize * 4;
    // volatile so its value can be relied on after libpng's longjmp back to the setjmp.
    volatile bool ok = false;
    // On a libpng error, control comes back here with a non-zero value, the writes are skipped and
    // ok stays false.
    if (!setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        png_set_IHDR(png, info, kSize, kSize, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
        ok = true;
    }
    // The structures and the file are released whether or not writing succeeded.
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0 && ok;
}

// --- the animations ---

using Sequence = std::vector<Pose>;

Sequence Startup() {
    Sequence seq;
    Pose p;
    // Ground 2 pixels above the feet line; the character is hidden at and below it.
    p.ground = kGroundY - 2;
    // The mound grows, the sprout pushes through, Bimble pops out and waves.
    for (double m : {0.3, 0.65, 1.0}) {
        Pose q = p;
        q.mound = m;
        // Keeps the body under the ground row: its top is at 91 - 6 - 52 + 70 = 103, below row 89.
        q.hop = -70;
        seq.push_back(q);
    }
    for (double hop : {-58.0, -46.0, -32.0, -18.0}) {
        Pose q = p;
        q.hop = hop;
        // Eyes stay closed while the body is more than 40 pixels down.
        q.eyes = hop < -40 ? Eyes::Closed : Eyes::Open;
        q.leaf = hop < -40 ? 0.25 : -0.2;
        seq.push_back(q);
    }
    // Pop: 6 pixels above rest, stretched, arms up and the mound shrinking.
    Pose pop = p;
    pop.hop = 6;
    pop.squash = 1.12;
    pop.eyes = Eyes::Wide;
    pop.mouth = Mouth::Open;
    pop.armL = pop.armR = 1.9;
    pop.mound = 0.8;
    seq.push_back(pop);
    Pose land = p;
    land.squash = 0.86;
    land.mound = 0.5;
    land.eyes = Eyes::Happy;
    land.mouth = Mouth::Grin;
    seq.push_back(land);
    // Six waving frames, the right arm alternating between 2.05 and 2.75.
    for (int i = 0; i < 6; ++i) {
        Pose w;
        w.eyes = Eyes::Happy;
        w.mouth = Mouth::Grin;
        w.armR = 2.3 + (i % 2 ? 0.45 : -0.25);
        w.leaf = (i % 2 ? 0.15 : -0.15);
        // The mound shrinks over two frames and is gone from frame 2 on.
        w.ground = i < 2 ? kGroundY - 2 : -1;
        w.mound = i == 0 ? 0.25 : 0.1;
        seq.push_back(w);
    }
    return seq;
}

Sequence Breathe() {
    Sequence seq;
    for (int i = 0; i < 10; ++i) {
        Pose p;
        // One full sine cycle over the 10 frames, so a frame 10 would equal frame 0; height varies
        // by 3.5%.
        p.squash = 1 + 0.035 * std::sin(i * 2 * kPi / 10);
        // The leaf follows the same cycle one radian ahead.
        p.leaf = 0.08 * std::sin(i * 2 * kPi / 10 + 1);
        // One blink, on frame 7.
        if (i == 7) p.eyes = Eyes::Closed;
        seq.push_back(p);
    }
    return seq;
}

Sequence LookAround() {
    Sequence seq;
    const double looks[] = {0, -0.6, -1, -1, -1, 0, 1, 1, 1, 0};
    for (int i = 0; i < 10; ++i) {
        Pose p;
        p.look = looks[i];
        // The face turns only past 0.5, so the -0.6 frame moves the pupils but not the face.
        p.face = looks[i] < -0.5 ? -1 : looks[i] > 0.5 ? 1 : 0;
        p.mouth = Mouth::Small;
        if (i == 5) p.eyes = Eyes::Closed;
        // The leaf leans against the facing side.
        p.leaf = -0.1 * p.face;
        seq.push_back(p);
    }
    return seq;
}

Sequence Hop() {
    Sequence seq;
    const double hops[] = {0, 0, 5, 12, 16, 12, 5, 0, 0};
    const double squash[] = {1, 0.88, 1.08, 1.05, 1, 1.05, 1.08, 0.85, 1};
    for (int i = 0; i < 9; ++i) {
        Pose p;
        p.hop = hops[i];
        p.squash = squash[i];
        // Happy face only near the top of the jump, frames 3 to 5.
        p.eyes = hops[i] > 10 ? Eyes::Happy : Eyes::Open;
        p.mouth = hops[i] > 10 ? Mouth::Grin : Mouth::Smile;
        p.armL = p.armR = hops[i] > 3 ? 1.4 : 0.35;
        // The leaf swings one way on frames 2 to 4, going up, and the other on frames 5 and 6,
        // coming down.
        p.leaf = hops[i] > 3 ? 0.3 * (i < 5 ? 1 : -1) : 0;
        p.liftL = p.liftR = 0;
        seq.push_back(p);
    }
    return seq;
}

Sequence LeafWiggle() {
    Sequence seq;
    for (int i = 0; i < 10; ++i) {
        Pose p;
        // Two full sways over the 10 frames.
        p.leaf = 0.45 * std::sin(i * 2 * kPi / 5);
        p.eyes = Eyes::Happy;
        // The mouth switches every two frames.
        p.mouth = i % 4 < 2 ? Mouth::Smile : Mouth::Grin;
        p.tilt = 0.05 * std::sin(i * 2 * kPi / 5);
        seq.push_back(p);
    }
    return seq;
}

Sequence Walk(int dir) {
    Sequence seq;
    for (int i = 0; i < 8; ++i) {
        Pose p;
        // One stride cycle over 8 frames.
        double t = i * 2 * kPi / 8;
        p.face = dir;
        p.look = dir;
        // Feet move in opposite phase, mirrored by dir.
        p.footL = 5 * std::sin(t) * dir;
        p.footR = -5 * std::sin(t) * dir;
        // Each foot lifts only during its half of the cycle, by up to 3 pixels.
        p.liftL = std::max(0.0, 3 * std::cos(t));
        p.liftR = std::max(0.0, -3 * std::cos(t));
        // The body bobs twice per stride.
        p.hop = 1.5 * std::abs(std::sin(t));
        p.tilt = 0.06 * dir;
        // The arms swing against each other around the resting 0.35.
        p.armL = 0.35 + 0.4 * std::sin(t);
        p.armR = 0.35 - 0.4 * std::sin(t);
        p.leaf = -0.25 * dir + 0.1 * std::sin(t);
        seq.push_back(p);
    }
    return seq;
}

Sequence Giggle() {
    Sequence seq;
    for (int i = 0; i < 8; ++i) {
        Pose p;
        p.eyes = Eyes::Happy;
        p.mouth = Mouth::Grin;
        // Alternate frames bounce: even frames stand 3 pixels up and taller.
        p.squash = i % 2 ? 0.93 : 1.05;
        p.hop = i % 2 ? 0 : 3;
        // Tilt switches every two frames.
        p.tilt = (i % 4 < 2 ? 0.08 : -0.08);
        p.hearts = 2;
        // Two hearts, rising 2 pixels a frame.
        p.heartRise = i * 2.0;
        p.armL = p.armR = 1.0;
        seq.push_back(p);
    }
    return seq;
}

Sequence Surprised() {
    Sequence seq;
    const double hops[] = {0, 8, 10, 6, 0, 0};
    for (int i = 0; i < 6; ++i) {
        Pose p;
        p.eyes = Eyes::Wide;
        p.mouth = Mouth::Open;
        p.hop = hops[i];
        // Squashed on frames 0 and 4, stretched otherwise.
        p.squash = i == 0 ? 0.9 : i == 4 ? 0.9 : 1.06;
        p.armL = p.armR = 2.0;
        // Sweat appears from frame 3.
        p.sweat = i >= 3;
        seq.push_back(p);
    }
    return seq;
}

Sequence Dangle() {
    Sequence seq;
    for (int i = 0; i < 6; ++i) {
        Pose p;
        p.dangle = true;
        p.squash = 1.1;
        // A blink on frame 4.
        p.eyes = i == 4 ? Eyes::Closed : Eyes::Wide;
        p.mouth = Mouth::Small;
        // Feet circle through one full turn over 6 frames, pi/3 a frame; a negative lift lowers a
        // foot.
        p.footL = 3 * std::sin(i * kPi / 3);
        p.footR = -3 * std::sin(i * kPi / 3);
        p.liftL = -2 * std::cos(i * kPi / 3);
        p.liftR = 2 * std::cos(i * kPi / 3);
        p.armL = p.armR = 2.6;
        p.leaf = 0.2 * std::sin(i * kPi / 3);
        p.sweat = true;
        seq.push_back(p);
    }
    return seq;
}

Sequence Land() {
    Sequence seq;
    const double squash[] = {1.1, 0.78, 0.9, 1.04, 1};
    for (int i = 0; i < 5; ++i) {
        Pose p;
        p.squash = squash[i];
        p.eyes = i < 2 ? Eyes::Closed : Eyes::Open;
        p.mouth = i < 2 ? Mouth::Small : Mouth::Smile;
        p.armL = p.armR = i < 2 ? 1.2 : 0.35;
        seq.push_back(p);
    }
    return seq;
}

Sequence Twirl() {
    Sequence seq;
    for (int i = 0; i < 12; ++i) {
        Pose p;
        double t = i * 2 * kPi / 12;
        // Facing runs right, front, left, front in blocks of 3 frames.
        p.face = i < 3 ? 1 : i < 6 ? 0 : i < 9 ? -1 : 0;
        p.look = p.face;
        // Blinks on frames 3 and 9.
        p.eyes = i % 6 == 3 ? Eyes::Closed : Eyes::Happy;
        p.mouth = Mouth::Grin;
        // Half a sine over the loop: one rise and fall, peaking at 8 pixels on frame 6.
        p.hop = 8 * std::sin(t / 2);
        p.tilt = 0.2 * std::sin(t);
        p.armL = p.armR = 1.9;
        p.leaf = 0.5 * std::sin(t * 2);
        // Five stars making one full turn over the 12 frames.
        p.stars = 5;
        p.starTurn = t;
        seq.push_back(p);
    }
    return seq;
}

Sequence Goodbye() {
    Sequence seq;
    for (int i = 0; i < 5; ++i) {
        Pose w;
        // Five waving frames, with a blink on frame 2.
        w.eyes = i == 2 ? Eyes::Closed : Eyes::Happy;
        w.mouth = Mouth::Smile;
        w.armL = 2.3 + (i % 2 ? 0.45 : -0.25);
        w.leaf = i % 2 ? 0.15 : -0.15;
        seq.push_back(w);
    }
    // Back into the soil.
    for (double hop : {0.0, -14.0, -30.0, -48.0, -64.0, -80.0}) {
        Pose q;
        // Sinks through the ground row over 6 frames while the clip hides what lies below it.
        q.ground = kGroundY - 2;
        q.hop = hop;
        q.eyes = Eyes::Closed;
        q.mouth = Mouth::Small;
        q.leaf = hop < -40 ? 0.3 : 0;
        seq.push_back(q);
    }
    // The mound shrinks while the character is fully underground.
    for (double m : {0.7, 0.35}) {
        Pose q;
        q.ground = kGroundY - 2;
        q.hop = -90;
        q.mound = m;
        seq.push_back(q);
    }
    return seq;
}

bool WriteSequence(const std::filesystem::path& dir, const std::string& name, const Sequence& seq) {
    for (size_t i = 0; i < seq.size(); ++i) {
        char file[64];
        // Frames are numbered from 00, as in startup_00.png; snprintf truncates a name too long
        // for 64 bytes.
        std::snprintf(file, sizeof file, "%s_%02zu.png", name.c_str(), i);
        // Stops at the first frame that fails to write.
        if (!WritePng((dir / file).string(), Render(seq[i]))) {
            std::fprintf(stderr, "draw_demo: cannot write %s\n", (dir / file).c_str());
            return false;
        }
    }
    return true;
}

// A bright two-note "boop": a rising sine chirp with a soft attack and a
// quick decay, then a higher echo.
bool WriteBoop(const std::string& path) {
    const int rate = 22050;
    const double length = 0.34;
    // 0.34 s at 22050 Hz, about 7497 mono 16-bit samples.
    std::vector<int16_t> samples(size_t(rate * length));
    double phase = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        double t = double(i) / rate;
        // The second note starts at 0.14 s; local is the time since the current note began.
        double note = t < 0.14 ? 0 : 1;
        double local = t - note * 0.14;
        double from = note ? 740 : 480, to = note ? 1180 : 900;
        // Each note glides linearly over its first 90 ms, from 480 to 900 Hz and then from 740 to
        // 1180 Hz, then holds.
        double freq = from + (to - from) * std::min(1.0, local / 0.09);
        // 1% vibrato at 28 Hz.
        freq *= 1 + 0.01 * std::sin(2 * kPi * 28 * t);
        // Phase is accumulated from each sample's frequency, so glides and vibrato change pitch
        // without jumps in the wave.
        phase += 2 * kPi * freq / rate;
        // 6 ms linear attack on each note, then exponential decay at 22 per second for the first
        // note and 16 for the second.
        double env = std::min(1.0, local / 0.006) * std::exp(-local * (note ? 16 : 22));
        double v = (std::sin(phase) + 0.25 * std::sin(2 * phase)) * env * 0.45;
        // Clamped before scaling, so the value stays within -32767..32767.
        samples[i] = int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    // Two bytes per sample.
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    // A 44-byte PCM WAV header; the RIFF size is the file length minus 8, which is 36 plus the
    // data bytes.
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);  // bytes per second
    u16(2);         // block align
    u16(16);        // bits per sample
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    // Sample data follows the header directly.
    std::fwrite(samples.data(), 2, samples.size(), f);
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 for wrong usage, 1 for a write failure and 0 on success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_demo OUTPUT_DIR\n");
        return 2;
    }
    std::filesystem::path out = argv[1];
    std::error_code ec;
    // Errors are not checked here; a missing directory surfaces as a write failure below.
    std::filesystem::create_directories(out / "frames", ec);
    std::filesystem::create_directories(out / "sounds", ec);
    // Each animation's name prefixes its frame files.
    const std::pair<const char*, Sequence> animations[] = {
        {"startup", Startup()},  {"breathe", Breathe()},   {"look", LookAround()},
        {"hop", Hop()},          {"wiggle", LeafWiggle()}, {"walk_left", Walk(-1)},
        {"walk_right", Walk(1)}, {"giggle", Giggle()},     {"surprised", Surprised()},
        {"dangle", Dangle()},    {"land", Land()},         {"twirl", Twirl()},
        {"goodbye", Goodbye()},
    };
    // Stops at the first sequence that cannot be written.
    for (const auto& [name, seq] : animations)
        if (!WriteSequence(out / "frames", name, seq)) return 1;
    if (!WriteBoop((out / "sounds" / "boop.wav").string())) {
        std::fprintf(stderr, "draw_demo: cannot write the sound\n");
        return 1;
    }
    // Both music files share one error message, and the sparkle is not attempted if the tune
    // fails.
    if (!WriteTune((out / "sounds" / "tune.mod").string()) ||
        !WriteSparkle((out / "sounds" / "sparkle.mod").string())) {
        std::fprintf(stderr, "draw_demo: cannot write the music\n");
        return 1;
    }
    return 0;
}
