// The small capsule that names a computer's role in the role's colour.
#pragma once

#include "Models/ComputerModel.h"

#include <QWidget>

class RoleBadge : public QWidget {
    Q_OBJECT
public:
    // `text` is the role's title in the owner's language.
    RoleBadge(RoleKind role, const QString& text, QWidget* parent = nullptr);

    RoleKind role() const { return m_role; }
    static QColor color(RoleKind role);
    // The badge's size for its text.
    static QSize badgeSize(const QString& text);
    // Draws the badge with its left edge at `left`, centred vertically in `cell`. On a selected row it is drawn in
    // the selection's text colour, since the role's colour does not read on the selection.
    static void paint(QPainter& p, const QRect& cell, int left, RoleKind role, const QString& text,
                      const QColor& selectedText = QColor());

    QSize sizeHint() const override { return badgeSize(m_text); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RoleKind m_role;
    QString m_text;
};
