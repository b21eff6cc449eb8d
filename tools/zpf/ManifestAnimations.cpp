// Animations and their frames: PNG pictures become frame images with a key
// colour, event slots and frame scripts resolve to script ids.
#include <algorithm>
#include <climits>
#include <map>
#include <set>

#include "ManifestParts.h"
#include "display/CharacterSignals.h"
#include "package/EventNumbers.h"

namespace zpf {

namespace {

// Maps the manifest's "kind" words to animation kind numbers. CompileAnimations passes the map to
// Choice with the range 0 to 65535, and an animation without "kind" gets 0.
const std::map<std::string, int64_t> kKinds = {
    {"idle", vz::kKindIdle}, {"startup", vz::kKindStart}, {"closing", vz::kKindClose}};

// Widens an enum value to int64_t so enum constants can sit in the int64_t look-up tables below.
template <typename Number>
constexpr int64_t N(Number n) {
    return static_cast<int64_t>(n);
}

using vz::Slot;
// Maps readable "slots" keys to event slot numbers. CompileSlots also accepts a plain number of
// one or two digits, so a name and its slot's number both reach the same slot.
const std::map<std::string, int64_t> kSlots = {{"start", N(Slot::AnimationStart)},
                                               {"end", N(Slot::AnimationEnd)},
                                               {"frame", N(Slot::FrameDone)},
                                               {"click", N(Slot::LeftButtonDown)},
                                               {"out_of_view", N(Slot::OutOfView)},
                                               {"pass_end", N(Slot::PassEnd)},
                                               {"below_work_area", N(Slot::BelowWorkArea)},
                                               {"top_edge", N(Slot::TopEdge)},
                                               {"right_edge", N(Slot::RightEdge)},
                                               {"bottom_edge", N(Slot::BottomEdge)},
                                               {"left_edge", N(Slot::LeftEdge)},
                                               {"moved", N(Slot::Moved)},
                                               {"drag_start", N(Slot::DragStart)},
                                               {"drag_end", N(Slot::DragEnd)},
                                               {"double_click", N(Slot::DoubleClick)}};

using vz::SoundPlayMode;
// Frame sound modes. A sound reference without "mode" plays with First.
const std::map<std::string, int64_t> kSoundModes = {{"first", N(SoundPlayMode::First)},
                                                    {"every", N(SoundPlayMode::Every)},
                                                    {"loop", N(SoundPlayMode::Loop)},
                                                    {"background", N(SoundPlayMode::Background)}};

// Holds a frame between CompileFrame and ApplyKey. The picture stays RGBA here until the
// animation's free key colour is known, because that colour depends on the opaque pixels of every
// frame.
struct PendingFrame {
    vz::TZunaFrame frame;
    RgbaImage image;
    std::optional<uint32_t> key;  // a key colour named by the manifest
    bool opaqueOnly = false;      // "transparent": false
};

// Ored into every pixel ApplyKey writes, so the stored frames carry no partial alpha.
constexpr uint32_t kOpaque = 0xff000000u;
// What an animation and a frame get when the manifest says nothing.
constexpr int32_t kDefaultPlacement = static_cast<int32_t>(vz::PlacementRule::KeepPlace);
constexpr int64_t kDefaultDuration = 15;  // tens of milliseconds
// Pixels at or above this alpha are shown fully opaque, the rest are background.
constexpr uint32_t kAlphaCut = 128;

// Counts the pixels the alpha cut changes visibly: neither clear nor solid.
size_t SoftPixels(const RgbaImage& image) {
    // Alpha is the top byte of a pixel. Alpha 0 or 0xff does not count; alpha 0x80 does.
    size_t n = 0;
    for (uint32_t px : image.pixels) {
        const uint32_t alpha = px >> 24;
        n += alpha != 0 && alpha != 0xff;
    }
    return n;
}

// Joins frame indices for messages, so {1, 4} gives "1, 4".
std::string FrameList(const std::vector<size_t>& frames) {
    std::string out;
    for (size_t k : frames) out += (out.empty() ? "" : ", ") + std::to_string(k);
    return out;
}

// Authors draw with antialiasing; the window shape is one bit per pixel, so
// soft edges and shadows turn into hard steps. Say so, once per animation.
void WarnAboutArt(const Entry& e, const std::vector<PendingFrame>& frames,
                  std::vector<std::string>& warnings) {
    // soft totals the semi-transparent pixels across all frames, so one message covers the whole
    // animation.
    size_t soft = 0;
    std::vector<size_t> softFrames;
    std::vector<std::string> sizes;
    std::vector<size_t> sizeFrames;
    std::string firstSize;
    for (size_t k = 0; k < frames.size(); ++k) {
        // Document frames have no picture to check.
        if (frames[k].frame.Kind != kFrameImage) continue;
        const RgbaImage& image = frames[k].image;
        // A frame with "transparent": false keeps every pixel opaque, so the alpha cut never
        // touches it.
        if (!frames[k].opaqueOnly) {
            const size_t n = SoftPixels(image);
            if (n) {
                soft += n;
                softFrames.push_back(k);
            }
        }
        const std::string size = std::to_string(image.width) + "x" + std::to_string(image.height);
        // Sizes are compared with the first picture frame. That is frame 0 unless earlier frames
        // open documents.
        if (firstSize.empty()) firstSize = size;
        if (size != firstSize) sizeFrames.push_back(k);
    }
    // Emits one warning per kind of problem, listing every affected frame, rather than one warning
    // per frame.
    if (soft)
        warnings.push_back(e.Where() + ": " + std::to_string(soft) +
                           " semi-transparent pixels in frames " + FrameList(softFrames) +
                           " are cut at alpha " + std::to_string(kAlphaCut) +
                           " (shown solid or not at all); flatten soft edges onto a "
                           "\"key_color\" background, or give the frames \"transparent\": false "
                           "to keep the whole rectangle");
    if (!sizeFrames.empty())
        warnings.push_back(e.Where() + ": frames " + FrameList(sizeFrames) +
                           " differ in size from frame 0 (" + firstSize +
                           "); smaller frames are drawn at the window's top-left corner, so the "
                           "character jumps");
}

// Builds a path piece such as "frames[3]" for messages and nested entries.
std::string Indexed(const std::string& key, size_t i) {
    return key + "[" + std::to_string(i) + "]";
}

// Fills an animation's placement rule and its optional parameter block. "placement" may be a bare
// integer rule, or an object with "rule" and "params".
void CompilePlacement(const Entry& e, vz::TZunaEvent& a) {
    a.PlacementRule = kDefaultPlacement;
    if (!e.Has("placement")) return;
    const auto& j = e.Json().at("placement");
    if (j.is_number_integer()) {
        // Bare integer form: only the rule is set, and there is no parameter block.
        a.PlacementRule = int32_t(e.Int("placement", kDefaultPlacement, INT32_MIN, INT32_MAX));
        return;
    }
    Entry p(j, e.PathOf("placement"), e.Report());
    // Any other value that is not an object keeps the default rule.
    if (!p.IsObject()) return;
    p.AllowOnly({"rule", "params"});
    a.PlacementRule =
        int32_t(p.MaybeInt("rule", INT32_MIN, INT32_MAX, true).value_or(kDefaultPlacement));
    const ManifestJson* params = p.Array("params");
    if (!params) return;
    // Too many values is reported, but the first two are still compiled below.
    if (params->size() > 2) p.Fail("params", "a placement takes one or two parameters");
    // The player reads parameter n as the int32 at offset 5 + 9n of the block.
    vz::MemoryStream s;
    // Each value becomes five zero bytes followed by an int32, nine bytes in all. With params [3,
    // -1] the block is 18 bytes, with 3 at offset 5 and -1 at offset 14. A value that fails the
    // check writes nothing.
    for (size_t i = 0; i < params->size() && i < 2; ++i) {
        const auto& v = (*params)[i];
        if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN ||
            v.get<int64_t>() > INT32_MAX) {
            p.Fail(Indexed("params", i), "expected a 32-bit integer");
            continue;
        }
        for (int k = 0; k < 5; ++k) vz::WriteByte(s, 0);
        vz::WriteInt32(s, v.get<int32_t>());
    }
    a.PlacementParams = s.TakeData();
}

// Resolves the "slots" object. Each key names a slot, and its value names a script whose id is
// stored in a.Slots.
void CompileSlots(const Entry& e, vz::TZunaEvent& a, const NameTables& names) {
    if (!e.Has("slots")) return;
    Entry slots(e.Json().at("slots"), e.PathOf("slots"), e.Report());
    if (!slots.IsObject()) return;
    for (const auto& [key, value] : slots.Json().items()) {
        int64_t slot = -1;
        auto named = kSlots.find(key);
        // A slot name is tried first. Otherwise a key of one or two decimal digits is read as the
        // slot number, so "7" and "07" both give 7, while "100" or "x" stay -1.
        if (named != kSlots.end())
            slot = named->second;
        else if (!key.empty() && key.size() <= 2 &&
                 std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }))
            slot = std::stoi(key);
        // Keys outside 0 to kSlotCount - 1 are reported with the list of slot names, in the map's
        // alphabetical order, and skipped.
        if (slot < 0 || slot >= kSlotCount) {
            std::string known;
            for (const auto& [n, v] : kSlots) known += (known.empty() ? "" : ", ") + n;
            slots.Fail(key, "unknown event slot (expected 0 to 14 or one of: " + known + ")");
            continue;
        }
        a.Slots[size_t(slot)] = ScriptRef(slots, key.c_str(), names);
    }
}

// A key colour no opaque pixel of the animation has, so the background can
// never swallow a visible pixel.
uint32_t FreeKeyColor(const std::set<uint32_t>& used) {
    // Tries a few fixed colours first. Only when all of them are taken does it count upward from
    // 0x010203 to the first colour not in used.
    for (uint32_t candidate : {0xff00ffu, 0x00ff00u, 0x00ffffu, 0xfe01fdu})
        if (!used.count(candidate)) return candidate;
    for (uint32_t c = 0x010203;; ++c)
        if (!used.count(c)) return c;
}

// Appends one sound reference per "sounds" item. The name and kind are copied from the package
// sound the name resolves to, and SoundIndex keeps that sound's position in out.model->Sounds, so
// CompileSounds must already have run.
void CompileSoundRefs(const Entry& f, vz::TZunaFrame& frame, const CompiledPackage& out,
                      const NameTables& names) {
    const ManifestJson* list = f.Array("sounds");
    if (!list) return;
    for (size_t i = 0; i < list->size(); ++i) {
        Entry r((*list)[i], f.PathOf(Indexed("sounds", i)), f.Report());
        // Items that are not objects, lack "sound" or name an unknown sound are skipped.
        if (!r.IsObject()) continue;
        r.AllowOnly({"sound", "mode"});
        auto name = r.MaybeText("sound", true);
        if (!name) continue;
        auto index = Resolve(r, "sound", *name, names.sounds, "sound");
        if (!index) continue;
        const vz::TZunaSound& sound = out.model->Sounds[size_t(*index)];
        vz::TZunaSound ref;
        ref.Name = sound.Name;
        ref.Kind = sound.Kind;
        ref.SoundIndex = *index;
        ref.PlayMode = uint8_t(
            r.Choice("mode", kSoundModes, N(SoundPlayMode::First), N(SoundPlayMode::Background))
                .value_or(N(SoundPlayMode::First)));
        frame.Sounds.push_back(ref);
    }
}

// Reads one frame entry. It returns nothing when the frame can't be built; the caller then drops
// the frame, and later frames move up one index.
std::optional<PendingFrame> CompileFrame(const Entry& f, const std::string& baseDir,
                                         const CompiledPackage& out, const NameTables& names,
                                         std::map<std::string, RgbaImage>& pictures) {
    PendingFrame p;
    vz::TZunaFrame& frame = p.frame;
    // A bare string is short for {"png": ...}, so "walk1.png" is compiled as {"png": "walk1.png"}
    // under the same path.
    if (f.Json().is_string()) {
        ManifestJson wrapped = {{"png", f.Json()}};
        Entry w(wrapped, f.Where(), f.Report());
        return CompileFrame(w, baseDir, out, names, pictures);
    }
    if (!f.IsObject()) return std::nullopt;
    f.AllowOnly({"png", "document", "duration", "script", "sounds", "key_color", "transparent"});
    // Duration uses the same unit as kDefaultDuration; a frame without one lasts 15.
    frame.Duration = uint16_t(f.Int("duration", kDefaultDuration, 0, 65535));
    frame.ScriptId = ScriptRef(f, "script", names);
    CompileSoundRefs(f, frame, out, names);
    // A document frame wins over "png". With both, the failure is reported, the frame still opens
    // the document, and no picture is read.
    if (f.Has("document")) {
        if (f.Has("png"))
            f.Fail("document", "a frame shows a picture or opens a document, not both");
        frame.Kind = kFrameDocument;
        frame.Document = f.Text("document", "");
        return p;
    }
    auto file = f.MaybeText("png", true);
    if (!file) return std::nullopt;
    // The cache is keyed by the file text as written, so "a.png" and "./a.png" are looked up as
    // different keys.
    auto cached = pictures.find(*file);
    if (cached == pictures.end()) {
        auto image = ReadManifestPng(f, "png", baseDir);
        if (!image) return std::nullopt;
        // Frame sizes must fit the 16-bit width and height that the animation stores.
        if (image->width > 0xffff || image->height > 0xffff) {
            f.Fail("png", "the picture is larger than 65535 pixels");
            return std::nullopt;
        }
        cached = pictures.emplace(*file, std::move(*image)).first;
    }
    p.image = cached->second;
    // Key colour and transparency are only recorded here. ApplyKey uses them once the whole
    // animation has been read.
    p.key = f.Color("key_color");
    p.opaqueOnly = !f.Bool("transparent", true);
    return p;
}

// Turns the PNG's alpha (and a named key colour) into the frame's key colour.
void ApplyKey(PendingFrame& p, std::optional<uint32_t> animationKey, uint32_t freeKey) {
    // A frame's own key_color wins over the animation's. With neither, the free key colour, which
    // no opaque pixel uses, is taken.
    std::optional<uint32_t> named = p.key ? p.key : animationKey;
    uint32_t key = named.value_or(freeKey);
    bool any = false;
    for (uint32_t& px : p.image.pixels) {
        // A pixel is background when its alpha is under 128, or when a key colour was named and
        // the pixel's RGB equals it. With "transparent": false nothing is background.
        bool background = !p.opaqueOnly && ((px >> 24) < kAlphaCut || (named && (px & 0xffffff) == key));
        any |= background;
        // Background pixels become the key colour, the others keep their RGB, and all become
        // opaque.
        px = kOpaque | (background ? key : px & 0xffffff);
    }
    // A frame with no background pixel and no named key stays solid, so a fully opaque picture is
    // drawn as a plain rectangle.
    const bool transparent = !p.opaqueOnly && (any || named.has_value());
    p.frame.Transparent = transparent ? 1 : 0;
    // Swaps the red and blue bytes, so RGB 0x123456 is stored as 0x563412.
    if (transparent) p.frame.TransparentColor = (key & 0xff) << 16 | (key & 0xff00) | (key >> 16);
}

}  // namespace

// First pass over animations: registers each name, upper-cased, with its list index. This lets
// entries compiled later refer to animations further down the list.
void NameAnimations(const Entry& top, NameTables& names) {
    const ManifestJson* list = top.Array("animations");
    if (!list) return;
    for (size_t i = 0; i < list->size(); ++i) {
        const auto& j = (*list)[i];
        std::string where = Indexed("animations", i);
        // The label carries the name when there is one, so messages read like animations[2]
        // "walk".
        if (j.is_object() && j.contains("name") && j["name"].is_string())
            where += " " + Quoted(j["name"].get<std::string>());
        Entry e(j, where, top.Report());
        if (!e.Json().is_object()) continue;
        auto name = e.MaybeText("name", true);
        if (!name) continue;
        // Empty names and names equal ignoring case are reported; the first entry keeps the name.
        if (name->empty())
            e.Fail("name", "an animation needs a name");
        else if (!names.animations.emplace(Upper(*name), int32_t(i)).second)
            e.Fail("name", "duplicate animation name " + Quoted(*name) +
                               " (names are compared ignoring case)");
    }
}

// Second pass: compiles each object entry with its frames. It appends one animation to
// out.model->Animations and one picture list to out.pictures, and adds art warnings to
// out.warnings.
void CompileAnimations(const Entry& top, const std::string& baseDir, CompiledPackage& out,
                       const NameTables& names) {
    const ManifestJson* list = top.Array("animations");
    if (!list) return;
    // Shared by all animations in this call, so a picture used by several animations is also read
    // once.
    std::map<std::string, RgbaImage> pictures;  // a PNG used by several frames is read once
    for (size_t i = 0; i < list->size(); ++i) {
        const auto& j = (*list)[i];
        std::string where = Indexed("animations", i);
        if (j.is_object() && j.contains("name") && j["name"].is_string())
            where += " " + Quoted(j["name"].get<std::string>());
        Entry e(j, where, top.Report());
        if (!e.IsObject()) continue;
        e.AllowOnly({"name", "kind", "subkind", "width", "height", "repeat", "placement", "slots",
                     "key_color", "text", "frames"});
        vz::TZunaEvent a;
        // Ids start at 1, so the animation at list index 0 gets id 1.
        a.Id = int32_t(i) + 1;
        a.Name = e.Text("name", "");
        a.Kind = uint16_t(e.Choice("kind", kKinds, 0, 65535).value_or(0));
        a.Subkind = uint8_t(e.Int("subkind", 0, 0, 255));
        a.Text = e.Text("text", "");
        a.RepeatCount = uint16_t(e.Int("repeat", 1, 0, 65535));
        CompilePlacement(e, a);
        CompileSlots(e, a, names);
        // The animation-wide key, used by frames that don't name their own.
        std::optional<uint32_t> animationKey = e.Color("key_color");

        std::vector<PendingFrame> frames;
        // "frames" is required. An empty list is reported, but the animation is still compiled.
        if (const ManifestJson* list = e.Array("frames", true)) {
            if (list->empty()) e.Fail("frames", "an animation needs at least one frame");
            for (size_t k = 0; k < list->size(); ++k) {
                Entry f((*list)[k], e.PathOf(Indexed("frames", k)), e.Report());
                if (auto p = CompileFrame(f, baseDir, out, names, pictures))
                    frames.push_back(std::move(*p));
            }
        }
        WarnAboutArt(e, frames, out.warnings);
        // The largest picture gives the default size. Every opaque colour of every frame goes into
        // used, so the free key differs from all of them.
        uint32_t maxW = 0, maxH = 0;
        std::set<uint32_t> used;
        for (const auto& p : frames) {
            maxW = std::max(maxW, p.image.width);
            maxH = std::max(maxH, p.image.height);
            for (uint32_t px : p.image.pixels)
                if ((px >> 24) >= kAlphaCut) used.insert(px & 0xffffff);
        }
        // Without "width" or "height", the animation takes the largest frame size in each
        // direction: frames of 40x60 and 50x30 give 50x60.
        a.Width = uint16_t(e.Int("width", maxW, 1, 65535));
        a.Height = uint16_t(e.Int("height", maxH, 1, 65535));
        // maxW stays 0 only when no frame has a picture, as when every frame opens a document.
        if (!e.Has("width") && !e.Has("height") && maxW == 0 && !frames.empty())
            e.Fail("width", "an animation without picture frames needs \"width\" and \"height\"");
        uint32_t freeKey = FreeKeyColor(used);
        // This local vector shadows the picture cache above for the rest of the loop body.
        std::vector<RgbaImage> pictures;
        for (size_t k = 0; k < frames.size(); ++k) {
            auto& p = frames[k];
            const bool picture = p.frame.Kind == kFrameImage;
            // A picture larger than the animation's size is reported. Smaller ones pass here, and
            // WarnAboutArt has already warned about differing sizes.
            if (picture && (p.image.width > a.Width || p.image.height > a.Height))
                e.Fail(Indexed("frames", k),
                       "the picture is " + std::to_string(p.image.width) + "x" +
                           std::to_string(p.image.height) + ", larger than the animation's " +
                           std::to_string(a.Width) + "x" + std::to_string(a.Height));
            if (picture) ApplyKey(p, animationKey, freeKey);
            a.Frames.push_back(std::move(p.frame));
            // An image is pushed for every frame, documents included, so each entry of this list
            // lines up with the animation's Frames at the same index.
            pictures.push_back(std::move(p.image));
        }
        out.model->Animations.push_back(std::move(a));
        out.pictures.push_back(std::move(pictures));
    }
}

}  // namespace zpf
