// The small capsule that names a computer's role in the role's colour.
#pragma once

#include "Models/ComputerModel.h"

#include <QWidget>

class RoleBadge : public QWidget {
    Q_OBJECT
public:
    explicit RoleBadge(RoleKind role, QWidget* parent = nullptr);

    RoleKind role() const { return m_role; }
    static QColor color(RoleKind role);
    // The badge's size for its text in the current language.
    static QSize badgeSize(RoleKind role);
    // Draws the badge with its left edge at `left`, centred vertically in `cell`. On a selected row it is drawn in
    // the selection's text colour, since the role's colour does not read on the selection.
    static void paint(QPainter& p, const QRect& cell, int left, RoleKind role, const QColor& selectedText = QColor());

    QSize sizeHint() const override { return badgeSize(m_role); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RoleKind m_role;
};
