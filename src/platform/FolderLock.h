#pragma once
// One lock for every read-change-write of a shared file (the settings store,
// a list file, the task counter): an advisory lock on the file's folder, so
// no lock file is left beside a list and the kernel releases it when the
// holder dies. Two running copies of Quillon that change the same file take
// turns, and neither works from a copy the other has already replaced.

#include <QString>

class FolderLock {
public:
    // Waits up to `waitMs` for the lock, in the kernel's queue. A holder
    // that never lets go (a hung copy) makes the caller give up after the
    // wait (TimedOut): writing without the lock could lose the holder's
    // change, which is worse than telling the user to try again.
    //
    // With `ownFile`, the folder is one kept for its owner alone (the
    // settings), and the turn is taken on that file in it instead: only the
    // owner can open it, while anyone who opened the folder before it was
    // closed to others keeps a descriptor to it, and so its lock, for ever.
    // The folder's own lock, which copies of earlier versions take, is taken
    // too, but waited on only for kOlderCopyWaitMs (their writes take
    // milliseconds); one held longer than that is another user's, and the
    // write goes ahead without it. Where no such file of the owner's can be
    // had, the folder is locked as above.
    static constexpr int kWaitMs = 10000;
    explicit FolderLock(const QString& folder, int waitMs = kWaitMs, const QString& ownFile = QString());
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool Held() const { return held_; }
    // The folder (or the owner's file) could be opened but the lock not
    // taken in time. (A folder that cannot be opened at all has nothing to
    // lock; the file operation that follows reports the real problem.)
    bool TimedOut() const { return timedOut_; }

    static constexpr int kOlderCopyWaitMs = 300;

    // The folder a file lies in, locked as above.
    static QString FolderOf(const QString& filePath);

private:
    int fd_ = -1;
    int ownFd_ = -1;
    bool held_ = false;
    bool timedOut_ = false;
};

// An advisory lock on one file itself, taken at once or not at all. The
// kernel keys it on the file, not on its name, so every name of the file
// (hard links) meets the same lock; it goes when the holder closes or dies.
class FileLock {
public:
    explicit FileLock(const QString& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const { return fd_ >= 0; }
    // Someone else holds the file's lock.
    bool Busy() const { return busy_; }
    // `path` names the file this lock holds.
    bool Same(const QString& path) const;
    // The file under `path` was replaced (a save writes a new file and
    // renames it over the old): its lock is taken and the old one let go.
    // False when it could not be taken; the old one is then kept.
    bool Follow(const QString& path);

private:
    int fd_ = -1;
    bool busy_ = false;
    quint64 device_ = 0, inode_ = 0;
};
