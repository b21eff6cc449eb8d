/*
 * Describes a package model as ordered JSON. Every 8-bit text goes through Latin-1 to UTF-8, and
 * action lists, values and frames each have a helper. Image pixels appear only as a SHA-1 hex of
 * their words, so large bitmaps stay short. The layout flag adds the fields only some layouts
 * store: frame script ids and actions, animation ids and slot actions, and the next animation id.
 * Keys keep insertion order, so a given model always gives the same text.
 */
#include "ModelDescribe.h"

#include "data/Latin1Text.h"
#include "package/Sha1.h"
#include "package/uZPF.h"

namespace vz::test {

namespace {

using Json = nlohmann::ordered_json;

// Package texts are 8-bit: each byte becomes the code point of its value.
std::string T(const std::string& bytes) { return Latin1ToUtf8(bytes); }

// The list form of T converts each string and keeps the order.
Json T(const std::vector<std::string>& list) {
    Json out = Json::array();
    for (const auto& s : list) out.push_back(T(s));
    return out;
}

// Each action becomes its name, code, flag and params; params goes in as the JSON form of its
// type, not through T.
Json Actions(const TZPFActionList& list) {
    Json out = Json::array();
    for (const auto& a : list)
        out.push_back(
            {{"name", T(a.name)}, {"code", a.code}, {"flag", a.flag}, {"params", a.params}});
    return out;
}

// Integers and texts map directly; any other alternative the variant holds becomes null.
Json Value(const ZunaValue& v) {
    if (const auto* i = std::get_if<int32_t>(&v)) return *i;
    if (const auto* t = std::get_if<std::string>(&v)) return T(*t);
    return nullptr;
}

// Sounds and variants are built first and then placed among the frame's own fields.
Json Frame(const TZunaFrame& f, bool layout) {
    Json sounds = Json::array();
    for (const auto& r : f.Sounds)
        sounds.push_back(
            {{"kind", r.Kind}, {"name", T(r.Name)}, {"index", r.SoundIndex}, {"mode", r.PlayMode}});
    Json variants = Json::array();
    for (const auto& v : f.Variants) {
        // An unmade variant becomes null, so later variants keep their index in the array.
        if (!v.Made) {
            variants.push_back(nullptr);
            continue;
        }
        std::vector<uint32_t> pixels;
        // The pixels are read out and hashed rather than listed, so two images compare equal when
        // their size, pixel hash and the other fields match.
        v.Image.ReadPixels(pixels);
        variants.push_back({{"size", {v.Image.Width(), v.Image.Height()}},
                            {"pixels", Sha1HexOfWords(pixels)},
                            {"transparent", v.Image.Transparent},
                            {"key", v.Image.TransparentColor},
                            {"first", {v.FirstX, v.FirstY}},
                            {"same_shape", v.SameShape},
                            {"shape", v.Shape}});
    }
    // ordered_json keeps insertion order, so the key order here is the order in the output.
    Json out = {{"kind", f.Kind},
                {"stored16", {f.Stored16[0], f.Stored16[1]}},
                {"duration", f.Duration},
                {"transparent", f.Transparent},
                {"color", f.TransparentColor},
                {"stored32", {f.Stored32[0], f.Stored32[1]}},
                {"document", T(f.Document)},
                {"other", f.OtherContent},
                {"shared", f.SharedImage},
                {"sounds", sounds},
                {"variants", variants}};
    if (layout) {
        out["script"] = f.ScriptId;
        out["actions"] = Actions(f.Actions);
    }
    return out;
}

}  // namespace

Json DescribeModel(const TZPF& zpf, bool layout) {
    Json out;
    out["options"] = zpf.Options;
    out["text_table"] = T(zpf.TextTable);
    // The three counters go in as one array, ordered script, form, variable.
    out["next_ids"] = {zpf.NextScriptId, zpf.NextFormId, zpf.NextVariableId};
    // Only the layouts without stored animation ids count animations.
    if (layout) out["next_animation_id"] = zpf.NextAnimationId;
    // Binding a reference to the new array lets the loop fill it in place.
    Json& scripts = out["scripts"] = Json::array();
    for (const auto& s : zpf.Scripts)
        scripts.push_back({{"id", s->Id},
                           {"name", T(s->Name)},
                           {"description", T(s->Description)},
                           {"stored", {s->Stored[0], s->Stored[1]}},
                           {"trigger", s->Trigger},
                           {"actions", Actions(s->Actions)}});
    Json& animations = out["animations"] = Json::array();
    // An animation's frames are described first so they can go into its item as one array.
    for (const auto& a : zpf.Animations) {
        Json frames = Json::array();
        for (const auto& f : a.Frames) frames.push_back(Frame(f, layout));
        Json item = {{"name", T(a.Name)},
                     {"width", a.Width},
                     {"height", a.Height},
                     {"stored", {a.Stored16[0], a.Stored16[1]}},
                     {"kind", a.Kind},
                     {"subkind", a.Subkind},
                     {"text", T(a.Text)},
                     {"repeat", a.RepeatCount},
                     {"placement", a.PlacementRule},
                     {"params", a.PlacementParams},
                     {"slots", a.Slots},
                     {"stored_slots", a.StoredSlots},
                     {"mirror", a.UsesMirror},
                     {"flip", a.UsesFlip},
                     {"frames", frames}};
        if (layout) {
            item["id"] = a.Id;
            item["slot_actions"] = Actions(a.SlotActions);
        }
        animations.push_back(item);
    }
    Json& sounds = out["sounds"] = Json::array();
    // A sound's content goes in as its JSON form without T, unlike its name.
    for (const auto& s : zpf.Sounds)
        sounds.push_back({{"kind", s.Kind}, {"name", T(s.Name)}, {"content", s.Content}});
    Json& menus = out["menus"] = Json::array();
    for (const auto& m : zpf.Menus)
        menus.push_back({{"caption", T(m.Caption)},
                         {"parent", T(m.ParentCaption)},
                         {"image", m.Image},
                         {"actions", Actions(m.Actions)},
                         {"flags", m.Flags},
                         {"color", m.TransparentColor},
                         {"script", m.ScriptId},
                         {"stored", {m.Stored[0], m.Stored[1], m.Stored[2]}},
                         {"extension", m.Extension}});
    Json& lists = out["playlists"] = Json::array();
    for (const auto& p : zpf.PlayLists)
        lists.push_back({{"name", T(p.Name)},
                         {"text2", T(p.Text2)},
                         {"mode", p.Mode},
                         {"value", p.Value},
                         {"items", T(p.Items)}});
    Json& variables = out["variables"] = Json::array();
    // Every entry of Variables is described in stored order, and its value goes through Value
    // above.
    for (const auto& v : zpf.Variables)
        variables.push_back({{"id", v->Id},
                             {"name", T(v->Name)},
                             {"note", T(v->Note)},
                             {"class", v->VariableClass},
                             {"type", v->SystemType},
                             {"kind", v->ValueKind},
                             {"value", Value(v->Value)}});
    Json& users = out["user_variables"] = Json::array();
    // Only the ids of the user variables are listed, not their full entries.
    for (const auto* v : zpf.UserVariables) users.push_back(v->Id);
    Json& forms = out["forms"] = Json::array();
    // definition goes in as its JSON form, not through T.
    for (const auto& f : zpf.Forms)
        forms.push_back({{"id", f->Id}, {"name", T(f->Name)}, {"definition", f->Definition}});
    return out;
}

}  // namespace vz::test
