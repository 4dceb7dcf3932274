// Test entry for widget areas: a QApplication on the offscreen platform.
#include <QApplication>
#include <gtest/gtest.h>

#include "PrivateFolders.h"

int main(int argc, char** argv) {
    const PrivateFolders folders;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("TolvaneTests"));
    QCoreApplication::setApplicationName(QStringLiteral("TolvaneTests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
