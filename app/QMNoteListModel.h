// SPDX-License-Identifier: MIT
#pragma once

#include "QMNote.h"

#include <QAbstractTableModel>
#include <QIcon>

#include <vector>

// The note list, one note per row in list order. Every change of the list goes through this
// model, which announces it to the table; the table shows it through QMNoteListProxyModel,
// which sorts and filters by the text of every column. The title column shows each note's
// status as an image and a tool tip.
class QMNoteListModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QMNoteListModel)

public:
    // The title column also holds the note's check box and status image.
    enum Column { TitleColumn, FolderColumn, NotebookColumn, ColumnCount };

    explicit QMNoteListModel(QObject *parent = nullptr);

    const std::vector<QMNote> &items() const { return m_items; }

    // The status text that the note's row shows as its tool tip.
    static QString statusText(const QMNote &note);
    // The image that the note's row shows for its status; null when the image resource is missing.
    static QIcon statusImage(const QMNote &note);

    void setChecked(int row, bool checked);
    // A failure's `reason` follows the Failed text; for Success, `reason` is the file's name
    // where the destination made it differ from the title's.
    void setStatus(int row, QMNoteStatus status, const QString &reason = {});
    // Gives each of `rows` the check mark and the status, announced once over the rows that changed.
    void setCheckedForRows(const std::vector<int> &rows, bool checked, QMNoteStatus status);

    // Gives back the notes it held, for the caller to free where it does not hold up the window.
    std::vector<QMNote> removeAllObjects();
    void addObjectsFromArray(std::vector<QMNote> notes);
    // Room for `count` notes, so that a list filled a batch at a time is not moved as it grows.
    void reserve(std::size_t count) { m_items.reserve(count); }
    // Lets go of the notes' texts, which the table does not show: a reload keeps the rows on
    // screen while it reads the new notes, and nothing needs the old texts meanwhile.
    void releaseTexts();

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
    // Tells the table that the notes in rows first to last changed in `roles` of the title column.
    void titleChanged(int first, int last, const QList<int> &roles);

    std::vector<QMNote> m_items;
};
