#pragma once
// The whole real desktop in one object: owns every Qt backend object and
// hands out a Platform pointing at them. Create it after the QApplication.
//
//   QApplication app(argc, argv);
//   vz::qt::QtPlatform desktop;
//   vz::Platform& p = desktop.Get();
#include "platform/Platform.h"
#include "platform/qt/QtAudio.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtForm.h"
#include "platform/qt/QtHttp.h"
#include "platform/qt/QtInput.h"
#include "platform/qt/QtInstances.h"
#include "platform/qt/QtLoop.h"
#include "platform/qt/QtPainter.h"
#include "platform/qt/QtSettingsStore.h"
#include "platform/qt/QtShell.h"
#include "platform/qt/QtSystem.h"
#include "platform/qt/QtTimers.h"
#include "platform/qt/QtWindow.h"

namespace vz::qt {

class QtPlatform {
public:
    QtPlatform();
    QtPlatform(const QtPlatform&) = delete;
    QtPlatform& operator=(const QtPlatform&) = delete;

    Platform& Get() { return platform_; }
    QtDialogs& Dialogs() { return dialogs_; }
    QtApplication& Application() { return application_; }
    QtInstanceChannel& Instances() { return instances_; }
    QtWindowFactory& Windows() { return windows_; }

private:
    QtFolders folders_;
    QtDialogs dialogs_;
    QtSettingsStore settings_;
    QtApplication application_;
    QtWindowFactory windows_;
    QtDesktop desktop_;
    QtClock clock_;
    QtTimers timers_;
    QtEventLoop loop_;
    SplitMixRandom random_;
    QtPainter painter_;
    QtInput input_;
    QtShell shell_;
    QtMenus menus_;
    QtAudio audio_;
    QtHttp http_;
    QtInstanceChannel instances_;
    QtSystemInfo system_;
    QtFormFactory forms_;
    Platform platform_;
};

// Makes Qt use its X11 platform (the player shapes windows with XShape),
// unless the user chose another one. Call before the QApplication exists.
void PreferX11();

}  // namespace vz::qt
