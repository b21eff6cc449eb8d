// Windows key codes against X keysyms, and key texts, clicks and glides sent
// through XTest into real windows.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "QtTestSupport.h"
#include "platform/qt/QtKeys.h"
#include "platform/qt/QtPlatform.h"
#include "script/SendKeys.h"

namespace vz::qt {
namespace {

using test::AskUntil;
using test::WaitFor;

TEST(QtKeysTest, VirtualKeysMapToTheKeysymsOfTheirKeys) {
    struct Case {
        int32_t vk;
        unsigned long keysym;
    };
    for (Case c : {Case{'A', 'a'},
                   {'Z', 'z'},
                   {'0', '0'},
                   {'9', '9'},
                   {0x70, 0xFFBE},  // F1
                   {0x7B, 0xFFC9},  // F12
                   {0x24, 0xFF50},  // Home
                   {0x23, 0xFF57},  // End
                   {0x26, 0xFF52},  // Up
                   {0x28, 0xFF54},  // Down
                   {0x25, 0xFF51},  // Left
                   {0x27, 0xFF53},  // Right
                   {0x21, 0xFF55},  // Page Up
                   {0x22, 0xFF56},  // Page Down
                   {0x2D, 0xFF63},  // Insert
                   {0x2E, 0xFFFF},  // Delete
                   {0x10, 0xFFE1},  // Shift
                   {0x11, 0xFFE3},  // Ctrl
                   {0x12, 0xFFE9},  // Alt
                   {0x0D, 0xFF0D},  // Enter
                   {0x08, 0xFF08},  // Backspace
                   {0x1B, 0xFF1B},  // Esc
                   {0x20, ' '},
                   {0x62, 0xFFB2},  // numeric pad 2
                   {0xDB, '['},
                   {0x07, 0},  // no key
                   {kKeysymKey | 0xE9, 0xE9}}) {
        EXPECT_EQ(KeysymFromVirtualKey(c.vk), c.keysym) << c.vk;
    }
}

TEST(QtKeysTest, CharactersOfTheCodePageFindTheirKeys) {
    struct Ascii {
        uint8_t c;
        int32_t vk;
        bool shift;
    };
    for (Ascii c : {Ascii{'o', 'O', false},
                    {'z', 'Z', false},
                    {'Q', 'Q', true},
                    {'{', 0xDB, true},
                    {'|', 0xDC, true},
                    {'}', 0xDD, true},
                    {'~', 0xC0, true},
                    {'!', '1', true},
                    {';', 0xBA, false}}) {
        auto key = KeyForAscii(c.c);
        ASSERT_TRUE(key) << c.c;
        EXPECT_EQ(key->virtualKey, c.vk) << c.c;
        EXPECT_EQ(key->shift, c.shift) << c.c;
    }
    EXPECT_FALSE(KeyForAscii(0x7F));
    // Beyond ASCII: Latin-1 keysyms are the code points; the 0x80 block of
    // the code page goes through Unicode.
    EXPECT_EQ(KeysymForCharacter(0xE0), 0xE0u);
    EXPECT_EQ(KeysymForCharacter(0x80), 0x20ACu);
    EXPECT_EQ(KeysymForCharacter(0x8A), 0x1000160u);
    EXPECT_EQ(KeysymForCharacter(0x81), 0u);
    EXPECT_EQ(KeysymForCharacter(0x05), 0u);
}

TEST(QtInputTest, AKeyTextIsTypedIntoTheWindowWithThatTitle) {
    QtPlatform qt;
    Platform& p = qt.Get();
    QLineEdit edit;
    edit.setWindowTitle("Typing target");
    edit.setGeometry(200, 200, 300, 40);
    edit.show();
    WindowId id = 0;
    ASSERT_TRUE(WaitFor([&] { return (id = p.desktop->FindByTitle("Typing target")) != 0; }));
    ASSERT_TRUE(AskUntil([&] { p.desktop->ActivateWindow(id); },
                         [&] { return p.desktop->Foreground() == id && edit.hasFocus(); }));

    // Capitals by held Shift, a space by its key, characters by look-up
    // (with the Shift they need added), a digit by its key, then Backspace
    // and a navigation key.
    std::string codes = {char(250), 'H', char(251), 'I',     ' ',      'o',
                         '{',       '1', '2',       char(8), char(240)};
    EXPECT_TRUE(SendKeysToWindow(*p.desktop, *p.input, *p.loop, "Typing target", codes));
    EXPECT_TRUE(WaitFor([&] { return edit.text() == "Hi o{1" && edit.cursorPosition() == 0; }))
        << edit.text().toStdString();
    EXPECT_FALSE(SendKeysToWindow(*p.desktop, *p.input, *p.loop, "typing target", "X"));
}

TEST(QtInputTest, ClicksLandWhereThePointerGlided) {
    QtPlatform qt;
    Platform& p = qt.Get();
    QPushButton button("Press");
    button.setWindowTitle("Click target");
    button.setGeometry(300, 300, 120, 60);
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    button.show();
    WindowId id = 0;
    ASSERT_TRUE(WaitFor([&] { return (id = p.desktop->FindByTitle("Click target")) != 0; }));
    ASSERT_TRUE(
        WaitFor([&] { return button.isVisible() && button.mapToGlobal(QPoint(0, 0)).x() > 0; }));
    QPoint centre = button.mapToGlobal(QPoint(60, 30));

    p.input->SetCursorPos({10, 10});
    GlidePointer(*p.desktop, *p.input, *p.loop, {centre.x(), centre.y()}, 0);
    EXPECT_EQ(p.desktop->CursorPos(), (Point{centre.x(), centre.y()}));
    ClickButton(*p.input, MouseButton::Left, 2);
    EXPECT_TRUE(WaitFor([&] { return clicks == 2; })) << clicks;
    ClickButton(*p.input, MouseButton::Right, 1);  // a right click does not press a button
    test::Pump(100);
    EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace vz::qt
