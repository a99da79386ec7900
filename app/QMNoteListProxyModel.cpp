// SPDX-License-Identifier: MIT
#include "QMNoteListProxyModel.h"

#include "QMLocalization.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <thread>

namespace {

QLocale collationLocale()
{
    // The C locale compares code points: "Zebra" before "apple", "note 10" before "note 2".
    // The program's own texts are English there, so the list is ordered as in English.
    const QLocale locale = QLocale::system().collation();
    return locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
}

bool keyLess(const std::vector<QCollatorSortKey> &keys, int a, int b)
{
    return keys[std::size_t(a)].compare(keys[std::size_t(b)]) < 0;
}

// Each row's place in the order of `keys`, counting equal keys once: comparing two integers
// is what makes a sort of a hundred thousand rows fast. `order` holds the rows as runs that are
// each already in key order, ties in row order, and is left as one; `runEnds` the end of each run.
std::vector<int> ranks(const std::vector<QCollatorSortKey> &keys, std::vector<int> &order, std::vector<int> runEnds)
{
    const auto less = [&keys](int a, int b) { return keyLess(keys, a, b); };
    // Adjacent runs merged pairwise; a merge keeps the left run's rows first among equals.
    while (runEnds.size() > 1) {
        std::vector<int> merged;
        for (std::size_t i = 0; i < runEnds.size(); i += 2) {
            if (i + 1 < runEnds.size()) {
                const int begin = i == 0 ? 0 : runEnds[i - 1];
                const auto first = order.begin();
                std::inplace_merge(first + begin, first + runEnds[i], first + runEnds[i + 1], less);
                merged.push_back(runEnds[i + 1]);
            } else {
                merged.push_back(runEnds[i]);
            }
        }
        runEnds = std::move(merged);
    }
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

// Runs work(part, begin, end) over [0, count) split into parts, one thread per part; tells
// prepare(parts) the number of parts first. Making the keys of a hundred thousand titles takes
// about a fifth of a second on one core.
template<class Work, class Prepare> void forEachPart(int count, Work work, Prepare prepare)
{
    constexpr int minimumPart = 5000;
    const int cores = int(std::clamp(std::thread::hardware_concurrency(), 1U, 8U));
    const int parts = std::clamp(count / minimumPart, 1, cores);
    prepare(parts);
    const int size = (count + parts - 1) / parts;
    std::vector<std::thread> threads;
    for (int part = 1; part < parts; ++part) {
        threads.emplace_back(work, part, std::min(count, part * size), std::min(count, (part + 1) * size));
    }
    work(0, 0, std::min(count, size));
    for (std::thread &thread : threads) {
        thread.join();
    }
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
{ }

void QMNoteListProxyModel::setSourceModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *previous = sourceModel()) {
        disconnect(previous, nullptr, this, nullptr);
    }
    if (model) {
        // Connected before the base class connects its own handlers, which sort and filter the
        // new rows: the old keys are gone by the time those handlers ask for keys.
        const auto dropKeys = [this] {
            m_keysMade = false;
            m_keys.clear();
        };
        connect(model, &QAbstractItemModel::modelReset, this, dropKeys);
        connect(model, &QAbstractItemModel::rowsRemoved, this, dropKeys);
        // Rows that a load adds at the end, a batch at a time, get keys of their own, merged
        // into those of the rows before them: the keys of the whole list are not made again
        // for every batch.
        connect(model, &QAbstractItemModel::rowsInserted, this, [this, dropKeys](const QModelIndex &, int first) {
            if (!m_keysMade) {
                return;
            }
            if (m_keys.empty() || first != int(m_keys.front().rank.size())) {
                dropKeys();
                return;
            }
            makeKeys(sourceModel(), first);
        });
    }
    m_keysMade = false;
    m_keys.clear();
    QSortFilterProxyModel::setSourceModel(model);
}

void QMNoteListProxyModel::sort(int column, Qt::SortOrder order)
{
    const int before = sortColumn();
    QSortFilterProxyModel::sort(column, order);
    const int changedFrom = std::max(std::min(before, column), 0);
    const int changedTo = std::max(before, column);
    if (changedTo >= 0) {
        emit headerDataChanged(Qt::Horizontal, changedFrom, changedTo);
    }
}

QVariant QMNoteListProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::AccessibleDescriptionRole || orientation != Qt::Horizontal) {
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }
    if (section != sortColumn()) {
        return {};
    }
    return QMLocalization::localizedString(sortOrder() == Qt::AscendingOrder
                                               ? QT_TRANSLATE_NOOP("Quillmere", "Sorted ascending")
                                               : QT_TRANSLATE_NOOP("Quillmere", "Sorted descending"));
}

const std::vector<QMNoteListProxyModel::ColumnKeys> &QMNoteListProxyModel::keys() const
{
    if (!m_keysMade) {
        m_keys.clear();
        makeKeys(sourceModel(), 0);
        m_keysMade = true;
    }
    return m_keys;
}

void QMNoteListProxyModel::makeKeys(const QAbstractItemModel *model, int firstRow) const
{
    if (!model) {
        return;
    }
    const int rows = model->rowCount();
    const QLocale locale = collationLocale();
    m_keys.resize(std::size_t(model->columnCount()));
    for (int column = 0; column < int(m_keys.size()); ++column) {
        std::vector<QString> texts;
        texts.reserve(std::size_t(rows - firstRow));
        for (int row = firstRow; row < rows; ++row) {
            texts.push_back(model->index(row, column).data(Qt::DisplayRole).toString());
        }
        ColumnKeys &keys = m_keys[std::size_t(column)];
        keys.folded.resize(std::size_t(rows));
        std::vector<std::vector<QCollatorSortKey>> sortKeyParts;
        // The rows before firstRow are one run in key order already.
        keys.order.resize(std::size_t(rows));
        std::vector<int> runEnds;
        if (firstRow > 0) {
            runEnds.push_back(firstRow);
        }
        const std::size_t firstPart = runEnds.size();
        const auto makePart = [&](int part, int begin, int end) {
            // One collator per thread: a collator is made ready at its first use, which two
            // threads must not share.
            QCollator collator(locale);
            collator.setNumericMode(true);
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            std::vector<QCollatorSortKey> &sortKeys = sortKeyParts[std::size_t(part)];
            sortKeys.reserve(std::size_t(end - begin));
            for (int at = begin; at < end; ++at) {
                const QString &text = texts[std::size_t(at)];
                const auto row = std::size_t(firstRow + at);
                // Notes of one folder come one after another: their folder's keys are made once.
                if (at > begin && text == texts[std::size_t(at) - 1]) {
                    sortKeys.push_back(sortKeys.back());
                    keys.folded[row] = keys.folded[row - 1];
                    continue;
                }
                sortKeys.push_back(collator.sortKey(text));
                keys.folded[row] = foldedForMatching(text);
            }
            // The part's rows in key order; the parts are merged once all are done.
            const auto partOrder = keys.order.begin() + firstRow + begin;
            std::iota(partOrder, keys.order.begin() + firstRow + end, firstRow + begin);
            std::stable_sort(partOrder, keys.order.begin() + firstRow + end,
                             [&sortKeys, begin, firstRow](int a, int b) {
                                 return keyLess(sortKeys, a - firstRow - begin, b - firstRow - begin);
                             });
            runEnds[firstPart + std::size_t(part)] = firstRow + end;
        };
        forEachPart(int(texts.size()), makePart, [&sortKeyParts, &runEnds, firstPart](int parts) {
            sortKeyParts.resize(std::size_t(parts));
            runEnds.resize(firstPart + std::size_t(parts));
        });
        keys.sortKeys.reserve(std::size_t(rows));
        for (std::vector<QCollatorSortKey> &part : sortKeyParts) {
            std::move(part.begin(), part.end(), std::back_inserter(keys.sortKeys));
        }
        keys.rank = ranks(keys.sortKeys, keys.order, std::move(runEnds));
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
    const std::vector<int> &rank = keys()[std::size_t(left.column())].rank;
    return rank[std::size_t(left.row())] < rank[std::size_t(right.row())];
}

bool QMNoteListProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (m_filter.isEmpty()) {
        return true;
    }
    const std::vector<ColumnKeys> &columns = keys();
    return std::any_of(columns.cbegin(), columns.cend(), [this, sourceRow](const ColumnKeys &column) {
        return column.folded[std::size_t(sourceRow)].contains(m_filter);
    });
}
