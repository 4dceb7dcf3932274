// The help window's content: the topic list on the left and the selected topic's page on the right.
#pragma once

#include "Views/Help/HelpTopic.h"

#include <QWidget>

class LanguageManager;
class QLabel;
class QListView;
class QStandardItemModel;
class SymbolImage;

class HelpView : public QWidget {
    Q_OBJECT
public:
    HelpView(LanguageManager* lang, HelpTopic selection, QWidget* parent = nullptr);

    HelpTopic selection() const { return m_selection; }
    void setSelection(HelpTopic topic);

private:
    void showPage();

    LanguageManager* m_lang;
    HelpTopic m_selection;
    QListView* m_list;
    QStandardItemModel* m_model;
    SymbolImage* m_pageSymbol;
    QLabel* m_pageTitle;
    QLabel* m_pageBody;
};
