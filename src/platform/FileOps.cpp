#include "platform/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThreadPool>
#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <linux/magic.h>
#include <unistd.h>

namespace {

void SetError(QString* error, const QString& text) {
    if (error) *error = text;
}

// Our temporaries: hidden, beside the target, named after it and marked so
// that nothing but a temporary of ours can ever match ".<name>.XXXXXX.qtmp".
constexpr char kTempSuffix[] = ".qtmp";
constexpr int kRandomChars = 6;
// Only so much of the target's name goes into a temporary's name, so the
// temporary of a 255-byte name still fits the file system's limit.
constexpr int kTempNameBytes = 200;

QByteArray TempPrefix(const QByteArray& name) {
    return '.' + name.left(kTempNameBytes) + '.';
}

bool IsOurTemporary(const QByteArray& entry, const QByteArray& prefix) {
    const qsizetype suffix = qsizetype(sizeof kTempSuffix - 1);
    if (entry.size() != prefix.size() + kRandomChars + suffix) return false;
    if (!entry.startsWith(prefix) || !entry.endsWith(kTempSuffix)) return false;
    for (qsizetype i = prefix.size(); i < prefix.size() + kRandomChars; ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// A temporary left by a writer that died (killed between writing and the
// rename) is no longer locked; one younger than a few seconds is left alone
// in case its writer has created it but not yet taken the lock. Where locks
// do not work at all, only a temporary older than a few minutes goes.
constexpr int kUnlockedAgeSeconds = 2;
constexpr int kAnyAgeSeconds = 300;

// Any file's temporary: ".<name>.XXXXXX.qtmp".
bool IsAnyTemporary(const QByteArray& entry) {
    const qsizetype suffix = qsizetype(sizeof kTempSuffix - 1);
    const qsizetype dot = entry.size() - suffix - kRandomChars - 1;
    if (dot < 2 || entry[0] != '.' || entry[dot] != '.') return false;
    return IsOurTemporary(entry, entry.left(dot + 1));
}

template <class Matches>
void RemoveStaleTemporariesNow(int folderFd, Matches matches, size_t& entries) {
    // A descriptor of its own to list from: closedir closes it.
    const int dirFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    const time_t now = ::time(nullptr);
    while (dirent* e = ::readdir(dir)) {
        ++entries;
        const QByteArray entry(e->d_name);
        if (!matches(entry)) continue;
        const int fd = ::openat(dirFd, e->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st {};
        bool stale = false;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            const time_t age = now - st.st_mtime;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) stale = age >= kUnlockedAgeSeconds;
            else if (errno != EWOULDBLOCK) stale = age >= kAnyAgeSeconds;
        }
        if (stale) FileOps::RemoveIfStill(dirFd, e->d_name, fd);
        ::close(fd);   // after the unlink, so no writer can take it in between
    }
    ::closedir(dir);
}

// A folder of many files (the per-task lists of a large database) is not
// listed at every write: after a pass that saw more than this many entries,
// the next pass over it waits a while. A run that writes the lists of a
// thousand new tasks one after another would otherwise list a growing
// folder a thousand times.
constexpr size_t kLargeFolder = 256;
constexpr qint64 kLargeFolderPauseMs = 30000;

struct LargeFolders {
    std::mutex mutex;
    QHash<QByteArray, qint64> scannedAt;   // folder -> when it was last listed
};
LargeFolders& Large() {
    static LargeFolders large;
    return large;
}

// `folder` was listed at `now` and held `entries`: a large one is not
// listed again for a while.
void NoteListed(const QByteArray& folder, size_t entries, qint64 now) {
    LargeFolders& large = Large();
    const std::lock_guard<std::mutex> lock(large.mutex);
    if (entries > kLargeFolder) large.scannedAt.insert(folder, now);
    else large.scannedAt.remove(folder);
}

void RemoveStaleTemporaries(int folderFd, const QByteArray& folder, const QByteArray& name) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    {
        LargeFolders& large = Large();
        const std::lock_guard<std::mutex> lock(large.mutex);
        const auto it = large.scannedAt.constFind(folder);
        if (it != large.scannedAt.constEnd() && now - *it < kLargeFolderPauseMs) return;
    }
    size_t entries = 0;
    const QByteArray prefix = TempPrefix(name);
    RemoveStaleTemporariesNow(folderFd, [&](const QByteArray& entry) { return IsOurTemporary(entry, prefix); }, entries);
    NoteListed(folder, entries, now);
}

// The guarded folders, by real name, with the number of holders of each.
struct Guards {
    std::mutex mutex;
    QHash<QString, int> folders;
};
Guards& Guarded() {
    // Never destroyed: a guard held by a static object is let go after
    // every other static is gone.
    static Guards* guards = new Guards;
    return *guards;
}

QString LinkMessage(const QString& link) {
    return QStringLiteral("\"%1\" is a link. Quillon does not read or write its files through links; "
                          "put the file or folder itself in the link's place.")
        .arg(link);
}

// The deepest guarded folder `absolute` (a clean absolute path) lies in,
// itself included; "" when none.
QString GuardedRoot(const QString& absolute) {
    QString root;
    Guards& guards = Guarded();
    const std::lock_guard<std::mutex> lock(guards.mutex);
    for (auto it = guards.folders.constBegin(); it != guards.folders.constEnd(); ++it) {
        const QString& folder = it.key();
        const bool inside = absolute == folder ||
                            (absolute.startsWith(folder) &&
                             (folder.endsWith(QLatin1Char('/')) || absolute.at(folder.size()) == QLatin1Char('/')));
        if (inside && folder.size() > root.size()) root = folder;
    }
    return root;
}

QString CleanAbsolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// A descriptor that only names a folder, for the *at calls that work in it.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// The folder `folder`, opened to reach what lies in it relative to it. Below
// a guarded folder each folder on the way is opened from its parent's
// descriptor and never through a link, so a folder that another user swaps
// for a link between a look at its name and its use still leads nowhere
// else; anywhere else by its name, links and all. `make` makes missing
// folders on the way. -1 with `err` (ELOOP, with `why` naming the link,
// for a link on the way).
int OpenFolderFd(const QString& folder, bool make, int* err, QString* why) {
    const auto fail = [err](int e) {
        if (err) *err = e;
        return -1;
    };
    const QString absolute = CleanAbsolute(folder);
    const QString root = GuardedRoot(absolute);
    if (root.isEmpty()) {
        if (make) QDir().mkpath(absolute);
        const int fd = ::open(QFile::encodeName(absolute).constData(), kFolderFlags);
        return fd >= 0 ? fd : fail(errno);
    }
    int fd = ::open(QFile::encodeName(root).constData(), kFolderFlags);
    if (fd < 0) return fail(errno);
    QString at = root;
    for (const QString& part : absolute.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        at = FileOps::Join(at, part);
        const QByteArray name = QFile::encodeName(part);
        int next = ::openat(fd, name.constData(), kFolderFlags | O_NOFOLLOW);
        if (next < 0 && errno == ENOENT && make && (::mkdirat(fd, name.constData(), 0777) == 0 || errno == EEXIST))
            next = ::openat(fd, name.constData(), kFolderFlags | O_NOFOLLOW);
        if (next < 0) {
            const int e = errno;
            struct stat st {};
            const bool link = ::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
            ::close(fd);
            if (!link) return fail(e);
            if (why) *why = LinkMessage(at);
            return fail(ELOOP);
        }
        ::close(fd);
        fd = next;
    }
    return fd;
}

// A descriptor closed when it goes out of scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(int f) {
        if (fd >= 0) ::close(fd);
        fd = f;
        return *this;
    }
};

// Writes a file whole under a temporary name beside it and renames it over
// the target only once every byte is on the disk; the folder is synced after
// the rename, so a save reported done survives a power cut. The temporary is
// locked while it is written, which tells a later writer it is not stale.
// Everything happens relative to the folder's descriptor, opened once: a
// folder swapped for a link meanwhile cannot take the file elsewhere.
class AtomicFile {
public:
    ~AtomicFile() { Cancel(); }

    // `mode`: the permissions the file ends with; -1 keeps those of the file
    // it replaces (or gives a new one the usual 0666 less the umask).
    bool Open(const QString& path, QString* error, int mode = -1) {
        Cancel();
        placed_ = false;
        const QString absolute = CleanAbsolute(path);
        const bool guarded = !GuardedRoot(absolute).isEmpty();
        QString target = absolute;
        // Outside a guarded folder a link is kept: the file it points to is
        // the one replaced. Below one, a link is never followed.
        const QFileInfo info(absolute);
        if (!guarded && info.isSymLink() && info.exists()) target = info.canonicalFilePath();
        const QFileInfo t(target);
        folderPath_ = QFile::encodeName(t.absolutePath());
        name_ = QFile::encodeName(t.fileName());
        int err = 0;
        QString link;
        folder_ = OpenFolderFd(t.absolutePath(), false, &err, &link);
        if (folder_.fd < 0) {
            SetError(error, link.isEmpty() ? FileOps::ErrorText(err) : link);
            return false;
        }
        struct stat old {};
        const bool hadOld = ::fstatat(folder_.fd, name_.constData(), &old, guarded ? AT_SYMLINK_NOFOLLOW : 0) == 0;
        if (guarded && hadOld && S_ISLNK(old.st_mode)) {
            SetError(error, LinkMessage(absolute));
            return false;
        }
        RemoveStaleTemporaries(folder_.fd, folderPath_, name_);
        if (mode < 0 && hadOld) mode = int(old.st_mode & 07777);
        // Created with no more than its final permissions, so nobody the
        // final file shuts out can open the temporary meanwhile.
        const mode_t createMode = mode < 0 ? 0666 : mode_t(mode);
        static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        int why = EEXIST;
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            QByteArray random(kRandomChars, 'x');
            for (char& c : random) c = kChars[QRandomGenerator::global()->bounded(62)];
            const QByteArray temp = TempPrefix(name_) + random + kTempSuffix;
            const int fd = ::openat(folder_.fd, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                                    createMode);
            if (fd < 0) {
                if (errno != EEXIST) return Fail(error, errno, false);
                continue;
            }
            // Unlocked, it would look stale to a writer passing by, which
            // may remove it under us. Someone holds its lock already (one
            // such writer looking at it this instant): it goes, and another
            // name is taken. Where locks do not work at all, a temporary is
            // only taken for stale when it is old.
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
                why = EWOULDBLOCK;
                FileOps::RemoveIfStill(folder_.fd, temp.constData(), fd);
                ::close(fd);
                continue;
            }
            fd_ = fd;
            temp_ = temp;
        }
        if (fd_ < 0) return Fail(error, why, false);
        // The umask may have taken bits the file is to have (a shared file
        // the user made group-writable): given back now, which only widens.
        if (mode >= 0) {
            struct stat made {};
            if (::fstat(fd_, &made) == 0 && (made.st_mode & 07777) != mode_t(mode)) ::fchmod(fd_, mode_t(mode));
        }
        return true;
    }

    bool Write(const char* data, qint64 size, QString* error) {
        while (size > 0) {
            const ssize_t n = ::write(fd_, data, size_t(std::min<qint64>(size, 1 << 30)));
            if (n < 0) {
                if (errno == EINTR) continue;
                return Fail(error, errno);
            }
            if (n == 0) return Fail(error, ENOSPC);
            data += n;
            size -= n;
        }
        return true;
    }

    qint64 Seek(qint64 offset, int whence) { return fd_ < 0 ? -1 : qint64(::lseek(fd_, off_t(offset), whence)); }

    bool Commit(QString* error) {
        if (::fsync(fd_) != 0 && errno != EINVAL) return Fail(error, errno);
        if (::renameat(folder_.fd, temp_.constData(), folder_.fd, name_.constData()) != 0) return Fail(error, errno);
        placed_ = true;
        temp_.clear();
        ::close(fd_);   // only now: the temporary stayed locked until it was renamed
        fd_ = -1;
        const Fd dir(::openat(folder_.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.fd >= 0 && ::fsync(dir.fd) != 0) {
            // A folder that cannot be synced (some network file systems)
            // is no failure; an input/output error is.
            if (errno == EIO) return Fail(error, EIO, false);
        }
        return true;
    }

    // Commit renamed the file over the target, even if it failed after
    // that: the target then holds the new bytes, which a power cut may
    // still take back.
    bool Placed() const { return placed_; }

    void Cancel() {
        if (!temp_.isEmpty() && folder_.fd >= 0) ::unlinkat(folder_.fd, temp_.constData(), 0);
        temp_.clear();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    bool Fail(QString* error, int why, bool cancel = true) {
        SetError(error, why == EWOULDBLOCK ? QStringLiteral("Its temporary file could not be locked.")
                                           : FileOps::ErrorText(why));
        if (cancel) Cancel();
        return false;
    }
    Fd folder_;
    QByteArray folderPath_, name_, temp_;
    int fd_ = -1;
    bool placed_ = false;
};

}  // namespace

namespace FileOps {

GuardedFolder::GuardedFolder(const QString& folder) {
    const QString real = QFileInfo(folder).canonicalFilePath();
    folder_ = real.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : real;
    Guards& guards = Guarded();
    const std::lock_guard<std::mutex> lock(guards.mutex);
    ++guards.folders[folder_];
}

GuardedFolder::~GuardedFolder() {
    Guards& guards = Guarded();
    const std::lock_guard<std::mutex> lock(guards.mutex);
    const auto it = guards.folders.find(folder_);
    if (it != guards.folders.end() && --*it <= 0) guards.folders.erase(it);
}

QString LinkProblem(const QString& path) {
    if (path.isEmpty()) return QString();
    const QString absolute = CleanAbsolute(path);
    const QString root = GuardedRoot(absolute);
    if (root.isEmpty() || absolute.size() == root.size()) return QString();
    // Each name below the guarded folder, from the top down; the walk ends
    // where nothing exists any more. (A look by name only, for a message
    // before the work: the work itself goes by OpenFolderFd, which no link
    // swapped in after this look can lead astray.)
    const QStringList parts = absolute.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString at = root;
    for (const QString& part : parts) {
        at = Join(at, part);
        struct stat st {};
        if (::lstat(QFile::encodeName(at).constData(), &st) != 0) break;
        if (S_ISLNK(st.st_mode)) return LinkMessage(at);
    }
    return QString();
}

QString Resolve(const QString& path) {
    QFileInfo info(path);
    // A link that leads nowhere yet names the file it would make.
    for (int hops = 0; hops < 40 && info.isSymLink() && !info.exists(); ++hops)
        info = QFileInfo(info.symLinkTarget());
    const QString real = info.canonicalFilePath();
    if (!real.isEmpty()) return real;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : Join(folder, info.fileName());
}

QString DataFolder() {
    static std::once_flag once;
    static QString folder;
    static std::unique_ptr<GuardedFolder> guard;
    std::call_once(once, [] {
        const QString wanted = Join(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                                    QStringLiteral("Quillon"));
        const QByteArray name = QFile::encodeName(wanted);
        QDir().mkpath(QFileInfo(wanted).absolutePath());
        ::mkdir(name.constData(), 0700);
        // The logs in it hold addresses and whole messages.
        struct stat st {};
        if (::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
            (st.st_mode & 077) != 0)
            ::chmod(name.constData(), st.st_mode & 0700);
        const QString real = QFileInfo(wanted).canonicalFilePath();
        folder = real.isEmpty() ? wanted : real;
        // Quillon once kept these files one folder deeper (organisation and
        // program name both): what it left there comes over, and a file of
        // the same name already here is kept as it is.
        const QString earlier = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (!earlier.isEmpty() && QFileInfo(earlier).canonicalFilePath() != folder && QFileInfo(earlier).isDir()) {
            QDir old(earlier);
            for (const QString& entry : old.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
                const QString to = Join(folder, entry);
                struct stat there {};
                if (::lstat(QFile::encodeName(to).constData(), &there) == 0) continue;
                if (::rename(QFile::encodeName(old.filePath(entry)).constData(), QFile::encodeName(to).constData()) == 0)
                    ::chmod(QFile::encodeName(to).constData(), 0600);
            }
            old.rmdir(earlier);
        }
        guard = std::make_unique<GuardedFolder>(folder);
    });
    return folder;
}

bool FileExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool FolderExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool MakeFolder(const QString& path, QString* error) {
    if (path.isEmpty()) return false;
    int err = 0;
    QString link;
    const Fd folder(OpenFolderFd(path, true, &err, &link));
    if (folder.fd < 0 && !link.isEmpty()) SetError(error, link);
    return folder.fd >= 0;
}

namespace {

// Removes the folder `name` in the folder `parent` with everything in it,
// each name relative to its own folder's descriptor: a link inside goes
// alone, and a folder swapped for a link meanwhile takes nothing elsewhere.
void RemoveTreeAt(int parent, const char* name) {
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        if (DIR* dir = ::fdopendir(fd)) {
            std::vector<std::pair<QByteArray, bool>> entries;
            while (dirent* e = ::readdir(dir)) {
                if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
                struct stat st {};
                const bool folder = ::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
                entries.emplace_back(QByteArray(e->d_name), folder);
            }
            for (const auto& [entry, folder] : entries) {
                if (folder) RemoveTreeAt(fd, entry.constData());
                else ::unlinkat(fd, entry.constData(), 0);
            }
            ::closedir(dir);
        } else {
            ::close(fd);
        }
    }
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

// What `path` is in its folder, looked at relative to `folder` without
// following a link in its own place; false when it is not there.
bool LookAt(int folder, const QByteArray& name, struct stat* st) {
    return ::fstatat(folder, name.constData(), st, AT_SYMLINK_NOFOLLOW) == 0;
}


// What stands at `path`, looked at in its folder opened as every access
// below a guarded folder opens it, without following a link in its place.
enum class Found { There, Absent, Unreachable };
Found LookUp(const QString& path, Fd& folder, QByteArray& name, struct stat* st) {
    if (path.isEmpty()) return Found::Unreachable;
    const QFileInfo absolute(CleanAbsolute(path));
    int err = 0;
    folder = OpenFolderFd(absolute.absolutePath(), false, &err, nullptr);
    if (folder.fd < 0) return err == ENOENT ? Found::Absent : Found::Unreachable;
    name = QFile::encodeName(absolute.fileName());
    return LookAt(folder.fd, name, st) ? Found::There : Found::Absent;
}

}  // namespace

bool RemoveFile(const QString& path) {
    Fd folder;
    QByteArray name;
    struct stat st {};
    // A link is removed itself, never what it points to, and a dangling
    // link still counts as present.
    const Found found = LookUp(path, folder, name, &st);
    if (found != Found::There) return found == Found::Absent;
    if (S_ISDIR(st.st_mode)) return false;
    ::unlinkat(folder.fd, name.constData(), 0);
    return !LookAt(folder.fd, name, &st);
}

bool RemoveFolder(const QString& path) {
    Fd folder;
    QByteArray name;
    struct stat st {};
    const Found found = LookUp(path, folder, name, &st);
    if (found != Found::There) return found == Found::Absent;
    // Only a folder (or a link, which goes alone) is removed here; a plain
    // file passed by mistake is left in place.
    if (S_ISLNK(st.st_mode)) ::unlinkat(folder.fd, name.constData(), 0);
    else if (S_ISDIR(st.st_mode)) RemoveTreeAt(folder.fd, name.constData());
    else return false;
    return !LookAt(folder.fd, name, &st);
}

bool CopyFile(const QString& src, const QString& dst, bool overwrite, QString* error) {
    // The source is opened as every read is, not through a link below a
    // guarded folder; the copy's own place is checked as every write's is.
    ReadableFile in;
    QString why;
    if (!in.Open(src, &why)) {
        SetError(error, in.Errno() == ENOENT ? QStringLiteral("%1 does not exist").arg(src) : why);
        return false;
    }
    if (dst.isEmpty() || FolderExists(dst)) {
        SetError(error, QStringLiteral("%1 is not a file name").arg(dst));
        return false;
    }
    if (!overwrite && QFileInfo::exists(dst)) {
        SetError(error, QStringLiteral("%1 already exists").arg(dst));
        return false;
    }
    // The copy is complete under a temporary name before it takes the
    // target's name, so a failed copy never leaves a partial file; it has
    // the source's permissions from the start, so a private file stays so.
    AtomicFile out;
    struct stat source {};
    const int mode = ::fstat(in.Handle(), &source) == 0 ? int(source.st_mode & 0777) : -1;
    if (!out.Open(dst, error, mode)) return false;
    constexpr qint64 kPiece = qint64(1) << 20;
    const auto buffer = std::make_unique_for_overwrite<char[]>(size_t(kPiece));
    while (true) {
        const qint64 got = in.Read(buffer.get(), kPiece, error);
        if (got < 0) return false;
        if (got > 0 && !out.Write(buffer.get(), got, error)) return false;
        if (got < kPiece) break;
    }
    return out.Commit(error);
}

bool WriteFileSafely(const QString& path, const QByteArray& bytes, QString* error, Access access) {
    return WriteFileSafely(path, bytes.constData(), bytes.size(), error, access);
}

bool WriteFileSafely(const QString& path, const char* data, qint64 size, QString* error, Access access) {
    if (path.isEmpty() || FolderExists(path)) {
        SetError(error, QStringLiteral("%1 is not a file name").arg(path));
        return false;
    }
    AtomicFile file;
    return file.Open(path, error, access == Access::OwnerOnly ? 0600 : -1) && file.Write(data, size, error) &&
           file.Commit(error);
}

struct SafeFile::Impl {
    AtomicFile file;
    bool open = false;
};

SafeFile::SafeFile() : d(std::make_unique<Impl>()) {}
SafeFile::~SafeFile() = default;

bool SafeFile::Open(const QString& path, QString* error) {
    Cancel();
    if (path.isEmpty() || FolderExists(path)) {
        SetError(error, QStringLiteral("%1 is not a file name").arg(path));
        return false;
    }
    d->open = d->file.Open(path, error);
    return d->open;
}

bool SafeFile::Write(const char* data, qint64 size, QString* error) {
    if (!d->open) return false;
    d->open = d->file.Write(data, size, error);
    return d->open;
}

qint64 SafeFile::Seek(qint64 offset, int whence) { return d->open ? d->file.Seek(offset, whence) : -1; }

bool SafeFile::Commit(QString* error) {
    if (!d->open) return false;
    d->open = false;
    return d->file.Commit(error);
}

bool SafeFile::Placed() const { return d->file.Placed(); }

void SafeFile::Cancel() {
    d->file.Cancel();
    d->open = false;
}

void RemoveStaleTemporaries(const QString& folder) {
    size_t entries = 0;
    const Fd dir(OpenFolderFd(folder, false, nullptr, nullptr));
    if (dir.fd >= 0) RemoveStaleTemporariesNow(dir.fd, IsAnyTemporary, entries);
}

void RemoveStaleTemporariesAside(const QStringList& folders) {
    std::vector<std::pair<int, QByteArray>> opened;
    for (const QString& folder : folders) {
        const int fd = OpenFolderFd(folder, false, nullptr, nullptr);
        if (fd >= 0) opened.emplace_back(fd, QFile::encodeName(CleanAbsolute(folder)));
    }
    if (opened.empty()) return;
    QThreadPool::globalInstance()->start([opened] {
        for (const auto& [fd, folder] : opened) {
            size_t entries = 0;
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            RemoveStaleTemporariesNow(fd, IsAnyTemporary, entries);
            ::close(fd);
            // Every temporary there was looked at just now: the first save
            // of one of its many files need not list it again.
            NoteListed(folder, entries, now);
        }
    });
}

namespace {

// Opens `name` in the folder `dirFd` (AT_FDCWD: `name` is a path) once,
// without waiting, and checks what it is on that descriptor.
int OpenRegularAt(int dirFd, const QByteArray& name, bool noFollow, QString* why, int* openErrno, mode_t* kind,
                  qint64* size) {
    if (openErrno) *openErrno = 0;
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    if (noFollow) flags |= O_NOFOLLOW;
    int fd;
    do fd = ::openat(dirFd, name.constData(), flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int e = errno;
        // A socket cannot be opened at all: the system's words for that
        // ("No such device or address") would not tell the user why.
        struct stat st {};
        if (e == ENXIO && ::fstatat(dirFd, name.constData(), &st, noFollow ? AT_SYMLINK_NOFOLLOW : 0) == 0 &&
            !S_ISREG(st.st_mode)) {
            if (kind) *kind = st.st_mode;
            SetError(why, QStringLiteral("it is %1").arg(NotAFile(st.st_mode)));
            return -1;
        }
        if (openErrno) *openErrno = e;
        SetError(why, ErrorText(e));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int e = errno;
        ::close(fd);
        if (st.st_mode == 0) {
            if (openErrno) *openErrno = e;
            SetError(why, ErrorText(e));
        } else {
            if (kind) *kind = st.st_mode;
            SetError(why, QStringLiteral("it is %1").arg(NotAFile(st.st_mode)));
        }
        return -1;
    }
    // A regular file never makes a read wait for a writer; from here on the
    // descriptor reads as any other.
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
        const int e = errno;
        ::close(fd);
        if (openErrno) *openErrno = e;
        SetError(why, ErrorText(e));
        return -1;
    }
    if (size) *size = qint64(st.st_size);
    return fd;
}

// The one route every read takes. Below a guarded folder the file is
// opened in its folder's descriptor, reached without links (OpenFolder),
// and never through a link in its own place: `link` then says which link
// stood in the way.
int OpenRegularFile(const QString& path, ReadableFile::Links links, QString* why, int* openErrno, mode_t* kind,
                    qint64* size, QString* link) {
    const QString absolute = CleanAbsolute(path);
    const QString root = GuardedRoot(absolute);
    if (root.isEmpty() || root == absolute)
        return OpenRegularAt(AT_FDCWD, QFile::encodeName(path), links == ReadableFile::Links::Refuse, why, openErrno,
                             kind, size);
    if (openErrno) *openErrno = 0;
    int err = 0;
    const Fd folder(OpenFolderFd(QFileInfo(absolute).absolutePath(), false, &err, link));
    if (folder.fd < 0) {
        if (openErrno) *openErrno = err;
        SetError(why, link && !link->isEmpty() ? *link : ErrorText(err));
        return -1;
    }
    const int fd = OpenRegularAt(folder.fd, QFile::encodeName(QFileInfo(absolute).fileName()), true, why, openErrno,
                                 kind, size);
    if (fd < 0 && openErrno && *openErrno == ELOOP) {
        if (link) *link = LinkMessage(absolute);
        SetError(why, LinkMessage(absolute));
    }
    return fd;
}

}  // namespace

QString NotAFile(unsigned mode) {
    if (S_ISDIR(mode)) return QStringLiteral("a folder, not a file");
    if (S_ISLNK(mode)) return QStringLiteral("a link, not a file");
    if (S_ISFIFO(mode)) return QStringLiteral("a named pipe (FIFO), not a file");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("a device, not a file");
    return QStringLiteral("not a file");
}

int OpenRegularIn(int folder, const QByteArray& name, int* openErrno, unsigned* kind) {
    mode_t mode = 0;
    const int fd = OpenRegularAt(folder, name, true, nullptr, openErrno, &mode, nullptr);
    if (kind) *kind = mode;
    return fd;
}

bool RemoveIfStill(int folder, const char* name, int fd) {
    struct stat mine {}, there {};
    return ::fstat(fd, &mine) == 0 && ::fstatat(folder, name, &there, AT_SYMLINK_NOFOLLOW) == 0 &&
           mine.st_dev == there.st_dev && mine.st_ino == there.st_ino && ::unlinkat(folder, name, 0) == 0;
}

int OpenFolder(const QString& folder, QString* why, int* err) {
    int e = 0;
    QString link;
    const int fd = OpenFolderFd(folder, false, &e, &link);
    if (fd < 0) {
        if (err) *err = e;
        SetError(why, link.isEmpty() ? ErrorText(e) : link);
    }
    return fd;
}

int OpenRegular(const QByteArray& localPath, ReadableFile::Links links, QString* why, int* openErrno) {
    return OpenRegularFile(QFile::decodeName(localPath), links, why, openErrno, nullptr, nullptr, nullptr);
}

ReadableFile::~ReadableFile() { Close(); }

void ReadableFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

int ReadableFile::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool ReadableFile::Open(const QString& path, QString* error, Links links) {
    Close();
    errno_ = 0;
    if (path.isEmpty()) {
        SetError(error, ErrorText(ENOENT));
        errno_ = ENOENT;
        return false;
    }
    QString why, link;
    mode_t kind = 0;
    fd_ = OpenRegularFile(path, links, &why, &errno_, &kind, &size_, &link);
    if (fd_ >= 0) return true;
    if (!link.isEmpty()) {
        errno_ = ELOOP;
        SetError(error, link);
    } else if (kind == 0) {
        SetError(error, why);
    } else {
        SetError(error, QStringLiteral("%1 is %2.").arg(path, NotAFile(kind)));
    }
    return false;
}

qint64 ReadableFile::Read(char* data, qint64 size, QString* error) {
    if (fd_ < 0) {
        SetError(error, ErrorText(EBADF));
        return -1;
    }
    qint64 have = 0;
    while (have < size) {
        const ssize_t n = ::read(fd_, data + have, size_t(std::min<qint64>(size - have, qint64(1) << 30)));
        if (n < 0) {
            if (errno == EINTR) continue;
            SetError(error, ErrorText(errno));
            return -1;
        }
        if (n == 0) break;
        have += n;
    }
    return have;
}

bool ReadableFile::ReadAll(QByteArray* bytes, qint64 most, QString* error, bool* tooLarge) {
    const auto refuse = [&] {
        if (tooLarge) *tooLarge = true;
        SetError(error, QStringLiteral("The file is too large."));
        return false;
    };
    if (tooLarge) *tooLarge = false;
    if (size_ > most) return refuse();
    // Room for one byte beyond the limit, which tells a file that grew past
    // it since it was opened.
    QByteArray data(qsizetype(std::min(most, size_) + 1), Qt::Uninitialized);
    qint64 have = 0;
    while (true) {
        const qint64 got = Read(data.data() + have, data.size() - have, error);
        if (got < 0) return false;
        have += got;
        if (have < data.size()) break;   // the end of the file
        if (have > most) return refuse();
        data.resize(qsizetype(std::min<qint64>(most + 1, std::max<qint64>(have * 2, 4096))));
    }
    data.truncate(qsizetype(have));
    if (bytes) *bytes = std::move(data);
    return true;
}

bool ReadFile(const QString& path, QByteArray* bytes, QString* error) {
    ReadableFile file;
    return file.Open(path, error) && file.ReadAll(bytes, std::numeric_limits<qsizetype>::max() / 2, error);
}

bool ReadFilePieces(const QString& path, const Piece& piece, QString* error) {
    ReadableFile file;
    if (!file.Open(path, error)) return false;
    // Most files read are small lists: they get no megabyte of room.
    const qint64 room = std::clamp<qint64>(file.Size(), 4096, qint64(1) << 20);
    const auto buffer = std::make_unique_for_overwrite<char[]>(size_t(room));
    while (true) {
        const qint64 got = file.Read(buffer.get(), room, error);
        if (got < 0) return false;
        if (got > 0) piece(buffer.get(), got);
        if (got < room) return true;
    }
}

FileStamp Stamp(const QString& path) {
    FileStamp stamp;
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return stamp;
    // Read after the file's times: a change time older than this tick
    // cannot be handed out again.
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    const auto ns = [](const struct timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    stamp.exists = true;
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    stamp.size = qint64(st.st_size);
    stamp.modifiedNs = ns(st.st_mtim);
    stamp.changedNs = ns(st.st_ctim);
    // Only a local file system's times come from this machine's clock; a
    // network file system's come from a server whose clock and caching say
    // nothing here.
    struct statfs fs {};
    bool local = false;
    if (::statfs(QFile::encodeName(path).constData(), &fs) == 0) {
        switch (static_cast<unsigned long>(fs.f_type)) {
        case EXT4_SUPER_MAGIC:   // ext2, ext3 and ext4 alike
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case TMPFS_MAGIC:
        case F2FS_SUPER_MAGIC:
            local = true;
            break;
        default:
            break;
        }
    }
    // Equal: stamped in the tick that is still running, and a change in it
    // may get the same time.
    stamp.conclusive = local && stamp.changedNs != ns(now);
    return stamp;
}

bool Unchanged(const FileStamp& then, const FileStamp& now) {
    return then.conclusive && then.exists && now.exists && then.device == now.device && then.inode == now.inode &&
           then.size == now.size && then.modifiedNs == now.modifiedNs && then.changedNs == now.changedNs;
}

QString Join(const QString& folder, const QString& name) {
    // An empty folder leaves the name as it is, so "" and "Tasks" never
    // become the root-level "/Tasks".
    if (folder.isEmpty()) return name;
    qsizetype end = folder.size();
    while (end > 1 && folder[end - 1] == QLatin1Char('/')) --end;
    QString head = folder.left(end);
    qsizetype start = 0;
    while (start < name.size() && name[start] == QLatin1Char('/')) ++start;
    if (head == QLatin1String("/")) return head + name.mid(start);
    return head + QLatin1Char('/') + name.mid(start);
}

QString WithTrailingSlash(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) return folder;
    return folder + QLatin1Char('/');
}

QString ErrorText(int errnoValue) {
    switch (errnoValue) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:   // a file-size limit: for the user the same as no room left
        return QStringLiteral("The disk is full.");
    default:
        return QString::fromLocal8Bit(std::strerror(errnoValue));
    }
}

bool IsSafeFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // The backslash is refused too: names that came from Windows paths
        // would otherwise carry a folder part inside one file name.
        if (u == '/' || u == '\\' || u < 0x20 || u == 0x7F) return false;
    }
    // Longer names cannot be created on the usual Linux file systems.
    return name.toUtf8().size() <= 255;
}

}  // namespace FileOps
