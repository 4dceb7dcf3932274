#include "Views/Help/HelpView.h"
#include "Localization/LanguageManager.h"
#include "ViewTestSupport.h"
#include "Views/Help/HelpWindow.h"

#include <QListView>

namespace {

TEST(HelpWindow, OpensOnWelcomeAndShowsTheChosenTopic) {
    LanguageManager lang;
    lang.setLanguage(AppLanguage::english);
    HelpWindow window(&lang);
    window.show();
    HelpView* view = window.view();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tolvane Help"));
    EXPECT_EQ(view->selection(), HelpTopic::welcome);
    EXPECT_EQ(view->pageTitle(), QStringLiteral("Welcome"));
    EXPECT_EQ(view->topicList()->model()->rowCount(), 14);

    view->topicList()->setCurrentIndex(view->topicList()->model()->index(int(HelpTopic::dns), 0));
    EXPECT_EQ(view->selection(), HelpTopic::dns);
    EXPECT_EQ(view->pageTitle(), QStringLiteral("DNS Service"));
    EXPECT_EQ(view->pageBody(), lang.t(QStringLiteral("help.topic.dns.body")));
}

TEST(HelpWindow, LanguageChangeRebuildsOnWelcome) {
    LanguageManager lang;
    lang.setLanguage(AppLanguage::english);
    HelpWindow window(&lang);
    window.view()->setSelection(HelpTopic::troubleshooting);
    lang.setLanguage(AppLanguage::zhHans);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tolvane 帮助"));
    EXPECT_EQ(window.view()->selection(), HelpTopic::welcome);
    EXPECT_EQ(window.view()->pageTitle(), QStringLiteral("欢迎使用"));
    EXPECT_EQ(window.view()->topicList()->model()->index(1, 0).data().toString(), QStringLiteral("登录与权限"));
}

} // namespace
