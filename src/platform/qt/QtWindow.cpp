#include "platform/qt/QtWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <functional>

#include "platform/qt/QtKeys.h"
#include "platform/qt/QtScreenCover.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWindowPainter.h"
#include "platform/qt/QtX11.h"

namespace vz::qt {

// How long after showing a window a move the window manager makes on its own
// is undone (see HoldPlace).
constexpr int kHoldPlaceMs = 1000;

class SurfaceWidget : public QWidget {
public:
    SurfaceWidget(const Region& region)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), region_(region) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }
    IWindowHandler* handler = nullptr;
    std::function<void(const QRect&)> paint;
    std::function<void()> moved;
    bool holdingPlace = false;  // from showing until HoldPlace acted or its time ran out

    // Drawn with Xlib: Qt keeps no backing store for the window and only
    // reports which part needs painting.
    void SetNative(bool on) {
        native_ = on;
        setAttribute(Qt::WA_PaintOnScreen, on);
    }
    QPaintEngine* paintEngine() const override {
        return native_ ? nullptr : QWidget::paintEngine();
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        if (paint) paint(e->rect());
    }
    void moveEvent(QMoveEvent* e) override {
        QWidget::moveEvent(e);
        if (moved) moved();
    }
    void mousePressEvent(QMouseEvent* e) override {
        // The X shape already keeps presses outside the region away; this
        // covers servers without the shape extension.
        if (!region_.Contains(Local(e))) {
            e->ignore();
            return;
        }
        if (handler) handler->OnMousePress(Convert(e));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (handler) handler->OnMouseRelease(Convert(e));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (handler) handler->OnMouseMove(Convert(e));
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (!region_.Contains(Local(e))) return;
        if (handler) handler->OnDoubleClick(Convert(e));
    }
    void keyPressEvent(QKeyEvent* e) override {
        int32_t vk = VirtualKeyFromQt(e->key());
        if (vk && handler) handler->OnKeyDown(vk);
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        int32_t vk = VirtualKeyFromQt(e->key());
        if (vk && !e->isAutoRepeat() && handler) handler->OnKeyUp(vk);
    }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::ActivationChange && isActiveWindow() && handler)
            handler->OnActivate();
        QWidget::changeEvent(e);
    }
    void closeEvent(QCloseEvent* e) override {
        e->ignore();  // the owner decides
        if (handler) handler->OnCloseRequest();
    }

private:
    static Point Local(QMouseEvent* e) {
        QPoint p = e->position().toPoint();
        return {p.x(), p.y()};
    }
    static MouseEvent Convert(QMouseEvent* e) {
        MouseEvent m;
        switch (e->button()) {
            case Qt::LeftButton:
                m.button = MouseButton::Left;
                break;
            case Qt::RightButton:
                m.button = MouseButton::Right;
                break;
            case Qt::MiddleButton:
                m.button = MouseButton::Middle;
                break;
            default:
                m.button = MouseButton::None;
                break;
        }
        Qt::MouseButtons held = e->buttons();
        if (held & Qt::LeftButton) m.held |= kLeftHeld;
        if (held & Qt::RightButton) m.held |= kRightHeld;
        if (held & Qt::MiddleButton) m.held |= kMiddleHeld;
        m.local = Local(e);
        QPoint g = e->globalPosition().toPoint();
        m.screen = {g.x(), g.y()};
        return m;
    }
    const Region& region_;
    bool native_ = false;
};

QtWindowFactory::QtWindowFactory() = default;
QtWindowFactory::~QtWindowFactory() {
    // The windows that played in the host belong to widgets that Qt deletes
    // later; deleting the host must not take their windows with it.
    if (host_)
        for (QWindow* child : host_->findChildren<QWindow*>(Qt::FindDirectChildrenOnly))
            child->setParent(nullptr);
}

bool QtWindowFactory::HostIn(WindowId window) {
    if (window == 0 || !x11::OuterRect(x11::XWindow(window))) return false;
    host_.reset(QWindow::fromWinId(WId(window)));
    if (!host_) return false;
    x11::ClearToBlack(x11::XWindow(window));
    return true;
}

bool QtWindowFactory::CoverScreen() {
    std::unique_ptr<QWidget> cover = ShowScreenCover();
    if (!HostIn(WindowId(cover->winId()))) return false;
    cover->grabKeyboard();
    cover_ = std::move(cover);
    return true;
}

QtWindow::QtWindow(const WindowOptions& options, QWindow* host)
    : widget_(new SurfaceWidget(region_)),
      stayOnTop_(options.stayOnTop),
      taskbarButton_(options.taskbarButton) {
    widget_->setWindowTitle(FromCp1252(options.name));
    widget_->resize(1, 1);  // Qt has no empty windows; Bounds still reports 0 x 0
    widget_->winId();       // the X window exists from now on: a stable Id and a shape target
    if (host) widget_->windowHandle()->setParent(host);
    painter_ = x11::WindowPainter::For(x11::XWindow(Id()));
    widget_->SetNative(painter_ != nullptr);
    widget_->paint = [this](const QRect& area) { Paint(area); };
    widget_->moved = [this] { HoldPlace(); };
    ApplyStates(false);
}

QtWindow::~QtWindow() {
    widget_->handler = nullptr;
    widget_->paint = nullptr;
    widget_->moved = nullptr;
    painter_.reset();  // its pixmaps go while the connection surely lives
    widget_->hide();
    widget_->deleteLater();
}

WindowId QtWindow::Id() const {
    return WindowId(widget_->winId());
}

void QtWindow::SetHandler(IWindowHandler* handler) {
    widget_->handler = handler;
}

void QtWindow::SetTitle(const std::string& title) {
    widget_->setWindowTitle(FromCp1252(title));
}

Rect QtWindow::Bounds() const {
    QPoint p = widget_->pos();
    return Rect{p.x(), p.y(), p.x() + width_, p.y() + height_};
}

void QtWindow::Move(int32_t left, int32_t top) {
    placed_ = QPoint(left, top);
    widget_->move(left, top);
}

void QtWindow::HoldPlace() {
    // A tiling window manager floating the window places it as if it had a
    // title bar (i3 does): the first time it maps the window elsewhere than
    // asked, ask again; after that its moves are the user's or its own.
    if (!widget_->holdingPlace || !placed_ || widget_->pos() == *placed_) return;
    widget_->holdingPlace = false;
    widget_->move(*placed_);
}

void QtWindow::Resize(int32_t width, int32_t height) {
    // No window outgrows the virtual desktop, whatever size a package
    // declares: the surface behind it is allocated in full.
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect desktop = screen ? screen->virtualGeometry() : QRect(0, 0, 640, 480);
    width = std::clamp(width, 0, std::max(desktop.width(), 1));
    height = std::clamp(height, 0, std::max(desktop.height(), 1));
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    Surface().Resize(width, height);
    widget_->resize(std::max(width, 1), std::max(height, 1));
}

void QtWindow::Show() {
    if (widget_->isVisible()) return;
    ApplyStates(false);  // read by the window manager when it maps
    widget_->holdingPlace = true;
    SurfaceWidget* w = widget_;  // the timer goes with the widget, which may outlive us
    QTimer::singleShot(kHoldPlaceMs, w, [w] { w->holdingPlace = false; });
    // Tiling window managers float utility windows at their own size instead
    // of tiling them. The others keep an ordinary window: they would tie a
    // utility window above the program's other windows.
    if (x11::TilingWindowManager())
        x11::SetAtomProperty(x11::XWindow(Id()), "_NET_WM_WINDOW_TYPE",
                             {"_NET_WM_WINDOW_TYPE_UTILITY"});
    widget_->show();
    // Stay-on-top is asked for once the window is managed: a window manager
    // may refuse to drop an above state the window had before it was first
    // mapped (IceWM does), which would leave Stay on Top unable to turn off.
    if (stayOnTop_) x11::SetNetWmState(x11::XWindow(Id()), "_NET_WM_STATE_ABOVE", true, true);
}

void QtWindow::Hide() {
    widget_->hide();
}

bool QtWindow::IsVisible() const {
    return widget_->isVisible();
}

void QtWindow::Minimize() {
    widget_->showMinimized();
}

void QtWindow::Restore() {
    widget_->showNormal();
}

bool QtWindow::IsMinimized() const {
    return widget_->isMinimized();
}

void QtWindow::SetStayOnTop(bool on) {
    if (on == stayOnTop_) return;
    stayOnTop_ = on;
    x11::SetNetWmState(x11::XWindow(Id()), "_NET_WM_STATE_ABOVE", on, widget_->isVisible());
}

void QtWindow::SetTaskbarButton(bool on) {
    if (on == taskbarButton_) return;
    taskbarButton_ = on;
    bool mapped = widget_->isVisible();
    x11::SetNetWmState(x11::XWindow(Id()), "_NET_WM_STATE_SKIP_TASKBAR", !on, mapped);
    x11::SetNetWmState(x11::XWindow(Id()), "_NET_WM_STATE_SKIP_PAGER", !on, mapped);
}

void QtWindow::ApplyStates(bool mapped) {
    x11::XWindow w = x11::XWindow(Id());
    // Before the first map the above state stays off; Show asks for it.
    x11::SetNetWmState(w, "_NET_WM_STATE_ABOVE", stayOnTop_ && mapped, mapped);
    x11::SetNetWmState(w, "_NET_WM_STATE_SKIP_TASKBAR", !taskbarButton_, mapped);
    x11::SetNetWmState(w, "_NET_WM_STATE_SKIP_PAGER", !taskbarButton_, mapped);
}

void QtWindow::BringToFront() {
    widget_->raise();
    widget_->activateWindow();
    if (widget_->isVisible()) x11::RequestActivate(x11::XWindow(Id()));
}

void QtWindow::SendToBack() {
    widget_->lower();
}

void QtWindow::PlaceBehind(WindowId other) {
    if (other && other != Id()) x11::RestackBelow(x11::XWindow(Id()), x11::XWindow(other));
}

void QtWindow::SetRegion(const Region& region) {
    if (region == region_) return;  // reshaping costs a server round of work: only on change
    region_ = region;
    ApplyShape();
}

void QtWindow::ApplyShape() {
    if (!x11::Available()) return;
    ++shapeChanges_;
    if (region_.IsFull())
        x11::ClearShape(x11::XWindow(Id()));
    else
        x11::SetShape(x11::XWindow(Id()), region_.Spans());
}

void QtWindow::SetCursorShape(CursorShape shape) {
    widget_->setCursor(shape == CursorShape::HandPoint ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

Image& QtWindow::Surface() {
    if (picture_) {
        surface_ = *picture_;
        picture_.reset();
    }
    return surface_;
}

void QtWindow::Repaint() {
    if (!painter_) {
        widget_->update();
        return;
    }
    painter_->Put(Surface(), Rect{0, 0, surface_.Width(), surface_.Height()});
    painter_->Flush();
}

void QtWindow::ShowPicture(std::shared_ptr<const Image> picture) {
    if (!picture) return;
    picture_ = std::move(picture);
    if (!painter_) {
        widget_->update();
        return;
    }
    // Straight to the server, not through a paint event: a frame step puts
    // its picture on screen at once, with the shape it has just set.
    painter_->Show(picture_);
    painter_->Flush();
}

uint64_t QtWindow::PictureUploads() const {
    return painter_ ? painter_->Uploads() : 0;
}

void QtWindow::Paint(const QRect& area) {
    Rect r{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    if (painter_) {
        painter_->Refresh(r);
        painter_->Flush();
        return;
    }
    const Image& shown = picture_ ? *picture_ : surface_;
    if (shown.IsEmpty()) return;
    // Image pixels are 0xAARRGGBB words. The window shows what lies inside
    // its shape as it is, opaque, like a region-cut window: read as RGB32
    // the copy to the screen is a plain copy, with no alpha conversion.
    QImage view(reinterpret_cast<const uchar*>(shown.Pixels().data()), shown.Width(),
                shown.Height(), shown.Width() * 4, QImage::Format_RGB32);
    QPainter p(widget_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(area, view, area);
}

}  // namespace vz::qt
