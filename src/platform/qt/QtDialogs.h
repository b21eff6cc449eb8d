#pragma once
// Message boxes and the menus of the real desktop: QMessageBox, QMenu and
// QSystemTrayIcon, with texts converted from the package code page.
#include <QImage>
#include <QString>

#include "platform/Dialogs.h"
#include "platform/Menus.h"

class QMenu;

namespace vz::qt {

class QtDialogs : public IDialogs {
public:
    // The caption a message box takes when none is given (the application title).
    void SetDefaultCaption(const std::string& caption) { defaultCaption_ = caption; }
    MessageResult ShowMessage(const std::string& text, MessageKind kind, MessageButtons buttons,
                              const std::string& caption) override;
    // The About box: borderless, 294 x 154, centred on the screen.
    void ShowAbout(const AboutBox& box) override;
    // A warning box captioned "TITLE - Not Responding" with Stop and Wait;
    // Wait is the default and what Escape gives.
    ScriptAnswer AskScriptNotResponding(const std::string& title) override;

private:
    std::string defaultCaption_;
};

// Copies an Image into a QImage (the Image may go away afterwards).
QImage ToQImage(const Image& image);

// Fills menu from a model; chosen actions carry the item's id as data.
void FillQMenu(QMenu& menu, const std::vector<MenuItem>& items);
// Empties menu, its submenus included, and fills it again.
void RefillQMenu(QMenu& menu, const std::vector<MenuItem>& items);

class QtMenus : public IMenus {
public:
    int32_t PopupMenu(const MenuModel& menu, Point at) override;
    std::unique_ptr<ITrayIcon> CreateTrayIcon() override;
};

}  // namespace vz::qt
