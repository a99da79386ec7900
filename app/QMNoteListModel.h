// SPDX-License-Identifier: MIT
#pragma once

#include "QMNote.h"

#include <QAbstractTableModel>

#include <vector>

// The note list, one note per row in list order. Every change of the list goes through this
// model, which announces it to the table; the table shows it through QMNoteListProxyModel,
// which sorts and filters by the text of every column.
class QMNoteListModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QMNoteListModel)

public:
    // The title column also holds the note's check box and status image.
    enum Column { TitleColumn, FolderColumn, NotebookColumn, ColumnCount };

    explicit QMNoteListModel(QObject *parent = nullptr);

    const std::vector<QMNote> &items() const { return m_items; }
    QMNote &objectAtIndex(int row) { return m_items[std::size_t(row)]; }

    // Gives back the notes it held, for the caller to free where it does not hold up the window.
    std::vector<QMNote> removeAllObjects();
    void addObjectsFromArray(std::vector<QMNote> notes);
    // Room for `count` notes, so that a list filled a batch at a time is not moved as it grows.
    void reserve(std::size_t count) { m_items.reserve(count); }
    // Lets go of the notes' texts, which the table does not show: a reload keeps the rows on
    // screen while it reads the new notes, and nothing needs the old texts meanwhile.
    void releaseTexts();
    // Tells the table that the notes in rows first to last changed (check mark and status).
    void notesChanged(int first, int last);

    // Without the base class's virtual checks: the sort makes two indexes per comparison.
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // The user changed a row's check box; the note's `checked` already holds the new state.
    void checkToggled(int row);

private:
    std::vector<QMNote> m_items;
};
