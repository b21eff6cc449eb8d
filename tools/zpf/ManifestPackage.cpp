// From compiled manifest records to the package model and its bytes.
#include <map>
#include <memory>
#include <optional>

#include "Manifest.h"
#include "expr/uZunaVariable.h"
#include "image/Bitmap32.h"
#include "image/ShapeSpans.h"
#include "image/kvBitmap.h"
#include "package/ActionCodes.h"
#include "package/PackageWriter.h"
#include "package/uZPF.h"

namespace zpf {

namespace {

vz::TZPFExeAction CallScript(int32_t scriptId) {
    vz::TZPFExeAction action;
    action.name = std::string(vz::ActionName(vz::CodeOf(vz::ActionCode::RunScript)));
    action.code = vz::CodeOf(vz::ActionCode::RunScript);
    action.flag = 1;
    vz::MemoryStream params;
    vz::WriteInt32(params, 0);  // an integer item
    vz::WriteInt32(params, scriptId);
    action.params = params.TakeData();
    return action;
}

bool AlphaLayout(int layout) {
    return layout == vz::kLayoutAlpha || layout == vz::kLayoutIds;
}

// The frame picture; the writer stores it as the layout wants (an alpha
// bitmap, or a compressed bitmap file in the older layouts).
vz::TKVBitmap FrameImage(const CompiledFrame& frame) {
    const RgbaImage& image = frame.image;
    vz::TBitmap32 surface(int(image.width), int(image.height));
    std::copy(image.pixels.begin(), image.pixels.end(), surface.Bits());
    vz::TKVBitmap bitmap;
    bitmap.Assign(surface);
    bitmap.Transparent = frame.transparent;
    bitmap.TransparentColor = vz::Color32(frame.storedColor);
    bitmap.Pack();
    return bitmap;
}

// The opaque runs of a transparent frame, as the newer layouts store them.
vz::Bytes ShapeOf(const CompiledFrame& frame) {
    vz::Bytes spans;
    if (!frame.transparent) return spans;
    const uint32_t key = 0xff000000u | (frame.storedColor & 0xff) << 16 |
                         (frame.storedColor & 0xff00) | (frame.storedColor >> 16 & 0xff);
    const RgbaImage& image = frame.image;
    for (uint32_t y = 0; y < image.height; ++y) {
        uint32_t x = 0;
        while (x < image.width) {
            while (x < image.width && image.At(x, y) == key) ++x;
            if (x == image.width) break;
            uint32_t start = x;
            while (x < image.width && image.At(x, y) != key) ++x;
            vz::AppendSpan(spans, uint16_t(start), uint16_t(y), uint16_t(x));
        }
    }
    return spans;
}

// Frames with the very same pixels store their image once; later ones refer
// to it by its position in the package's image list.
class ImageTable {
public:
    int32_t Find(const RgbaImage& image) const {
        auto range = byHash_.equal_range(Hash(image));
        for (auto it = range.first; it != range.second; ++it) {
            const RgbaImage& other = *images_[size_t(it->second)];
            if (other.width == image.width && other.height == image.height &&
                other.pixels == image.pixels)
                return it->second;
        }
        return -1;
    }
    void Add(const RgbaImage& image) {
        byHash_.emplace(Hash(image), int32_t(images_.size()));
        images_.push_back(&image);
    }
    size_t Size() const { return images_.size(); }

private:
    static uint64_t Hash(const RgbaImage& image) {
        uint64_t h = 1469598103934665603ull ^ image.width ^ (uint64_t(image.height) << 20);
        for (uint32_t p : image.pixels) h = (h ^ p) * 1099511628211ull;
        return h;
    }
    std::multimap<uint64_t, int32_t> byHash_;
    std::vector<const RgbaImage*> images_;
};

vz::TZunaFrame MakeFrame(const CompiledFrame& f, int layout, ImageTable& images) {
    vz::TZunaFrame frame;
    frame.Kind = f.kind;
    frame.Stored16[0] = f.stored1;
    frame.Stored16[1] = f.stored2;
    frame.Duration = f.duration;
    frame.Document = f.document;
    frame.Stored32[0] = f.storedInt1;
    frame.Stored32[1] = f.storedInt2;
    frame.ScriptId = f.scriptId;
    if (layout == vz::kLayoutInline && f.scriptId >= 0) frame.Actions = {CallScript(f.scriptId)};
    for (const auto& ref : f.sounds) {
        vz::TZunaSound sound;
        sound.Name = ref.name;
        sound.Kind = ref.kind;
        sound.SoundIndex = ref.index;
        sound.PlayMode = ref.mode;
        frame.Sounds.push_back(sound);
    }
    if (f.kind != kFrameImage) return frame;
    frame.Transparent = f.transparent ? 1 : 0;
    frame.TransparentColor = f.storedColor;
    int32_t shared = images.Find(f.image);
    if (shared >= 0 && shared <= 0xffff) {
        frame.SharedImage = shared;
    } else {
        images.Add(f.image);
    }
    vz::TZunaFrameVariant& normal = frame.Variants[vz::kVariantNormal];
    normal.Image = FrameImage(f);
    normal.Made = true;
    if (AlphaLayout(layout)) normal.Shape = ShapeOf(f);
    return frame;
}

}  // namespace

void FillPackage(const CompiledPackage& c, int layout, vz::TZPF& zpf) {
    zpf.Clear();
    zpf.Options = c.options;
    zpf.TextTable = c.textTable;
    for (const auto& v : c.variables) {
        auto variable = std::make_unique<vz::TZunaVariable>();
        variable->Id = v.id;
        variable->Name = v.name;
        variable->Note = v.note;
        variable->VariableClass = v.variableClass;
        variable->SystemType = v.systemType;
        variable->ValueKind = v.valueKind;
        if (v.valueKind == 0)
            variable->Value = v.intValue;
        else
            variable->Value = v.textValue;
        zpf.UserVariables.push_back(variable.get());
        zpf.Variables.push_back(std::move(variable));
    }
    for (const auto& s : c.scripts) {
        auto script = std::make_unique<vz::TZunaScript>();
        script->Id = s.id;
        script->Name = s.name;
        script->Description = s.description;
        script->Stored[0] = s.stored1;
        script->Stored[1] = s.stored2;
        script->Trigger = s.trigger;
        script->Actions = s.actions;
        zpf.Scripts.push_back(std::move(script));
    }
    for (const auto& s : c.sounds) {
        vz::TZunaSound sound;
        sound.Name = s.name;
        sound.Kind = s.kind;
        sound.Content = s.content;
        zpf.Sounds.push_back(std::move(sound));
    }
    ImageTable images;
    for (const auto& a : c.animations) {
        vz::TZunaEvent animation;
        animation.Id = a.id;
        animation.Name = a.name;
        animation.Width = a.width;
        animation.Height = a.height;
        animation.Stored16[0] = a.stored1;
        animation.Stored16[1] = a.stored2;
        animation.Kind = a.kind;
        animation.Subkind = a.subkind;
        animation.Text = a.text;
        animation.RepeatCount = a.repeat;
        animation.PlacementRule = a.placementRule;
        animation.PlacementParams = a.placementParams;
        animation.Slots = a.slots;
        animation.StoredSlots = a.slots.size();
        if (layout == vz::kLayoutInline) {
            for (int32_t id : a.slots) {
                vz::TZPFExeAction none;  // code -1, "[none]": an empty slot
                animation.SlotActions.push_back(id >= 0 ? CallScript(id) : none);
            }
        }
        // A frame whose shape repeats the nearest earlier shape stores none:
        // the loader computes it and marks it the same, so playback keeps the
        // window region. The loader compares only when the frame before has
        // an opaque pixel (a document frame or a fully clear one has none).
        std::optional<vz::Bytes> lastShape;
        for (const auto& f : a.frames) {
            animation.Frames.push_back(MakeFrame(f, layout, images));
            vz::Bytes& shape = animation.Frames.back().Variants[vz::kVariantNormal].Shape;
            if (f.kind != kFrameImage || (f.transparent && shape.empty())) {
                lastShape.reset();
            } else if (!shape.empty()) {
                if (lastShape && *lastShape == shape)
                    shape.clear();
                else
                    lastShape = shape;
            }
        }
        zpf.Animations.push_back(std::move(animation));
    }
    for (const auto& m : c.menus) {
        vz::TZunaMenu menu;
        menu.Caption = m.caption;
        menu.ParentCaption = m.parent;
        menu.Flags = m.flags;
        menu.TransparentColor = m.transparentColor;
        menu.ScriptId = m.scriptId;
        menu.Actions = m.actions;
        menu.Image = m.image;
        zpf.Menus.push_back(std::move(menu));
    }
    for (const auto& p : c.playlists) {
        vz::TPlayList list;
        list.Name = p.name;
        list.Text2 = p.text2;
        list.Mode = p.mode;
        list.Value = uint16_t(p.value);
        list.Items = p.items;
        zpf.PlayLists.push_back(std::move(list));
    }
    for (const auto& f : c.forms) {
        auto form = std::make_unique<vz::TZunaForm>();
        form->Id = f.id;
        form->Name = f.name;
        form->Definition = f.definition;
        zpf.Forms.push_back(std::move(form));
    }
    zpf.NextAnimationId = c.nextAnimationId;
    zpf.NextScriptId = c.nextScriptId;
    zpf.NextFormId = c.nextFormId;
    zpf.NextVariableId = c.nextVariableId;
}

vz::Bytes WriteCompiledPackage(const CompiledPackage& compiled, int layout) {
    vz::TZPF zpf;
    FillPackage(compiled, layout, zpf);
    vz::PackageWriteOptions options;
    options.animationLayout = int16_t(layout);
    return vz::WritePackage(zpf, options);
}

}  // namespace zpf
