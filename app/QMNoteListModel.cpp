// SPDX-License-Identifier: MIT
#include "QMNoteListModel.h"

#include "QMImages.h"
#include "QMLocalization.h"

#include <QFont>

#include <utility>

namespace {

// A row's status shows in its image, its tool tip and what a screen reader says of it.
const QList<int> statusRoles{Qt::DecorationRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole};

// Gives the untranslated source text. QT_TRANSLATE_NOOP just marks the literal for the translation
// tools, and statusText looks the translation up when it is asked. The default branch takes the
// unselected status and any value without a case of its own.
const char *statusTextKey(QMNoteStatus status)
{
    switch (status) {
    case QMNoteStatusSelected:
        return QT_TRANSLATE_NOOP("Quillmere", "Selected: Will be export on next export");
    case QMNoteStatusSkipped:
        return QT_TRANSLATE_NOOP("Quillmere", "Skipped: Item has been skipped");
    case QMNoteStatusSuccess:
        return QT_TRANSLATE_NOOP("Quillmere", "Success: Item has been successfully exported");
    case QMNoteStatusAborted:
        return QT_TRANSLATE_NOOP("Quillmere", "Abort: Export aborted by user");
    case QMNoteStatusFailed:
        return QT_TRANSLATE_NOOP("Quillmere", "Failed: Item could not be written");
    default:
        return QT_TRANSLATE_NOOP("Quillmere", "Not selected: Item will be ignored on next export");
    }
}

QString statusImageName(const QMNote &note)
{
    // The unreadable mark outranks the status, in the same order as in statusText, so the image
    // and the text of a row agree.
    if (note.isMarkedUnreadable()) {
        return QStringLiteral("failed.png");
    }
    switch (note.status()) {
    case QMNoteStatusSelected:
        return QStringLiteral("selected.png");
    case QMNoteStatusSkipped:
        return QStringLiteral("skipped.png");
    case QMNoteStatusSuccess:
        return QStringLiteral("success.png");
    case QMNoteStatusAborted:
        return QStringLiteral("aborted.png");
    case QMNoteStatusFailed:
        return QStringLiteral("failed.png");
    default:
        return QStringLiteral("unselected.png");
    }
}

// What each column shows, in the order of QMNoteListModel::Column. Sorting and filtering take
// the shown text, so a column added here is sorted and searched like the others.
struct ShownColumn
{
    // Kept as a translation key; headerData translates it at each request.
    const char *header;
    QString (*text)(const QMNote &note);
};

// data() and headerData() index this table by column number without checking for gaps. A column
// added to the enum without an entry here would leave null pointers, and data() would call one.
const ShownColumn columns[QMNoteListModel::ColumnCount] = {
    {QT_TRANSLATE_NOOP("Quillmere", "Title"), [](const QMNote &note) { return note.title(); }},
    {QT_TRANSLATE_NOOP("Quillmere", "Folder"), [](const QMNote &note) { return note.folder(); }},
    {QT_TRANSLATE_NOOP("Quillmere", "Notebook"), [](const QMNote &note) { return note.notebook(); }},
};

} // namespace

QMNoteListModel::QMNoteListModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

QString QMNoteListModel::statusText(const QMNote &note)
{
    if (note.isMarkedUnreadable()) {
        return QMLocalization::localizedString(
                   QT_TRANSLATE_NOOP("Quillmere", "Unreadable: the note file could not be read: %1"))
            .arg(note.textFailure());
    }
    const QString &reason = note.statusReason();
    // A success without a reason falls through to the general text at the end, as does a failure
    // without one. With the reason "Plan 2.html" the untranslated text reads "Success: Item has
    // been exported as Plan 2.html".
    if (note.status() == QMNoteStatusSuccess && !reason.isEmpty()) {
        return QMLocalization::localizedString(QT_TRANSLATE_NOOP("Quillmere", "Success: Item has been exported as %1"))
            .arg(reason);
    }
    if (note.status() == QMNoteStatusFailed && !reason.isEmpty()) {
        // After the text, why: the system's words ("No space left on device") or the export's own.
        return QMLocalization::localizedString(QT_TRANSLATE_NOOP("Quillmere", "Failed: Item could not be written: %1"))
            .arg(reason);
    }
    return QMLocalization::localizedString(statusTextKey(note.status()));
}

QIcon QMNoteListModel::statusImage(const QMNote &note)
{
    return QMImages::imageNamed(statusImageName(note));
}

// The row must exist, as it is not checked here. checkToggled is not emitted, so a change made by
// the program is not taken for one made by the user.
void QMNoteListModel::setChecked(int row, bool checked)
{
    m_items[std::size_t(row)].setChecked(checked);
    titleChanged(row, row, {Qt::CheckStateRole});
}

void QMNoteListModel::setStatus(int row, QMNoteStatus status, const QString &reason)
{
    m_items[std::size_t(row)].setStatus(status, reason);
    titleChanged(row, row, statusRoles);
}

// The rows must exist and come in ascending order, because the first and last changed rows met
// become the bounds of the announcement. For rows 2, 5 and 9 with 5 already as wanted, it covers 2
// to 9; the unchanged rows between are merely read again.
void QMNoteListModel::setCheckedForRows(const std::vector<int> &rows, bool checked, QMNoteStatus status)
{
    // One announcement over the changed rows rather than one per row: fast on long lists.
    int firstChanged = -1;
    int lastChanged = -1;
    for (const int row : rows) {
        QMNote &note = m_items[std::size_t(row)];
        const bool checkChanged = note.checked() != checked;
        note.setChecked(checked);
        // A note that already has the status keeps its reason, since setStatus is not called for
        // it.
        if (note.status() != status) {
            note.setStatus(status);
        } else if (!checkChanged) {
            continue;
        }
        if (firstChanged < 0) {
            firstChanged = row;
        }
        lastChanged = row;
    }
    // Still -1 when the list of rows was empty or nothing changed; then nothing is announced.
    if (firstChanged >= 0) {
        titleChanged(firstChanged, lastChanged, QList<int>{Qt::CheckStateRole} + statusRoles);
    }
}

std::vector<QMNote> QMNoteListModel::removeAllObjects()
{
    // An empty list would give the range 0 to -1, which beginRemoveRows does not accept.
    if (m_items.empty()) {
        return {};
    }
    beginRemoveRows({}, 0, int(m_items.size()) - 1);
    // The swap must stand between the begin and end calls. It leaves the model empty at once,
    // while the notes themselves live on in the returned vector.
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
    // The last row is inclusive: 5 notes added to 10 take rows 10 to 14.
    beginInsertRows({}, first, first + int(notes.size()) - 1);
    // An empty list takes over the whole vector, unless reserve() has already made enough room.
    // After reserve(1000), a first batch of 100 is moved in note by note, because taking its
    // vector would throw the reserved room away.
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

// The roles passed here leave out DisplayRole, as a check mark or a status changes no column's
// shown text.
void QMNoteListModel::titleChanged(int first, int last, const QList<int> &roles)
{
    emit dataChanged(index(first, TitleColumn), index(last, TitleColumn), roles);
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
    // Guards the unchecked accesses to m_items and columns below against an index that is invalid,
    // out of range or from another model.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const QMNote &note = m_items[std::size_t(index.row())];
    if (role == Qt::DisplayRole) {
        return columns[index.column()].text(note);
    }
    // Past this point the roles describe the note as a whole, and the title cell alone answers for
    // it.
    if (index.column() != TitleColumn) {
        return {};
    }
    switch (role) {
    case Qt::CheckStateRole:
        return note.checked() ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole:
        return statusImage(note);
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        // The status text, also for screen readers, which do not show tool tips.
        if (note.isTemplate()) {
            // The explicit QString matters where Qt's string builder is enabled: the sum is then a
            // builder object, not a string that QVariant can hold.
            return QString(QMLocalization::localizedString(QT_TRANSLATE_NOOP("Quillmere", "Template note")) + u'\n'
                           + statusText(note));
        }
        return statusText(note);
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
    // A partially checked value counts as unchecked.
    setChecked(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    // Comes after the note is changed and the table told, so a receiver reads the new state.
    emit checkToggled(index.row());
    return true;
}

Qt::ItemFlags QMNoteListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Without this flag the view's standard delegate would ignore clicks on the check box, and
    // setData would not be reached.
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
