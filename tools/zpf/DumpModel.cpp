// The record keys of zpf dump: everything the loader made of the package.
#include "Dump.h"
#include "package/Sha1.h"
#include "package/uZPF.h"

namespace zpf {

namespace {

// Converts each 8-bit text in the list with ByteText.
Json Texts(const std::vector<std::string>& list) {
    Json out = Json::array();
    for (const auto& t : list) out.push_back(ByteText(t));
    return out;
}

// Each action becomes an object whose parameter bytes are written as a hex string.
Json Actions(const vz::TZPFActionList& list) {
    Json out = Json::array();
    for (const auto& a : list)
        out.push_back({{"name", ByteText(a.name)},
                       {"code", a.code},
                       {"flag", a.flag},
                       {"params", Hex(a.params)}});
    return out;
}

// Overloads chosen by field type. An array field recurses once per element, and a field type with
// no overload here will not compile when a visitor reaches it.
Json DumpField(int32_t v) { return v; }
Json DumpField(uint16_t v) { return v; }
Json DumpField(uint8_t v) { return v; }
Json DumpField(const std::string& v) { return ByteText(v); }
Json DumpField(const std::vector<std::string>& v) { return Texts(v); }
Json DumpField(const vz::TZPFActionList& v) { return Actions(v); }
template <typename T, size_t N>
Json DumpField(const T (&v)[N]) {
    Json out = Json::array();
    for (const T& item : v) out.push_back(DumpField(item));
    return out;
}

// Lists a record's fields under the names its field list gives them.
class JsonFields {
public:
    explicit JsonFields(Json& out) : out_(out) {}
    template <typename T>
    void operator()(const char* name, const T& value) {
        out_[name] = DumpField(value);
    }
    void Unused() {}

private:
    Json& out_;
};

// out is taken by value, so a caller can seed keys first (such as "id") or pass in an object to be
// extended. The fields follow in the order the visit function reports them.
template <typename Record, typename Visit>
Json Fields(const Record& record, Visit visit, Json out = Json::object()) {
    JsonFields fields(out);
    visit(fields, record);
    return out;
}

// SHA-1 of the pixels, row by row. A picture whose data holds fewer rows than
// it declares is hashed only over the rows it holds (in the order they come),
// so a few bytes declaring a huge picture cost a few bytes of hashing.
std::string PixelsSha1(const vz::TKVBitmap& image, uint32_t heldRows) {
    // A picture that holds all its rows is hashed over its pixel words. Otherwise each held row is
    // packed low byte first into a reused buffer, so 0xAABBCCDD is hashed as DD CC BB AA.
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

Json Variant(const vz::FrameVariant& v) {
    // A variant that was not made becomes null, so every variant keeps its position in the array.
    if (!v.Made) return nullptr;
    uint32_t heldRows = v.Image.HeldRows();
    Json out = {{"width", v.Image.Width()},
                {"height", v.Image.Height()},
                {"pixels_sha1", PixelsSha1(v.Image, heldRows)}};
    // rows_held appears only when the data holds fewer rows than the picture declares.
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
    // Only image frames list their variants; every other kind gets an empty array.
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
    // Lists no more than StoredSlots slots, and never more than Slots holds.
    for (size_t k = 0; k < a.Slots.size() && k < a.StoredSlots; ++k) slots.push_back(a.Slots[k]);
    // The id is seeded first, so it is the first key of every animation.
    Json out = Fields(a, vz::VisitAnimationFields<JsonFields, const vz::TZunaEvent>,
                      Json{{"id", a.Id}});
    out["placement_params"] = Hex(a.PlacementParams);
    out["slots"] = std::move(slots);
    out["frames"] = std::move(frames);
    return out;
}

// Returns null when the declared kind and the held alternative disagree, or when the kind is
// neither integer nor text.
Json Value(const vz::TZunaVariable& v) {
    if (v.ValueKind == vz::kValueInteger) {
        if (const auto* i = std::get_if<int32_t>(&v.Value)) return *i;
    } else if (v.ValueKind == vz::kValueText) {
        if (const auto* t = std::get_if<std::string>(&v.Value)) return ByteText(*t);
    }
    return nullptr;
}

}  // namespace

// Writes the record keys in a fixed order: scripts, animations, sounds, menus, playlists,
// variables, user_variables, forms. Each key is reset to an empty array before it is filled.
void DumpModel(const vz::TZPF& zpf, Json& out) {
    Json& scripts = out["scripts"] = Json::array();
    for (const auto& s : zpf.Scripts)
        scripts.push_back(Fields(*s, vz::VisitScriptFields<JsonFields, const vz::TZunaScript>));
    Json& animations = out["animations"] = Json::array();
    for (const auto& a : zpf.Animations) animations.push_back(Animation(a));
    Json& sounds = out["sounds"] = Json::array();
    for (const auto& s : zpf.Sounds)
        sounds.push_back({{"kind", s.Kind},
                          {"name", ByteText(s.Name)},
                          {"size", s.Content.size()},
                          {"sha1", vz::Sha1Hex(s.Content.data(), s.Content.size())}});
    Json& menus = out["menus"] = Json::array();
    for (const auto& m : zpf.Menus) {
        using Entry = const vz::TZunaMenu;
        Json entry = Fields(m, vz::VisitMenuEntryFields<JsonFields, Entry>);
        entry["parent"] = ByteText(m.ParentCaption);
        entry["image_size"] = m.Image.size();
        // The menu fields are visited in two passes with parent and image_size in between, and the
        // entry is moved back in so all the keys end up in one object in that order.
        entry = Fields(m, vz::VisitMenuFlagFields<JsonFields, Entry>, std::move(entry));
        entry["stored"] = DumpField(m.Stored);
        menus.push_back(std::move(entry));
    }
    Json& lists = out["playlists"] = Json::array();
    for (const auto& p : zpf.PlayLists)
        lists.push_back(Fields(p, vz::VisitPlayListFields<JsonFields, const vz::TPlayList>));
    Json& variables = out["variables"] = Json::array();
    for (const auto& v : zpf.Variables) {
        Json variable = Fields(*v, vz::VisitVariableFields<JsonFields, const vz::TZunaVariable>);
        variable["value"] = Value(*v);
        variables.push_back(std::move(variable));
    }
    Json& users = out["user_variables"] = Json::array();
    // User variables are listed only by id; their contents already appear under variables.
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
