// SPDX-License-Identifier: MIT
#include "QMNoteListModel.h"

#include <QFont>

#include "QMLocalization.h"

#include <utility>

namespace {

// What each column shows, in the order of QMNoteListModel::Column. Sorting and filtering take
// the shown text, so a column added here is sorted and searched like the others.
struct ShownColumn
{
    const char *header;
    QString (*text)(const QMNote &note);
};

const ShownColumn columns[QMNoteListModel::ColumnCount] = {
    {QT_TRANSLATE_NOOP("Quillmere", "Title"), [](const QMNote &note) { return note.title(); }},
    {QT_TRANSLATE_NOOP("Quillmere", "Folder"), [](const QMNote &note) { return note.folder(); }},
    {QT_TRANSLATE_NOOP("Quillmere", "Notebook"), [](const QMNote &note) { return note.notebook(); }},
};

} // namespace

QMNoteListModel::QMNoteListModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

std::vector<QMNote> QMNoteListModel::removeAllObjects()
{
    if (m_items.empty()) {
        return {};
    }
    beginRemoveRows({}, 0, int(m_items.size()) - 1);
    std::vector<QMNote> removed = std::exchange(m_items, {});
    endRemoveRows();
    return removed;
}

void QMNoteListModel::addObjectsFromArray(std::vector<QMNote> notes)
{
    if (notes.empty()) {
        return;
    }
    const int first = int(m_items.size());
    beginInsertRows({}, first, first + int(notes.size()) - 1);
    if (m_items.empty() && m_items.capacity() < notes.size()) {
        m_items = std::move(notes);
    } else {
        m_items.insert(m_items.end(), std::make_move_iterator(notes.begin()), std::make_move_iterator(notes.end()));
    }
    endInsertRows();
}

void QMNoteListModel::releaseTexts()
{
    for (QMNote &note : m_items) {
        note.setNote({});
    }
}

void QMNoteListModel::notesChanged(int first, int last)
{
    emit dataChanged(index(first, TitleColumn), index(last, TitleColumn),
                     {Qt::CheckStateRole, Qt::DecorationRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
}

QModelIndex QMNoteListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= int(m_items.size()) || column < 0 || column >= ColumnCount) {
        return {};
    }
    return createIndex(row, column);
}

int QMNoteListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

int QMNoteListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant QMNoteListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const QMNote &note = m_items[std::size_t(index.row())];
    if (role == Qt::DisplayRole) {
        return columns[index.column()].text(note);
    }
    if (index.column() != TitleColumn) {
        return {};
    }
    switch (role) {
    case Qt::CheckStateRole:
        return note.checked() ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole:
        return note.statusImage();
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        // The status text, also for screen readers, which do not show tool tips.
        if (note.isTemplate()) {
            return QString(QMLocalization::localizedString(QT_TRANSLATE_NOOP("Quillmere", "Template note")) + u'\n'
                           + note.statusInfo());
        }
        return note.statusInfo();
    case Qt::FontRole:
        // A template stands apart from the notes made from it.
        if (note.isTemplate()) {
            QFont font;
            font.setItalic(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

bool QMNoteListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || index.column() != TitleColumn
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return false;
    }
    QMNote &note = m_items[std::size_t(index.row())];
    note.setChecked(value.value<Qt::CheckState>() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit checkToggled(index.row());
    return true;
}

Qt::ItemFlags QMNoteListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == TitleColumn) {
        flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

QVariant QMNoteListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount) {
        return {};
    }
    return QMLocalization::localizedString(columns[section].header);
}
