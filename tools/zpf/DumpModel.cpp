// The record keys of zpf dump: everything the loader made of the package.
#include "Dump.h"
#include "package/Sha1.h"
#include "package/uZPF.h"

namespace zpf {

namespace {

Json Texts(const std::vector<std::string>& list) {
    Json out = Json::array();
    for (const auto& t : list) out.push_back(ByteText(t));
    return out;
}

Json Actions(const vz::TZPFActionList& list) {
    Json out = Json::array();
    for (const auto& a : list)
        out.push_back({{"name", ByteText(a.name)},
                       {"code", a.code},
                       {"flag", a.flag},
                       {"params", Hex(a.params)}});
    return out;
}

// SHA-1 of the pixels, row by row. A picture whose data holds fewer rows than
// it declares is hashed only over the rows it holds (in the order they come),
// so a few bytes declaring a huge picture cost a few bytes of hashing.
std::string PixelsSha1(const vz::TKVBitmap& image, uint32_t heldRows) {
    if (heldRows == image.Height()) {
        std::vector<uint32_t> pixels;
        image.ReadPixels(pixels);
        return vz::Sha1HexOfWords(pixels);
    }
    vz::Sha1 sha;
    std::vector<uint8_t> bytes(size_t(image.Width()) * 4);
    image.VisitRows([&](uint32_t, const vz::TColor32* row) {
        for (size_t x = 0; x < image.Width(); ++x)
            for (int b = 0; b < 4; ++b) bytes[x * 4 + size_t(b)] = uint8_t(row[x] >> (8 * b));
        sha.Update(bytes.data(), bytes.size());
        return true;
    });
    return sha.FinishHex();
}

Json Variant(const vz::TZunaFrameVariant& v) {
    if (!v.Made) return nullptr;
    uint32_t heldRows = v.Image.HeldRows();
    Json out = {{"width", v.Image.Width()},
                {"height", v.Image.Height()},
                {"pixels_sha1", PixelsSha1(v.Image, heldRows)}};
    if (heldRows != v.Image.Height()) out["rows_held"] = heldRows;
    Json rest = {{"first_opaque", {v.FirstX, v.FirstY}},
                 {"same_shape", v.SameShape},
                 {"spans", v.Shape.size() / 6},
                 {"shape_sha1", vz::Sha1Hex(v.Shape.data(), v.Shape.size())}};
    out.update(rest);
    return out;
}

Json Frame(const vz::TZunaFrame& f) {
    Json sounds = Json::array();
    for (const auto& r : f.Sounds)
        sounds.push_back({{"kind", r.Kind},
                          {"name", ByteText(r.Name)},
                          {"index", r.SoundIndex},
                          {"mode", r.PlayMode}});
    Json variants = Json::array();
    if (f.Kind == vz::kFrameImage)
        for (const auto& v : f.Variants) variants.push_back(Variant(v));
    return {{"kind", f.Kind},
            {"stored16", {f.Stored16[0], f.Stored16[1]}},
            {"duration", f.Duration},
            {"transparent", f.Transparent != 0},
            {"transparent_color", f.TransparentColor},
            {"stored32", {f.Stored32[0], f.Stored32[1]}},
            {"script", f.ScriptId},
            {"document", ByteText(f.Document)},
            {"sounds", std::move(sounds)},
            {"variants", std::move(variants)}};
}

Json Animation(const vz::TZunaEvent& a) {
    Json frames = Json::array();
    for (const auto& f : a.Frames) frames.push_back(Frame(f));
    Json slots = Json::array();
    for (size_t k = 0; k < a.Slots.size() && k < a.StoredSlots; ++k) slots.push_back(a.Slots[k]);
    return {{"id", a.Id},
            {"name", ByteText(a.Name)},
            {"width", a.Width},
            {"height", a.Height},
            {"stored", {a.Stored16[0], a.Stored16[1]}},
            {"kind", a.Kind},
            {"subkind", a.Subkind},
            {"text", ByteText(a.Text)},
            {"repeat", a.RepeatCount},
            {"placement", a.PlacementRule},
            {"placement_params", Hex(a.PlacementParams)},
            {"slots", std::move(slots)},
            {"frames", std::move(frames)}};
}

Json Value(const vz::TZunaVariable& v) {
    if (v.ValueKind == vz::kValueInteger) {
        if (const auto* i = std::get_if<int32_t>(&v.Value)) return *i;
    } else if (v.ValueKind == vz::kValueText) {
        if (const auto* t = std::get_if<std::string>(&v.Value)) return ByteText(*t);
    }
    return nullptr;
}

}  // namespace

void DumpModel(const vz::TZPF& zpf, Json& out) {
    Json& scripts = out["scripts"] = Json::array();
    for (const auto& s : zpf.Scripts)
        scripts.push_back({{"id", s->Id},
                           {"name", ByteText(s->Name)},
                           {"description", ByteText(s->Description)},
                           {"stored", {s->Stored[0], s->Stored[1]}},
                           {"trigger", s->Trigger},
                           {"actions", Actions(s->Actions)}});
    Json& animations = out["animations"] = Json::array();
    for (const auto& a : zpf.Animations) animations.push_back(Animation(a));
    Json& sounds = out["sounds"] = Json::array();
    for (const auto& s : zpf.Sounds)
        sounds.push_back({{"kind", s.Kind},
                          {"name", ByteText(s.Name)},
                          {"size", s.Content.size()},
                          {"sha1", vz::Sha1Hex(s.Content.data(), s.Content.size())}});
    Json& menus = out["menus"] = Json::array();
    for (const auto& m : zpf.Menus)
        menus.push_back({{"caption", ByteText(m.Caption)},
                         {"parent", ByteText(m.ParentCaption)},
                         {"flags", m.Flags},
                         {"transparent_color", m.TransparentColor},
                         {"script", m.ScriptId},
                         {"stored", {m.Stored[0], m.Stored[1], m.Stored[2]}},
                         {"image_size", m.Image.size()},
                         {"actions", Actions(m.Actions)}});
    Json& lists = out["playlists"] = Json::array();
    for (const auto& p : zpf.PlayLists)
        lists.push_back({{"name", ByteText(p.Name)},
                         {"text2", ByteText(p.Text2)},
                         {"mode", p.Mode},
                         {"value", p.Value},
                         {"items", Texts(p.Items)}});
    Json& variables = out["variables"] = Json::array();
    for (const auto& v : zpf.Variables)
        variables.push_back({{"id", v->Id},
                             {"name", ByteText(v->Name)},
                             {"note", ByteText(v->Note)},
                             {"class", v->VariableClass},
                             {"system_type", v->SystemType},
                             {"kind", v->ValueKind},
                             {"value", Value(*v)}});
    Json& users = out["user_variables"] = Json::array();
    for (const auto* v : zpf.UserVariables) users.push_back(v->Id);
    Json& forms = out["forms"] = Json::array();
    for (const auto& f : zpf.Forms) {
        Json controls = Json::array();
        for (const auto& d : f->Descriptions.Descriptions)
            controls.push_back({{"type", d->ClassName()}, {"name", ByteText(d->Name)}});
        forms.push_back({{"id", f->Id},
                         {"name", ByteText(f->Name)},
                         {"definition_size", f->Definition.size()},
                         {"controls", std::move(controls)}});
    }
}

}  // namespace zpf
