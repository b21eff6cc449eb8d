#include "platform/qt/QtScreenCover.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <vector>

#include "platform/qt/QtX11.h"

namespace vz::qt {

namespace {

// How often the cover is raised over windows that came above it.
constexpr int kCoverRaiseMs = 500;

// The cover shown, if any (there is one screen to cover).
QWidget* shownCover = nullptr;

class CoverWidget : public QWidget {
public:
    CoverWidget()
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                               Qt::WindowStaysOnTopHint) {}
    ~CoverWidget() override {
        if (shownCover == this) shownCover = nullptr;
    }
};

// The cover goes on top, and the program's own visible top-level windows
// (unmanaged like it) above it, in the order they have. Nothing moves when
// that order holds already, so nothing is painted again.
void KeepOnTop(QWidget* cover) {
    std::vector<x11::XWindow> above;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Windows played inside the cover are its children, not its siblings.
        if (w == cover || !w->isVisible() || !w->windowHandle() || w->windowHandle()->parent())
            continue;
        if ((w->windowFlags() & Qt::X11BypassWindowManagerHint) || w->windowType() == Qt::Popup ||
            w->windowType() == Qt::ToolTip)
            above.push_back(x11::XWindow(w->winId()));
    }
    x11::RaiseAbove(above, x11::XWindow(cover->winId()));
}

}  // namespace

std::unique_ptr<QWidget> ShowScreenCover() {
    auto cover = std::make_unique<CoverWidget>();
    QPalette black = cover->palette();
    black.setColor(QPalette::Window, Qt::black);
    cover->setPalette(black);
    cover->setAutoFillBackground(true);
    cover->setCursor(Qt::BlankCursor);
    QScreen* screen = QGuiApplication::primaryScreen();
    cover->setGeometry(screen ? screen->virtualGeometry() : QRect(0, 0, 640, 480));
    cover->show();
    cover->raise();
    // Nothing keeps an unmanaged window on top: a panel or a program that
    // raises its own window would come above it. The cover rises again.
    QWidget* raised = cover.get();
    auto* keepOnTop = new QTimer(raised);
    QObject::connect(keepOnTop, &QTimer::timeout, raised, [raised] { KeepOnTop(raised); });
    keepOnTop->start(kCoverRaiseMs);
    shownCover = raised;
    return cover;
}

bool ScreenCovered() {
    return shownCover != nullptr;
}

Qt::WindowFlags AboveCoverFlags() {
    return ScreenCovered() ? Qt::WindowFlags(Qt::X11BypassWindowManagerHint) : Qt::WindowFlags();
}

}  // namespace vz::qt
