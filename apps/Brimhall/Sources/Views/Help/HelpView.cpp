/*
 * Builds a topic list beside a scrolling page and keeps the two in step through setSelection(). A
 * choice in the list reaches it through currentChanged, with the topic's raw name read from the
 * row; a call from code moves the list first. Either way showPage() then fills in symbol, title
 * and body. List titles are looked up when the view is built, so a language change takes a new
 * view, which HelpWindow creates.
 */
#include "Views/Help/HelpView.h"

#include "Views/Help/HelpWindow.h"

#include "Localization/LanguageManager.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SymbolImage.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QSplitter>
#include <QStandardItemModel>
#include <QVBoxLayout>

using TextStyles::Style;

HelpView::HelpView(LanguageManager* lang, HelpTopic selection, QWidget* parent)
    : QWidget(parent), m_lang(lang), m_selection(selection) {
    setObjectName(QStringLiteral("helpView"));
    setMinimumSize(HelpWindow::contentMinimumSize());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->setHandleWidth(1);
    layout->addWidget(split);

    m_model = new QStandardItemModel(this);
    for (HelpTopic topic : helpTopicAllCases) {
        // On the selected row the symbol takes the selection's text colour; the accent would vanish into it.
        QIcon icon = SymbolIcons::tintedIcon(systemImage(topic), 16, XsanTheme::accent());
        icon.addPixmap(SymbolIcons::tinted(systemImage(topic), 16, palette().color(QPalette::HighlightedText)),
                       QIcon::Selected);
        auto* item = new QStandardItem(icon, lang->t(titleKey(topic)));
        // The raw name, not the translated title, leads back from a row to its topic.
        item->setData(rawValue(topic), Qt::UserRole);
        item->setEditable(false);
        m_model->appendRow(item);
    }
    m_list = new QListView(split);
    m_list->setObjectName(QStringLiteral("helpTopics"));
    m_list->setModel(m_model);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize(QSize(16, 16));
    m_list->setSpacing(2);
    m_list->setMinimumWidth(180);
    m_list->setMaximumWidth(280);
    QPalette listPalette = m_list->palette();
    listPalette.setColor(QPalette::Base, SystemColors::controlBackground());
    m_list->setPalette(listPalette);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        // No current row: the page shown stays as it is.
        if (!index.isValid())
            return;
        if (auto topic = helpTopicFromRawValue(index.data(Qt::UserRole).toString()))
            setSelection(*topic);
    });

    auto* scroll = new QScrollArea(split);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the width of the scroll area, so the body wraps instead of keeping a width
    // of its own.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette pagePalette = page->palette();
    pagePalette.setColor(QPalette::Window, SystemColors::windowBackground());
    page->setPalette(pagePalette);
    auto* pageOuter = new QHBoxLayout(page);
    pageOuter->setContentsMargins(0, 0, 0, 0);
    auto* pageColumnHost = new QWidget(page);
    pageColumnHost->setMaximumWidth(720);
    auto* pageColumn = new QVBoxLayout(pageColumnHost);
    pageColumn->setContentsMargins(24, 24, 24, 24);
    pageColumn->setSpacing(16);
    auto* headerRow = new QHBoxLayout;
    headerRow->setSpacing(10);
    m_pageSymbol = new SymbolImage(systemImage(selection), 20, XsanTheme::accent(), pageColumnHost);
    m_pageTitle = new QLabel(pageColumnHost);
    m_pageTitle->setObjectName(QStringLiteral("helpPageTitle"));
    m_pageTitle->setFont(TextStyles::font(Style::title2, QFont::DemiBold));
    headerRow->addWidget(m_pageSymbol, 0, Qt::AlignVCenter);
    headerRow->addWidget(m_pageTitle, 1, Qt::AlignVCenter);
    pageColumn->addLayout(headerRow);
    m_pageBody = new QLabel(pageColumnHost);
    m_pageBody->setObjectName(QStringLiteral("helpPageBody"));
    m_pageBody->setFont(TextStyles::font(Style::body));
    m_pageBody->setWordWrap(true);
    m_pageBody->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pageBody->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Markup characters in a translated text appear as typed.
    m_pageBody->setTextFormat(Qt::PlainText);
    pageColumn->addWidget(m_pageBody);
    pageColumn->addStretch(1);
    pageOuter->addWidget(pageColumnHost, 1, Qt::AlignLeft);
    // The scroll area takes ownership of page, which was created without a parent.
    scroll->setWidget(page);

    split->addWidget(m_list);
    split->addWidget(scroll);
    // Extra width goes to the page; the list keeps its own.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    // Together 860, the width HelpWindow opens with; 220 lies within the list's limits of 180 and
    // 280.
    split->setSizes({220, 640});

    // Comes last because moving the list's current row runs the handler above, which ends in
    // showPage() and needs the symbol and both labels.
    setSelection(selection);
}

void HelpView::setSelection(HelpTopic topic) {
    m_selection = topic;
    // Rows were appended in enum order, so the enum value is the row: volumes is row 4.
    const QModelIndex index = m_model->index(int(topic), 0);
    // The check ends the round trip: setCurrentIndex() triggers the handler, which enters this
    // method again, now with the row already current.
    if (m_list->currentIndex() != index)
        m_list->setCurrentIndex(index);
    showPage();
}

void HelpView::showPage() {
    m_pageSymbol->setSymbol(systemImage(m_selection));
    m_pageTitle->setText(m_lang->t(titleKey(m_selection)));
    m_pageBody->setText(m_lang->t(bodyKey(m_selection)));
}
