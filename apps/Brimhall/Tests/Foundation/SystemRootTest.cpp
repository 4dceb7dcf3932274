/*
 * Checks that tool and volume paths are moved under the root named by TOLVANE_SYSROOT, and that
 * mapped paths can be turned back.
 */
#include "Platform/SystemRoot.h"

#include <gtest/gtest.h>

namespace {

struct RootCase {
    const char* root;
    const char* in;
    const char* out;
};

TEST(SystemRoot, MapsFixedPathsUnderTheRoot) {
    // /tmp/r/usr/bin/id is already under the root and stays, but /tmp/rx/a shares only leading
    // characters with it and is prefixed.
    const RootCase cases[] = {
        {"", "/usr/bin/sudo", "/usr/bin/sudo"},
        {"/tmp/r", "/usr/bin/sudo", "/tmp/r/usr/bin/sudo"},
        {"/tmp/r/", "/Volumes", "/tmp/r/Volumes"},
        {"/tmp/r", "relative/path", "relative/path"},
        {"/tmp/r", "/tmp/r/usr/bin/id", "/tmp/r/usr/bin/id"},
        {"/tmp/r", "/tmp/rx/a", "/tmp/r/tmp/rx/a"},
    };
    for (const RootCase& c : cases) {
        qputenv("TOLVANE_SYSROOT", c.root);
        EXPECT_EQ(Platform::systemPath(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.root << " " << c.in;
    }
    qputenv("TOLVANE_SYSROOT", "/tmp/r");
    EXPECT_EQ(Platform::unmappedPath(QStringLiteral("/tmp/r/Volumes/A")), QStringLiteral("/Volumes/A"));
    EXPECT_EQ(Platform::unmappedPath(QStringLiteral("/elsewhere")), QStringLiteral("/elsewhere"));
    // The variable belongs to the whole process, so later tests would inherit this root.
    qunsetenv("TOLVANE_SYSROOT");
}

} // namespace
