/*
 * Opens documents and starts programs through one replaceable Shell, by default a DesktopShell.
 * OpenOrTell wraps OpenDocument and turns either failure, at once or later, into one message for
 * the user. OpenDocument uses xdg-open when it is found, and otherwise the desktop services.
 * Watched starts the program detached under /bin/sh, which writes the exit code into a status file
 * in a temporary folder. A 200 ms timer polls that file until a code appears or kWatchMs passes,
 * then calls either `failed` with a reason or `shown`.
 */
#include "platform/Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace {
std::unique_ptr<Shell> g_shell;
}

Shell& Shell::Get() {
    // Made on first use; Install destroys the previous shell, so a reference taken before it must
    // not be kept.
    if (!g_shell) g_shell = std::make_unique<DesktopShell>();
    return *g_shell;
}

void Shell::Install(std::unique_ptr<Shell> shell) { g_shell = std::move(shell); }

bool Shell::OpenOrTell(const QString& pathOrUrl, const QString& cannot, const Tell& tell, Shown shown) {
    const bool started = OpenDocument(
        pathOrUrl,
        [cannot, tell](const QString& reason) {
            // A later failure adds its reason on a new line; an empty reason leaves the message as
            // it is.
            tell(reason.isEmpty() ? cannot : cannot + QLatin1Char('\n') + reason);
        },
        std::move(shown));
    // A start that fails at once is told here, without a reason.
    if (!started) tell(cannot);
    return started;
}

QUrl DesktopShell::UrlFor(const QString& pathOrUrl) {
    // An existing path becomes an absolute file URL; anything else is read as user input, so
    // "example.org" becomes an http URL.
    return QFileInfo::exists(pathOrUrl) ? QUrl::fromLocalFile(QFileInfo(pathOrUrl).absoluteFilePath())
                                        : QUrl::fromUserInput(pathOrUrl);
}

bool DesktopShell::OpenDocument(const QString& pathOrUrl, Failed failed, Shown shown) {
    if (pathOrUrl.isEmpty()) return false;
    const QUrl url = UrlFor(pathOrUrl);
    // The desktop services count an opener that started as the page shown;
    // the opener's own end says whether anything could show it.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        // Without xdg-open nothing can be watched, so a successful openUrl counts as shown,
        // reported on a later event-loop turn, after this returns.
        if (!QDesktopServices::openUrl(url)) return false;
        if (shown) QTimer::singleShot(0, shown);
        return true;
    }
    // The encoded URL reaches xdg-open as a single argument, spaces and all.
    return Watched(opener, {QString::fromLatin1(url.toEncoded())}, QString(), std::move(failed), std::move(shown));
}

namespace {

// Why a program that ended at once failed: the last line it wrote to its
// error output, else its exit code.
QString EndReason(const QString& errorFile, int code) {
    QFile f(errorFile);
    if (f.open(QIODevice::ReadOnly)) {
        const qint64 size = f.size();
        // Only the last 4096 bytes are read, and the line given back is cut to 300 characters.
        if (size > 4096) f.seek(size - 4096);
        const QStringList lines = QString::fromLocal8Bit(f.readAll()).split('\n', Qt::SkipEmptyParts);
        for (auto it = lines.crbegin(); it != lines.crend(); ++it)
            if (!it->trimmed().isEmpty()) return it->trimmed().left(300);
    }
    return QStringLiteral("It stopped at once with the exit code %1.").arg(code);
}

}  // namespace

bool DesktopShell::StartProgram(const QString& program, const QStringList& args,
                                const QString& workingFolder, Failed failed) {
    if (program.isEmpty()) return false;
    // With no callback the program is started directly, without the watching shell.
    if (!failed) return QProcess::startDetached(program, args, workingFolder);
    return Watched(program, args, workingFolder, std::move(failed), {});
}

bool DesktopShell::Watched(const QString& program, const QStringList& args, const QString& workingFolder,
                           Failed failed, Shown shown) {
    // A name without a slash is looked up on PATH; a program not found or not executable returns
    // false before anything starts.
    const QString exe = program.contains('/') ? program : QStandardPaths::findExecutable(program);
    const QFileInfo info(exe);
    if (exe.isEmpty() || !info.isFile() || !info.isExecutable()) return false;
    // The timer's lambda shares this folder, so it and its files stay until the watch ends.
    auto notes = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quillon-start-XXXXXX"));
    if (!notes->isValid()) {
        // Nowhere to note how it ends: started unwatched.
        if (!QProcess::startDetached(exe, args, workingFolder)) return false;
        if (shown) QTimer::singleShot(0, shown);
        return true;
    }
    const QString errors = notes->filePath(QStringLiteral("errors"));
    const QString status = notes->filePath(QStringLiteral("status"));
    // A shell of its own waits for the program and notes how it ended, so
    // the program runs on detached from us (and outlives us) all the same.
    static const QString script = QStringLiteral(
        "errors=$1; status=$2; shift 2; \"$@\" 2>\"$errors\"; "
        "{ echo $? >\"$status.part\" && mv \"$status.part\" \"$status\"; } 2>/dev/null");
    // "sh" becomes $0 and the two note files $1 and $2; after `shift 2` the program and its
    // arguments are "$@". The code goes to a .part file and is renamed, so a poll never reads half
    // of it.
    QStringList shellArgs{QStringLiteral("-c"), script, QStringLiteral("sh"), errors, status, info.absoluteFilePath()};
    shellArgs << args;
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"), shellArgs, workingFolder)) return false;
    // The timer has no parent; it deletes itself once the watch ends.
    auto* watch = new QTimer;
    watch->setInterval(200);
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    QObject::connect(watch, &QTimer::timeout, watch, [watch, notes, errors, status, since, failed, shown] {
        QFile f(status);
        bool gaveUp = false;
        QString reason;
        if (f.open(QIODevice::ReadOnly)) {
            bool ok = false;
            const int code = QString::fromLatin1(f.readAll()).trimmed().toInt(&ok);
            // A status that is not a number counts as success, so `shown` is called.
            gaveUp = ok && code != 0;
            if (gaveUp) reason = EndReason(errors, code);
        } else if (since->elapsed() < kWatchMs) {
            return;   // still running
        }
        watch->stop();
        watch->deleteLater();
        if (gaveUp && failed) failed(reason);
        else if (!gaveUp && shown) shown();
    });
    watch->start();
    return true;
}
