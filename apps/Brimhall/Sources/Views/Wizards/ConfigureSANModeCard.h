// One mode choice on the Configure SAN wizard's introduction page: radio mark, title and detail in a rounded card
// whose border turns to the accent when selected.
#pragma once

#include <QAbstractButton>

class ConfigureSANModeCard : public QAbstractButton {
public:
    ConfigureSANModeCard(const QString& title, const QString& detail, bool selected, QWidget* parent);

    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected;
};
