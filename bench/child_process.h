// SPDX-License-Identifier: MIT
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

namespace quillmere::bench {

// An X server of the benchmark's own, for a machine without a display: started before the
// application connects to it, stopped with the benchmark (or when the benchmark dies).
class VirtualDisplay
{
public:
    // Null, with the reason, when Xvfb is missing or does not start.
    static std::unique_ptr<VirtualDisplay> start(std::string *reason);
    ~VirtualDisplay();

    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    // As DISPLAY takes it: ":N".
    const std::string &name() const { return m_name; }

private:
    VirtualDisplay(int pid, std::string name);

    int m_pid;
    std::string m_name;
};

struct ChildRun
{
    bool ran = false; // it started and exited normally
    int exitCode = -1;
    double ms = 0.0; // from the start to the exit
    QString errorOutput; // the start of what it wrote to standard error
};

// Runs `program` with `arguments` to its end, standard output to /dev/null.
ChildRun runChild(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment);

// Whether `program --help` lists `option`; a program that does not answer within a few
// seconds (one that opens its window instead) does not.
bool helpLists(const QString &program, const QString &option, const QProcessEnvironment &environment);

} // namespace quillmere::bench
