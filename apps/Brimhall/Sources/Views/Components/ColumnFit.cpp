#include "Views/Components/ColumnFit.h"

#include <QAbstractItemDelegate>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <numeric>

namespace {

// Rows looked at for the content width; enough for every table the screens show without measuring thousands.
constexpr int kMeasuredRows = 400;
constexpr int kTrailingMargin = 8;

int total(const QList<int>& values) {
    return std::accumulate(values.cbegin(), values.cend(), 0);
}

// `from` moved toward `to` (elementwise not smaller) so that the widths add up to `target` exactly. Every column
// grows by the same amount until it reaches its goal, so the columns that need little get all of it first and a
// long text does not take the room of several short ones.
QList<int> between(const QList<int>& from, const QList<int>& to, int target) {
    QList<int> out = from;
    int spare = target - total(from);
    if (spare <= 0)
        return out;
    int lo = 0, hi = 0;
    for (int i = 0; i < out.size(); ++i)
        hi = qMax(hi, to.at(i) - from.at(i));
    // The largest common growth that fits.
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        int used = 0;
        for (int i = 0; i < out.size(); ++i)
            used += qMin(to.at(i) - from.at(i), mid);
        if (used <= spare)
            lo = mid;
        else
            hi = mid - 1;
    }
    for (int i = 0; i < out.size(); ++i) {
        const int grow = qMin(to.at(i) - from.at(i), lo);
        out[i] += grow;
        spare -= grow;
    }
    // The pixels left over go to the columns that still fall short, left to right.
    for (int i = 0; i < out.size() && spare > 0; ++i)
        if (out.at(i) < to.at(i)) {
            ++out[i];
            --spare;
        }
    return out;
}

} // namespace

ColumnFit::ColumnFit(QTableView* view, QList<Column> columns)
    : QObject(view), m_view(view), m_columns(std::move(columns)) {}

ColumnFit* ColumnFit::attach(QTableView* view, QList<Column> columns) {
    auto* fit = new ColumnFit(view, std::move(columns));
    QHeaderView* header = view->horizontalHeader();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(16);
    header->setSectionResizeMode(QHeaderView::Interactive);
    view->viewport()->installEventFilter(fit);
    if (QAbstractItemModel* model = view->model()) {
        connect(model, &QAbstractItemModel::modelReset, fit, &ColumnFit::scheduleMeasure);
        connect(model, &QAbstractItemModel::layoutChanged, fit, &ColumnFit::scheduleMeasure);
        connect(model, &QAbstractItemModel::rowsInserted, fit, &ColumnFit::scheduleMeasure);
        connect(model, &QAbstractItemModel::rowsRemoved, fit, &ColumnFit::scheduleMeasure);
        connect(model, &QAbstractItemModel::dataChanged, fit, &ColumnFit::scheduleMeasure);
        connect(model, &QAbstractItemModel::headerDataChanged, fit, &ColumnFit::scheduleMeasure);
    }
    fit->measure();
    return fit;
}

QList<int> ColumnFit::widths(const QList<Column>& columns, const QList<int>& titles, const QList<int>& contents,
                             int available) {
    const int n = int(columns.size());
    // Each tier asks for more than the one before; the table gets the last tier that fits and part of the next. Up
    // to the contents no column grows past what it shows, so none holds room while another is cut.
    QList<QList<int>> tiers(7, QList<int>(n, 0));
    for (int i = 0; i < n; ++i) {
        const Column& c = columns.at(i);
        const int title = titles.value(i);
        const int content = c.measured ? contents.value(i) : 0;
        // A wrapping column the user reads has its minimum early and the rest of its content last: it reads in
        // several lines, a cut column not at all.
        const bool wrapsRead = c.reads && c.wraps;
        tiers[0][i] = c.whole ? qMax(title, content) : title;
        tiers[1][i] = !c.reads ? tiers[0][i]
                      : wrapsRead ? qMax(tiers[0][i], qMin(content, c.minimum))
                                  : qMax(tiers[0][i], content);
        tiers[2][i] = wrapsRead ? tiers[1][i] : qMax(tiers[1][i], qMin(content, qMax(c.ideal, c.minimum)));
        tiers[3][i] = wrapsRead ? tiers[2][i] : qMax(tiers[2][i], content);
        tiers[4][i] = qMax(tiers[3][i], content);
        tiers[5][i] = qMax(tiers[4][i], c.minimum);
        tiers[6][i] = qMax(tiers[5][i], c.ideal);
    }
    if (total(tiers[0]) >= available)
        return tiers[0];
    for (int t = 1; t < int(tiers.size()); ++t)
        if (total(tiers[t]) > available)
            return between(tiers[t - 1], tiers[t], available);

    // Every column has its ideal: the rest goes to the stretching columns the user reads by their ideal widths, else
    // to the other stretching columns, else to the last.
    QList<int> out = tiers.last();
    const int spare = available - total(out);
    bool anyRead = false;
    for (const Column& c : columns)
        anyRead = anyRead || (c.stretches && c.reads);
    const auto takes = [&](const Column& c) { return c.stretches && (c.reads || !anyRead); };
    int weight = 0;
    for (const Column& c : columns)
        if (takes(c))
            weight += qMax(1, c.ideal);
    if (weight == 0) {
        if (n > 0)
            out.last() += spare;
        return out;
    }
    QList<int> stretched = out;
    for (int i = 0; i < n; ++i)
        if (takes(columns.at(i)))
            stretched[i] += int(qint64(spare) * qMax(1, columns.at(i).ideal) / weight) + 1;
    return between(out, stretched, available);
}

void ColumnFit::refit() {
    measure();
}

bool ColumnFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        fit();
    return QObject::eventFilter(watched, event);
}

void ColumnFit::scheduleMeasure() {
    if (m_measurePending)
        return;
    m_measurePending = true;
    QTimer::singleShot(0, this, &ColumnFit::measure);
}

void ColumnFit::measure() {
    m_measurePending = false;
    const QAbstractItemModel* model = m_view->model();
    m_contents = QList<int>(m_columns.size(), 0);
    if (model) {
        const int rows = qMin(model->rowCount(), kMeasuredRows);
        const int columns = qMin(int(m_columns.size()), model->columnCount());
        QStyleOptionViewItem option;
        option.initFrom(m_view);
        option.font = m_view->font();
        option.fontMetrics = QFontMetrics(m_view->font());
        option.features = QStyleOptionViewItem::HasDisplay;
        // No cell to fit: each cell tells its natural width, whatever size the table has at this moment.
        option.rect = QRect();
        for (int c = 0; c < columns; ++c) {
            if (!m_columns.at(c).measured)
                continue;
            int widest = 0;
            for (int r = 0; r < rows; ++r) {
                if (m_view->isRowHidden(r))
                    continue;
                const QModelIndex index = model->index(r, c);
                if (QAbstractItemDelegate* delegate = m_view->itemDelegateForIndex(index))
                    widest = qMax(widest, delegate->sizeHint(option, index).width());
            }
            m_contents[c] = widest + (m_view->showGrid() ? 1 : 0);
        }
        // The last column's text keeps a margin from the table's edge.
        if (columns > 0 && m_columns.at(columns - 1).measured && m_contents.at(columns - 1) > 0)
            m_contents[columns - 1] += kTrailingMargin;
    }
    fit();
}

void ColumnFit::fit() {
    QHeaderView* header = m_view->horizontalHeader();
    const int count = qMin(int(m_columns.size()), header->count());
    QList<int> titles;
    for (int c = 0; c < count; ++c)
        titles.append(header->sectionSizeHint(c));
    const QList<int> sizes = widths(m_columns.mid(0, count), titles, m_contents, m_view->viewport()->width());
    for (int c = 0; c < count; ++c)
        if (header->sectionSize(c) != sizes.at(c))
            header->resizeSection(c, sizes.at(c));
}
