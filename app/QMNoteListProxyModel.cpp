// SPDX-License-Identifier: MIT
#include "QMNoteListProxyModel.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace {

QLocale collationLocale()
{
    // The C locale compares code points: "Zebra" before "apple", "note 10" before "note 2".
    // The program's own texts are English there, so the list is ordered as in English.
    const QLocale locale = QLocale::system().collation();
    return locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
}

// Each row's place in the order of `keys`, counting equal keys once: comparing two integers
// is what makes a sort of a hundred thousand rows fast.
std::vector<int> ranks(const std::vector<QCollatorSortKey> &keys)
{
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](int a, int b) { return keys[std::size_t(a)].compare(keys[std::size_t(b)]) < 0; });
    std::vector<int> rank(keys.size());
    int current = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && keys[std::size_t(order[i - 1])].compare(keys[std::size_t(order[i])]) != 0) {
            ++current;
        }
        rank[std::size_t(order[i])] = current;
    }
    return rank;
}

bool isMark(char32_t codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

} // namespace

QMNoteListProxyModel::QMNoteListProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

void QMNoteListProxyModel::setSourceModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *previous = sourceModel()) {
        disconnect(previous, nullptr, this, nullptr);
    }
    if (model) {
        // Connected before the base class connects its own handlers, which sort and filter the
        // new rows: the keys are then made by the time those handlers ask for them.
        const auto remake = [this, model] { makeKeys(model); };
        connect(model, &QAbstractItemModel::modelReset, this, remake);
        connect(model, &QAbstractItemModel::rowsInserted, this, remake);
        connect(model, &QAbstractItemModel::rowsRemoved, this, remake);
    }
    makeKeys(model);
    QSortFilterProxyModel::setSourceModel(model);
}

void QMNoteListProxyModel::makeKeys(const QAbstractItemModel *model)
{
    m_keys.clear();
    if (!model) {
        return;
    }
    const int rows = model->rowCount();
    QCollator collator(collationLocale());
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_keys.resize(std::size_t(model->columnCount()));
    for (int column = 0; column < int(m_keys.size()); ++column) {
        ColumnKeys &keys = m_keys[std::size_t(column)];
        std::vector<QCollatorSortKey> sortKeys;
        sortKeys.reserve(std::size_t(rows));
        keys.folded.reserve(std::size_t(rows));
        QString previous;
        for (int row = 0; row < rows; ++row) {
            const QString text = model->index(row, column).data(Qt::DisplayRole).toString();
            // Notes of one folder come one after another: their folder's keys are made once.
            if (row > 0 && text == previous) {
                sortKeys.push_back(sortKeys.back());
                keys.folded.push_back(keys.folded.back());
                continue;
            }
            sortKeys.push_back(collator.sortKey(text));
            keys.folded.push_back(foldedForMatching(text));
            previous = text;
        }
        keys.rank = ranks(sortKeys);
    }
}

void QMNoteListProxyModel::setFilterText(const QString &text)
{
    const QString folded = foldedForMatching(text);
    if (folded == m_filter) {
        return;
    }
    m_filter = folded;
    // invalidateFilter() would remove and insert the rows that change one run at a time, and
    // in a sorted list they are scattered: the table takes seconds over that for a hundred
    // thousand notes. A new layout as a whole takes a few dozen milliseconds.
    invalidate();
}

std::vector<int> QMNoteListProxyModel::shownSourceRows() const
{
    std::vector<int> rows;
    rows.reserve(std::size_t(rowCount()));
    for (int row = 0; row < rowCount(); ++row) {
        rows.push_back(mapToSource(index(row, 0)).row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString QMNoteListProxyModel::foldedForMatching(const QString &text)
{
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
        return text.toCaseFolded();
    }
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString bare;
    bare.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        char32_t codePoint = decomposed[i].unicode();
        qsizetype length = 1;
        if (decomposed[i].isHighSurrogate() && i + 1 < decomposed.size() && decomposed[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(decomposed[i], decomposed[i + 1]);
            length = 2;
        }
        if (!isMark(codePoint)) {
            bare.append(QStringView(decomposed).sliced(i, length));
        }
        i += length - 1;
    }
    return bare.toCaseFolded();
}

bool QMNoteListProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const std::vector<int> &rank = m_keys[std::size_t(left.column())].rank;
    return rank[std::size_t(left.row())] < rank[std::size_t(right.row())];
}

bool QMNoteListProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (m_filter.isEmpty()) {
        return true;
    }
    return std::any_of(m_keys.cbegin(), m_keys.cend(), [this, sourceRow](const ColumnKeys &keys) {
        return keys.folded[std::size_t(sourceRow)].contains(m_filter);
    });
}
