// Common frame of the directory sheets: the store and language, the keyed texts that follow the language, the
// grouped form, the red error line, the sheet keyboard, and closing the dialog that holds the sheet.
#pragma once

#include "Localization/UiText.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class GroupedFormSection;
class LanguageManager;
class QAbstractButton;
class QLabel;
class QPushButton;
class QVBoxLayout;
class RadaVuvod;
class SheetFrame;

class DirectorySheet : public QWidget {
    Q_OBJECT
public:
    DirectorySheet(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);

    // The description of the last failure, shown in red under the form.
    std::optional<UiText> errorMessage() const;
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Closes the sheet: the dialog that holds it (its presenter then dismisses it in the store), else its own window.
    void dismiss();

signals:
    void dismissed();

protected:
    RadaVuvod* store() const { return m_store; }
    LanguageManager* lang() const { return m_lang; }
    QString t(const QString& key) const;

    // A label whose text is the key's text, kept up to date when the language changes.
    QLabel* keyedLabel(const QString& key, const QFont& font, QWidget* parent);
    // The same for a button's text.
    void keyedButton(QAbstractButton* button, const QString& key);

    QWidget* divider();
    // The title row of the user and group sheets: a title-2 title and an optional monospaced trailing text.
    QWidget* titleRow(const QString& titleKey, const std::optional<QString>& trailing);
    // A grouped-form section added to `form`, with its header text.
    GroupedFormSection* addSection(QVBoxLayout* form, const std::optional<QString>& headerKey);
    void addRow(GroupedFormSection* section, const QString& labelKey, QWidget* field);
    // A row whose label is fixed text, the same in both languages.
    void addFixedRow(GroupedFormSection* section, const QString& label, QWidget* field);
    // The caption under a section: the key's text when one is given, else text the caller sets.
    QLabel* addFooter(GroupedFormSection* section, const std::optional<QString>& key = std::nullopt);
    // The red caption line; hidden while there is no error.
    QWidget* makeErrorLabel(int sideMargin);
    void setErrorMessage(const std::optional<UiText>& message);
    // Runs `work`, the sheet's one store call: the last error goes, a failure shows its description, success closes
    // the sheet. An empty `work` runs nothing.
    QCoro::Task<> submit(std::function<QCoro::Task<>()> work);
    // The red note shown while the chosen primary group has no numeric id; hidden at first.
    QLabel* makePrimaryGroupNote();
    // Cancel and the confirming button; with `leading` content (a count), Cancel moves beside the confirming one.
    QWidget* buttonRow(const QString& cancelKey, const QString& confirmKey, QWidget* leading = nullptr);

    void showEvent(QShowEvent* event) override;

    // Sets the texts that are not plain keys (formatted hints, counts) in the current language.
    virtual void retranslate() {}
    // Confirm's enabled state from the sheet's values.
    virtual void updateConfirm() {}

private:
    void applyLanguage();

    RadaVuvod* m_store;
    LanguageManager* m_lang;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_cancel = nullptr;
    SheetFrame* m_frame;
    QList<std::pair<QPointer<QObject>, QString>> m_keyed;
};
