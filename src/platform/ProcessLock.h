#pragma once
// A lock file that names the process holding it, one line each: its process
// number, program, computer, machine id and boot id. That is the form Qt's
// QLockFile writes and reads, which copies of Quillon already running lock
// with, so they and this one meet at the same file and read each other's
// holder. The holder also keeps an advisory lock on the file while it
// lives: a lock file nobody holds that way names a process that is gone
// (or none at all, its maker killed before it wrote a line), and is taken
// over.
//
// The lock file lies in a folder others may write to (a shared database
// folder). It is reached through its folder's descriptor and opened once,
// never through a link and never waiting; what it is and what it says are
// read from that one descriptor, so a file swapped in its place between a
// look and the open cannot make Quillon wait or read something else.

#include <QByteArray>
#include <QString>

class ProcessLock {
public:
    struct Holder {
        bool named = false;   // the file names a process
        qint64 pid = 0;
        QString program, host;
        QByteArray machine, boot;
        // The process runs on another computer, where it cannot be checked.
        bool Elsewhere() const;
    };
    enum class Outcome {
        Locked,        // this object holds the lock
        Held,          // another process holds it (`holder`)
        NotPermitted,  // the folder may not be written: nobody can lock there
        Failed         // the lock file cannot be used (`why`)
    };

    ProcessLock() = default;
    ~ProcessLock();
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

    // Takes the lock at `path` (a lock file left by a process that is gone
    // is taken over), or says why not.
    Outcome TryLock(const QString& path, Holder* holder = nullptr, QString* why = nullptr);
    bool Locked() const { return fd_ >= 0; }
    // Removes the lock file (only the one this object made) and lets go.
    void Unlock();

    // Who holds the lock file at `path`; `named` is false when nobody does
    // or it cannot be read.
    static Holder Read(const QString& path);

private:
    int folder_ = -1;
    int fd_ = -1;
    QByteArray name_;
};
