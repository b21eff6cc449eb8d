// The About box of the real desktop: a small borderless dialog with the
// application icon, the character's title, the authoring tool's link and the
// package's information text.
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtText.h"

namespace vz::qt {

void QtDialogs::ShowAbout(const AboutBox& box) {
    // With no parent the dialog is a top-level window of its own, and it stays on top so the
    // character's windows cannot hide it.
    QDialog dialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    dialog.setObjectName("TfmZunaViewerAbout");
    dialog.setWindowTitle(FromCp1252(box.title));
    // The fixed size leaves the layout below no room to grow: the information text takes whatever
    // height is left.
    dialog.setFixedSize(294, 154);
    // Borderless, so it draws its own edge.
    dialog.setStyleSheet("QDialog#TfmZunaViewerAbout { border: 1px solid palette(dark); }");

    auto* icon = new QLabel(&dialog);
    icon->setFixedSize(32, 32);
    // A package without its own icon shows the application's window icon, at the same 32 x 32
    // size.
    if (!box.icon.IsEmpty())
        icon->setPixmap(QPixmap::fromImage(ToQImage(box.icon)).scaled(32, 32));
    else
        icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));

    auto* name = new QLabel(FromCp1252(box.title), &dialog);
    name->setObjectName("lbAppName");
    QFont bold("Arial");
    bold.setBold(true);
    name->setFont(bold);

    auto* created = new QLabel("Created with", &dialog);
    created->setObjectName("lbCreated");
    auto* link = new QLabel(&dialog);
    link->setObjectName("lblApp");
    // The package text is HTML-escaped, so characters such as < or & show literally. The address
    // in the anchor is never opened: the click handler ignores it and calls onLink.
    link->setText("<a href=\"about:link\" style=\"color:#0000ff; text-decoration:underline\">" +
                  FromCp1252(box.linkText).toHtmlEscaped() + "</a>");
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    link->setCursor(Qt::PointingHandCursor);
    // The lambda holds its own copy of the callback, so it does not depend on box.
    auto onLink = box.onLink;
    QObject::connect(link, &QLabel::linkActivated, [onLink](const QString&) {
        if (onLink) onLink();
    });

    auto* info = new QPlainTextEdit(FromCp1252(box.info), &dialog);
    info->setObjectName("Info");
    info->setReadOnly(true);

    // The & makes Alt+O press the button, and as the default button it also answers Enter.
    auto* ok = new QPushButton("&OK", &dialog);
    ok->setObjectName("btnOK");
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);

    auto* byLine = new QHBoxLayout;
    byLine->addWidget(created);
    byLine->addWidget(link);
    byLine->addStretch();
    auto* heading = new QVBoxLayout;
    heading->addWidget(name);
    heading->addLayout(byLine);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(heading, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    // Every widget and layout is parented to the dialog, so all of them are destroyed with it when
    // this function returns.
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(info, 1);
    layout->addLayout(bottom);

    // Centring example: on a 1920 x 1080 screen at (0, 0) the dialog goes to (813, 463).
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->geometry();
        dialog.move(area.left() + (area.width() - dialog.width()) / 2,
                    area.top() + (area.height() - dialog.height()) / 2);
    }
    // Runs a modal nested event loop until OK accepts the dialog or Escape rejects it.
    dialog.exec();
}

}  // namespace vz::qt
