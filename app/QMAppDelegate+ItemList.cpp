// SPDX-License-Identifier: MIT
// The check state of the list: ticking one note or all of them, the status a change of check
// state gives, and the summary controls that follow every change.
#include "QMAppDelegate.h"

#include "QMLocalization.h"

#include <QCoreApplication>
#include <QDir>
#include <QTableView>

#include <climits>

#include <numeric>

std::vector<int> QMAppDelegate::getCheckedItemsSet() const
{
    std::vector<int> rows;
    const std::vector<QMNote> &items = arrayContent();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].checked()) {
            rows.push_back(int(i));
        }
    }
    return rows;
}

quint64 QMAppDelegate::getCheckedItemsCount() const
{
    return quint64(
        std::count_if(arrayContent().begin(), arrayContent().end(), [](const QMNote &note) { return note.checked(); }));
}

void QMAppDelegate::checkedItemsChanged()
{
    const quint64 checkedCount = getCheckedItemsCount();
    const auto total = quint64(arrayContent().size());
    // The summary counts every note; the switch, which acts on the shown notes, speaks of them.
    bool allShownChecked = checkedCount == total;
    quint64 shown = total;
    if (arrangedObjects().isFiltering()) {
        const std::vector<int> rows = arrangedObjects().shownSourceRows();
        shown = rows.size();
        allShownChecked = std::all_of(rows.cbegin(), rows.cend(),
                                      [this](int row) { return arrayContent()[std::size_t(row)].checked(); });
    }
    const bool nothingMatches = arrangedObjects().isFiltering() && shown == 0;
    QString hint = emptyHintText();
    if (total == 0) {
        hint = QMLocalization::localizedString(QT_TRANSLATE_NOOP("Quillmere", "No notes found in %1."))
                   .arg(QDir::toNativeSeparators(sourceDirectory().toLocalFile()));
    } else if (nothingMatches) {
        // What the filter hides, so that an empty list is not taken for a folder without notes.
        hint = QMLocalization::localizedString(QT_TRANSLATE_NOOP("Quillmere", "No notes match the filter.")) + u' '
             + QCoreApplication::translate(QMLocalization::context,
                                           QT_TRANSLATE_N_NOOP("Quillmere", "The filter “%1” hides all %n notes."),
                                           nullptr, int(std::min<quint64>(total, INT_MAX)))
                   .arg(m_filterText);
    }
    setSummary({
        .statusText = QMLocalization::localizedString(QT_TRANSLATE_NOOP("Quillmere", "%1 of %2 items selected"))
                          .arg(checkedCount)
                          .arg(total),
        .checkAllChecked = allShownChecked,
        .exportEnabled = checkedCount > 0,
        .checkAllEnabled = shown > 0,
        .hintShown = total == 0 || nothingMatches || (checkedCount == 0 && dirty()),
        .hintText = hint,
    });
}

void QMAppDelegate::setSummary(const Summary &summary)
{
    m_summary = summary;
    emit summaryChanged(m_summary);
}

QString QMAppDelegate::emptyHintText()
{
    return QMLocalization::localizedString(
        QT_TRANSLATE_NOOP("Quillmere",
                          "Tick the notes you want to export, or tick them all with “Check all”, then press Export."));
}

void QMAppDelegate::setFilterText(const QString &text)
{
    m_filterText = text;
    arrangedObjects().setFilterText(text);
    // The list takes no input while a load or an export is pending; the busy state keeps its texts.
    if (!loading()) {
        notifyUpdate();
    }
}

void QMAppDelegate::scrollRowToVisible(int row)
{
    if (QTableView *table = m_outlets.tableView) {
        // Invalid, and so nothing to scroll to, when the filter hides the note.
        table->scrollTo(arrangedObjects().mapFromSource(bindingArray().index(row, QMNoteListModel::TitleColumn)));
    }
}

void QMAppDelegate::setStatusForRowIdx(int row, QMNoteStatus toStatus, const QString &reason)
{
    // The model repaints the row's image and tool tip if the row is on screen.
    bindingArray().setStatus(row, toStatus, reason);
}

void QMAppDelegate::toggleCheck(int row)
{
    const bool on = arrayContent()[std::size_t(row)].checked();
    setStatusForRowIdx(row, on ? QMNoteStatusSelected : QMNoteStatusNotSelected);
    setDirty(true);
    notifyUpdate();
}

void QMAppDelegate::toggleCheckAll(bool on)
{
    const QMNoteStatus target = on ? QMNoteStatusSelected : QMNoteStatusNotSelected;

    std::vector<int> rows;
    if (arrangedObjects().isFiltering()) {
        rows = arrangedObjects().shownSourceRows();
    } else {
        rows.resize(arrayContent().size());
        std::iota(rows.begin(), rows.end(), 0);
    }
    bindingArray().setCheckedForRows(rows, on, target);
    setDirty(true);
    notifyUpdate();
}
