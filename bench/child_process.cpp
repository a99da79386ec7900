// SPDX-License-Identifier: MIT
#include "child_process.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillmere::bench {

namespace {

// Passed to poll afresh for each byte, so it bounds the wait for the next byte of the number, not
// the whole start.
constexpr int displayStartTimeoutMs = 10000;
constexpr int helpTimeoutMs = 3000;
// Counted in bytes, as the cut is made before the UTF-8 is decoded.
constexpr qsizetype errorOutputShown = 2000;

} // namespace

std::unique_ptr<VirtualDisplay> VirtualDisplay::start(std::string *reason)
{
    const std::string server = QStandardPaths::findExecutable(QStringLiteral("Xvfb")).toStdString();
    if (server.empty()) {
        *reason = "Xvfb is not installed";
        return nullptr;
    }
    int channel[2];
    if (::pipe(channel) != 0) {
        *reason = "no pipe for Xvfb";
        return nullptr;
    }
    // Xvfb picks a free display itself and writes its number to this descriptor.
    const std::string descriptor = std::to_string(channel[1]);
    // Taken before the fork, for the child to compare with its getppid().
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The death signal is sent only for a parent that dies after prctl, so a parent already
        // gone by then is noticed by its changed process id.
        if (::getppid() != parent) {
            ::_exit(1);
        }
        ::close(channel[0]);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        const char *arguments[]
            = {server.c_str(), "-displayfd", descriptor.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
               "tcp",          nullptr};
        ::execv(server.c_str(), const_cast<char *const *>(arguments));
        ::_exit(127);
    }
    ::close(channel[1]);
    if (pid < 0) {
        ::close(channel[0]);
        *reason = "cannot start Xvfb";
        return nullptr;
    }
    std::string number;
    pollfd wait{channel[0], POLLIN, 0};
    char c = 0;
    // Ends at the newline, at a timeout, or at end of file when Xvfb exits early; the last works
    // because the parent has closed its own copy of the write end. The bytes "99\n" give the
    // number "99" and the name ":99".
    while (::poll(&wait, 1, displayStartTimeoutMs) > 0 && ::read(channel[0], &c, 1) == 1 && c != '\n') {
        number.push_back(c);
    }
    ::close(channel[0]);
    if (number.empty()) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        *reason = "Xvfb did not start";
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<VirtualDisplay>(new VirtualDisplay(pid, ":" + number));
}

VirtualDisplay::VirtualDisplay(int pid, std::string name)
    : m_pid(pid)
    , m_name(std::move(name))
{ }

// The wait after the signal reaps the child, which would otherwise stay a zombie, and blocks until
// the server has gone.
VirtualDisplay::~VirtualDisplay()
{
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
}

ChildRun runChild(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    ChildRun run;
    QElapsedTimer clock;
    // Started before the process, so the measured time includes launching it.
    clock.start();
    process.start(program, arguments);
    // Neither wait has a time limit. On failure the result keeps its defaults, ran false and
    // exitCode -1, and carries only Qt's error text.
    if (!process.waitForStarted(-1) || !process.waitForFinished(-1)) {
        run.errorOutput = process.errorString();
        return run;
    }
    run.ms = double(clock.nsecsElapsed()) / 1e6;
    run.ran = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.errorOutput = QString::fromUtf8(process.readAllStandardError().left(errorOutputShown));
    return run;
}

// Searches both output streams for the option as a plain substring; the exit code plays no part.
bool helpLists(const QString &program, const QString &option, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, {QStringLiteral("--help")});
    if (!process.waitForFinished(helpTimeoutMs)) {
        // A program that could not start also lands here. After the kill, the second wait lets a
        // running one end before the function returns.
        process.kill();
        process.waitForFinished(-1);
        return false;
    }
    const QByteArray output = process.readAllStandardOutput() + process.readAllStandardError();
    return output.contains(option.toUtf8());
}

} // namespace quillmere::bench
