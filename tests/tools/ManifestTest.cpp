// The manifest compiler: what a manifest says comes back out of a package
// built from it and loaded by the player's loader, in every layout; the key
// colour rules; the bytes of parameter items.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "JsonDepth.h"
#include "Manifest.h"
#include "PngImage.h"
#include "package/ContainerWriter.h"
#include "package/FormControlRecords.h"
#include "expr/uZunaVariable.h"
#include "package/ZunaScript.h"
#include "package/uZPF.h"

namespace {

namespace fs = std::filesystem;
using zpf::CompiledPackage;
using zpf::RgbaImage;

// Pixels are 0xAARRGGBB. KeyColourRules reads alpha as the top byte.
constexpr uint32_t kGreen = 0xff30a060;
constexpr uint32_t kClear = 0x00000000;

// Pixels are pushed row by row, so pixel (x, y) sits at index y*w + x.
RgbaImage Picture(uint32_t w, uint32_t h, std::function<uint32_t(uint32_t, uint32_t)> pixel) {
    RgbaImage image;
    image.width = w;
    image.height = h;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) image.pixels.push_back(pixel(x, y));
    return image;
}

// A disc of green on a clear background.
RgbaImage Disc() {
    return Picture(12, 10, [](uint32_t x, uint32_t y) {
        // x and y are unsigned, so x - 6 wraps when x < 6, but its square modulo 2^32 is still the
        // true square: for x = 3, (x - 6)² gives 9. The result is a disc of radius under 4 centred
        // at (6, 5).
        return (x - 6) * (x - 6) + (y - 5) * (y - 5) < 16 ? kGreen : kClear;
    });
}

// Gives each test its own folder. Pictures and files are written into it, and manifests are
// compiled relative to it, so file names in a manifest resolve there.
class ManifestFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and the test name keep folders apart. The remove_all below clears
        // anything left over from an earlier run with the same name.
        dir_ = fs::temp_directory_path() /
               ("vz_manifest_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Png(const std::string& name, const RgbaImage& image) {
        zpf::WritePng((dir_ / name).string(), image);
    }
    void File(const std::string& name, const std::string& bytes) {
        // The temporary stream is written and closed by the end of the statement, so the file is
        // complete before Compile reads it.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    CompiledPackage Compile(const std::string& json) {
        return zpf::CompileManifestText(json, dir_.string());
    }
    // Returns the problem texts of an EManifestError, or an empty list when the manifest compiles.
    // Any other exception is passed on to the test.
    std::vector<std::string> Problems(const std::string& json) {
        try {
            Compile(json);
        } catch (const zpf::EManifestError& e) {
            std::vector<std::string> out;
            for (const auto& p : e.problems) out.push_back(p.Text());
            return out;
        }
        return {};
    }

    fs::path dir_;
};

// A 16-bit mono 8000 Hz WAVE image with 40 zero data bytes. The numbers agree with each other:
// 16000 bytes per second is 8000 × 2, block align is 2, and the RIFF size 36 + 40 covers "WAVE",
// the fmt chunk, the data header and the data.
std::string Wave() {
    std::string pcm(40, '\0');
    std::string w = "RIFF";
    auto u32 = [&](uint32_t v) { w.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { w.append(reinterpret_cast<const char*>(&v), 2); };
    u32(36 + 40);
    w += "WAVEfmt ";
    u32(16), u16(1), u16(1), u32(8000), u32(16000), u16(2), u16(16);
    w += "data";
    u32(40);
    return w + pcm;
}

// Every kind of record, with values that differ from the defaults.
const char* const kFullManifest = R"({
  "options": {"stay_on_top": false, "draggable": true, "tray_icon": true},
  "text_table": ["Über", "Close"],
  "variables": [
    {"name": "visits", "type": "integer", "value": -7, "note": "counted"},
    {"name": "Greeting", "type": "text", "value": "Grüß dich"}
  ],
  "sounds": [{"file": "chirp.wav"}, {"file": "tune.mid", "name": "Tune.MID"}],
  "scripts": [
    {"name": "Hello", "description": "says hello", "trigger": "click", "stored": [4, 5], "actions": [
      {"action": "show text", "params": [{"template": "Hi <%GREETING%> <%CURRENT_HOUR%>"}, 3, -4, {"byte": 200}]},
      {"action": "Set Number Variable", "params": [{"variable": "VISITS"}, {"formula": "<%VISITS%>+1"}]},
      {"action": "Play Animation", "params": [{"animation": "<<RANDOM:Moves>>"}]},
      {"code": 82, "name": "My note", "flag": 7, "params": [{"value_of": "current_hour"}, {"empty": true}, {"text": "x", "tag": 27}]}
    ]},
    {"name": "Step", "trigger": 4, "actions": [{"action": "Run Script", "params": [{"script": "Hello"}]}]},
    {"name": "Open", "actions": [{"action": "Show Form", "params": [{"form": "ASK"}, 1]}]}
  ],
  "animations": [
    {"name": "Idle", "repeat": 3, "placement": {"rule": 14, "params": [100, -20]},
     "slots": {"click": "Hello", "double_click": "Step", "0": "Open"},
     "frames": [
       {"png": "disc.png", "duration": 7, "script": "Step",
        "sounds": [{"sound": "chirp.wav", "mode": "every"}, {"sound": "tune.mid", "mode": 4}]},
       {"png": "disc.png", "duration": 9},
       {"png": "square.png", "transparent": false},
       {"document": "https://example.org/"}
     ]},
    {"name": "Walk", "kind": 7, "subkind": 2, "text": "kept", "repeat": 0, "placement": 5,
     "key_color": "#0000ff", "frames": ["blue.png"]}
  ],
  "menus": [
    {"caption": "Tricks"},
    {"caption": "Wave", "parent": "Tricks", "script": "Hello", "enabled": false}
  ],
  "playlists": [{"name": "Moves", "mode": "random", "items": ["Walk", "Idle"], "text2": "t", "value": 9}],
  "forms": [
    {"name": "ASK", "caption": "Question", "width": 200, "height": 90, "border": "hint",
     "position": "above_taskbar_right", "on_show": "Hello",
     "controls": [
       {"type": "label", "name": "Q", "caption": "Name?", "font": {"name": "Arial", "size": 12, "bold": true}},
       {"type": "edit", "name": "A", "text": "you", "password": true, "on_change": "Step"},
       {"type": "button", "name": "Ok", "caption": "OK", "mode": "submit", "on_click": "Hello"},
       {"type": "check_box", "name": "C", "checked": true, "checked_value": "1"}
     ]}
  ]
})";

// Adds the files kFullManifest names, so every test on this fixture can compile the full manifest.
class ManifestRoundTrip : public ManifestFiles, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        ManifestFiles::SetUp();
        Png("disc.png", Disc());
        // square.png is fully opaque. blue.png has two blue columns on the left and two red ones
        // on the right, which lets the Walk animation's key_color #0000ff match real pixels.
        Png("square.png", Picture(5, 5, [](uint32_t, uint32_t) { return 0xff112233u; }));
        Png("blue.png",
            Picture(4, 4, [](uint32_t x, uint32_t) { return x < 2 ? 0xff0000ffu : 0xffff0000u; }));
        File("chirp.wav", Wave());
        // The MIDI bytes are not checked. Only the file's presence and its non-empty content
        // matter here.
        File("tune.mid", "MThd-not-checked");
    }
};

// Compiles once, writes in the parameter layout, then loads with the player's loader, so every
// expectation checks the full path from manifest to model.
TEST_P(ManifestRoundTrip, EveryRecordComesBackAsWritten) {
    const int layout = GetParam();
    CompiledPackage compiled = Compile(kFullManifest);
    vz::Bytes bytes = zpf::WriteCompiledPackage(compiled, layout);
    vz::TZPF zpf;
    zpf.LoadFromBuffer(bytes.data(), bytes.size());

    // stay_on_top false with draggable and tray_icon true give these eleven option bytes.
    EXPECT_EQ(zpf.Options, (vz::Bytes{0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(zpf.TextTable, (std::vector<std::string>{"\xdc"
                                                       "ber",
                                                       "Close"}));

    ASSERT_EQ(zpf.UserVariables.size(), 2u);
    // Variable names come back upper-cased ("visits" becomes "VISITS"). The first variable gets id
    // 1, the id the Set Number Variable parameter carries.
    EXPECT_EQ(zpf.UserVariables[0]->Name, "VISITS");
    EXPECT_EQ(zpf.UserVariables[0]->Id, 1);
    EXPECT_EQ(zpf.UserVariables[0]->Note, "counted");
    EXPECT_EQ(zpf.UserVariables[0]->AsInteger(), -7);
    EXPECT_EQ(zpf.UserVariables[1]->Name, "GREETING");
    EXPECT_EQ(zpf.UserVariables[1]->AsText(),
              "Gr\xfc\xdf"
              " dich");

    // Scripts keep their names, triggers and actions. Slots and frames refer
    // to them by id, or in the oldest layout through a one-action script
    // calling them.
    vz::TZunaScript* hello = zpf.ScriptByName("Hello");
    vz::TZunaScript* step = zpf.ScriptByName("Step");
    ASSERT_TRUE(hello && step && zpf.ScriptByName("Open"));
    // The trigger "click" is stored as 6, while a numeric trigger such as Step's 4 is kept as
    // given.
    EXPECT_EQ(hello->Trigger, 6);
    EXPECT_EQ(hello->Description, "says hello");
    EXPECT_EQ(hello->Stored[0], 4);
    EXPECT_EQ(step->Trigger, 4);
    ASSERT_EQ(hello->Actions.size(), 4u);
    // "show text" is matched regardless of case and stored under the name "Show Text" with code 2.
    // An action given by code keeps its own name and flag.
    EXPECT_EQ(hello->Actions[0].name, "Show Text");
    EXPECT_EQ(hello->Actions[0].code, 2);
    EXPECT_EQ(hello->Actions[3].name, "My note");
    EXPECT_EQ(hello->Actions[3].flag, 7);
    EXPECT_EQ(vz::CalledScriptId(step->Actions[0]), hello->Id);
    // Turns a slot or frame script id into a script name, or "" for an unknown id. In layout 128,
    // a script with exactly one code-20 action is followed one step to the script it calls.
    auto target = [&](int32_t id) -> std::string {
        const vz::TZunaScript* s = zpf.ScriptById(id);
        if (!s) return "";
        if (layout == 128 && s->Actions.size() == 1 && s->Actions[0].code == 20)
            s = zpf.ScriptById(vz::CalledScriptId(s->Actions[0]));
        return s ? s->Name : "";
    };

    ASSERT_EQ(zpf.Animations.size(), 2u);
    const vz::TZunaEvent& idle = zpf.Animations[0];
    EXPECT_EQ(idle.Name, "Idle");
    EXPECT_EQ(idle.Kind, 0);
    EXPECT_EQ(idle.RepeatCount, 3);
    // 12 × 10 is the size of the disc picture shown by the first frames.
    EXPECT_EQ(idle.Width, 12);
    EXPECT_EQ(idle.Height, 10);
    EXPECT_EQ(idle.PlacementRule, 14);
    // -20 shows up at the end as ec ff ff ff, its two's complement with the low byte first.
    vz::Bytes params = {0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0xec, 0xff, 0xff, 0xff};
    EXPECT_EQ(idle.PlacementParams, params);
    // The slot names map to indexes: "click" to 3, "double_click" to 14, and "0" to 0. Slots left
    // unnamed hold -1.
    EXPECT_EQ(target(idle.Slots[3]), "Hello");
    EXPECT_EQ(target(idle.Slots[14]), "Step");
    EXPECT_EQ(target(idle.Slots[0]), "Open");
    EXPECT_EQ(idle.Slots[1], -1);
    ASSERT_EQ(idle.Frames.size(), 4u);
    const vz::TZunaFrame& first = idle.Frames[0];
    EXPECT_EQ(first.Duration, 7);
    EXPECT_EQ(target(first.ScriptId), "Step");
    EXPECT_TRUE(first.Transparent);
    ASSERT_EQ(first.Sounds.size(), 2u);
    EXPECT_EQ(first.Sounds[0].Name, "chirp.wav");
    // The sound mode "every" is stored as 2, and a numeric mode is kept. The second frame sound
    // points at entry 1 of the sound list.
    EXPECT_EQ(first.Sounds[0].PlayMode, 2);
    EXPECT_EQ(first.Sounds[1].SoundIndex, 1);
    EXPECT_EQ(first.Sounds[1].Kind, 100);
    EXPECT_EQ(first.Sounds[1].PlayMode, 4);
    EXPECT_EQ(idle.Frames[1].Duration, 9);
    EXPECT_EQ(idle.Frames[1].ScriptId, -1);
    EXPECT_FALSE(idle.Frames[2].Transparent);
    EXPECT_EQ(idle.Frames[3].Kind, vz::kFrameDocument);
    EXPECT_EQ(idle.Frames[3].Document, "https://example.org/");

    const vz::TZunaEvent& walk = zpf.Animations[1];
    EXPECT_EQ(walk.Kind, 7);
    EXPECT_EQ(walk.Subkind, 2);
    EXPECT_EQ(walk.Text, "kept");
    EXPECT_EQ(walk.RepeatCount, 0);
    EXPECT_EQ(walk.PlacementRule, 5);
    EXPECT_TRUE(walk.PlacementParams.empty());
    // key_color #0000ff comes back with its red and blue bytes swapped.
    EXPECT_EQ(walk.Frames[0].TransparentColor, 0xff0000u);  // blue, stored as 0x00BBGGRR

    ASSERT_EQ(zpf.Sounds.size(), 2u);
    EXPECT_EQ(zpf.Sounds[0].Kind, 101);
    EXPECT_EQ(std::string(zpf.Sounds[0].Content.begin(), zpf.Sounds[0].Content.end()), Wave());
    EXPECT_EQ(zpf.Sounds[1].Name, "Tune.MID");

    ASSERT_EQ(zpf.Menus.size(), 2u);
    EXPECT_EQ(zpf.Menus[0].ScriptId, -1);
    // The default menu entry has flags 3, and "enabled": false gives 1.
    EXPECT_EQ(zpf.Menus[0].Flags, 3);
    EXPECT_EQ(zpf.Menus[1].ParentCaption, "Tricks");
    EXPECT_EQ(zpf.Menus[1].Flags, 1);
    EXPECT_EQ(zpf.Menus[1].ScriptId, hello->Id);

    ASSERT_EQ(zpf.PlayLists.size(), 1u);
    // The play-list mode "random" is stored as 1.
    EXPECT_EQ(zpf.PlayLists[0].Mode, 1);
    EXPECT_EQ(zpf.PlayLists[0].Value, 9);
    EXPECT_EQ(zpf.PlayLists[0].Text2, "t");
    EXPECT_EQ(zpf.PlayLists[0].Items, (std::vector<std::string>{"Walk", "Idle"}));

    ASSERT_EQ(zpf.Forms.size(), 1u);
    // FormByName ignores case, so "ask" finds "ASK".
    EXPECT_EQ(zpf.FormByName("ask"), zpf.Forms[0].get());
    // The form definition bytes survive writing and loading unchanged.
    EXPECT_EQ(zpf.Forms[0]->Definition, compiled.model->Forms[0]->Definition);
}

// The four layouts the manifest compiler accepts, as its layout problem text lists them.
INSTANTIATE_TEST_SUITE_P(Layouts, ManifestRoundTrip, ::testing::Values(128, 138, 394, 650));

// A plain TEST_F on the parameterized fixture. It only compiles and never calls GetParam, so it
// only needs the files SetUp writes.
TEST_F(ManifestRoundTrip, ParameterItemsAreStoredWithTheirTags) {
    CompiledPackage c = Compile(kFullManifest);
    auto bytes = [](std::initializer_list<int> list) {
        vz::Bytes out;
        for (int b : list) out.push_back(uint8_t(b));
        return out;
    };
    // Each parameter item is a 4-byte tag followed by its value. For Hello's fourth action,
    // value_of gives ff ff 00 00 and then 02 00 01 00, that is 0x00010002 = 65538. The empty item
    // is the tag 3 alone, and the explicit tag 27 is followed by "x" and a zero byte.
    const auto& hello = c.model->Scripts[0]->Actions;
    // Show Text: template (15), integers (0) 3 and -4, byte (7) 200.
    vz::Bytes expected = bytes({15, 0, 0, 0});
    for (char ch : std::string("Hi <%GREETING%> <%CURRENT_HOUR%>")) expected.push_back(uint8_t(ch));
    // A text value ends with a zero byte.
    expected.push_back(0);
    // Tag 0 before 3 and before -4 (fc ff ff ff), each as four bytes, then tag 7 and the single
    // byte 200.
    for (int b : {0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0xfc, 0xff, 0xff, 0xff, 7, 0, 0, 0, 200})
        expected.push_back(uint8_t(b));
    // For the Set Number Variable action after this, only the first 12 bytes are compared: tag 13,
    // variable id 1 and the formula tag 16. The formula text that follows is left out.
    EXPECT_EQ(hello[0].params, expected);
    // The variable reference (13) holds the variable's id; a formula is tag 16.
    EXPECT_EQ(vz::Bytes(hello[1].params.begin(), hello[1].params.begin() + 12),
              bytes({13, 0, 0, 0, 1, 0, 0, 0, 16, 0, 0, 0}));
    // value_of a built-in variable: tag 65535 with its id (CURRENT_HOUR is
    // the fourth, 65538); an empty item is a tag alone; an explicit tag.
    EXPECT_EQ(hello[3].params,
              bytes({0xff, 0xff, 0, 0, 0x02, 0, 1, 0, 3, 0, 0, 0, 27, 0, 0, 0, 'x', 0}));
    // Run Script and Show Form take ids.
    EXPECT_EQ(c.model->Scripts[1]->Actions[0].params, bytes({0, 0, 0, 0, 1, 0, 0, 0}));
    // Run Script holds tag 0 and Hello's id 1. Show Form holds tag 0 with form id 1, then tag 0
    // with the integer 1.
    EXPECT_EQ(c.model->Scripts[2]->Actions[0].params,
              bytes({0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
}

TEST_F(ManifestRoundTrip, FormDefinitionsReadBackAsTheirControls) {
    CompiledPackage c = Compile(kFullManifest);
    vz::FormDefinition form;
    vz::ReadFormDefinition(c.model->Forms[0]->Definition, form);
    // Five descriptions: the form itself first, then its four controls in manifest order.
    ASSERT_EQ(form.Descriptions.size(), 5u);
    ASSERT_NE(form.FormDescription, nullptr);
    EXPECT_EQ(form.FormDescription->Name, "ASK");
    EXPECT_EQ(form.FormDescription->Width, 200);
    const char* types[] = {"TMyForm", "TMyLabel", "TMyEdit", "TMyButton", "TMyCheckBox"};
    const char* names[] = {"ASK", "Q", "A", "Ok", "C"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_STREQ(form.Descriptions[i]->ClassName(), types[i]);
        EXPECT_EQ(form.Descriptions[i]->Name, names[i]);
    }
    EXPECT_EQ(form.Descriptions[1]->Font.Name, "Arial");
    EXPECT_EQ(form.Descriptions[1]->Font.Size, 12);
    // Font size 12 comes back with Height -16, and bold comes back as style 1.
    EXPECT_EQ(form.Descriptions[1]->Font.Height, -16);
    EXPECT_EQ(form.Descriptions[1]->Font.Style, 1);
    EXPECT_EQ(form.Descriptions[2]->InitialValue, "you");
    EXPECT_EQ(form.Descriptions[4]->Value, "1");  // checked: the checked value
    // Writing the descriptions again gives the same bytes.
    EXPECT_EQ(vz::WriteFormDefinition(form), c.model->Forms[0]->Definition);
}

// The key colour: alpha below 128 is background, every other pixel is shown
// opaque, and the key collides with no shown pixel.
TEST_F(ManifestFiles, KeyColourRules) {
    struct Case {
        const char* name;
        RgbaImage image;
        const char* frameFields;
        bool transparent;
        // Zero here also means that no pixel of the case may be treated as a key match.
        uint32_t expectedKey;  // 0: any colour no shown pixel has
    };
    const uint32_t magenta = 0xffff00ff;
    // Each case compiles a one-frame animation from f.png, which is rewritten for every case in
    // the same folder.
    std::vector<Case> cases = {
        {"alpha edge",
         Picture(4, 1,
                 [](uint32_t x, uint32_t) {
                     // Alpha 0x7f is just below the 128 edge, so it is background. 0x80 and 0xff
                     // are shown, and 0 is background. Magenta is free here, so it becomes the
                     // key.
                     return std::vector<uint32_t>{0x7f102030, 0x80102030, 0xff102030, 0}[x];
                 }),
         "", true, 0xff00ff},
        {"magenta is shown", Picture(2, 1, [&](uint32_t x, uint32_t) { return x ? magenta : 0; }),
         "", true, 0},
        {"named key",
         Picture(3, 1,
                 [](uint32_t x, uint32_t) {
                     // The opaque green pixel equals the named key, so it turns into background
                     // along with the alpha-0 pixel.
                     return std::vector<uint32_t>{0xff0000ff, 0xff00ff00, 0x00123456}[x];
                 }),
         R"(, "key_color": "#00ff00")", true, 0x00ff00},
        {"opaque picture", Picture(2, 2, [](uint32_t, uint32_t) { return 0xff445566u; }), "", false,
         0},
        {"transparency off", Picture(2, 1, [](uint32_t x, uint32_t) { return x ? 0u : kGreen; }),
         R"(, "transparent": false)", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Png("f.png", c.image);
        // The frame's extra fields are spliced in right after the png field.
        CompiledPackage p =
            Compile(std::string(R"({"animations": [{"name": "A", "frames": [{"png": "f.png")") +
                    c.frameFields + "}]}]}");
        const vz::TZunaFrame& f = p.model->Animations[0].Frames[0];
        // The picture as compiled for animation 0, frame 0, with pixels in the same order as the
        // input.
        const zpf::RgbaImage& image = p.pictures[0][0];
        EXPECT_EQ(f.Transparent != 0, c.transparent);
        if (!c.transparent) {
            // Without transparency, every pixel keeps its RGB and gets full alpha.
            for (size_t i = 0; i < image.pixels.size(); ++i)
                EXPECT_EQ(image.pixels[i], 0xff000000u | (c.image.pixels[i] & 0xffffff));
            continue;
        }
        const uint32_t stored = f.TransparentColor;
        // stored is 0x00BBGGRR. Swapping the low and high bytes gives 0xRRGGBB, so a stored
        // 0xff0000 becomes the key 0x0000ff.
        uint32_t key = (stored & 0xff) << 16 | (stored & 0xff00) | stored >> 16;
        if (c.expectedKey) {
            EXPECT_EQ(key, c.expectedKey);
        }
        for (size_t i = 0; i < image.pixels.size(); ++i) {
            uint32_t in = c.image.pixels[i];
            // A pixel is background when its alpha is below 128 or, in the named-key case only,
            // when its RGB equals the key. Background pixels must come out as the key, and shown
            // pixels must keep their colour and differ from it.
            bool background =
                (in >> 24) < 128 || (c.expectedKey == 0x00ff00 && (in & 0xffffff) == key);
            EXPECT_EQ(image.pixels[i], 0xff000000u | (background ? key : in & 0xffffff)) << i;
            if (!background) {
                EXPECT_NE(in & 0xffffff, key);
            }
        }
    }
}

// Frames showing the very same picture store it once.
TEST_F(ManifestFiles, IdenticalPicturesAreStoredOnce) {
    Png("a.png", Disc());
    Png("b.png", Disc());  // another file with the same pixels
    Png("c.png", Picture(12, 10, [](uint32_t, uint32_t) { return kGreen; }));
    CompiledPackage c = Compile(R"({"animations": [
        {"name": "One", "frames": ["a.png", "c.png"]},
        {"name": "Two", "frames": ["b.png", "a.png"]}]})");
    // Pictures are compared by pixels, not by file. b.png and the later a.png both point at shared
    // image 0, while first appearances and the different c.png hold -1.
    zpf::StorePictures(c, 650);
    const auto& stored = c.model->Animations;
    EXPECT_EQ(stored[0].Frames[0].SharedImage, -1);
    EXPECT_EQ(stored[0].Frames[1].SharedImage, -1);
    EXPECT_EQ(stored[1].Frames[0].SharedImage, 0);
    EXPECT_EQ(stored[1].Frames[1].SharedImage, 0);
    vz::Bytes shared = zpf::WriteCompiledPackage(c, 650);
    vz::TZPF zpf;
    zpf.LoadFromBuffer(shared.data(), shared.size());
    ASSERT_EQ(zpf.Animations.size(), 2u);
    // Frames that refer to a shared picture still load as frames of their own.
    EXPECT_EQ(zpf.Animations[1].Frames.size(), 2u);
}

// A case passes when any problem contains its fragment. An empty fragment requires the manifest to
// compile with no problems at all.
TEST_F(ManifestFiles, ProblemsNameTheEntryAndField) {
    Png("a.png", Disc());
    File("empty.mid", "");
    // A zero-length sound file and a folder named like a sound.
    fs::create_directory(dir_ / "folder.wav");
    struct Case {
        const char* manifest;
        const char* problem;
    };
    const Case cases[] = {
        {R"({"layout": 500})", "layout: expected 128, 138, 394 or 650"},
        {R"({"options": {"dragable": true}})", "options.dragable: unknown option"},
        {R"({"scripts": [{"name": "S", "actions": [{"action": "If", "params": ["1"]}, {"action": "Else"}, {"action": "Else"}, {"action": "End If"}]}]})",
         ""},  // two Elses in one If are legal for the runner
        {R"({"scripts": [{"name": "S", "actions": [{"action": "End While"}]}]})",
         "scripts[0] \"S\".actions[0]: End While without a matching While"},
        {R"({"scripts": [{"name": "S", "actions": [{"action": "Break Loop"}]}]})",
         "Break Loop outside a While"},
        {R"({"scripts": [{"name": "S", "actions": [{"code": 3, "flag": 0}]}]})",
         "actions[0].flag: an action with code 10 or less and flag 0 loads as an empty slot"},
        {R"({"scripts": [{"name": "S", "actions": [{"action": "Show Text", "code": 3}]}]})",
         "actions[0].code: code 3 is not the code of \"Show Text\" (2)"},
        {R"({"scripts": [{"name": "S", "actions": [{"code": 116}]}]})",
         "actions[0].code: expected an integer from -1 to 115, got 116"},
        {R"({"scripts": [{"name": "S", "actions": [{"code": 1, "params": [{"integer": 1, "tag": 1}]}]}]})",
         "params[0].tag: tag 1 does not carry integer values"},
        {R"({"scripts": [{"name": "S", "actions": [{"code": 1, "params": [{"integer": 1, "text": "a"}]}]}]})",
         "params[0]: give one value per parameter, not both integer and text"},
        {R"({"scripts": [{"name": "S", "actions": [{"code": 1, "params": [{"sound": "x.wav"}]}]}]})",
         "params[0].sound: unknown sound \"x.wav\" (the manifest has no sounds)"},
        {R"({"scripts": [{"name": "S", "actions": [{"code": 1, "params": [{"animation": "<<RANDOM:Walks>>"}]}]}]})",
         "unknown play list \"Walks\""},
        {R"({"text_table": ["a\u0100b"]})",
         "text_table[0]: the text holds a character beyond U+00FF"},
        {R"({"animations": [{"name": "A", "slots": {"15": "S"}, "frames": ["a.png"]}]})",
         "slots.15: unknown event slot"},
        {R"({"animations": [{"name": "A", "frames": []}]})",
         "an animation needs at least one frame"},
        {R"({"animations": [{"name": "A", "frames": [{"png": "a.png", "document": "x"}]}]})",
         "frames[0].document: a frame shows a picture or opens a document, not both"},
        {R"({"animations": [{"name": "A", "frames": [{"png": "a.png", "sounds": [{"sound": "s"}]}]}]})",
         "frames[0].sounds[0].sound: unknown sound \"s\""},
        {R"({"menus": [{"caption": "A", "parent": "B"}, {"caption": "B", "parent": "A"}]})",
         "menus[0] \"A\".parent: the menu entries' parents form a loop"},
        {R"({"forms": [{"name": "F", "tag": 65537}]})",
         "forms[0] \"F\".tag: a form tag whose low 16 bits are 1"},
        {R"({"forms": [{"name": "F", "controls": [{"type": "slider", "name": "s"}]}]})",
         "controls[0] \"s\".type: unknown control type \"slider\""},
        {R"({"forms": [{"name": "F", "controls": [{"type": "label", "name": "a"}, {"type": "edit", "name": "A"}]}]})",
         "controls[1] \"A\".name: duplicate control name \"A\""},
        {R"({"forms": [{"name": "F", "controls": [{"type": "edit", "name": "a", "caption": "x"}]}]})",
         "controls[0] \"a\".caption: unknown field"},
        {R"({"sounds": [{"file": "a.png"}]})", "sounds[0].file: cannot tell the sound kind"},
        {R"({"variables": [{"name": "N"}]})", "variables[0] \"N\".type: missing"},
        {R"({"sounds": [{"file": "empty.mid"}]})", "sounds[0].file: \"empty.mid\" is empty"},
        {R"({"sounds": [{"file": "folder.wav"}]})", "\"folder.wav\": not a regular file"},
        {R"({"sounds": [{"file": "/dev/zero", "kind": 100}]})", "not a regular file"},
        {R"({"sounds": [{"file": "gone.mid"}]})", "cannot read \"gone.mid\": no such file"},
        {R"({"forms": [{"name": "F", "background": "gone.gif"}]})",
         "forms[0] \"F\".background: cannot read \"gone.gif\""},
        {R"([1, 2])", "expected an object, got a list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.manifest);
        std::vector<std::string> problems = Problems(c.manifest);
        if (!*c.problem) {
            // gtest builds the failure message only when the check fails, so front() is reached
            // only when there are problems.
            EXPECT_TRUE(problems.empty()) << problems.front();
            continue;
        }
        ASSERT_FALSE(problems.empty());
        bool found = false;
        // Matching against every problem makes the order of problems irrelevant.
        for (const auto& p : problems) found |= p.find(c.problem) != std::string::npos;
        EXPECT_TRUE(found) << "got: " << problems.front();
    }
}

TEST_F(ManifestFiles, FormNamesNotInUpperCaseGetAWarning) {
    CompiledPackage c = Compile(R"({"forms": [{"name": "Ask"}, {"name": "TELL"}]})");
    std::vector<std::string> aboutForms;
    for (const auto& w : c.warnings)
        if (w.rfind("forms", 0) == 0) aboutForms.push_back(w);
    ASSERT_EQ(aboutForms.size(), 1u);
    // Only "Ask" is warned about. "TELL" is already upper case.
    EXPECT_NE(aboutForms[0].find("forms[0] \"Ask\".name"), std::string::npos);
}

// The character's name and credits travel in a record of their own: the
// loader gives them back, texts a bundler puts in the program's trailer win,
// blank trailer texts leave them, and a package without the record keeps the
// player's defaults.
TEST_F(ManifestFiles, CharacterDetailsTravelWithThePackage) {
    Png("disc.png", Disc());
    const std::string animations =
        R"("animations": [{"name": "Idle", "frames": ["disc.png"]}], "scripts": [{"name": "S", "actions": []}])";
    CompiledPackage named = Compile(
        R"({"character": {"title": "Bimble", "about": "A small green friend.", "version": "1.2",
                          "author": "Ada", "link": "https://example.org/bimble"}, )" +
        animations + "}");
    // The character record loads in both the oldest and the newest layout.
    for (int layout : {128, 650}) {
        vz::Bytes bytes = zpf::WriteCompiledPackage(named, layout);
        vz::TZPF zpf;
        zpf.LoadFromBuffer(bytes.data(), bytes.size());
        EXPECT_EQ(zpf.Title, "Bimble");
        EXPECT_EQ(zpf.AboutText, "A small green friend.");
        EXPECT_EQ(zpf.CharacterVersion, "1.2");
        EXPECT_EQ(zpf.Author, "Ada");
        EXPECT_EQ(zpf.Link, "https://example.org/bimble");
        EXPECT_EQ(zpf.Scripts.size(), 1u) << "the records after it still load";
        EXPECT_EQ(zpf.Animations.size(), 1u);
    }

    const vz::Bytes compressed = zpf::WriteCompiledPackage(named, 650);
    // 64 bytes of 0x90 placed before the package and its trailer.
    const vz::Bytes player(64, 0x90);
    // Blank trailer texts keep the record's title and about text, while non-blank ones replace
    // them.
    for (const auto& [trailerTitle, trailerAbout, title, about] :
         std::vector<std::array<std::string, 4>>{
             {"", "", "Bimble", "A small green friend."},
             {"Bimble Deluxe", "Bundled.", "Bimble Deluxe", "Bundled."}}) {
        vz::ExeTrailer trailer;
        trailer.title = trailerTitle;
        trailer.aboutText = trailerAbout;
        vz::TZPF zpf;
        zpf.LoadFromExeData(vz::AppendPackage(player, compressed, trailer));
        EXPECT_EQ(zpf.Title, title);
        EXPECT_EQ(zpf.AboutText, about);
    }

    CompiledPackage unnamed = Compile("{" + animations + "}");
    vz::Bytes bytes = zpf::WriteCompiledPackage(unnamed, 650);
    vz::TZPF zpf;
    zpf.LoadFromBuffer(bytes.data(), bytes.size());
    // Without the record, the player's default title stays and HasCharacterRecord is false.
    EXPECT_EQ(zpf.Title, "Screen Zuna Viewer");
    EXPECT_FALSE(zpf.HasCharacterRecord);

    // The blank title and the unknown field "colour" give the two problems, and the first one
    // names "character".
    const auto problems = Problems(R"({"character": {"title": " ", "colour": 3}})");
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("character"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(ManifestFiles, HostileInputEndsInAProblemWithItsPlace) {
    // A frame whose picture is a FIFO: opening it to read would wait for ever.
    ASSERT_EQ(::mkfifo((dir_ / "pipe.png").c_str(), 0600), 0);
    // Deep nesting before a further key of the same object: copying such a
    // value when the object grows recursed once per level.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The FIFO must be reported as not a regular file rather than opened, and the deep value runs
    // far past kMaxJsonDepth.
    struct Case {
        std::string manifest;
        std::string problem;
    };
    // `{"layout": ` takes columns 1 to 11, so the k-th bracket sits at column 11 + k. The first
    // line of "1e400" has two spaces, "layout" in quotes, a colon and a space, which puts the
    // digit at column 13. "[}" leaves the array open.
    const Case cases[] = {
        {R"({"animations": [{"name": "A", "frames": ["pipe.png"]}]})",
         "frames[0].png: cannot read PNG \"pipe.png\": not a regular file"},
        {"{\"layout\": " + deep + ", \"options\": {}}",
         "line 1, column " + std::to_string(11 + zpf::kMaxJsonDepth) + ": nested too deeply"},
        {"{\n  \"layout\": 1e400}", "line 2, column 13: not valid JSON: number overflow"},
        {"{\"layout\": [}", "not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.manifest.substr(0, 80));
        std::vector<std::string> problems = Problems(c.manifest);
        ASSERT_FALSE(problems.empty());
        // Only the first problem is checked, because each of these inputs stops the compile at one
        // place.
        EXPECT_NE(problems.front().find(c.problem), std::string::npos) << "got: " << problems.front();
    }
}

}  // namespace
