// The single help window ("tolvane-help"): titled in the current language, its content rebuilt on a language change.
#pragma once

#include <QWidget>

class HelpView;
class LanguageManager;

// The single help window ("tolvane-help"): titled in the current language, its content rebuilt (back to Welcome)
// whenever the language changes.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(LanguageManager* lang, QWidget* parent = nullptr);

    // The content's minimum size (720 x 480).
    static QSize contentMinimumSize() { return {720, 480}; }

private:
    void rebuild();

    LanguageManager* m_lang;
    HelpView* m_view = nullptr;
};
