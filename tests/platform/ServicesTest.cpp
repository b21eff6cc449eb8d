// Wave output, HTTP, instance messages, shell and menus of the simulated desktop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/SimPlatform.h"

namespace vz::sim {
namespace {

// A WAVE image: 8000 bytes per second, `dataBytes` of silence.
std::vector<uint8_t> Wave(uint32_t dataBytes, uint32_t byteRate = 8000) {
    // The header is written little-endian: a 12-byte RIFF part, a 24-byte fmt chunk and an 8-byte
    // data chunk header. Samples therefore start at byte 44, and the RIFF size field is 36 +
    // dataBytes.
    std::vector<uint8_t> w;
    auto u32 = [&w](uint32_t v) {
        // Writes the lowest byte first.
        for (int i = 0; i < 4; ++i) w.push_back(uint8_t(v >> (8 * i)));
    };
    auto tag = [&w](const char* t) {
        for (int i = 0; i < 4; ++i) w.push_back(uint8_t(t[i]));
    };
    tag("RIFF");
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    // The fmt chunk body is 16 bytes long.
    u32(16);
    u32(0x00010001);  // PCM, mono
    u32(byteRate);    // sample rate
    u32(byteRate);    // byte rate
    u32(0x00080001);  // block align 1, 8 bits
    tag("data");
    u32(dataBytes);
    // 0x80 is the midpoint of unsigned 8-bit PCM, i.e. silence.
    w.resize(w.size() + dataBytes, 0x80);
    return w;
}

HttpRequest Request(const std::string& url) {
    HttpRequest r;
    r.url = url;
    return r;
}

TEST(SimAudio, OneSoundAtATimeForTheLengthItsHeaderGives) {
    SimPlatform sim;
    IAudioOutput& audio = *sim.Get().audio;
    std::vector<uint8_t> half = Wave(4000), loop = Wave(800);
    // 4000 data bytes at 8000 bytes per second last 500 ms.
    EXPECT_EQ(WaveDurationMs(half.data(), half.size()), 500);
    EXPECT_TRUE(audio.PlayWave(half.data(), half.size(), false));
    sim.Clock().AdvanceTo(499);
    EXPECT_TRUE(audio.IsPlaying());
    sim.Clock().AdvanceTo(500);
    // The sound is still playing at 499 and has stopped at exactly 500.
    EXPECT_FALSE(audio.IsPlaying());

    EXPECT_TRUE(audio.PlayWave(loop.data(), loop.size(), true));
    sim.Clock().AdvanceTo(10000);
    EXPECT_TRUE(audio.IsPlaying());                                // looped until stopped
    EXPECT_TRUE(audio.PlayWave(half.data(), half.size(), false));  // replaces the loop
    sim.Clock().AdvanceTo(10500);
    EXPECT_FALSE(audio.IsPlaying());
    audio.PlayWave(loop.data(), loop.size(), true);
    audio.Stop();
    EXPECT_FALSE(audio.IsPlaying());
    // History holds the four PlayWave calls; Stop adds none.
    EXPECT_EQ(sim.Audio().History().size(), 4u);
}

TEST(SimAudio, RefusesWhatIsNotAPlayableWave) {
    SimPlatform sim;
    IAudioOutput& audio = *sim.Get().audio;
    std::vector<uint8_t> good = Wave(100);
    // 36 bytes keep the RIFF header and fmt chunk but end before the data chunk.
    std::vector<uint8_t> noData(good.begin(), good.begin() + 36);  // header cut before "data"
    // A byte rate of 0 gives no duration, so playback is refused.
    std::vector<uint8_t> noRate = Wave(100, 0);
    std::vector<uint8_t> garbage(64, 0x41);
    for (const auto* bad : {&noData, &noRate, &garbage})
        EXPECT_FALSE(audio.PlayWave(bad->data(), bad->size(), false));
    EXPECT_FALSE(audio.PlayWave(nullptr, 0, false));
    // A data chunk claiming more than the image holds plays what is there.
    std::vector<uint8_t> shortData(good.begin(), good.begin() + 44 + 40);
    // The 84-byte image holds 40 data bytes: 40 / 8000 s = 5 ms.
    EXPECT_EQ(WaveDurationMs(shortData.data(), shortData.size()), 5);
    // A chunk length that runs past the end ends the search.
    std::vector<uint8_t> huge = good;
    // Bytes 16 to 19 are the fmt chunk's length; 0xFFFFFFFF runs far past the image.
    huge[16] = huge[17] = huge[18] = huge[19] = 0xFF;
    EXPECT_FALSE(WaveDurationMs(huge.data(), huge.size()));

    sim.Audio().SetDeviceCount(0);
    EXPECT_FALSE(audio.PlayWave(good.data(), good.size(), false));
    EXPECT_FALSE(audio.IsPlaying());
    // With no devices, playback is refused, nothing plays and the count reads 0.
    EXPECT_EQ(audio.DeviceCount(), 0);
}

TEST(SimHttp, TransferRunsOverVirtualTimeWhileTheLoopKeepsGoing) {
    SimPlatform sim;
    // The body arrives as three chunks. onData sees them in order, and the response joins them as
    // "abcde".
    sim.Http().AddRoute("http://x/doc", {200, "OK", {"ab", "cd", "e"}, 50, ""});
    auto clock100 = sim.Get().timers->CreateRepeatingTimer();
    std::vector<std::string> seen;
    clock100->SetOnTimer([&] { seen.push_back("tick@" + std::to_string(sim.Clock().NowMs())); });
    clock100->SetInterval(100);
    clock100->SetEnabled(true);

    HttpRequest req;
    req.url = "http://x/doc";
    req.headers = {{"Accept", "*/*"}};
    req.proxyHost = "proxy";
    HttpProgress progress;
    progress.onBegin = [&] { seen.push_back("begin"); };
    progress.onData = [&](const std::string& c) { seen.push_back("data:" + c); };
    progress.onEnd = [&] { seen.push_back("end"); };
    // Get returns only when the transfer ends, but virtual time runs meanwhile. The repeating
    // timer fires inside it, and the clock reads 200 afterwards.
    HttpResponse r = sim.Get().http->Get(req, progress);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "abcde");
    // The tick was armed before the transfer, so at 100 it runs first.
    EXPECT_EQ(seen, (std::vector<std::string>{"begin", "tick@100", "data:ab", "data:cd", "data:e",
                                              "end"}));
    EXPECT_EQ(sim.Clock().NowMs(), 200);
    ASSERT_EQ(sim.Http().Requests().size(), 1u);
    // The recorded request keeps the proxy host it was given.
    EXPECT_EQ(sim.Http().Requests()[0].proxyHost, "proxy");

    HttpResponse missing = sim.Get().http->Get(Request("http://x/none"), {});
    // A URL with no route answers 404 Not Found.
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.reason, "Not Found");

    sim.Http().AddRoute("http://down/", {0, "", {}, 5, "connection refused"});
    HttpResponse down = sim.Get().http->Get(Request("http://down/"), progress);
    EXPECT_EQ(down.status, 0);
    // A route carrying an error text yields status 0 and that text instead of a response.
    EXPECT_EQ(down.error, "connection refused");
}

TEST(SimHttp, TransferCutByTheEndOfTheRunReportsAnError) {
    SimPlatform sim;
    // The horizon at 30 ends the run before the transfer can finish.
    sim.Clock().SetHorizon(30);
    sim.Http().AddRoute("http://slow/", {200, "OK", {"a", "b"}, 20, ""});
    std::string body;
    HttpProgress progress;
    progress.onData = [&](const std::string& c) { body += c; };
    HttpResponse r = sim.Get().http->Get(Request("http://slow/"), progress);
    EXPECT_EQ(r.error, "interrupted");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(sim.Clock().PendingCount(), 0u);  // nothing left behind to call into
    sim.Clock().SetHorizon(INT64_MAX);
    sim.Clock().AdvanceTo(1000);
    // Advancing well past the old horizon delivers no chunk; the body stays empty.
    EXPECT_EQ(body, "");
}

TEST(SimInstances, CopiesFindEachOtherByTitleAndMessagesArriveLater) {
    SimPlatform main, companion;
    // The companion joins the main hub, so titles and messages are shared between the two
    // simulated processes.
    companion.Instances().UseHub(main.Hub());
    std::vector<std::string> got;
    companion.Get().instances->SetHandler([&](int32_t code, int32_t param) {
        got.push_back(std::to_string(code) + "/" + std::to_string(param));
    });
    companion.Get().instances->Listen("KESH_ZEZED0");
    main.Get().instances->Listen("Cat");

    EXPECT_TRUE(main.Get().instances->Exists("KESH_ZEZED0"));
    // Posting to a title nobody listens on fails at once.
    EXPECT_FALSE(main.Get().instances->Post("KESH_ZEZED1", 130, 130));
    EXPECT_TRUE(main.Get().instances->Post("KESH_ZEZED0", 130, 130));
    EXPECT_TRUE(got.empty());  // posted, not sent
    // Delivery happens when the receiver's clock runs, even for zero time.
    companion.Clock().AdvanceBy(0);
    EXPECT_EQ(got, std::vector<std::string>{"130/130"});

    std::vector<int32_t> peer;
    // AddPeer registers a bare handler under a title, without a second platform.
    main.Hub().AddPeer("Parent", [&](int32_t code, int32_t) { peer.push_back(code); });
    EXPECT_TRUE(companion.Get().instances->Post("Parent", 129, 4));
    companion.Clock().AdvanceBy(0);
    EXPECT_EQ(peer, std::vector<int32_t>{129});

    companion.Get().instances->Listen("KESH_ZEZED5");  // renamed
    // Listening under a new title drops the old one from the hub.
    EXPECT_FALSE(main.Get().instances->Exists("KESH_ZEZED0"));
}

TEST(SimServices, ShellStartupEntriesMenusAndTrayAreRecorded) {
    SimPlatform sim;
    sim.Trace().KeepLines(true);
    Platform& p = sim.Get();
    p.shell->Open("http://example.org/", "");
    p.shell->Open("/usr/bin/vezozadore", "\"a.zpf\" -ve0");
    ASSERT_EQ(sim.Shell().Requests().size(), 2u);
    EXPECT_EQ(sim.Shell().Requests()[1].params, "\"a.zpf\" -ve0");

    // No entry yet, so the optional is empty.
    EXPECT_FALSE(p.shell->StartupEntry("Cat"));
    EXPECT_TRUE(p.shell->SetStartupEntry("Cat", "/usr/bin/vezozadore"));
    EXPECT_EQ(*p.shell->StartupEntry("Cat"), "/usr/bin/vezozadore");
    EXPECT_TRUE(p.shell->SetStartupEntry("Cat", ""));
    // Setting an empty path removes the entry.
    EXPECT_FALSE(p.shell->StartupEntry("Cat"));
    sim.Shell().SetStartupWritable(false);
    // Writes are refused once the startup store is not writable.
    EXPECT_FALSE(p.shell->SetStartupEntry("Cat", "/x"));

    auto item = [](int32_t id, const char* caption, bool checked = false, bool enabled = true,
                   bool visible = true) {
        MenuItem m;
        m.id = id;
        m.caption = caption;
        m.checked = checked;
        m.enabled = enabled;
        m.visible = visible;
        return m;
    };
    MenuModel menu;
    menu.items = {item(1, "Hide"), item(2, "-"), item(3, "Secret", false, true, false),
                  item(4, "More")};
    menu.items[3].children = {item(5, "Sub", true, false)};
    // FindMenuItem searches nested children as well as top-level items.
    EXPECT_EQ(FindMenuItem(menu, 5)->caption, "Sub");
    EXPECT_EQ(FindMenuItem(menu, 9), nullptr);
    sim.Menus().QueueChoice(5);
    EXPECT_EQ(p.menus->PopupMenu(menu, {10, 20}), 5);
    // One queued choice answers one popup; with the queue empty, PopupMenu returns -1.
    EXPECT_EQ(p.menus->PopupMenu(menu, {10, 20}), -1);
    auto tray = p.menus->CreateTrayIcon();
    int32_t chosen = 0;
    tray->SetHint("Cat");
    tray->SetMenu(&menu, [&](int32_t id) { chosen = id; });
    tray->Show();
    // Choose invokes the handler given to SetMenu with the chosen id.
    static_cast<SimTrayIcon*>(tray.get())->Choose(1);
    EXPECT_EQ(chosen, 1);

    const auto& lines = sim.Trace().Lines();
    // The first trace line is the first Open, at virtual time 0.
    EXPECT_EQ(lines[0], R"({"t":0,"ev":"open","target":"http://example.org/","params":""})");
    std::string popup;
    for (const std::string& l : lines)
        if (l.find("\"popup\"") != std::string::npos) popup = l;
    // This is the last popup line. The invisible Secret item is left out, and the "-" item is
    // written as a bare string. The submenu sits under "items", and the choice is -1.
    EXPECT_EQ(popup,
              R"({"t":0,"ev":"popup","x":10,"y":20,"items":[{"caption":"Hide","checked":false,)"
              R"("enabled":true},"-",{"caption":"More","checked":false,"enabled":true,"items":)"
              R"([{"caption":"Sub","checked":true,"enabled":false}]}],"chosen":-1})");
    // Showing the tray icon traces its visibility and hint.
    EXPECT_EQ(lines.back(), R"({"t":0,"ev":"tray","visible":true,"hint":"Cat"})");
}

TEST(SimServices, SyntheticInputReachesTheDesktop) {
    SimPlatform sim;
    Platform& p = sim.Get();
    class Keys : public IWindowHandler {
    public:
        std::vector<int32_t> down;
        int presses = 0;
        void OnKeyDown(int32_t vk) override { down.push_back(vk); }
        void OnMousePress(const MouseEvent&) override { ++presses; }
    } keys;
    auto win = p.windows->CreateWindow({"character"});
    win->SetHandler(&keys);
    win->Resize(20, 20);
    win->Show();
    win->BringToFront();
    // The scan code for 65 is 0x1E, the value KeyUp is given literally. The key event reaches the
    // handler of the front window.
    p.input->KeyDown(65, p.input->ScanCodeFor(65));
    p.input->KeyUp(65, 0x1E);
    p.input->SetCursorPos({5, 5});
    p.input->MouseButtonEvent(MouseButton::Left, true);
    p.input->MouseButtonEvent(MouseButton::Left, false);
    EXPECT_EQ(keys.down, std::vector<int32_t>{65});
    EXPECT_EQ(keys.presses, 1);
    // The synthetic cursor position is what the desktop reports back.
    EXPECT_EQ(p.desktop->CursorPos(), (Point{5, 5}));

    EXPECT_EQ(p.input->ScanCodeFor('A'), 0x1E);
    EXPECT_EQ(p.input->ScanCodeFor(0x10), 42);  // Shift
    // A code with no key gives scan code 0.
    EXPECT_EQ(p.input->ScanCodeFor(0x131), 0);  // no such key
    struct CharCase {
        uint8_t c;
        int32_t vk;
        uint8_t shift;
    };
    // Each character maps to a virtual key plus shift state. 'a' and 'A' share key 'A', with shift
    // only for the capital; '&' is Shift with '7'.
    for (CharCase k : {CharCase{'a', 'A', 0},
                       {'A', 'A', 1},
                       {'7', '7', 0},
                       {'&', '7', 1},
                       {'?', 0xBF, 1},
                       {' ', 0x20, 0}}) {
        std::optional<KeyStroke> s = p.input->KeyForCharacter(k.c);
        ASSERT_TRUE(s) << k.c;
        EXPECT_EQ(s->virtualKey, k.vk) << k.c;
        EXPECT_EQ(s->shiftState, k.shift) << k.c;
    }
    // Neither byte 0xE9 nor byte 0 has a key.
    EXPECT_FALSE(p.input->KeyForCharacter(0xE9));
    EXPECT_FALSE(p.input->KeyForCharacter(0));
}

}  // namespace
}  // namespace vz::sim

namespace vz::sim {
namespace {

TEST(SimApplication, MinimisingTakesEveryVisibleWindowAlong) {
    SimPlatform sim;
    sim.Trace().KeepLines(true);
    // Muting drops every win_minimize line from the trace, which the loop at the end checks.
    sim.Trace().Mute("win_minimize");
    Platform& p = sim.Get();
    auto shown = p.windows->CreateWindow({"character"});
    auto hidden = p.windows->CreateWindow({"balloon"});
    shown->Show();
    std::vector<bool> states;
    p.application->SetStateHandler([&](bool minimized) { states.push_back(minimized); });
    p.application->Minimize();
    p.application->Minimize();  // already minimised: nothing more
    EXPECT_TRUE(shown->IsMinimized());
    // Only visible windows are minimised; the hidden one is left as it was.
    EXPECT_FALSE(hidden->IsMinimized());
    p.application->Restore();
    EXPECT_FALSE(shown->IsMinimized());
    // The state handler runs once per actual change: the repeated Minimize added nothing.
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    for (const std::string& line : sim.Trace().Lines())
        EXPECT_EQ(line.find("win_minimize"), std::string::npos);
}

}  // namespace
}  // namespace vz::sim
