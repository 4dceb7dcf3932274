// The Label LUN sheet: one editable row per LUN that may be labelled, a batch fill from a prefix, normal or
// thorough relabelling, and one hand-over of the ticked rows' (device, label) pairs to the store.
#pragma once

#include "Localization/UiText.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <optional>
#include <qcoro/qcorotask.h>

class LabelLUNSheetRow;
class LanguageManager;
class QCheckBox;
class QGroupBox;
class DetailsMessage;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class RadaVuvod;
class SheetFrame;

class LabelLUNSheet : public QWidget {
    Q_OBJECT
public:
    struct LUNLabelRow {
        QUuid id;
        QString devicePath;
        QString product;
        quint64 size = 0;
        QString label;
        bool included = true;

        bool operator==(const LUNLabelRow&) const = default;
    };

    LabelLUNSheet(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);

    // The fixed frame the main window gives the sheet: tall enough for the batch fields and two whole rows.
    static QSize frameSize() { return {640, 540}; }

    QString prefix() const { return m_prefix; }
    void setPrefix(const QString& prefix);
    bool autoIncrement() const { return m_autoIncrement; }
    void setAutoIncrement(bool on);
    bool thoroughly() const { return m_thoroughly; }
    void setThoroughly(bool on);
    const QList<LUNLabelRow>& rows() const { return m_rows; }
    void setRowIncluded(int row, bool included);
    void setRowLabel(int row, const QString& label);
    std::optional<UiText> errorMessage() const;
    bool isWorking() const;

    QString headerSubtitle() const;
    bool hasValidSelection() const;

    // Builds the rows from the store's focus ids and LUNs; run once, when the sheet comes into view.
    void rebuildRows();
    void applyPrefixToIncludedRows();
    QCoro::Task<> submit();

signals:
    // The sheet asked to close (Cancel, or a successful submit).
    void dismissed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeBatchFields(QWidget* form);
    QWidget* makeRowList(QWidget* form);
    QWidget* makeErrorArea();
    QLayout* makeButtonBar();
    // The error takes room from the form: the rows it is about scroll back into sight.
    void showErrorArea();
    void rebuildRowViews();
    void updateState();
    void retranslate();

    RadaVuvod* m_store;
    LanguageManager* m_lang;
    SheetFrame* m_frame;
    QString m_prefix = QStringLiteral("LUN");
    bool m_autoIncrement = true;
    bool m_thoroughly = false;
    QList<LUNLabelRow> m_rows;
    bool m_rowsBuilt = false;

    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QGroupBox* m_batch = nullptr;
    QLabel* m_prefixTitle = nullptr;
    QLineEdit* m_prefixField = nullptr;
    QCheckBox* m_autoNumber = nullptr;
    QPushButton* m_fill = nullptr;
    QCheckBox* m_thorough = nullptr;
    QLabel* m_hint = nullptr;
    QGroupBox* m_rowsBox = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QLabel* m_none = nullptr;
    QList<LabelLUNSheetRow*> m_rowViews;
    QScrollArea* m_formScroll = nullptr;
    QWidget* m_errorArea = nullptr;
    DetailsMessage* m_error = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_submit = nullptr;
};
