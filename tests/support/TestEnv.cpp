/*
 * Builds the process-wide and per-test setting that the tests run in, and supplies small file,
 * permission, archive and process helpers. PrepareProcess must run first: it makes the temporary
 * root that NewTempFolder reads and points the XDG variables into it. GlobalEnvironment::SetUp
 * installs the scripted dialogs and recording shell, keeping plain pointers that Dialogs() and
 * Shell() hand out. QuillonTest::SetUp then clears the registry, resets both and gives each test a
 * fresh folder. DiskFull, AnotherUser and NamedPipe change process state in their constructors and
 * put it back in their destructors.
 */
#include "support/TestEnv.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sched.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/DateText.h"
#include "widgets/Printing.h"
#include "platform/Registry.h"
#include "model/schedule/ExcelPath.h"
#include "support/ScriptedDialogs.h"

namespace {
// Made by PrepareProcess and read by NewTempFolder, so PrepareProcess has to run before any test
// asks for a folder.
QTemporaryDir* g_root = nullptr;
// Not owned here: the objects are moved into Dialogs::Install and Shell::Install, and these
// pointers only reach them.
ScriptedDialogs* g_dialogs = nullptr;
RecordingShell* g_shell = nullptr;
// Numbers the per-test folders: the first call gives root/t1, the third root/t3.
int g_counter = 0;
}

namespace TestEnv {

void PrepareProcess() {
    // QTemporaryDir replaces the XXXXXX with unique characters, so parallel test processes get
    // separate roots.
    g_root = new QTemporaryDir(QDir::tempPath() + "/quillon-test-XXXXXX");
    const QString root = g_root->path();
    QDir().mkpath(root + "/config");
    QDir().mkpath(root + "/data");
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    QDir().mkpath(root + "/runtime");
    // The runtime folder gets mode 0700; Qt's standard paths reject a runtime folder that other
    // users can read.
    QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
    // Unset so that a value left over in the shell running the tests cannot reach the program.
    qunsetenv("QUILLON_CONFIG_DIR");
    // The machine's own spreadsheet program never counts in a test.
    ExcelPath::SetSearchPath({root + "/no-programs"});
    // Nor do its printers: no test sends a page to paper.
    Printing::HideSystemPrinters(true);
}

QString NewTempFolder() {
    // The counter is only incremented, never reset, so two tests in one process never share a
    // folder.
    const QString path = g_root->path() + QStringLiteral("/t%1").arg(++g_counter);
    QDir().mkpath(path);
    return path;
}

ScriptedDialogs& Dialogs() { return *g_dialogs; }
RecordingShell& Shell() { return *g_shell; }

void ClearRegistry() {
    QDir(RegistryStore::ConfigFolder()).removeRecursively();
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    // An unreadable file and an empty one both give an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void UseLocale(const QString& name) {
    QLocale::setDefault(QLocale(name));
    DateText::ResetCache();
}

bool WriteAll(const QString& path, const QByteArray& bytes) {
    // The parent folders are made first, so a path several levels deep can be written in one call.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // True only when every byte was written; a short write counts as failure.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QMap<QString, QByteArray> Snapshot(const QString& folder) {
    QMap<QString, QByteArray> tree;
    // Hidden and System take in dot files, links, pipes and sockets, so nothing below the folder
    // escapes the comparison.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        // Keys are relative to the folder, so two snapshots compare as equal maps. A link is
        // recorded by its target and not followed, so a retargeted link shows as a change.
        tree[QDir(folder).relativeFilePath(info.filePath())] = info.isSymLink() ? "link:" + info.symLinkTarget().toUtf8()
                                                               : info.isDir()   ? QByteArray("dir")
                                                                                : ReadAll(info.filePath());
    }
    return tree;
}

qint64 BytesRead() {
    // Reads the Linux per-process counter; where /proc is missing the result is 0.
    QFile io("/proc/self/io");
    if (!io.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return 0;
}

unsigned Mode(const QString& path) {
    struct stat st {};
    // stat follows links; the 0777 mask drops the file type, setuid and sticky bits.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0u;
}

bool Age(const QString& path, int seconds) {
    QFile f(path);
    // Opening ReadWrite is needed to set the time, and it creates an empty file when none exists.
    return f.open(QIODevice::ReadWrite) &&
           f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime);
}

void MakeZip(const QString& path, const std::vector<RawEntry>& entries) {
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    // A failed ASSERT returns from MakeZip only; the calling test goes on and must check for its
    // own failures.
    ASSERT_TRUE(za);
    for (const RawEntry& e : entries) {
        // With freep 0 the buffer is not copied or freed, so each entry's data must live until
        // zip_close, which reads it.
        zip_source_t* src = zip_source_buffer(za, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        // Duplicate names need the overwrite flag to get past libzip, so add
        // the second one under a stand-in and rename it afterwards.
        zip_int64_t idx = zip_file_add(za, e.name.constData(), src, ZIP_FL_ENC_UTF_8);
        // zip_file_add returns -1 when the name already exists and no overwrite flag is given.
        if (idx < 0) {
            idx = zip_file_add(za, "stand-in", src, 0);
            ASSERT_GE(idx, 0);
        }
        if (e.stored) zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_STORE, 0);
        // The upper 16 bits of the external attributes hold the Unix mode; S_IFLNK makes an
        // extractor treat the data as the link's target.
        if (e.symlink)
            zip_file_set_external_attributes(za, zip_uint64_t(idx), 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    ASSERT_EQ(zip_close(za), 0);
    // libzip will not store two entries of one name: rename in the bytes.
    QByteArray bytes = ReadAll(path);
    if (bytes.contains("stand-in")) {
        for (const RawEntry& e : entries) {
            if (e.name.size() == 8) bytes.replace("stand-in", e.name);
        }
        ASSERT_TRUE(WriteAll(path, bytes));
    }
}

pid_t DeadPid() {
    const pid_t child = ::fork();
    // The child exits at once, and waitpid reaps it, so the number it had belongs to no live
    // process until the system reuses it.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Only the soft limit changes. SIGXFSZ is ignored, so a write past the limit fails with EFBIG
// instead of killing the test process.
DiskFull::DiskFull(unsigned long bytes) {
    rlimit lim{};
    getrlimit(RLIMIT_FSIZE, &lim);
    oldSoft_ = lim.rlim_cur;
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
}

// The soft limit is restored before the old signal handler, so no write can raise the signal under
// the restored handler.
DiskFull::~DiskFull() {
    rlimit lim{};
    getrlimit(RLIMIT_FSIZE, &lim);
    lim.rlim_cur = oldSoft_;
    setrlimit(RLIMIT_FSIZE, &lim);
    std::signal(SIGXFSZ, oldHandler_);
}

AnotherUser::AnotherUser(const QString& open) {
    // Without root the object does nothing and switched_ stays false, so the destructor also does
    // nothing.
    if (::geteuid() != 0) return;
    ::chmod(QFile::encodeName(open).constData(), 0777);
    // The test folders above it let that user through.
    const QString temp = QDir::tempPath() + QLatin1Char('/');
    // Climbs from the folder's parent up to the system temporary folder, adding search permission
    // on each level so nobody can reach `open`.
    for (QString up = QFileInfo(open).absolutePath(); up.startsWith(temp); up = QFileInfo(up).absolutePath())
        ::chmod(QFile::encodeName(up).constData(), Mode(up) | 0111);
    QDirIterator folders(open, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (folders.hasNext()) ::chmod(QFile::encodeName(folders.next()).constData(), 0777);
    // setfsuid and setfsgid change only the ids used for file access, and only for the calling
    // thread; the real and effective ids stay root.
    constexpr uid_t kNobody = 65534;
    ::setfsgid(kNobody);
    ::setfsuid(kNobody);
    switched_ = true;
}

AnotherUser::~AnotherUser() {
    if (!switched_) return;
    ::setfsuid(0);
    ::setfsgid(0);
}

bool MakeReadOnly(const QString& folder) {
    const QByteArray f = QFile::encodeName(folder);
    if (::geteuid() == 0) {
        // The new mount namespace, with / made recursively private, keeps the bind mount out of
        // the rest of the system. A bind mount cannot be made read-only in the call that creates
        // it, so a second remount call is needed.
        return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount(f.constData(), f.constData(), nullptr, MS_BIND, nullptr) == 0 &&
               ::mount(nullptr, f.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    ::chmod(f.constData(), 0555);
    // Checked with access, so this returns false when the permission change did not in fact stop
    // writing.
    return ::access(f.constData(), W_OK) != 0;
}

void MakeWritable(const QString& folder) {
    const QByteArray f = QFile::encodeName(folder);
    // MNT_DETACH unmounts even while files below are open. Without root the mode is set to 0755,
    // not restored to what it was.
    if (::geteuid() == 0) ::umount2(f.constData(), MNT_DETACH);
    else ::chmod(f.constData(), 0755);
}

void GlobalEnvironment::SetUp() {
    UseLocale(QStringLiteral("en_US"));
    auto d = std::make_unique<ScriptedDialogs>();
    // The plain pointer is taken before the move, while the object is still reachable through d.
    g_dialogs = d.get();
    Dialogs::Install(std::move(d));
    auto s = std::make_unique<RecordingShell>();
    g_shell = s.get();
    Shell::Install(std::move(s));
}

}  // namespace TestEnv

void QuillonTest::SetUp() {
    // The order of steps is: registry emptied, scripted answers and shell records reset, then a
    // new folder for this test.
    TestEnv::ClearRegistry();
    TestEnv::Dialogs().Reset();
    TestEnv::Shell().Reset();
    temp_ = TestEnv::NewTempFolder();
}

void QuillonTest::TearDown() { TestEnv::UseLocale(QStringLiteral("en_US")); }

namespace TestEnv {

// A reader that an end of file does not set free (one that opens the pipe
// again and again) ends the test process after this long.
constexpr int kStuckSeconds = 20;

// Shared with the watchdog thread, which holds a raw pointer to it; the destructor joins that
// thread before the Impl is freed.
struct NamedPipe::Impl {
    QByteArray path;
    bool made = false;
    std::atomic<bool> freed{false};
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::thread watchdog;
};

NamedPipe::NamedPipe(const QString& path, int seconds) : d(std::make_unique<Impl>()) {
    d->path = QFile::encodeName(path);
    // The mode is reduced by the umask. When mkfifo fails no watchdog starts and Made() reports
    // false.
    d->made = ::mkfifo(d->path.constData(), 0666) == 0;
    if (!d->made) return;
    d->watchdog = std::thread([impl = d.get(), seconds] {
        std::unique_lock lock(impl->mutex);
        // The predicate wait returns true when stop was set within `seconds`; the thread then ends
        // without touching the pipe.
        if (impl->wake.wait_for(lock, std::chrono::seconds(seconds), [impl] { return impl->stop; })) return;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(kStuckSeconds);
        while (!impl->stop) {
            // Succeeds only while a reader has the pipe open; closed at
            // once, it hands that reader the end of the file.
            const int fd = ::open(impl->path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                impl->freed = true;
                ::close(fd);
            }
            // giveUp is measured from the end of the first wait, so a reader stuck `seconds` plus
            // twenty seconds after the pipe was made ends the process.
            if (std::chrono::steady_clock::now() > giveUp) {
                std::fprintf(stderr, "Still stuck on the named pipe %s: the test is stopped.\n",
                             impl->path.constData());
                std::abort();
            }
            // Retries every 50 ms, and wakes early when the destructor sets stop.
            impl->wake.wait_for(lock, std::chrono::milliseconds(50), [impl] { return impl->stop; });
        }
    });
}

NamedPipe::~NamedPipe() {
    {
        const std::lock_guard lock(d->mutex);
        // stop is set under the mutex, so the watchdog cannot check the flag and then miss the
        // notify.
        d->stop = true;
    }
    d->wake.notify_all();
    // Not joinable when mkfifo failed and no thread was started.
    if (d->watchdog.joinable()) d->watchdog.join();
}

bool NamedPipe::Made() const { return d->made; }
bool NamedPipe::Freed() const { return d->freed; }

}  // namespace TestEnv
