// The backend tests need a QApplication on the private X server.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/qt/QtPlatform.h"

int main(int argc, char** argv) {
    vz::qt::PreferX11();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
