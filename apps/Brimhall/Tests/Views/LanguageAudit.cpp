#include "LanguageAudit.h"

#include "LayoutAudit.h"
#include "Localization/L10nTable.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTextBrowser>
#include <QTextDocument>

namespace LanguageAudit {
namespace {

// The switch to Chinese speaks to a Chinese reader in the English interface; and the product title's divider.
const QSet<QString> kOwnNames = {QStringLiteral("中")};
constexpr char16_t kBrandDivider = u'丨';

// Rows past this many in a table are not read: the first screenful shows the fault if there is one.
constexpr int kRowsRead = 60;

bool isHan(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF);
}

bool hasHan(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i) != QChar(kBrandDivider) && isHan(text.at(i).unicode()))
            return true;
    return false;
}

// The string tables' placeholders: "%@", "%d", "%lld" and their positional forms.
const QRegularExpression& placeholder() {
    static const QRegularExpression re(QStringLiteral("%(?:\\d+\\$)?(?:@|l{0,2}d|l{0,2}u)"));
    return re;
}

// Words of two letters or more in the fixed part of an English wording.
int wordCount(const QString& fixedText) {
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    int n = 0;
    for (auto it = word.globalMatch(fixedText); it.hasNext(); it.next())
        ++n;
    return n;
}

// The English wordings of the string tables whose Chinese differs, of two words or more: single words are often
// names the Chinese interface keeps too ("Metadata", "LUN"). Wordings with parameters count by their fixed part.
struct EnglishWordings {
    QSet<QString> sentences;           // without parameters, matched whole
    QStringList embeddable;            // of three words or more, found inside a Chinese text too
    QRegularExpression withParameters; // any filled-in wording with parameters, matched whole
};

const EnglishWordings& englishWordings() {
    static const EnglishWordings wordings = [] {
        EnglishWordings out;
        QStringList alternatives;
        const QHash<QString, QString>& zh = L10nTable::zh();
        for (const L10nRow& row : L10nTable::enRows()) {
            const QString en = QString::fromUtf8(row.text);
            if (zh.value(QString::fromUtf8(row.key)) == en)
                continue;
            QString fixedText = en;
            fixedText.replace(placeholder(), QStringLiteral(" "));
            const int words = wordCount(fixedText);
            if (words < 2)
                continue;
            if (!placeholder().match(en).hasMatch()) {
                out.sentences.insert(en);
                if (words >= 3)
                    out.embeddable << en;
                continue;
            }
            // Each fixed piece literally, each placeholder as one or more characters of anything.
            QString pattern;
            qsizetype at = 0;
            for (auto it = placeholder().globalMatch(en); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                pattern += QRegularExpression::escape(en.mid(at, m.capturedStart() - at)) + QStringLiteral(".+?");
                at = m.capturedEnd();
            }
            pattern += QRegularExpression::escape(en.mid(at));
            alternatives << QStringLiteral("(?:") + pattern + QLatin1Char(')');
        }
        out.withParameters =
            QRegularExpression(QRegularExpression::anchoredPattern(alternatives.join(QLatin1Char('|'))),
                               QRegularExpression::DotMatchesEverythingOption);
        return out;
    }();
    return wordings;
}

bool readsAsEnglishWording(const QString& text) {
    const EnglishWordings& wordings = englishWordings();
    if (wordings.sentences.contains(text) || wordings.withParameters.match(text).hasMatch())
        return true;
    // A Chinese frame around an English message is half translated.
    if (hasHan(text))
        for (const QString& sentence : wordings.embeddable)
            if (text.contains(sentence))
                return true;
    return false;
}

QString plain(const QString& text, Qt::TextFormat format) {
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument document;
        document.setHtml(text);
        return document.toPlainText();
    }
    return text;
}

void collectActions(const QList<QAction*>& actions, QStringList& out) {
    for (const QAction* a : actions) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        out << a->text() << a->toolTip();
        if (const QMenu* sub = a->menu())
            collectActions(sub->actions(), out);
    }
}

void collectModel(const QAbstractItemView* view, QStringList& out) {
    const QAbstractItemModel* model = view->model();
    if (!model)
        return;
    QList<QModelIndex> pending{QModelIndex()};
    int read = 0;
    while (!pending.isEmpty() && read < kRowsRead) {
        const QModelIndex parent = pending.takeFirst();
        for (int r = 0; r < model->rowCount(parent) && read < kRowsRead; ++r, ++read) {
            for (int c = 0; c < model->columnCount(parent); ++c) {
                const QModelIndex index = model->index(r, c, parent);
                // Painted texts come from the display and tooltip roles and from the models' own roles.
                for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)})
                    out << index.data(role).toString();
                for (int role = Qt::UserRole; role < Qt::UserRole + 16; ++role)
                    if (const QVariant v = index.data(role); v.typeId() == QMetaType::QString)
                        out << v.toString();
            }
            if (model->hasChildren(model->index(r, 0, parent)))
                pending << model->index(r, 0, parent);
        }
    }
}

QStringList textsOf(QWidget* w) {
    QStringList out{w->toolTip()};
    if (w->isWindow())
        out << w->windowTitle();
    if (auto* label = qobject_cast<QLabel*>(w))
        out << plain(label->text(), label->textFormat());
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        out << button->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        out << edit->placeholderText();
    else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
    } else if (auto* box = qobject_cast<QGroupBox*>(w))
        out << box->title();
    else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        for (int i = 0; i < tabs->count(); ++i)
            out << tabs->tabText(i);
    } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
        if (header->model())
            for (int i = 0; i < header->count(); ++i)
                out << header->model()->headerData(i, header->orientation(), Qt::DisplayRole).toString();
    } else if (auto* view = qobject_cast<QAbstractItemView*>(w))
        collectModel(view, out);
    else if (auto* menu = qobject_cast<QMenu*>(w))
        collectActions(menu->actions(), out);
    else if (auto* browser = qobject_cast<QTextBrowser*>(w))
        out << browser->toPlainText().split(QLatin1Char('\n'));
    return out;
}

} // namespace

namespace {

// A tool's or a file's upper-case word of state (RUNNING, CONTROLLER) inside a Chinese text is a word left
// untranslated; an upper-case name the user gave (a volume, a host) is not one of these.
bool holdsEnglishStateWord(const QString& text) {
    static const QRegularExpression word(QStringLiteral(
        "(?<![A-Za-z])(?:RUNNING|STOPPED|STARTED|STARTING|STOPPING|ONLINE|OFFLINE|CONTROLLER|CLIENT|ACTIVE|INACTIVE|"
        "IDLE|FAILED|UNKNOWN|MOUNTED|UNMOUNTED|ENABLED|DISABLED|READY)(?![A-Za-z])"));
    return hasHan(text) && word.match(text).hasMatch();
}

} // namespace

bool isInLanguage(const QString& text, AppLanguage language) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || kOwnNames.contains(trimmed))
        return true;
    if (language == AppLanguage::english)
        return !hasHan(trimmed);
    return !readsAsEnglishWording(trimmed) && !holdsEnglishStateWord(trimmed);
}

QStringList problems(QWidget* window, AppLanguage language, const QSet<QString>& data) {
    QStringList out;
    if (!window || !window->isVisible())
        return out;
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (QWidget* w : all) {
        if (!w->isVisibleTo(window) && w != window)
            continue;
        for (const QString& text : textsOf(w))
            if (!isInLanguage(text, language) && !data.contains(text.trimmed()))
                out << QStringLiteral("%1 \"%2\": not in the interface language")
                           .arg(LayoutAudit::describe(w), text.left(80));
    }
    out.removeDuplicates();
    return out;
}

} // namespace LanguageAudit
