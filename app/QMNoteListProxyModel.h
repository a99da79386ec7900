// SPDX-License-Identifier: MIT
#pragma once

#include <QCollator>
#include <QSortFilterProxyModel>

#include <vector>

// The note list as the table shows it: sorted by a column in natural, locale-aware order
// (numbers by their value, case ignored), and narrowed to the notes that hold the filter text
// in one of their columns, case and accents ignored. Both work on keys made from every
// column's text once per load, at the first sort or filter, so that sorting or filtering a
// hundred thousand notes costs a few dozen milliseconds rather than seconds. Rows stay list positions in the source
// model.
class QMNoteListProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QMNoteListProxyModel)

public:
    explicit QMNoteListProxyModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // A sorted column's header also tells its order, as its description: the sort indicator is
    // only drawn, and assistive technology reads headers' names and descriptions.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Shows only the notes with `text` in one of their columns; every note for an empty text.
    void setFilterText(const QString &text);
    bool isFiltering() const { return !m_filter.isEmpty(); }
    // The list positions of the shown notes, in ascending order.
    std::vector<int> shownSourceRows() const;

    // What the filter compares: `text` decomposed (NFKD), without its combining marks, and
    // case-folded, so that "Äpfel" and "APFEL" both give "apfel".
    static QString foldedForMatching(const QString &text);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    struct ColumnKeys
    {
        std::vector<int> rank; // the row's place in the column's collation order; equal texts share one
        std::vector<QString> folded;
        // Kept for the rows a load adds later: their keys are merged into these.
        std::vector<QCollatorSortKey> sortKeys;
        std::vector<int> order; // the rows in collation order, ties in row order
    };

    // Made at their first use after the list changed, so that loading a list that is neither
    // sorted nor filtered makes none; then kept up to date as rows are added at the end.
    const std::vector<ColumnKeys> &keys() const;
    // The keys of the rows from `firstRow` on, after those of the rows before it.
    void makeKeys(const QAbstractItemModel *model, int firstRow) const;

    mutable std::vector<ColumnKeys> m_keys; // one per source column
    mutable bool m_keysMade = false;
    QString m_filter; // folded
};
