#include "platform/ProcessLock.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileOps.h"

namespace {

// A lock file is five short lines; anything longer is not one.
constexpr qsizetype kMostBytes = 4096;

QString ProgramOf(const QByteArray& exeLink) {
    char target[4096];
    const ssize_t n = ::readlink(exeLink.constData(), target, sizeof target - 1);
    if (n <= 0) return QString();
    return QFileInfo(QFile::decodeName(QByteArray(target, qsizetype(n)))).fileName();
}

// This process's program, as a lock file names it (and as a copy checking
// it finds it under /proc).
QString OwnProgram() {
    static const QString own = ProgramOf(QByteArrayLiteral("/proc/self/exe"));
    return own;
}

QByteArray Content() {
    return QByteArray::number(qint64(::getpid())) + '\n' + OwnProgram().toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
           QSysInfo::bootUniqueId() + '\n';
}

ProcessLock::Holder Parse(const QByteArray& bytes) {
    ProcessLock::Holder holder;
    const QList<QByteArray> lines = bytes.split('\n');
    bool ok = false;
    holder.pid = lines.value(0).trimmed().toLongLong(&ok);
    holder.named = ok && holder.pid > 0;
    if (!holder.named) return {};
    holder.program = QString::fromUtf8(lines.value(1));
    holder.host = QString::fromUtf8(lines.value(2));
    holder.machine = lines.value(3).trimmed();
    holder.boot = lines.value(4).trimmed();
    return holder;
}

// A process that has ended but whose parent has not yet collected it still
// answers to its number.
bool Ended(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.read(512);
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() && (line[close + 2] == 'Z' || line[close + 2] == 'X');
}

// The holder's process is gone: this computer was started again since, or
// no process of that number runs that program any more.
bool Gone(const ProcessLock::Holder& holder) {
    if (holder.Elsewhere()) return false;
    if (!holder.boot.isEmpty() && holder.boot != QSysInfo::bootUniqueId()) return true;
    if (holder.pid > 0x7fffffff) return true;
    if (::kill(pid_t(holder.pid), 0) != 0 && errno == ESRCH) return true;
    if (Ended(holder.pid)) return true;
    const QString running = ProgramOf("/proc/" + QByteArray::number(holder.pid) + "/exe");
    return !running.isEmpty() && !holder.program.isEmpty() && running != holder.program;
}

// The lock file opened once, without waiting and not through a link; -1
// with the reason, or with `gone` when there is no file any more.
int OpenExisting(int folder, const QByteArray& name, const QString& path, QString* why, bool* gone) {
    int err = 0;
    unsigned kind = 0;
    const int fd = FileOps::OpenRegularIn(folder, name, &err, &kind);
    *gone = fd < 0 && err == ENOENT;
    if (fd >= 0 || *gone) return fd;
    if (err == ELOOP) kind = S_IFLNK;
    *why = kind ? QStringLiteral("its lock file \"%1\" is %2.").arg(path, FileOps::NotAFile(kind))
                : QStringLiteral("its lock file \"%1\" cannot be read: %2").arg(path, FileOps::ErrorText(err));
    return -1;
}

QByteArray ReadSome(int fd) {
    QByteArray bytes(kMostBytes, Qt::Uninitialized);
    qsizetype have = 0;
    while (have < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + have, size_t(bytes.size() - have));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        have += n;
    }
    bytes.truncate(have);
    return bytes;
}

}  // namespace

bool ProcessLock::Holder::Elsewhere() const {
    if (!host.isEmpty() && host != QSysInfo::machineHostName()) return true;
    return !machine.isEmpty() && machine != QSysInfo::machineUniqueId();
}

ProcessLock::~ProcessLock() { Unlock(); }

void ProcessLock::Unlock() {
    if (fd_ >= 0) {
        FileOps::RemoveIfStill(folder_, name_.constData(), fd_);
        ::close(fd_);
    }
    if (folder_ >= 0) ::close(folder_);
    fd_ = folder_ = -1;
    name_.clear();
}

ProcessLock::Outcome ProcessLock::TryLock(const QString& path, Holder* holder, QString* why) {
    Unlock();
    QString reason;
    const auto fail = [&](const QString& text) {
        if (why) *why = text;
        return Outcome::Failed;
    };
    const QFileInfo info(path);
    int err = 0;
    const int folder = FileOps::OpenFolder(info.absolutePath(), &reason, &err);
    if (folder < 0) return fail(QStringLiteral("its lock file \"%1\" could not be made: %2").arg(path, reason));
    const QByteArray name = QFile::encodeName(info.fileName());
    const auto keep = [&](int fd) {
        folder_ = folder;
        fd_ = fd;
        name_ = name;
        return Outcome::Locked;
    };
    const auto done = [folder](Outcome outcome) {
        ::close(folder);
        return outcome;
    };
    bool unnamedOnce = false;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int made = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (made >= 0) {
            const QByteArray content = Content();
            if (::write(made, content.constData(), size_t(content.size())) != ssize_t(content.size())) {
                const int e = errno;
                ::unlinkat(folder, name.constData(), 0);
                ::close(made);
                done(Outcome::Failed);
                return fail(QStringLiteral("its lock file \"%1\" could not be written: %2")
                                .arg(path, FileOps::ErrorText(e ? e : ENOSPC)));
            }
            // Where the file system has no such locks, the named process
            // alone tells whether the lock is held.
            // Another copy may be looking at the new file this instant,
            // holding its lock for as long as that takes.
            for (int tries = 0; tries < 100 && ::flock(made, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK; ++tries)
                ::usleep(1000);
            return keep(made);
        }
        if (errno == EACCES || errno == EPERM || errno == EROFS) return done(Outcome::NotPermitted);
        if (errno != EEXIST) {
            const int e = errno;
            done(Outcome::Failed);
            return fail(QStringLiteral("its lock file \"%1\" could not be made: %2").arg(path, FileOps::ErrorText(e)));
        }
        bool gone = false;
        const int fd = OpenExisting(folder, name, path, &reason, &gone);
        if (gone) continue;
        if (fd < 0) {
            done(Outcome::Failed);
            return fail(reason);
        }
        const Holder found = Parse(ReadSome(fd));
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        // Its maker may be between making it and writing its first line:
        // only a file that still names nobody a moment later was abandoned.
        bool stale = free && (found.named ? Gone(found) : unnamedOnce);
        if (free && !found.named && !unnamedOnce) {
            unnamedOnce = true;
            ::close(fd);
            ::usleep(20000);
            continue;
        }
        if (stale) {
            // Another file put in its place since is looked at afresh.
            FileOps::RemoveIfStill(folder, name.constData(), fd);
            ::close(fd);
            continue;
        }
        ::close(fd);
        if (holder) *holder = found;
        return done(Outcome::Held);
    }
    done(Outcome::Failed);
    return fail(QStringLiteral("its lock file \"%1\" could not be made.").arg(path));
}

ProcessLock::Holder ProcessLock::Read(const QString& path) {
    const QFileInfo info(path);
    const int folder = FileOps::OpenFolder(info.absolutePath());
    if (folder < 0) return {};
    QString why;
    bool gone = false;
    const int fd = OpenExisting(folder, QFile::encodeName(info.fileName()), path, &why, &gone);
    ::close(folder);
    if (fd < 0) return {};
    const Holder holder = Parse(ReadSome(fd));
    ::close(fd);
    return holder;
}
