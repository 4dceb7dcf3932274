/*
 * Drives the help window through its topic list and through a language change, reading the results
 * from child widgets found by object name. The language manager is declared before the window that
 * points to it, so it is destroyed after it.
 */
#include "Views/Help/HelpView.h"
#include "Localization/LanguageManager.h"
#include "ViewTestSupport.h"
#include "Views/Help/HelpWindow.h"

#include <QLabel>
#include <QListView>

namespace {

TEST(HelpWindow, OpensOnWelcomeAndShowsTheChosenTopic) {
    LanguageManager lang;
    lang.setLanguage(AppLanguage::english);
    HelpWindow window(&lang);
    window.show();
    HelpView* view = window.findChild<HelpView*>(QStringLiteral("helpView"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tolvane Help"));
    EXPECT_EQ(view->selection(), HelpTopic::welcome);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("helpPageTitle"))->text(), QStringLiteral("Welcome"));
    EXPECT_EQ(view->findChild<QListView*>(QStringLiteral("helpTopics"))->model()->rowCount(), 14);

    auto* topics = view->findChild<QListView*>(QStringLiteral("helpTopics"));
    // The topic's enum value serves as its row, so the list must keep the order of HelpTopic.
    topics->setCurrentIndex(topics->model()->index(int(HelpTopic::dns), 0));
    EXPECT_EQ(view->selection(), HelpTopic::dns);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("helpPageTitle"))->text(), QStringLiteral("DNS Service"));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("helpPageBody"))->text(),
              lang.t(QStringLiteral("help.topic.dns.body")));
}

TEST(HelpWindow, LanguageChangeRebuildsOnWelcome) {
    LanguageManager lang;
    lang.setLanguage(AppLanguage::english);
    HelpWindow window(&lang);
    // The view built for the language now (the one it replaced waits for its deletion).
    const auto view = [&window] {
        // Looked up afresh on each call, since a pointer kept from before the language change
        // would still name the replaced view.
        return qobject_cast<HelpView*>(ViewTest::inPlace(window.findChildren<QWidget*>(QStringLiteral("helpView"))));
    };
    // Moves off Welcome first; otherwise the selection check after the switch would pass without
    // any reset.
    view()->setSelection(HelpTopic::troubleshooting);
    lang.setLanguage(AppLanguage::zhHans);
    // No events are processed after the switch, so the title and the new view must be in place
    // when setLanguage returns.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tolvane 帮助"));
    EXPECT_EQ(view()->selection(), HelpTopic::welcome);
    EXPECT_EQ(view()->findChild<QLabel*>(QStringLiteral("helpPageTitle"))->text(), QStringLiteral("欢迎使用"));
    EXPECT_EQ(view()->findChild<QListView*>(QStringLiteral("helpTopics"))->model()->index(1, 0).data().toString(),
              QStringLiteral("登录与权限"));
}

} // namespace
