/*
 * Gathers the application-wide state and system queries of the Qt desktop. QtApplication filters
 * every event of the application. It feeds key, motion and middle-button input to the watch, and
 * follows the minimised state of the program's windows. Through WatchRawInput it also sees input
 * the toolkit withholds while a modal box is open, and posts that to the GUI thread. QtFolders and
 * QtSystemInfo answer from Qt paths, /sys and /proc, proxy environment variables, and the X server
 * when a display is open.
 */
#include "platform/qt/QtSystem.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QWidget>
#include <cstdlib>
#include <optional>

#include "platform/Window.h"
#include "platform/qt/QtLoop.h"
#include "platform/qt/QtRawInput.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtX11.h"

#include <X11/Xlib.h>
// Xlib names an event type as a macro that hides Qt's of the same name.
#undef KeyPress

namespace vz::qt {

QtApplication::QtApplication() {
    // With no application at construction, no event filter is installed. Toolkit events then never
    // reach the watch, and a minimise done from the desktop is never reported.
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

// alive_ is shared with callbacks already posted to the GUI thread; clearing it makes them return
// without touching this object.
QtApplication::~QtApplication() {
    *alive_ = false;
    if (watch_) WatchRawInput(nullptr);
}

void QtApplication::SetInputWatch(std::function<bool(AppInput)> watch) {
    watch_ = std::move(watch);
    if (!watch_) {
        WatchRawInput(nullptr);
        return;
    }
    // The toolkit drops input meant for windows a modal box holds off; the
    // watch sees it all the same, on the next turn of the loop.
    WatchRawInput([this, alive = alive_](RawInput raw) {
        // Each raw kind maps to one AppInput, and the switch covers every RawInput value.
        AppInput input = AppInput::KeyDown;
        switch (raw) {
            case RawInput::Key: input = AppInput::KeyDown; break;
            case RawInput::PointerMove: input = AppInput::MouseMove; break;
            case RawInput::MiddleButton: input = AppInput::MiddleButtonDown; break;
        }
        // The watch's return value is dropped here, so raw input can never be swallowed, unlike
        // input that passes through eventFilter.
        PostToGui([this, alive, input] {
            if (!*alive || !watch_) return;
            auto watch = watch_;  // the watch may close windows
            watch(input);
        });
    });
}

void QtApplication::SetTitle(const std::string& title) {
    // Kept here, not as the toolkit's display name: the toolkit would add
    // that to every window title, the forms' included.
    title_ = title;
}

void QtApplication::Minimize() {
    // changing_ stops the WindowStateChange events these calls raise from reporting window by
    // window; one Report follows for the whole set.
    changing_ = true;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) w->showMinimized();
    changing_ = false;
    Report(true);
}

void QtApplication::Restore() {
    changing_ = true;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isMinimized()) w->showNormal();
    changing_ = false;
    Report(false);
}

void QtApplication::Report(bool minimized) {
    // Only a change of state reaches handler_, so repeated Minimize calls report once.
    if (minimized == minimized_) return;
    minimized_ = minimized;
    if (handler_) handler_(minimized);
}

// A watch that returns true swallows the event; false lets the target window receive it.
bool QtApplication::eventFilter(QObject* watched, QEvent* event) {
    if (watch_) {
        std::optional<AppInput> input;
        switch (event->type()) {
            case QEvent::KeyPress: input = AppInput::KeyDown; break;
            case QEvent::MouseMove: input = AppInput::MouseMove; break;
            case QEvent::MouseButtonPress:
                if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton)
                    input = AppInput::MiddleButtonDown;
                break;
            default: break;
        }
        // The watch may close windows: hold a copy while it runs.
        if (input) {
            auto watch = watch_;
            if (watch(*input)) return true;
        }
    }
    // Window state changes are checked whether or not a watch is set.
    if (event->type() == QEvent::WindowStateChange && !changing_) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->isWindow()) {
            // The user minimised or restored one of our windows from the
            // desktop: the application follows the window.
            Report(w->isMinimized());
        }
    }
    return false;
}

std::string QtFolders::TempFolder() {
    QString path = QDir::tempPath();
    // The temp folder is created if it is missing, and returned with native separators.
    QDir().mkpath(path);
    return ToCp1252(QDir::toNativeSeparators(path));
}

std::string QtFolders::DocumentsFolder() {
    QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty documents location falls back to the home folder.
    if (path.isEmpty()) path = QDir::homePath();
    return ToCp1252(path);
}

std::string QtFolders::ExecutablePath() {
    QString path = QCoreApplication::applicationFilePath();
    // When Qt knows no path, the /proc/self/exe link gives the running binary.
    if (path.isEmpty()) path = QFile::symLinkTarget("/proc/self/exe");
    return ToCp1252(path);
}

bool QtSystemInfo::InternetConnected() {
    // Any interface besides loopback that the kernel reports up.
    QDir net("/sys/class/net");
    // Each interface under /sys/class/net except lo is checked; an operstate of "up" on any one of
    // them is enough.
    for (const QString& name : net.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (name == "lo") continue;
        QFile state(net.filePath(name + "/operstate"));
        if (state.open(QIODevice::ReadOnly) && state.readAll().trimmed() == "up") return true;
    }
    return false;
}

ProxySetting ParseProxyAddress(const std::string& address) {
    std::string s = address;
    size_t scheme = s.find("://");
    if (scheme != std::string::npos) s = s.substr(scheme + 3);
    size_t slash = s.find('/');
    if (slash != std::string::npos) s.resize(slash);
    size_t at = s.rfind('@');
    if (at != std::string::npos) s = s.substr(at + 1);
    ProxySetting out;
    size_t colon = s.rfind(':');
    if (colon != std::string::npos && s.find(']', colon) == std::string::npos) {
        out.host = s.substr(0, colon);
        out.port = s.substr(colon + 1);
    } else {
        out.host = s;
    }
    return out;
}

ProxySetting QtSystemInfo::Proxy() {
    ProxySetting out;
    // The lower-case name is tried first. The first non-empty variable wins, and a value without a
    // colon leaves port empty.
    for (const char* name : {"http_proxy", "HTTP_PROXY"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            out = ParseProxyAddress(value);
            break;
        }
    }
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            // no_proxy is kept as raw text, without parsing.
            out.noProxy = value;
            break;
        }
    }
    return out;
}

uint8_t QtSystemInfo::MouseButtonsHeld() {
    // With a display, the server's pointer mask is used. Without one, the toolkit's own button
    // state is used instead.
    auto* d = static_cast<Display*>(x11::DisplayHandle());
    uint8_t held = 0;
    if (d) {
        ::Window root = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        // If the query fails, no buttons are reported as held.
        if (XQueryPointer(d, x11::Root(), &root, &child, &rx, &ry, &wx, &wy, &mask)) {
            if (mask & Button1Mask) held |= kLeftHeld;
            if (mask & Button2Mask) held |= kMiddleHeld;
            if (mask & Button3Mask) held |= kRightHeld;
        }
        return held;
    }
    Qt::MouseButtons b = QGuiApplication::mouseButtons();
    if (b & Qt::LeftButton) held |= kLeftHeld;
    if (b & Qt::RightButton) held |= kRightHeld;
    if (b & Qt::MiddleButton) held |= kMiddleHeld;
    return held;
}

}  // namespace vz::qt
