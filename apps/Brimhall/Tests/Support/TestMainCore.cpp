// Test entry for core areas: a QCoreApplication so coroutines, timers and QSettings work.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "PrivateFolders.h"

int main(int argc, char** argv) {
    const PrivateFolders folders;
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("TolvaneTests"));
    QCoreApplication::setApplicationName(QStringLiteral("TolvaneTests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
