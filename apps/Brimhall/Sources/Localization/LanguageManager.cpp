/*
 * Keeps the current language in an atomic, so lookups may run on any thread while the main thread
 * changes it. A change goes to memory first, then to the settings and the platform preference, and
 * last to the listeners; a toggle may then restart a bundled application. Lookups read the fixed
 * string tables and hold no state of their own.
 */
#include "Localization/LanguageManager.h"

#include "Localization/L10nTable.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QThread>

namespace {

// `raw` is the form stored under languageKey and compared when read back; the other two go into
// the platform's language and locale settings.
struct LanguageInfo {
    const char* raw;
    const char* appleLanguage;
    const char* appleLocale;
};

LanguageInfo infoOf(AppLanguage language) {
    switch (language) {
    case AppLanguage::english:
        return {"en", "en", "en_US"};
    case AppLanguage::zhHans:
        // Chinese leaves the switch for the final return, which also covers a value outside the
        // enumeration.
        break;
    }
    return {"zh-Hans", "zh-Hans", "zh_CN"};
}

AppLanguage other(AppLanguage language) {
    return language == AppLanguage::english ? AppLanguage::zhHans : AppLanguage::english;
}

} // namespace

QString rawValue(AppLanguage language) {
    return QString::fromLatin1(infoOf(language).raw);
}

std::optional<AppLanguage> appLanguageFromRawValue(const QString& raw) {
    // The comparison is exact: "en" is found, "EN" is not.
    for (AppLanguage language : appLanguageAllCases)
        if (raw == rawValue(language))
            return language;
    return std::nullopt;
}

LanguageManager::LanguageManager(QObject* parent) : QObject(parent) {
    // A missing or unknown stored value falls back to Chinese. The platform preference is written
    // even then, so constructing a manager changes the settings.
    const QString stored = QSettings().value(languageKey).toString();
    m_language.store(appLanguageFromRawValue(stored).value_or(AppLanguage::zhHans), std::memory_order_release);
    applyAppleLanguages(language());
}

LanguageManager& LanguageManager::shared() {
    // Never deleted, so the reference stays valid until the process ends.
    static LanguageManager* const instance = [] {
        auto* manager = new LanguageManager();
        // A first use from a background task must not tie the object to that task's thread.
        if (QCoreApplication* app = QCoreApplication::instance(); app && manager->thread() != app->thread())
            manager->moveToThread(app->thread());
        return manager;
    }();
    return *instance;
}

void LanguageManager::setLanguage(AppLanguage language) {
    // Stored before the signal, so a slot that calls language() or t() already gets the new
    // language. Setting the current language again still writes and notifies.
    m_language.store(language, std::memory_order_release);
    {
        QSettings settings;
        settings.setValue(languageKey, rawValue(language));
    }
    applyAppleLanguages(language);
    emit languageChanged(language);
}

QString LanguageManager::t(const QString& key) const {
    const QHash<QString, QString>& primary = language() == AppLanguage::english ? L10nTable::en() : L10nTable::zh();
    if (auto it = primary.constFind(key); it != primary.cend())
        return *it;
    if (auto it = L10nTable::zh().constFind(key); it != L10nTable::zh().cend())
        return *it;
    if (auto it = L10nTable::en().constFind(key); it != L10nTable::en().cend())
        return *it;
    return key;
}

QString LanguageManager::t(const QString& key, qint64 n) const {
    const QString one = key + QStringLiteral(".one");
    // The singular key is looked for in the English table whatever the current language. With n =
    // 1, "x" becomes "x.one" if that exists; 0 and 2 use "x". The count is not put into the text:
    // the caller formats it.
    return n == 1 && L10nTable::en().contains(one) ? t(one) : t(key);
}

void LanguageManager::toggle() {
    // Must come before the restart, because the new instance reads its language from the settings.
    setLanguage(other(language()));
    relaunchApplicationForMenuBar();
}

void LanguageManager::applyAppleLanguages(AppLanguage language) {
    const LanguageInfo info = infoOf(language);
    QSettings settings;
    settings.setValue(appleLanguagesKey, QStringList{QString::fromLatin1(info.appleLanguage)});
    settings.setValue(appleLocaleKey, QString::fromLatin1(info.appleLocale));
    // Flushes now rather than later, so a new instance started right after a toggle finds these
    // values.
    settings.sync();
}

void LanguageManager::applyAppleLanguagesFromStoredPreference() {
    // Anything other than "en" counts as Chinese, the same fallback as in the constructor.
    const QString stored = QSettings().value(languageKey, QStringLiteral("zh-Hans")).toString();
    applyAppleLanguages(stored == QLatin1String("en") ? AppLanguage::english : AppLanguage::zhHans);
}

void LanguageManager::setRestartsForMenuBar(bool restarts) {
    s_restartsForMenuBar.store(restarts, std::memory_order_release);
}

bool LanguageManager::runsFromApplicationBundle() {
    if (!s_restartsForMenuBar.load(std::memory_order_acquire))
        return false;
    // The executable's path is asked for only once an application object exists.
    return QCoreApplication::instance() && isInApplicationBundle(QCoreApplication::applicationFilePath());
}

bool LanguageManager::isInApplicationBundle(const QString& path) {
    // Tests the path's text alone: "/Applications/X.app/Contents/MacOS/X" passes, while a program
    // in a folder below MacOS does not.
    return QFileInfo(path).absolutePath().endsWith(QLatin1String(".app/Contents/MacOS"));
}

bool LanguageManager::startNewInstance(const QString& program, const QStringList& arguments) {
    if (!QProcess::startDetached(program, arguments))
        return false;
    // The new instance runs: only now may this one end.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    return true;
}

void LanguageManager::relaunchApplicationForMenuBar() {
    // The system-drawn menu bar follows the language only after a restart; everywhere else the views have
    // already redrawn in the new language from languageChanged.
    if (!runsFromApplicationBundle())
        return;
    // The first argument is the program's own name, which startDetached() supplies itself; passing
    // it on would add a stray argument.
    startNewInstance(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
}
