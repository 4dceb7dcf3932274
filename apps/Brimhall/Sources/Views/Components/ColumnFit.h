// Shares a table's width among its columns by need: titles first, then the content of the columns the user reads
// (names, labels, notes; a wrapping summary its minimum), then every other content, then the columns' minimum and
// ideal widths, and what is left to the columns that stretch, read ones first. No column is wider than it needs while
// another is cut. A table narrower than its columns' minimums squeezes them toward their titles rather than scrolling
// sideways.
#pragma once

#include <QList>
#include <QObject>

class QTableView;

class ColumnFit : public QObject {
    Q_OBJECT
public:
    struct Column {
        int minimum = 0;
        int ideal = 0;
        bool stretches = false; // takes a share of the width left once every column has its ideal
        bool measured = true;   // its cells' content counts; not for text that wraps
        bool whole = false;     // its content is never cut while the titles fit: a badge reads wrong in part
        bool reads = false;     // what the user reads the table for: its content comes before other columns'
        bool wraps = false;     // its text wraps instead of being cut: a read one has its minimum first, its whole
                                // width only once the other columns show theirs
    };
    // A column of one width that grows only for content wider than that.
    static constexpr Column fixed(int width) { return {width, width, false, true}; }
    static constexpr Column flexible(int minimum, int ideal) { return {minimum, ideal, true, true}; }
    static constexpr Column wholeContent(int width) { return {width, width, false, true, true}; }
    // A column the user reads, that takes the spare width first.
    static constexpr Column read(int minimum, int ideal) { return {minimum, ideal, true, true, false, true}; }
    // A column the user reads whose text wraps.
    static constexpr Column readWrapping(int minimum, int ideal) {
        return {minimum, ideal, true, true, false, true, true};
    }

    // Fits `view`'s columns (one entry per model column) whenever the table's width or rows change.
    static ColumnFit* attach(QTableView* view, QList<Column> columns);

    // The width of each column for `available` pixels, given each column's title width and content width.
    static QList<int> widths(const QList<Column>& columns, const QList<int>& titles, const QList<int>& contents,
                             int available);

    // Measures the rows again and fits; for content whose width changes without the model saying so.
    void refit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ColumnFit(QTableView* view, QList<Column> columns);
    void scheduleMeasure();
    void measure();
    void fit();

    QTableView* m_view;
    QList<Column> m_columns;
    QList<int> m_contents;
    bool m_measurePending = false;
};
