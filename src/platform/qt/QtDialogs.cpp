/*
 * Puts the desktop's own dialogs and menus behind the platform interfaces: message boxes built on
 * QMessageBox, popup and tray menus filled from a MenuModel, and an Image to QImage copy used for
 * menu and tray icons. Texts go in and out through the code-page conversions of QtText. FillQMenu
 * stores each item's id in its action's data, and both PopupMenu and the tray icon read that id
 * back from the action chosen. The tray icon rebuilds its menu through RefillQMenu, deferred to
 * the event loop when the model changes.
 */
#include "platform/qt/QtDialogs.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSystemTrayIcon>

#include "platform/qt/QtMenuStyle.h"
#include "platform/qt/QtScreenCover.h"
#include "platform/qt/QtText.h"

namespace vz::qt {

MessageResult QtDialogs::ShowMessage(const std::string& text, MessageKind kind,
                                     MessageButtons buttons, const std::string& caption) {
    QMessageBox box;
    box.setText(FromCp1252(text));
    // An empty caption falls back to the one set by SetDefaultCaption, which is itself empty until
    // set.
    box.setWindowTitle(FromCp1252(caption.empty() ? defaultCaption_ : caption));
    switch (kind) {
        case MessageKind::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageKind::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessageKind::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case MessageKind::Confirmation:
            box.setIcon(QMessageBox::Question);
            break;
    }
    switch (buttons) {
        case MessageButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MessageButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MessageButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case MessageButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    // The on-top hint and AboveCoverFlags are added to the box's own flags rather than replacing
    // them, so its title bar and buttons stay.
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint | AboveCoverFlags());
    // exec blocks in a local event loop until the box closes and returns the standard button
    // pressed; Cancel, Escape and the close button all fall to the default case.
    switch (box.exec()) {
        case QMessageBox::Ok:
            return MessageResult::Ok;
        case QMessageBox::Yes:
            return MessageResult::Yes;
        case QMessageBox::No:
            return MessageResult::No;
        default:
            break;
    }
    // Closing the box without a button counts as its "no" answer.
    return buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::Cancel;
}

ScriptAnswer QtDialogs::AskScriptNotResponding(const std::string& title) {
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setText(FromCp1252(kScriptNotResponding));
    // With an empty title the default caption is used, so the caption reads as that caption
    // followed by " - Not Responding".
    box.setWindowTitle(FromCp1252((title.empty() ? defaultCaption_ : title) + " - Not Responding"));
    QPushButton* stop = box.addButton(QStringLiteral("&Stop"), QMessageBox::DestructiveRole);
    // Wait takes the reject role, so closing the box counts as pressing it.
    QPushButton* wait = box.addButton(QStringLiteral("&Wait"), QMessageBox::RejectRole);
    box.setDefaultButton(wait);
    box.setEscapeButton(wait);
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint | AboveCoverFlags());
    box.exec();
    // The clicked button is compared rather than exec's result; every way of closing other than
    // Stop is read as Wait.
    return box.clickedButton() == stop ? ScriptAnswer::Stop : ScriptAnswer::Wait;
}

QImage ToQImage(const Image& image) {
    if (image.IsEmpty()) return {};
    // The view borrows the Image's pixels as 32-bit ARGB rows of Width*4 bytes (a 16-pixel-wide
    // image gives 64-byte rows); copy() gives the result its own buffer.
    QImage view(reinterpret_cast<const uchar*>(image.Pixels().data()), image.Width(),
                image.Height(), image.Width() * 4, QImage::Format_ARGB32);
    return view.copy();
}

void FillQMenu(QMenu& menu, const std::vector<MenuItem>& items) {
    // The style is set on each level, since submenus are filled by the same call.
    menu.setStyle(MenuStyle());
    for (const MenuItem& item : items) {
        // Hidden items take no place in the menu at all, not even as disabled entries.
        if (!item.visible) continue;
        if (item.IsSeparator()) {
            menu.addSeparator();
            continue;
        }
        // "&" is the mnemonic mark on both platforms; captions keep it as written.
        QString caption = FromCp1252(item.caption);
        // Items with children become submenus; a submenu has no id of its own, so opening it
        // chooses nothing.
        if (!item.children.empty()) {
            QMenu* sub = menu.addMenu(caption);
            sub->setEnabled(item.enabled);
            if (item.image) sub->setIcon(QIcon(QPixmap::fromImage(ToQImage(*item.image))));
            FillQMenu(*sub, item.children);
            continue;
        }
        QAction* action = menu.addAction(caption);
        action->setData(item.id);
        action->setEnabled(item.enabled);
        // Only checked items are made checkable; an unchecked item is a plain action with no tick
        // box.
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (item.image) action->setIcon(QIcon(QPixmap::fromImage(ToQImage(*item.image))));
    }
}

void RefillQMenu(QMenu& menu, const std::vector<MenuItem>& items) {
    menu.clear();
    // clear() leaves the submenus behind: each is a child of the menu, owner
    // of its own action, and would stay until the menu goes.
    for (QMenu* sub : menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete sub;
    FillQMenu(menu, items);
}

int32_t QtMenus::PopupMenu(const MenuModel& model, Point at) {
    QMenu menu;
    FillQMenu(menu, model.items);
    QAction* chosen = menu.exec(QPoint(at.x, at.y));
    // -1 when the menu is dismissed without a choice; otherwise the id FillQMenu put in the
    // action's data.
    return chosen ? chosen->data().toInt() : -1;
}

namespace {

class QtTrayIcon : public ITrayIcon {
public:
    QtTrayIcon() {
        // The menu is owned here and only lent to the tray icon.
        tray_.setContextMenu(&menu_);
        QObject::connect(&menu_, &QMenu::triggered, [this](QAction* action) {
            if (onChosen_) onChosen_(action->data().toInt());
        });
    }
    void SetIcon(const Image& icon) override {
        tray_.setIcon(QIcon(QPixmap::fromImage(ToQImage(icon))));
    }
    void SetHint(const std::string& hint) override { tray_.setToolTip(FromCp1252(hint)); }
    void SetMenu(const MenuModel* menu, std::function<void(int32_t)> onChosen) override {
        model_ = menu;
        onChosen_ = std::move(onChosen);
        Rebuild();
    }
    void MenuChanged() override {
        // Usually told from inside a choice of this very menu: its actions
        // must outlive the triggered signal, so the rebuild waits for the loop.
        if (rebuildPending_) return;
        // Several changes before the loop runs give one rebuild: the flag is cleared only when
        // Rebuild runs.
        rebuildPending_ = true;
        // The queued call uses menu_ as its context, so it is dropped if the menu is destroyed
        // first.
        QMetaObject::invokeMethod(
            &menu_, [this] { Rebuild(); }, Qt::QueuedConnection);
    }
    void Show() override { tray_.show(); }
    void Hide() override { tray_.hide(); }
    bool IsVisible() const override { return tray_.isVisible(); }

private:
    // Filled up front, not when it opens: a tray host that reads the menu
    // over D-Bus before showing it would otherwise find it empty.
    void Rebuild() {
        rebuildPending_ = false;
        RefillQMenu(menu_, model_ ? model_->items : std::vector<MenuItem>{});
    }

    // Declared before tray_, so tray_ is destroyed first and never holds a pointer to a destroyed
    // menu.
    QMenu menu_;
    QSystemTrayIcon tray_;
    bool rebuildPending_ = false;
    // Not owned: the model is read again on each rebuild, so it must stay alive while set here.
    const MenuModel* model_ = nullptr;
    std::function<void(int32_t)> onChosen_;
};

}  // namespace

std::unique_ptr<ITrayIcon> QtMenus::CreateTrayIcon() {
    // nullptr when the desktop has no system tray; callers must check before use.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return nullptr;
    return std::make_unique<QtTrayIcon>();
}

}  // namespace vz::qt
