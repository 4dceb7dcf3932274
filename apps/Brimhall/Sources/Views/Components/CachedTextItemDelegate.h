// An item delegate that paints a plain text cell exactly as the style does, from text laid out once per text,
// font and width rather than three times at every paint. Cells with an icon, a check box, wrapped or multi-line
// text, the focus frame or an editor, and styles other than Fusion, are left to the style.
#pragma once

#include <QCache>
#include <QFont>
#include <QHashFunctions>
#include <QList>
#include <QStyledItemDelegate>

class CachedTextItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CachedTextItemDelegate(QObject* parent = nullptr);
    ~CachedTextItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    // Paints `option`, already initialised for its index, as the style's item drawing would; false, having painted
    // nothing, where only the style itself is faithful.
    bool paintPlainText(QPainter* painter, const QStyleOptionViewItem& option) const;

private:
    struct TextKey {
        QString text;
        int font = 0;      // position in m_fonts
        int width = 0;     // the line's width, 0 for unbounded
        int alignment = 0; // with the direction and elide mode folded in
        bool operator==(const TextKey&) const = default;
        friend size_t qHash(const TextKey& k, size_t seed = 0) {
            return qHashMulti(seed, k.text, k.font, k.width, k.alignment);
        }
    };
    struct Laid;

    int fontSlot(const QFont& font) const;
    // The cell's text in one line: of unbounded width (0), or of `width`, elided when it does not fit.
    const Laid& laid(const QStyleOptionViewItem& option, int font, int width) const;

    mutable QList<QFont> m_fonts; // the few fonts one table uses
    mutable QCache<TextKey, Laid> m_laid;
};
