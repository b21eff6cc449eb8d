/*
 * Builds the single desktop object. The constructor seeds the random generator from the time of
 * day and calls x11::Available once. It then points every slot of platform_ at the matching
 * member, so the Platform that Get returns is valid exactly as long as this object. PreferX11 sets
 * QT_QPA_PLATFORM to xcb only when the variable is unset.
 */
#include "platform/qt/QtPlatform.h"

#include <QTime>
#include <cstdlib>

#include "platform/qt/QtX11.h"

namespace vz::qt {

// http_ is built from loop_, which is declared earlier in the class and so is already constructed
// at this point.
QtPlatform::QtPlatform() : http_(loop_) {
    // The process-wide generator starts from the time of day.
    QTime now = QTime::currentTime();
    random_.Seed(uint64_t(now.msecsSinceStartOfDay()));
    x11::Available();  // installs the tolerant X error handler early
    platform_.folders = &folders_;
    platform_.dialogs = &dialogs_;
    platform_.settings = &settings_;
    platform_.application = &application_;
    platform_.windows = &windows_;
    platform_.desktop = &desktop_;
    platform_.clock = &clock_;
    platform_.timers = &timers_;
    platform_.loop = &loop_;
    platform_.random = &random_;
    platform_.painter = &painter_;
    platform_.input = &input_;
    platform_.shell = &shell_;
    platform_.menus = &menus_;
    platform_.audio = &audio_;
    platform_.http = &http_;
    platform_.instances = &instances_;
    platform_.system = &system_;
    platform_.forms = &forms_;
}

void PreferX11() {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "xcb", 1);
}

}  // namespace vz::qt
