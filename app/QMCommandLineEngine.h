// SPDX-License-Identifier: MIT
#pragma once

#include "QMExportNames.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

// STAND-IN: to be replaced by the shared engine once it lands.
namespace QMCommandLineEngine {

// Declares the data passed from reading to export: Notes go into an Exporter one by one, and a
// Result comes back for each.
struct Note
{
    QByteArray relativePath;
    QString title;
    QByteArray text;
    bool readable = false;
};

std::vector<Note> readNotes(const QString &source, const std::function<void(qsizetype, qsizetype)> &progress);

enum class Existing { Skip, Overwrite, Abort };
// Unscoped, because outcomeWord() uses the value as an array index.
enum Outcome { Exported, Skipped, Failed, Aborted, NotReached, OutcomeCount };
QByteArray outcomeWord(Outcome outcome);

struct Result
{
    Outcome outcome;
    // The file name for Exported, Skipped and Aborted, the reason for Failed, empty for
    // NotReached.
    QString detail;
};

class Exporter
{
public:
    Exporter(const QString &destination, qsizetype count, Existing existing);
    Result exportNote(const Note &note);

private:
    QString m_destination;
    QMExportNames m_names;
    Existing m_existing;
    // Never reset, so another run needs a new Exporter.
    bool m_stopped = false;
};

} // namespace QMCommandLineEngine
