// The application's current language (English or Simplified Chinese), its persistence, and key lookup in the
// two string tables; one shared instance for the whole run.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "Localization/AppLanguage.h"

#include <atomic>
#include <optional>

// "zh-Hans" or "en".
QString rawValue(AppLanguage language);
std::optional<AppLanguage> appLanguageFromRawValue(const QString& raw);

class LanguageManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(AppLanguage language READ language WRITE setLanguage NOTIFY languageChanged)

public:
    // Defaults keys of the application's settings.
    static inline const QString languageKey = QStringLiteral("tolvane.app.language");
    static inline const QString appleLanguagesKey = QStringLiteral("AppleLanguages");
    static inline const QString appleLocaleKey = QStringLiteral("AppleLocale");

    // Created on first use; lives on the application's main thread. The shell takes it here and hands the pointer
    // to what it builds, which passes it on; only code that no owner can hand it to reads it here: plain values,
    // UiText::render(), the sheet frame, the folder picker.
    static LanguageManager& shared();
    // Reads the stored language and applies it; the application uses shared(), tests may build their own.
    explicit LanguageManager(QObject* parent = nullptr);

    // Readable from any thread.
    AppLanguage language() const { return m_language.load(std::memory_order_acquire); }
    // Main thread only: stores the language, applies the platform preference and notifies the views.
    void setLanguage(AppLanguage language);

    // The key's text in the current language, else Chinese, else English, else the key itself. Any thread.
    QString t(const QString& key) const;

    // The key's text for a count of `n`: its singular form (the key with ".one") when `n` is 1 and the tables have
    // one, else the key's own text.
    QString t(const QString& key, qint64 n) const;

    // Switches to the other language; the views redraw in it where they stand. Only an application bundle, whose
    // system-drawn menu bar follows the language at launch alone, restarts as well.
    void toggle();

    // Writes "AppleLanguages" and "AppleLocale" for the language and flushes the settings.
    static void applyAppleLanguages(AppLanguage language);
    // Reads "tolvane.app.language" (missing: Chinese) and applies it as above.
    static void applyAppleLanguagesFromStoredPreference();

    // Whether a toggle may restart a bundled application so its system-drawn menu bar follows the language. Off
    // unless the application turns it on: only the program that owns the process may end it.
    static void setRestartsForMenuBar(bool restarts);
    // True when started from an application bundle that restarts on a toggle.
    static bool runsFromApplicationBundle();
    // Whether the executable at `path` sits in an application bundle ("….app/Contents/MacOS/").
    static bool isInApplicationBundle(const QString& path);
    // Starts `program` as a new instance and, only when that worked, schedules the end of this one.
    // Returns whether the new instance was started.
    static bool startNewInstance(const QString& program, const QStringList& arguments);

signals:
    void languageChanged(AppLanguage language);

private:
    static void relaunchApplicationForMenuBar();

    std::atomic<AppLanguage> m_language{AppLanguage::zhHans};
    static inline std::atomic<bool> s_restartsForMenuBar{false};
};
