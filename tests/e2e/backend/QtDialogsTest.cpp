// The About box on the live server: what it shows, its link and its OK; the
// question about a script that does not respond, and how the event loop sees
// the thread while it is up; a menu filled again and again from its model.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtLoop.h"

namespace vz::qt {
namespace {

TEST(QtDialogsTest, AboutBoxShowsTheCharacterFollowsItsLinkAndClosesWithOk) {
    QtDialogs dialogs;
    int links = 0;
    AboutBox box{"Bimbl\xE9", Image(32, 32, 0xFF00AA00), "Screen Zuna Design 2.4", "Made by Ana.",
                 [&] { ++links; }};

    QString name, link, info;
    QRect frame;
    bool pressedOk = false;
    // Looks for the box while it runs modally; gives up (closing it) after 5 s.
    QTimer poll;
    int tries = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* about = QApplication::activeModalWidget();
        if (!about || !about->isVisible()) {
            if (++tries > 250) poll.stop();
            return;
        }
        if (about->objectName() == "TfmZunaViewerAbout") {
            frame = about->frameGeometry();
            name = about->findChild<QLabel*>("lbAppName")->text();
            link = about->findChild<QLabel*>("lblApp")->text();
            info = about->findChild<QPlainTextEdit*>("Info")->toPlainText();
            emit about->findChild<QLabel*>("lblApp")->linkActivated("about:link");
            about->findChild<QPushButton*>("btnOK")->click();
            pressedOk = true;
        } else {
            about->close();
        }
        poll.stop();
    });
    poll.start(20);
    dialogs.ShowAbout(box);

    EXPECT_TRUE(pressedOk);
    EXPECT_EQ(name, QString::fromUtf8("Bimbl\xC3\xA9"));  // from the package code page
    EXPECT_TRUE(link.contains("Screen Zuna Design 2.4"));
    EXPECT_EQ(info, "Made by Ana.");
    EXPECT_EQ(links, 1);
    EXPECT_EQ(frame.size(), QSize(294, 154));
    QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1);
}

TEST(QtDialogsTest, NotRespondingAsksStopOrWaitAndTheLoopTurnsMeanwhile) {
    QtDialogs dialogs;
    QtEventLoop loop;
    struct Case {
        const char* press;  // the button pressed; null: the box is closed
        ScriptAnswer answer;
    };
    for (const Case& c : {Case{"&Stop", ScriptAnswer::Stop}, Case{"&Wait", ScriptAnswer::Wait},
                          Case{nullptr, ScriptAnswer::Wait}}) {
        SCOPED_TRACE(c.press ? c.press : "closed");
        QString caption, text;
        int32_t nestedInside = -1;
        QTimer poll;
        int tries = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || !box->isVisible()) {
                if (++tries > 250) poll.stop();
                return;
            }
            poll.stop();
            caption = box->windowTitle();
            text = box->findChild<QLabel*>("qt_msgbox_label")->text();
            nestedInside = loop.NestedLoops();
            if (!c.press) {
                box->close();
                return;
            }
            for (QPushButton* b : box->findChildren<QPushButton*>())
                if (b->text() == c.press) b->click();
        });
        uint64_t before = loop.Turns();
        loop.Sleep(50);
        EXPECT_EQ(loop.Turns(), before);  // a held thread does not turn
        poll.start(20);
        // Asked from an event of an outer loop, as in the player.
        QEventLoop outer;
        ScriptAnswer got = ScriptAnswer::Stop;
        QTimer::singleShot(0, [&] {
            got = dialogs.AskScriptNotResponding("Bimbl\xE9");
            outer.quit();
        });
        outer.exec();
        EXPECT_EQ(got, c.answer);
        EXPECT_GT(loop.Turns(), before);
        EXPECT_EQ(caption, QString::fromUtf8("Bimbl\xC3\xA9 - Not Responding"));
        EXPECT_EQ(text, QString(kScriptNotResponding));
        EXPECT_GE(nestedInside, 1);
    }
}

TEST(QtDialogsTest, RefilledMenuKeepsOnlyTheModelsSubmenus) {
    MenuItem sub{.id = 1, .caption = "More"};
    sub.children.push_back({.id = 2, .caption = "Inner"});
    MenuItem checked{.id = 3, .caption = "Sound", .checked = true};
    std::vector<MenuItem> items{checked, {.caption = "-"}, sub};
    QMenu menu;
    // A menu that changes often (the tray's) must not gather old submenus.
    for (int round = 0; round < 5; ++round) RefillQMenu(menu, items);
    ASSERT_EQ(menu.findChildren<QMenu*>().size(), 1);
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_TRUE(menu.actions()[0]->isChecked());
    EXPECT_TRUE(menu.actions()[1]->isSeparator());
    QMenu* more = menu.actions()[2]->menu();
    ASSERT_NE(more, nullptr);
    ASSERT_EQ(more->actions().size(), 1);
    EXPECT_EQ(more->actions()[0]->data().toInt(), 2);
    RefillQMenu(menu, {});
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_TRUE(menu.findChildren<QMenu*>().isEmpty());
}

TEST(QtDialogsTest, MenusShownAgainAndAgainDoNotFillThePixmapCache) {
    MenuItem more{.id = 2, .caption = "More"};
    more.children.push_back({.id = 3, .caption = "Inner"});
    MenuModel model{{{.id = 1, .caption = "One"}, more}};
    QtMenus menus;
    // Each popup highlights the submenu entry, is painted so, and is left
    // with Escape, as a user browsing the menu does.
    QTimer browse;
    QObject::connect(&browse, &QTimer::timeout, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup || !popup->isVisible()) return;
        browse.stop();
        QTimer::singleShot(50, popup, [popup] {
            popup->setActiveAction(popup->actions().at(1));
            QTimer::singleShot(50, popup, [popup] { popup->close(); });
        });
    });
    auto showOnce = [&] {
        browse.start(10);
        EXPECT_EQ(menus.PopupMenu(model, {40, 40}), -1);
    };
    // A pixmap of 8 KB in a cache of 16 KB: pixmaps of the menus' own that
    // pile up (each costs at least 1 KB) push it out.
    const int limit = QPixmapCache::cacheLimit();
    showOnce();
    QPixmapCache::setCacheLimit(16);
    QPixmap sentinel(64, 32);
    sentinel.fill(Qt::red);
    ASSERT_TRUE(QPixmapCache::insert(QStringLiteral("test-sentinel"), sentinel));
    for (int round = 0; round < 30; ++round) showOnce();
    QPixmap found;
    EXPECT_TRUE(QPixmapCache::find(QStringLiteral("test-sentinel"), &found));
    QPixmapCache::remove(QStringLiteral("test-sentinel"));
    QPixmapCache::setCacheLimit(limit);
}

}  // namespace
}  // namespace vz::qt
