/*
 * Builds, cuts and renders interface texts held as data: a kind, a string and arguments that may
 * themselves be texts. The factories only fill these fields. Rendering walks the tree in one
 * language, finds the pattern for a key in the string tables and hands it to the formatter with
 * its arguments filled in. The summary and the details walk the same tree to part a tool's lines
 * from the message. A character limit travels with the value and is applied only once its whole
 * text has been rendered.
 */
#include "Localization/UiText.h"

#include "Localization/L10nFormat.h"
#include "Localization/L10nTable.h"
#include "Localization/LocalizedError.h"

#include <QTextBoundaryFinder>

// Takes the variants as they are, without the conversion the constructor applies. A count must
// therefore arrive as a 64-bit integer, or renderWhole will not see it when it looks for the
// singular form.
UiText UiText::fromKey(const QString& key, const QVariantList& args) {
    UiText text;
    text.m_kind = Kind::key;
    text.m_text = key;
    text.m_args = args;
    return text;
}

UiText UiText::raw(const QString& value) {
    UiText text;
    text.m_kind = Kind::raw;
    text.m_text = value;
    return text;
}

UiText UiText::toolOutput(const QString& lines) {
    UiText text;
    text.m_kind = Kind::tool;
    text.m_text = lines;
    return text;
}

// Works by kind and recurses into lists and parameters, so tool lines are replaced or dropped at
// any depth. The result is still data and can be rendered in either language.
UiText UiText::summary() const {
    switch (m_kind) {
    case Kind::none:
    case Kind::raw:
        return *this;
    case Kind::tool:
        return UiText("error.toolFailed");
    case Kind::list: {
        QList<UiText> kept;
        bool dropped = false;
        for (const QVariant& item : m_args) {
            const UiText text = item.value<UiText>();
            if (text.isToolOutput())
                dropped = true;
            else
                kept << text.summary();
        }
        // Two cases end with nothing kept: a list of tool lines alone becomes the fixed failure
        // text, while a list that was empty from the start is returned unchanged.
        if (kept.isEmpty())
            return dropped ? UiText("error.toolFailed") : *this;
        // A message keeps its cut without the lines it drops.
        UiText shown = kept.size() == 1 ? kept.first() : list(kept, m_join);
        shown.m_characterLimit = m_characterLimit;
        return shown;
    }
    case Kind::key:
        break;
    }
    UiText text = *this;
    for (QVariant& argument : text.m_args)
        if (argument.metaType() == QMetaType::fromType<UiText>()) {
            // A parameter stands inside a sentence, so it cannot simply be dropped as a list item
            // can: the pattern would lose a value. A short text takes the place of the tool's
            // lines.
            const UiText inner = argument.value<UiText>();
            argument = QVariant::fromValue(inner.isToolOutput() ? UiText("error.toolReported") : inner.summary());
        }
    return text;
}

// Collects depth first in argument order. The character limit plays no part here, so a message cut
// by asMessage still gives its tool lines in full.
QStringList UiText::details() const {
    if (m_kind == Kind::tool)
        return m_text.isEmpty() ? QStringList() : QStringList{m_text};
    QStringList found;
    for (const QVariant& argument : m_args)
        if (argument.metaType() == QMetaType::fromType<UiText>())
            found += argument.value<UiText>().details();
    return found;
}

UiText UiText::list(const QList<UiText>& items, Join join) {
    UiText text;
    text.m_kind = Kind::list;
    text.m_join = join;
    for (const UiText& item : items)
        text.m_args << QVariant::fromValue(item);
    return text;
}

UiText UiText::list(const QStringList& rawItems, Join join) {
    QList<UiText> items;
    for (const QString& item : rawItems)
        items << raw(item);
    return list(items, join);
}

// A nested text also gives an empty string, since it has no wording until a language is chosen.
QString UiText::rawArgument(qsizetype index) const {
    if (index < 0 || index >= m_args.size() || m_args.at(index).canConvert<UiText>())
        return {};
    return m_args.at(index).toString();
}

QString UiText::separator(Join join, AppLanguage language) {
    if (join == Join::lines)
        return QStringLiteral("\n");
    if (join == Join::entries)
        return language == AppLanguage::english ? QStringLiteral("; ") : QStringLiteral("；");
    return language == AppLanguage::english ? QStringLiteral(", ") : QStringLiteral("、");
}

QString UiText::prefixCharacters(const QString& text, int count) {
    // Each cluster takes at least one UTF-16 unit, so a text with no more units than `count`
    // cannot hold too many clusters.
    if (text.size() <= count)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        // The text ran out of clusters before `count` was reached. For example, five letters "e",
        // each with a combining accent, are ten units but five clusters, and come back whole for a
        // count of 8.
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
}

UiText UiText::asMessage() const {
    UiText message = *this;
    message.m_characterLimit = messageCharacters;
    return message;
}

UiText UiText::leadingCharacters(int count) const {
    UiText cut = *this;
    if (m_kind == Kind::raw || m_kind == Kind::tool)
        cut.m_text = prefixCharacters(m_text, count);
    return cut;
}

QString UiText::render(AppLanguage language) const {
    const QString whole = renderWhole(language);
    if (m_characterLimit <= 0 || whole.size() <= m_characterLimit)
        return whole;
    // The size test above counts UTF-16 units, the limit counts clusters. A text over the limit in
    // units may still fit, and then it gets no ellipsis.
    const QString cut = prefixCharacters(whole, m_characterLimit);
    if (cut.size() == whole.size())
        return whole;
    // One character is given up for the ellipsis: with a limit of 800, 799 clusters and the
    // ellipsis are shown.
    return prefixCharacters(whole, m_characterLimit - 1) + QChar(0x2026);
}

QString UiText::renderWhole(AppLanguage language) const {
    switch (m_kind) {
    case Kind::none:
        return {};
    case Kind::raw:
    case Kind::tool:
        return m_text;
    case Kind::list: {
        QStringList shown;
        // Items go through render, not renderWhole, so an item with a limit of its own is cut
        // before it is joined.
        for (const QVariant& item : m_args)
            shown << item.value<UiText>().render(language);
        return shown.join(separator(m_join, language));
    }
    case Kind::key:
        break;
    }
    const auto& table = language == AppLanguage::english ? L10nTable::en() : L10nTable::zh();
    const auto& fallback = language == AppLanguage::english ? L10nTable::zh() : L10nTable::en();
    // A key with a singular form (the key with ".one") takes it when its first number is 1.
    QString key = m_text;
    // Only the first 64-bit integer decides, and the loop then stops. Arguments "disk", 1 select
    // the ".one" key if this language's table has it; arguments 2, 1 keep the plain key.
    for (const QVariant& argument : m_args) {
        const int type = argument.typeId();
        if (type == QMetaType::LongLong || type == QMetaType::ULongLong) {
            if (argument.toLongLong() == 1 && table.contains(key + QStringLiteral(".one")))
                key += QStringLiteral(".one");
            break;
        }
    }
    // A key missing from this language's table takes the other language's pattern, and one missing
    // from both is shown as the key itself.
    const QString pattern = table.value(key, fallback.value(key, key));
    QVariantList filled;
    filled.reserve(m_args.size());
    for (const QVariant& argument : m_args)
        filled << (argument.metaType() == QMetaType::fromType<UiText>()
                       ? QVariant(argument.value<UiText>().render(language))
                       : argument);
    return L10nFormat::format(pattern, filled);
}

size_t qHash(const UiText& text, size_t seed) {
    // The character limit is left out, as in operator==, because texts that compare equal must
    // hash alike.
    seed = qHashMulti(seed, int(text.m_kind), text.m_text, int(text.m_join));
    for (const QVariant& argument : text.m_args)
        seed = argument.metaType() == QMetaType::fromType<UiText>() ? qHash(argument.value<UiText>(), seed)
                                                                    : qHashMulti(seed, argument.toString());
    return seed;
}

// Rethrowing is how the type of the stored error is recovered, so `error` must not be null.
// LocalizedError has to be caught first: it derives from std::exception, whose handler would
// otherwise take it and show its English text in every language.
UiText describeError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const LocalizedError& e) {
        return e.message().asMessage();
    } catch (const std::exception& e) {
        // An empty description falls through to the fixed text at the end.
        if (*e.what())
            return UiText::raw(QString::fromUtf8(e.what())).asMessage();
    } catch (...) {
        // Neither kind of error carries a description: the fixed text below says so.
    }
    return UiText("error.unknown");
}
