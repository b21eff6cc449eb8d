// The backend's services that need no window: settings on an INI file,
// autostart entries, instance sockets, the single-copy lock, wave output,
// texts in the package code page, the proxy address and real-font text.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>

#include "QtTestSupport.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtText.h"

namespace vz::qt {
namespace {

using test::Pump;
using test::WaitFor;

// Every byte from 1 to 255 must survive the trip to Unicode and back, including the bytes in the
// 0x80 block that have no character of their own, so the conversion cannot be lossy for any
// non-zero byte.
TEST(QtTextTest, Windows1252RoundTripsAndMapsItsHighRange) {
    std::string all;
    for (int c = 1; c < 256; ++c) all.push_back(char(c));
    EXPECT_EQ(ToCp1252(FromCp1252(all)), all);
    // Bytes in the 0x80 block become multi-byte UTF-8 sequences, while a Latin-1 byte becomes its
    // own code point.
    EXPECT_EQ(FromCp1252("\x80\x93\x94\xE9"), QString::fromUtf8("\xE2\x82\xAC\xE2\x80\x9C\xE2\x80\x9D\xC3\xA9"));
    // A character the code page cannot hold comes back as a single '?', while the space and the
    // characters it can hold keep their places.
    EXPECT_EQ(ToCp1252(QString::fromUtf8("\xE2\x82\xAC \xE4\xB8\xAD")), "\x80 ?");
}

// Key paths are backslash-separated, matched without regard to case, and a value's name is matched
// the same way.
TEST(QtSettingsStoreTest, KeysIgnoreCaseTextsKeepTheirBytesAndSurviveReopening) {
    QTemporaryDir dir;
    std::string ini = dir.filePath("settings.ini").toStdString();
    {
        QtSettingsStore s(ini);
        EXPECT_FALSE(s.KeyExists("Software\\Maker"));
        s.WriteValue("Software\\Maker\\Forms", "Left", int32_t(-42));
        // Different case, a doubled backslash and a trailing backslash all name the same key as
        // the write above, so empty components are dropped. The text carries a high byte, a slash,
        // a percent sign, a backslash and quotes, which must come back unchanged.
        s.WriteValue("SOFTWARE\\maker\\\\forms\\", "Name", std::string("caf\xE9 / 100% \\ \"q\""));
        EXPECT_TRUE(s.KeyExists("software\\MAKER"));  // created above the value too
        EXPECT_EQ(s.ReadValue("software\\maker\\forms", "LEFT"), SettingValue(int32_t(-42)));
        // A value of the other type under the same name replaces it.
        s.WriteValue("Software\\Maker\\Forms", "left", std::string("-42"));
        // The value written under "left" replaced the integer stored as "Left": both the name and
        // the type changed, but only one value remains.
        EXPECT_EQ(s.ReadValue("Software\\Maker\\Forms", "Left"), SettingValue(std::string("-42")));
        EXPECT_FALSE(s.ReadValue("Software\\Maker\\Forms", "Missing"));
        EXPECT_FALSE(s.ReadValue("Software\\Nobody", "Left"));
        EXPECT_FALSE(s.KeyExists("Software\\Nobody"));  // reading never creates
    }
    // A second store on the same INI file reads what the first one wrote once it was destroyed at
    // the end of the block.
    QtSettingsStore again(ini);
    EXPECT_EQ(again.ReadValue("Software\\Maker\\Forms", "name"),
              SettingValue(std::string("caf\xE9 / 100% \\ \"q\"")));
    // A slash inside a component is part of its name, not a new level.
    again.WriteValue("A/B", "v", int32_t(1));
    EXPECT_FALSE(again.KeyExists("A"));
    EXPECT_TRUE(again.KeyExists("a/b"));

    // Deleting under a key that does not exist reports failure, while deleting a missing value
    // under an existing key reports success.
    EXPECT_FALSE(again.DeleteValue("Software\\Nobody", "x"));
    EXPECT_TRUE(again.DeleteValue("Software\\Maker\\Forms", "never there"));
    EXPECT_TRUE(again.DeleteValue("Software\\Maker\\Forms", "Name"));
    EXPECT_FALSE(again.ReadValue("Software\\Maker\\Forms", "Name"));
    EXPECT_TRUE(again.KeyExists("Software\\Maker\\Forms"));  // the key outlives its values
}

TEST(QtSettingsStoreTest, AnUnwritableFileIsReportedAsAnError) {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("locked");
    // Read and execute only, so the INI file cannot be created inside the folder.
    QFile::setPermissions(dir.filePath("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Permission bits do not bind the superuser, so the error case cannot be produced there.
    if (QFileInfo(dir.filePath("locked")).isWritable()) GTEST_SKIP() << "running as root";
    QtSettingsStore s(dir.filePath("locked/settings.ini").toStdString());
    EXPECT_THROW(s.WriteValue("K", "v", int32_t(1)), ESettingsError);
}

TEST(QtShellTest, StartupEntryIsAnAutostartFileThatReadsBackExactly) {
    QTemporaryDir dir;
    QtShell shell(dir.filePath("autostart").toStdString());
    // Spaces, double quotes, a dollar sign, backticks, a percent sign and a backslash must all be
    // escaped in the entry's Exec line and must read back unchanged.
    const std::string program = "/opt/My Chars/vezo \"x\" $HOME `y` 100%\\z";
    EXPECT_FALSE(shell.StartupEntry("Bimble"));
    ASSERT_TRUE(shell.SetStartupEntry("Bimble", program));
    EXPECT_EQ(shell.StartupEntry("Bimble"), program);

    QFile file(dir.filePath("autostart/Bimble.desktop"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_TRUE(text.contains(
        "\nExec=\"/opt/My Chars/vezo \\\\\"x\\\\\" \\\\$HOME \\\\`y\\\\` 100%%\\\\\\\\z\"\n"))
        << text.toStdString();

    // An empty program removes the entry file instead of writing an empty one.
    ASSERT_TRUE(shell.SetStartupEntry("Bimble", ""));
    EXPECT_FALSE(QFile::exists(dir.filePath("autostart/Bimble.desktop")));
    EXPECT_FALSE(shell.StartupEntry("Bimble"));
    // Removing an entry that is already gone still reports success.
    EXPECT_TRUE(shell.SetStartupEntry("Bimble", ""));  // removing what is not there
}

TEST(QtShellTest, TitlesNeverLeadOutsideTheAutostartFolder) {
    QTemporaryDir dir;
    std::string folder = dir.filePath("autostart").toStdString();
    QtShell shell(folder);
    // Parent references, absolute paths, both separators, an empty name and a newline must each
    // map to a plain file directly inside the folder.
    for (const std::string name : {"../../evil", "/etc/passwd", "..", "a\\b/c", "", "\n"}) {
        std::string path = shell.EntryPath(name);
        EXPECT_EQ(path.rfind(folder + "/", 0), 0u) << name;
        // No slash after the folder's own means the file lies directly in the folder, not in a
        // subfolder.
        EXPECT_EQ(path.find('/', folder.size() + 1), std::string::npos) << name;
        // No "/." means the file name cannot be hidden, "." or "..".
        EXPECT_EQ(path.find("/.", folder.size()), std::string::npos) << name;
        ASSERT_TRUE(shell.SetStartupEntry(name, "/bin/true")) << name;
    }
    // The temporary folder holds nothing but the autostart folder, so none of the names wrote a
    // file anywhere else.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"autostart"});
}

// A stand-in for a desktop's screen-saver settings on a private PATH: it
// notes how it was started.
TEST(QtShellTest, ScreenSaverSettingsOpenWhenTheDesktopHasThem) {
    QTemporaryDir dir;
    QByteArray path = qgetenv("PATH");
    QtShell shell(dir.filePath("autostart").toStdString());

    // With only the empty temporary folder on PATH, no settings program can be found, so the call
    // must report false.
    qputenv("PATH", dir.path().toUtf8());
    EXPECT_FALSE(shell.OpenScreenSaverSettings("/opt/pal/PAL.SCR"));

    QString started = dir.filePath("started");
    QFile settings(dir.filePath("cinnamon-settings"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // The script writes the arguments it was started with into the note file.
    settings.write(("#!/bin/sh\necho \"$@\" > '" + started + "'\n").toUtf8());
    settings.close();
    settings.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(shell.OpenScreenSaverSettings("/opt/pal/PAL.SCR"));
    // PATH is restored before the wait, so later tests search the usual folders again.
    qputenv("PATH", path);
    // The program runs separately from the test, so its note appears some time after the call
    // returns.
    ASSERT_TRUE(WaitFor([&] { return QFile(started).size() > 0; }));
    QFile note(started);
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    // The program is started with "screensaver" alone; the .SCR path is not passed to it.
    EXPECT_EQ(note.readAll().trimmed(), "screensaver");
}

TEST(QtInstancesTest, CopiesFindEachOtherByTitleAndExchangeMessages) {
    QtInstanceChannel main, companion;
    std::vector<std::pair<int32_t, int32_t>> got;
    companion.SetHandler([&](int32_t code, int32_t param) { got.push_back({code, param}); });
    // Before any channel listens under the title, it does not exist and posting to it fails.
    EXPECT_FALSE(main.Exists("KESH_ZEZED0"));
    EXPECT_FALSE(main.Post("KESH_ZEZED0", 130, 130));
    companion.Listen("KESH_ZEZED0");
    EXPECT_TRUE(main.Exists("KESH_ZEZED0"));
    EXPECT_TRUE(main.Post("KESH_ZEZED0", 128, 3));
    EXPECT_TRUE(main.Post("KESH_ZEZED0", 129, -1));
    // Messages are delivered through the event loop, in the order they were posted, with negative
    // parameters intact.
    ASSERT_TRUE(WaitFor([&] { return got.size() == 2; }));
    EXPECT_EQ(got[0], (std::pair<int32_t, int32_t>{128, 3}));
    EXPECT_EQ(got[1], (std::pair<int32_t, int32_t>{129, -1}));

    // A rename answers to the new title only.
    companion.Listen("Bimble \xE9 with a long title that names nobody else at all, really");
    // The old title no longer answers once the companion listens under the new one.
    EXPECT_FALSE(main.Exists("KESH_ZEZED0"));
    EXPECT_TRUE(main.Post("Bimble \xE9 with a long title that names nobody else at all, really",
                          130, 130));
    ASSERT_TRUE(WaitFor([&] { return got.size() == 3; }));
}

TEST(QtInstancesTest, ASocketLeftByACrashedCopyIsTakenOver) {
    // The socket path is derived from the title alone, so a stale file can be placed where a
    // listener would go.
    std::string path = QtInstanceChannel::SocketPath("Crashed");
    QFile stale(QString::fromStdString(path));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));  // a file nobody listens on
    stale.close();
    QtInstanceChannel fresh, peer;
    int got = 0;
    fresh.SetHandler([&](int32_t, int32_t) { ++got; });
    // Listen must replace the leftover file; otherwise the post below would find no listener.
    fresh.Listen("Crashed");
    EXPECT_TRUE(peer.Post("Crashed", 130, 130));
    EXPECT_TRUE(WaitFor([&] { return got == 1; }));
}

TEST(SingleInstanceLockTest, OnlyOneHolderUntilItEnds) {
    auto first = std::make_unique<SingleInstanceLock>("test-saver");
    SingleInstanceLock second("test-saver");
    EXPECT_TRUE(first->Acquire());
    EXPECT_FALSE(second.Acquire());
    // Destroying the holder frees the lock, and a copy that failed earlier can then take it.
    first.reset();
    EXPECT_TRUE(second.Acquire());
}

std::vector<uint8_t> Wave(uint32_t samples) {
    // 8 kHz mono 16-bit PCM.
    std::vector<uint8_t> w;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) w.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        w.push_back(uint8_t(v));
        w.push_back(uint8_t(v >> 8));
    };
    w.insert(w.end(), {'R', 'I', 'F', 'F'});
    // RIFF size is 36 + data bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for the data header.
    // For 400 samples it is 36 + 800 = 836.
    u32(36 + samples * 2);
    w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    // Format 1 is PCM, followed by one channel.
    u16(1);
    u16(1);
    u32(8000);
    // Byte rate is 8000 samples × 2 bytes = 16000, and the block is 2 bytes of 16 bits.
    u32(16000);
    u16(2);
    u16(16);
    w.insert(w.end(), {'d', 'a', 't', 'a'});
    u32(samples * 2);
    // A sawtooth of 40 samples, 200 Hz at 8 kHz, rising in steps of 800 to 31200, which stays
    // inside the positive 16-bit range.
    for (uint32_t i = 0; i < samples; ++i) u16(uint16_t((i % 40) * 800));
    return w;
}

TEST(QtAudioTest, OneSoundAtATimeLoopedOrNot) {
    QtAudio audio;
    if (audio.DeviceCount() == 0) GTEST_SKIP() << "no audio output";
    std::vector<uint8_t> shortWave = Wave(400);  // 50 ms
    // Starts like a wave but is cut off before any chunk, so it must be rejected.
    std::vector<uint8_t> junk = {'R', 'I', 'F', 'F', 1, 2, 3};
    EXPECT_FALSE(audio.PlayWave(junk.data(), junk.size(), false));
    EXPECT_FALSE(audio.PlayWave(nullptr, 0, false));

    ASSERT_TRUE(audio.PlayWave(shortWave.data(), shortWave.size(), false));
    EXPECT_TRUE(audio.IsPlaying());
    EXPECT_TRUE(WaitFor([&] { return !audio.IsPlaying(); }, 2000));

    ASSERT_TRUE(audio.PlayWave(shortWave.data(), shortWave.size(), true));
    Pump(300);  // six lengths of the sound
    EXPECT_TRUE(audio.IsPlaying());
    audio.Stop();
    EXPECT_FALSE(audio.IsPlaying());

    // Quiet for a while: the device is given back (an open one keeps the
    // audio thread running), and the next sound opens it again.
    EXPECT_TRUE(audio.DeviceOpen());
    // The device closes itself after kQuietCloseMs of silence; the extra two seconds allow for a
    // slow machine.
    EXPECT_TRUE(WaitFor([&] { return !audio.DeviceOpen(); }, QtAudio::kQuietCloseMs + 2000));
    ASSERT_TRUE(audio.PlayWave(shortWave.data(), shortWave.size(), true));
    EXPECT_TRUE(audio.DeviceOpen());
    Pump(QtAudio::kQuietCloseMs + 500);  // a looping sound keeps it
    EXPECT_TRUE(audio.DeviceOpen());
    EXPECT_TRUE(audio.IsPlaying());
    audio.Stop();

    // Sound output must not take over the signals that end the player.
    for (int sig : {SIGTERM, SIGINT}) {
        struct sigaction action {};
        sigaction(sig, nullptr, &action);
        // Both signals must still carry their default handler after audio was used.
        EXPECT_EQ(action.sa_handler, SIG_DFL) << sig;
    }
}

TEST(QtSystemTest, ProxyAddressesAndFolders) {
    struct Case {
        const char* address;
        const char* host;
        const char* port;
    };
    // Credentials and a trailing slash are dropped, an address without a scheme is taken as the
    // host, an IPv6 host keeps its brackets, and a missing port stays empty.
    for (const Case& c : {Case{"http://proxy.lan:3128/", "proxy.lan", "3128"},
                          Case{"http://user:pw@cache:8080", "cache", "8080"},
                          Case{"cache.example", "cache.example", ""},
                          Case{"http://[::1]", "[::1]", ""}}) {
        ProxySetting p = ParseProxyAddress(c.address);
        EXPECT_EQ(p.host, c.host) << c.address;
        EXPECT_EQ(p.port, c.port) << c.address;
    }
    // The desktop's variables, the lower-case ones first.
    setenv("http_proxy", "http://cache.lan:3128", 1);
    setenv("NO_PROXY", "upper.lan", 1);
    setenv("no_proxy", "wiki.lan, 10.0.0.0/8", 1);
    ProxySetting desktop = QtSystemInfo().Proxy();
    EXPECT_EQ(desktop.host, "cache.lan");
    EXPECT_EQ(desktop.port, "3128");
    EXPECT_EQ(desktop.noProxy, "wiki.lan, 10.0.0.0/8");
    unsetenv("no_proxy");
    // With the lower-case variable gone, the upper-case one is used.
    EXPECT_EQ(QtSystemInfo().Proxy().noProxy, "upper.lan");
    unsetenv("NO_PROXY");
    unsetenv("http_proxy");
    // With neither variable set, the exclusion list is empty.
    EXPECT_EQ(QtSystemInfo().Proxy().noProxy, "");
    QtFolders folders;
    EXPECT_TRUE(QDir(QString::fromStdString(folders.TempFolder())).exists());
    // The path is that of the running test program, whose name contains tests_qt.
    EXPECT_NE(folders.ExecutablePath().find("tests_qt"), std::string::npos);
}

TEST(QtPainterTest, TextDrawsOpaqueInTheFontColourInsideItsMeasure) {
    QtPainter painter;
    // Every pixel starts in the key colour, so any pixel that differs was drawn by the text.
    Image img(200, 60, 0xFF008000);  // the balloon's key colour
    auto canvas = painter.Open(img);
    Font font;
    font.name = "DejaVu Sans";
    font.size = 12;
    font.color = 0xFF0000FF;
    canvas->SetFont(font);
    // A clear brush draws no background box behind the text.
    canvas->SetBrush({0xFFFFFFFF, BrushStyle::Clear});
    TextSize size = canvas->MeasureText("Hello \xE9t\xE9");
    EXPECT_GT(size.width, 30);
    EXPECT_GE(size.height, 12);
    // Measuring through the painter, without a canvas, must give the same width for the same font.
    EXPECT_EQ(painter.MeasureText(font, "Hello \xE9t\xE9").width, size.width);
    canvas->DrawText(10, 5, "Hello \xE9t\xE9");
    int inked = 0;
    for (int32_t y = 0; y < img.Height(); ++y)
        for (int32_t x = 0; x < img.Width(); ++x) {
            Argb c = img.Pixel(x, y);
            if (c == 0xFF008000) continue;
            // No blended fringe: every changed pixel is the pen colour.
            EXPECT_EQ(c, 0xFF0000FFu) << x << "," << y;
            // The measured size, taken from the drawing origin (10, 5), must enclose every inked
            // pixel.
            EXPECT_TRUE(x >= 10 && x < 10 + size.width && y >= 5 && y < 5 + size.height)
                << x << "," << y;
            ++inked;
        }
    // Demands more than a few inked pixels, so drawing nothing cannot pass the checks above.
    EXPECT_GT(inked, 40);
}

}  // namespace
}  // namespace vz::qt
