// A text of the interface kept as data until a view shows it: a string-table key with its parameters, a value
// shown as it is (a name, a path, a tool's own words), or a list of texts. The view picks the language when it
// renders, so nothing is ever translated back and a switch of language re-renders what is already on screen.
#pragma once

#include "Localization/AppLanguage.h"
#include "Localization/L10nFormat.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <type_traits>

class UiText {
public:
    // How the items of a list are joined: the language's list separator ("、" / ", "), one per line, or "；" / "; "
    // for items that hold commas themselves.
    enum class Join { list, lines, entries };

    UiText() = default;

    // `key` with its parameters in placeholder order. A QString is shown as it is, a number as a number, a UiText
    // in the same language, a QList<UiText> or QStringList as a list.
    template <typename... Args>
    explicit UiText(const char* key, const Args&... args)
        : m_kind(Kind::key), m_text(QString::fromLatin1(key)), m_args{argument(args)...} {}

    static UiText fromKey(const QString& key, const QVariantList& args = {});
    // A value shown as it is in every language.
    static UiText raw(const QString& text);
    // A tool's own lines: kept for a "Details" disclosure, never the message itself. Shown as they are where a view
    // renders the whole text.
    static UiText toolOutput(const QString& lines);
    static UiText list(const QList<UiText>& items, Join join = Join::list);
    static UiText list(const QStringList& rawItems, Join join = Join::list);

    bool isEmpty() const {
        return m_kind == Kind::none || (m_kind != Kind::key && m_text.isEmpty() && m_args.isEmpty());
    }
    bool isToolOutput() const { return m_kind == Kind::tool; }
    // The table key; empty for a raw value or a list.
    QString key() const { return m_kind == Kind::key ? m_text : QString(); }
    const QVariantList& arguments() const { return m_args; }
    // The parameter at `index` as a raw value or number written out; empty when there is none.
    QString rawArgument(qsizetype index) const;

    QString render(AppLanguage language) const;
    // The message without the tools' lines: a list drops them, a text that names them points to the details, and
    // a text that is nothing else says that the tool failed.
    UiText summary() const;
    // The tools' lines inside, in order.
    QStringList details() const;
    bool hasDetails() const { return !details().isEmpty(); }
    // In the shared language manager's current language.
    QString render() const;

    // The longest message a status line or an error shows, in characters.
    static constexpr int messageCharacters = 800;
    // This text as a message: rendered, at most `messageCharacters` characters, the last an ellipsis when cut.
    UiText asMessage() const;
    // The same text with a raw value or a tool's lines cut to their first `count` characters, as data; a key or a list
    // stays whole, its length being the language's.
    UiText leadingCharacters(int count) const;
    // The first `count` characters (grapheme clusters) of `text`: the one rule every cut follows.
    static QString prefixCharacters(const QString& text, int count);

    // The same text, cut or not.
    bool operator==(const UiText& other) const {
        return m_kind == other.m_kind && m_text == other.m_text && m_args == other.m_args && m_join == other.m_join;
    }

    template <typename T> static QVariant argument(const T& value);

private:
    friend size_t qHash(const UiText& text, size_t seed);
    enum class Kind { none, key, raw, list, tool };
    static QString separator(Join join, AppLanguage language);

    QString renderWhole(AppLanguage language) const;

    Kind m_kind = Kind::none;
    QString m_text; // the key, or the raw value
    QVariantList m_args;
    Join m_join = Join::list;
    int m_characterLimit = 0; // none
};

Q_DECLARE_METATYPE(UiText)

size_t qHash(const UiText& text, size_t seed = 0);

template <typename T> QVariant UiText::argument(const T& value) {
    static_assert(!std::is_pointer_v<std::decay_t<T>>, "say whether a literal is a key (UiText) or a raw value");
    if constexpr (std::is_same_v<T, UiText>)
        return QVariant::fromValue(value);
    else if constexpr (std::is_same_v<T, QList<UiText>> || std::is_same_v<T, QStringList>)
        return QVariant::fromValue(list(value));
    else if constexpr (std::is_same_v<T, bool>)
        static_assert(!std::is_same_v<T, bool>, "a flag is no parameter of a text");
    else
        return L10nFormat::toArgument(value);
}

// The text a caught error shows; a C++ error without a description shows "unknown error".
UiText describeError(const std::exception_ptr& error);
