// What a failed tool run tells the user: the reason its output names, in the interface language, with the output
// behind it.
#include "Runner/ToolFailure.h"
#include "Localization/LanguageManager.h"

#include <gtest/gtest.h>

namespace {

// Runs each output through reasonIn for the bare reason and through describe for the text shown,
// then checks that the two agree.
TEST(ToolFailure, NamesTheReasonTheOutputStatesAndKeepsTheOutputAsDetails) {
    // The same kind of refusal can lead to different reasons: mktemp's "Permission denied" while
    // creating a directory gives folderNotWritable, while chmod's "Operation not permitted" gives
    // permissionDenied. In the mkdir row the message proper is "File exists", which names no
    // reason, so nullptr is expected.
    const struct {
        const char* output;
        const char* reason; // the key, or nullptr when the output names none
    } cases[] = {
        {"Authentication for node /LDAPv3/127.0.0.1 failed. (-14090, eDSAuthFailed)\n"
         "<dscl_cmd> DS Error: -14090 (eDSAuthFailed)",
         "error.reason.wrongPassword"},
        {"Authentication for node /LDAPv3/127.0.0.1 failed. (-14136, eDSRecordNotFound)",
         "error.reason.unknownAccount"},
        {"/usr/bin/mktemp: failed to create directory via template '/proc/1/.tolvane-XXXXXXXX': Permission denied",
         "error.reason.folderNotWritable"},
        {"cp: cannot create regular file '/Volumes/ro/x': Read-only file system", "error.reason.folderNotWritable"},
        {"bind: Cannot assign requested address", "error.reason.addressNotAvailable"},
        {"listen udp 0.0.0.0:53: Address already in use", "error.reason.addressInUse"},
        {"chmod: /x: Operation not permitted", "error.reason.permissionDenied"},
        {"ls: /x: No such file or directory", "error.reason.missing"},
        {"write failed: No space left on device", "error.reason.noSpace"},
        {"snquota: unknown user 'nobody_here'", "error.reason.unknownName"},
        {"xsanctl: fsm busy", nullptr},
        {"dscl: DS Error: -14120 (eDSPermissionError)", "error.reason.permissionDenied"},
        {"<dscl_cmd> DS Error: -14009 (eDSUnknownNodeName)", "error.reason.unreachable"},
        {"slapconfig: Connection refused", "error.reason.unreachable"},
        // Words of a reason inside a path, a name or a value are not the tool's message.
        {"mkdir: /Permission denied: File exists", nullptr},
        {"ditto: /Volumes/Media/Permission denied/a: No space left on device", "error.reason.noSpace"},
        {"ls: /Operation not permitted", nullptr},
        {"Bob (DS Error fan) Martin", nullptr},
        {"RealName: DS Error: -14120 (eDSPermissionError) fan", nullptr},
        {"snquota: set quota for 'unknown user' failed", nullptr},
        // A refused connection is the directory server's only when a directory tool says so.
        {"xsanctl: Connection refused", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const QString output = QString::fromUtf8(c.output);
        const std::optional<UiText> reason = ToolFailure::reasonIn(output);
        // The added line breaks must not reach the details: describe has to trim them, so that the
        // details are exactly one entry equal to the bare output.
        const UiText shown = ToolFailure::describe(QStringLiteral("\n") + output + QStringLiteral("\n"));
        EXPECT_EQ(shown.details(), QStringList{output});
        if (c.reason) {
            // Stops the test here when there is no reason, because the next lines dereference the
            // optional.
            ASSERT_TRUE(reason.has_value());
            EXPECT_EQ(reason->key(), QString::fromLatin1(c.reason));
            EXPECT_EQ(shown.summary(), *reason);
        } else {
            EXPECT_FALSE(reason.has_value());
            // Without a known reason the summary is the general error.toolFailed, unless the
            // caller passes its own fallback, which then takes its place.
            EXPECT_EQ(shown.summary(), UiText("error.toolFailed"));
            EXPECT_EQ(ToolFailure::describe(output, UiText("quotas.error.failed")).summary(),
                      UiText("quotas.error.failed"));
        }
        // The raw output belongs in the details only, so the summary must not repeat it in either
        // language, whether it came from a reason or from the fallback.
        for (const AppLanguage language : {AppLanguage::english, AppLanguage::zhHans})
            EXPECT_FALSE(shown.summary().render(language).contains(output));
    }
    // Output of nothing but white space counts as no output: with no fallback given the text is
    // empty, and with one the fallback is the result.
    EXPECT_TRUE(ToolFailure::describe(QStringLiteral(" \n")).isEmpty());
    EXPECT_EQ(ToolFailure::describe(QString(), UiText("quotas.error.failed")), UiText("quotas.error.failed"));
}

} // namespace
