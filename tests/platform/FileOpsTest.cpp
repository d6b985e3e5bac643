/*
 * Tests for FileOps, whose writes go to a hidden temporary beside the target that is synced,
 * renamed over the target and followed by a sync of the folder. Reads and copies accept only
 * regular files. The tests also cover error texts, removal of stale temporaries, file modes, the
 * data folder, and the refusal of links below a GuardedFolder, including a folder swapped for a
 * link during an access. The test program defines its own fsync, fchmod and chmod, which record
 * calls through file-scope pointers that a test sets before the call and clears after it.
 */
#include "platform/FileOps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <functional>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "support/SwapOnOpen.h"
#include "support/TestEnv.h"

namespace {

using TestEnv::Mode;
using TestEnv::ReadAll;

// QDir::Hidden makes the dot-named temporaries show up, and QDir::System adds pipes, sockets and
// broken links, so anything left behind appears in the sorted list and breaks an exact comparison.
QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace

// temp_ comes from QuillonTest; the exact FilesIn comparisons below need it to hold nothing but
// each test's own files.
class FileOpsTest : public QuillonTest {};

TEST_F(FileOpsTest, WriteAndReadBack) {
    const QString path = temp_ + "/a.bin";
    // The length is given explicitly so that the embedded NUL is kept: nine bytes, including the
    // NUL and the CR LF, must come back exactly as written.
    const QByteArray bytes("one\0two\r\n", 9);
    ASSERT_TRUE(FileOps::WriteFileSafely(path, bytes));
    EXPECT_EQ(ReadAll(path), bytes);
    ASSERT_TRUE(FileOps::WriteFileSafely(path, "new"));
    EXPECT_EQ(ReadAll(path), "new");
    // An empty array still yields a zero-length file rather than a failure.
    ASSERT_TRUE(FileOps::WriteFileSafely(path, QByteArray()));
    EXPECT_EQ(QFileInfo(path).size(), 0);
    // After three writes only the target is there, so no temporary outlives a successful write.
    EXPECT_EQ(FilesIn(temp_), QStringList({"a.bin"}));

    QString error;
    EXPECT_FALSE(FileOps::WriteFileSafely(temp_ + "/missing/a.bin", "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(FileOps::WriteFileSafely(temp_, "x", &error));   // a folder
    // A failed read must leave the output buffer as it was, not emptied or partly filled.
    QByteArray out = "untouched";
    EXPECT_FALSE(FileOps::ReadFile(temp_ + "/nothing", &out, &error));
    EXPECT_FALSE(FileOps::ReadFile(temp_, &out, &error));
    EXPECT_EQ(out, "untouched");
}

// Opening a FIFO that has no writer would block, so ReadFile and CopyFile have to reject each
// non-regular path before reading from it.
TEST_F(FileOpsTest, OnlyARegularFileIsReadAndNothingElseIsWaitedOn) {
    TestEnv::NamedPipe pipe(temp_ + "/pipe");
    ASSERT_TRUE(pipe.Made());
    const QString socketPath = temp_ + "/socket";
    // Binding a Unix socket to a path creates a socket entry in the folder that can be passed to
    // the file calls.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zero-initialised and at most size - 1 bytes are copied, so sun_path stays
    // NUL-terminated.
    std::strncpy(address.sun_path, QFile::encodeName(socketPath).constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    struct Case {
        QString path, why;
    };
    // The read error must begin with the path, a space and this phrase; the copy error only has to
    // contain the phrase.
    for (const Case& c : {Case{temp_ + "/pipe", "is a named pipe (FIFO), not a file"},
                          Case{"/dev/zero", "is a device, not a file"},
                          Case{temp_, "is a folder"},
                          Case{socketPath, "is a socket, not a file"}}) {
        QByteArray out = "untouched";
        QString error;
        EXPECT_FALSE(FileOps::ReadFile(c.path, &out, &error)) << c.path.toStdString();
        EXPECT_TRUE(error.startsWith(c.path + " " + c.why)) << error.toStdString();
        EXPECT_EQ(out, "untouched");
        error.clear();
        EXPECT_FALSE(FileOps::CopyFile(c.path, temp_ + "/copy", false, &error)) << c.path.toStdString();
        EXPECT_TRUE(error.contains(c.why)) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(temp_ + "/copy"));
    }
    ::close(sock);
    EXPECT_FALSE(pipe.Freed());
}

TEST_F(FileOpsTest, FailedWriteLeavesTheOldFile) {
    const QString path = temp_ + "/tasks.vkt";
    ASSERT_TRUE(FileOps::WriteFileSafely(path, "old contents"));
    QString error;
    bool ok = false, copied = false;
    {
        // While full is in scope the 4096-byte write fails, yet the copy of the 12-byte file still
        // goes through, as the expectations below show.
        TestEnv::DiskFull full(64);
        ok = FileOps::WriteFileSafely(path, QByteArray(4096, 'x'), &error);
        copied = FileOps::CopyFile(path, temp_ + "/copy.vkt", false, &error);
    }
    EXPECT_FALSE(ok);
    EXPECT_TRUE(copied);   // small enough to fit
    EXPECT_EQ(ReadAll(path), "old contents");
    // The failed write kept the old bytes and left no temporary behind.
    EXPECT_EQ(FilesIn(temp_), QStringList({"copy.vkt", "tasks.vkt"}));
}

TEST_F(FileOpsTest, CopyReplacesOnlyWhenAsked) {
    const QString src = temp_ + "/src.txt", dst = temp_ + "/dst.txt";
    ASSERT_TRUE(FileOps::WriteFileSafely(src, "source"));
    ASSERT_TRUE(FileOps::CopyFile(src, dst, false));
    EXPECT_EQ(ReadAll(dst), "source");

    ASSERT_TRUE(FileOps::WriteFileSafely(dst, "keep me"));
    QString error;
    // With replace false an existing target counts as an error, and the target keeps its bytes.
    EXPECT_FALSE(FileOps::CopyFile(src, dst, false, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadAll(dst), "keep me");
    ASSERT_TRUE(FileOps::CopyFile(src, dst, true));
    EXPECT_EQ(ReadAll(dst), "source");
    // Copying a file onto itself with replace true must not truncate it first.
    ASSERT_TRUE(FileOps::CopyFile(src, src, true));   // onto itself: unchanged
    EXPECT_EQ(ReadAll(src), "source");

    EXPECT_FALSE(FileOps::CopyFile(temp_ + "/none", dst, true, &error));
    EXPECT_FALSE(FileOps::CopyFile(temp_, dst, true, &error));        // a folder is no source
    EXPECT_FALSE(FileOps::CopyFile(src, temp_, true, &error));        // nor a target
    EXPECT_EQ(ReadAll(dst), "source");
    EXPECT_EQ(FilesIn(temp_), QStringList({"dst.txt", "src.txt"}));
}

TEST_F(FileOpsTest, ExistenceAndRemoval) {
    const QString folder = temp_ + "/a/b/c";
    // MakeFolder creates every missing level (a, b and c), and calling it again on an existing
    // folder still succeeds.
    ASSERT_TRUE(FileOps::MakeFolder(folder));
    EXPECT_TRUE(FileOps::MakeFolder(folder));   // already there
    const QString file = folder + "/f.txt";
    ASSERT_TRUE(FileOps::WriteFileSafely(file, "x"));
    EXPECT_TRUE(FileOps::FileExists(file));
    EXPECT_FALSE(FileOps::FolderExists(file));
    EXPECT_TRUE(FileOps::FolderExists(folder));
    EXPECT_FALSE(FileOps::FileExists(folder));
    EXPECT_FALSE(FileOps::FileExists(""));
    EXPECT_FALSE(FileOps::FolderExists(""));
    EXPECT_FALSE(FileOps::MakeFolder(file + "/sub"));   // under a file

    EXPECT_FALSE(FileOps::RemoveFile(folder));   // a folder is not removed as a file
    EXPECT_FALSE(FileOps::RemoveFolder(file));   // nor a file as a folder
    EXPECT_TRUE(FileOps::FileExists(file));

    // A link to a folder goes alone; what it points to stays.
    const QString keep = temp_ + "/keep";
    ASSERT_TRUE(FileOps::MakeFolder(keep));
    ASSERT_TRUE(FileOps::WriteFileSafely(keep + "/precious", "y"));
    // RemoveFolder must delete this link to a folder outside the tree without descending into it,
    // so keep/precious survives.
    ASSERT_TRUE(QFile::link(keep, temp_ + "/a/b/link"));
    // A link to a path that does not exist; RemoveFile must remove the link itself.
    ASSERT_TRUE(QFile::link(temp_ + "/gone", temp_ + "/dangling"));

    EXPECT_TRUE(FileOps::RemoveFolder(temp_ + "/a"));
    EXPECT_FALSE(QFileInfo::exists(temp_ + "/a"));
    EXPECT_TRUE(FileOps::FileExists(keep + "/precious"));
    EXPECT_TRUE(FileOps::RemoveFile(temp_ + "/dangling"));
    EXPECT_FALSE(QFileInfo(temp_ + "/dangling").isSymLink());
    // Removing something that is not there counts as success, for files and folders alike.
    EXPECT_TRUE(FileOps::RemoveFile(temp_ + "/never-there"));
    EXPECT_TRUE(FileOps::RemoveFolder(temp_ + "/never-there"));
}

TEST_F(FileOpsTest, JoiningNeverInventsARootPath) {
    EXPECT_EQ(FileOps::Join("", "Tasks"), "Tasks");
    EXPECT_EQ(FileOps::Join("/data", "Tasks"), "/data/Tasks");
    EXPECT_EQ(FileOps::Join("/data/", "Tasks"), "/data/Tasks");
    // Repeated separators at the join collapse to one: "/data//" and "/Tasks" give "/data/Tasks".
    EXPECT_EQ(FileOps::Join("/data//", "/Tasks"), "/data/Tasks");
    EXPECT_EQ(FileOps::Join("/", "Tasks"), "/Tasks");
    EXPECT_EQ(FileOps::Join("rel", "x.ini"), "rel/x.ini");
    EXPECT_EQ(FileOps::WithTrailingSlash("/data"), "/data/");
    EXPECT_EQ(FileOps::WithTrailingSlash("/data/"), "/data/");
    // An empty base stays empty rather than becoming "/", which matches Join("", x) returning x
    // unchanged.
    EXPECT_EQ(FileOps::WithTrailingSlash(""), "");
}

TEST_F(FileOpsTest, SafeFileNames) {
    // Leading or inner dots, spaces and non-ASCII text are allowed, up to 255 characters.
    for (const QString& ok : {QString("ID-1"), QString("Pump 3.vkt"), QString("..hidden"), QString("a..b"),
                              QString::fromUtf8("Größe €"), QString(255, 'a')})
        EXPECT_TRUE(FileOps::IsSafeFileName(ok)) << ok.toStdString();
    // Rejected: empty, "." and "..", any forward or back slash, control characters, NUL, and 256
    // characters.
    for (const QString& bad : {QString(""), QString("."), QString(".."), QString("../x"), QString("a/b"),
                               QString("/abs"), QString("a\\b"), QString("tab\there"), QString("nl\n"),
                               QString("nul") + QChar(0), QString(256, 'a')})
        EXPECT_FALSE(FileOps::IsSafeFileName(bad)) << bad.toStdString();
}

TEST_F(FileOpsTest, StaleTemporariesOfOurOwnAreClearedAtTheNextWrite) {
    const QString path = temp_ + "/plant.vkt";
    ASSERT_TRUE(FileOps::WriteFileSafely(path, "v1"));
    // What a writer killed before its rename leaves, and look-alikes that
    // are not ours or not stale.
    const QString stale = temp_ + "/.plant.vkt.Ab3dE9.qtmp";
    const QString young = temp_ + "/.plant.vkt.Zz9yY8.qtmp";
    const QString locked = temp_ + "/.plant.vkt.Lk0ck1.qtmp";
    const QString otherFile = temp_ + "/.other.vkt.Ab3dE9.qtmp";
    const QStringList usersOwn = {temp_ + "/plant.vkt.backup", temp_ + "/.plant.vkt.Ab3dE9.qtmp.keep",
                                  temp_ + "/.plant.vkt.Ab_dE9.qtmp"};
    for (const QString& f : QStringList{stale, young, locked, otherFile} + usersOwn) {
        ASSERT_TRUE(TestEnv::WriteAll(f, "partial"));
        // Each file except young is aged, so young remains recent and stays out of the sweep.
        ASSERT_TRUE(f == young || TestEnv::Age(f, 60));
    }
    const int holder = ::open(QFile::encodeName(locked).constData(), O_RDONLY);
    ASSERT_GE(holder, 0);
    // Holding an exclusive flock stands for a writer still at work, and the sweep must leave a
    // locked temporary alone even when it is old.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);   // a writer still at work

    ASSERT_TRUE(FileOps::WriteFileSafely(path, "v2"));
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(young));
    EXPECT_TRUE(QFile::exists(locked));
    // The sweep run by a write only removes temporaries named after that write's own target.
    EXPECT_TRUE(QFile::exists(otherFile));   // another file's: its own writer clears it
    for (const QString& f : usersOwn) EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    ::close(holder);
    // Once young is aged and locked's lock is released, the sweep run by the next copy removes
    // both.
    ASSERT_TRUE(TestEnv::Age(young, 60));
    ASSERT_TRUE(FileOps::CopyFile(path, path, true));   // a copy writes the same way
    EXPECT_FALSE(QFile::exists(young));
    EXPECT_FALSE(QFile::exists(locked));
    EXPECT_EQ(ReadAll(path), "v2");
}

TEST_F(FileOpsTest, AFullDiskIsNamedAndPermissionsAndLinksAreKept) {
    const QString path = temp_ + "/tasks.vkt";
    ASSERT_TRUE(FileOps::WriteFileSafely(path, "old"));
    QString error;
    {
        TestEnv::DiskFull full(16);
        EXPECT_FALSE(FileOps::WriteFileSafely(path, QByteArray(4096, 'x'), &error));
    }
    // ErrorText gives ENOSPC its own sentence; any other errno gets the system's strerror text,
    // and a missing parent folder yields ENOENT's text.
    EXPECT_EQ(error, "The disk is full.");
    EXPECT_EQ(FileOps::ErrorText(ENOSPC), "The disk is full.");
    EXPECT_EQ(FileOps::ErrorText(EACCES), QString::fromLocal8Bit(strerror(EACCES)));
    EXPECT_FALSE(FileOps::WriteFileSafely(temp_ + "/missing/x", "x", &error));
    EXPECT_EQ(error, QString::fromLocal8Bit(strerror(ENOENT)));

    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(FileOps::WriteFileSafely(path, "new"));
    // In Qt's flags 0x7000 covers the owner bits and 0x00FF the group and other bits; the user
    // bits are masked out because they repeat the owner's for the current user. The replacement
    // must keep the old 0600.
    EXPECT_EQ(QFile::permissions(path) & 0x70FF, QFile::ReadOwner | QFile::WriteOwner);   // owner, group, others

    // A database reached through a link: the file behind it is replaced.
    ASSERT_TRUE(QFile::link(path, temp_ + "/link.vkt"));
    // Writing through a symbolic link replaces the file it points to and leaves the link in place,
    // with no temporary left in the folder.
    ASSERT_TRUE(FileOps::WriteFileSafely(temp_ + "/link.vkt", "through the link"));
    EXPECT_TRUE(QFileInfo(temp_ + "/link.vkt").isSymLink());
    EXPECT_EQ(ReadAll(path), "through the link");
    EXPECT_EQ(FilesIn(temp_), QStringList({"link.vkt", "tasks.vkt"}));
}

// Every fsync of this test program passes through here, so a test can see
// what the safe-write routine syncs, and when.
namespace {
// One fsync as the test sees it: whether the descriptor was a folder, and the target's bytes at
// that instant.
struct SyncRecord {
    bool folder;
    QByteArray targetThen;   // the target's bytes at the moment of the sync
};
// Null means no test is recording; the test points it at a local vector only around the calls it
// checks.
std::vector<SyncRecord>* g_syncs = nullptr;
QString g_syncTarget;
}  // namespace

// Defined in the test program, this fsync takes the place of the C library's for every call;
// dlsym(RTLD_NEXT) finds the real one once, and each call still goes through to it.
extern "C" int fsync(int fd) {
    using Fn = int (*)(int);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fsync"));
    if (g_syncs) {
        struct stat st {};
        ::fstat(fd, &st);
        g_syncs->push_back({S_ISDIR(st.st_mode), TestEnv::ReadAll(g_syncTarget)});
    }
    return real(fd);
}

// The first sync must see the target still holding its old bytes, which means it synced the
// temporary before the rename; the second must be a folder sync made after the target holds the
// new bytes.
TEST_F(FileOpsTest, TheFileIsSyncedBeforeTheRenameAndTheFolderAfterIt) {
    const QString path = temp_ + "/plant.vkt";
    ASSERT_TRUE(FileOps::WriteFileSafely(path, "old"));
    for (int copy = 0; copy < 2; ++copy) {
        std::vector<SyncRecord> syncs;
        g_syncTarget = path;
        g_syncs = &syncs;
        if (copy == 0) {
            ASSERT_TRUE(FileOps::WriteFileSafely(path, "new"));
        } else {
            ASSERT_TRUE(FileOps::WriteFileSafely(temp_ + "/src", "copied"));
            // The write that prepares the source also syncs, so its records are dropped and only
            // the copy's two are counted.
            syncs.clear();
            ASSERT_TRUE(FileOps::CopyFile(temp_ + "/src", path, true));
        }
        g_syncs = nullptr;
        const QByteArray before = copy == 0 ? "old" : "new";
        const QByteArray after = copy == 0 ? "new" : "copied";
        ASSERT_EQ(syncs.size(), 2u) << copy;
        EXPECT_FALSE(syncs[0].folder);
        EXPECT_EQ(syncs[0].targetThen, before);   // the temporary, before it takes the name
        EXPECT_TRUE(syncs[1].folder);
        EXPECT_EQ(syncs[1].targetThen, after);    // the folder, once the rename is done
    }
}

// Every permission change of this test program passes through here too, so
// a test can see a file made wider than it ends up and narrowed afterwards:
// the moment in between is one in which another user may open it.
namespace {
std::vector<std::string>* g_narrowed = nullptr;
void NoteNarrowing(mode_t before, mode_t after, const std::string& what) {
    // A change is recorded if it clears any permission bit: 0644 to 0600 gives 0644 & ~0600 & 0777
    // = 0044, which is not zero; 0600 to 0600 gives 0 and is not recorded.
    if (g_narrowed && (before & ~after & 0777) != 0) g_narrowed->push_back(what);
}
}  // namespace

// Like fsync above, these two replace the library calls so that any narrowing by fchmod or chmod
// is seen while g_narrowed is set.
extern "C" int fchmod(int fd, mode_t mode) {
    using Fn = int (*)(int, mode_t);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fchmod"));
    struct stat st {};
    if (g_narrowed && ::fstat(fd, &st) == 0) NoteNarrowing(st.st_mode, mode, "fchmod of a descriptor");
    return real(fd, mode);
}

extern "C" int chmod(const char* path, mode_t mode) {
    using Fn = int (*)(const char*, mode_t);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "chmod"));
    struct stat st {};
    if (g_narrowed && ::stat(path, &st) == 0) NoteNarrowing(st.st_mode, mode, std::string("chmod of ") + path);
    return real(path, mode);
}

TEST_F(FileOpsTest, EveryFileIsMadeWithNoMorePermissionsThanItKeeps) {
    // With umask 022 a plain new file would come out 0644, so a 0600 result has to be set when the
    // file is created, not narrowed afterwards.
    const mode_t oldMask = ::umask(022);
    const QString source = temp_ + "/private.jpg";
    ASSERT_TRUE(TestEnv::WriteAll(source, "picture"));
    ::chmod(QFile::encodeName(source).constData(), 0600);
    enum How { Private, Plain, Copy };
    const struct {
        const char* what;
        mode_t before;   // 0: no file yet
        How how;
        mode_t after;
    } cases[] = {
        {"a new private file", 0, Private, 0600},
        {"a private file over a readable one", 0644, Private, 0600},
        {"a file that keeps its private mode", 0600, Plain, 0600},
        {"a file that keeps a mode the umask would take", 0664, Plain, 0664},
        {"a copy of a private file", 0, Copy, 0600},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = temp_ + QStringLiteral("/file%1").arg(++n);
        if (c.before) {
            ASSERT_TRUE(TestEnv::WriteAll(path, "old"));
            ::chmod(QFile::encodeName(path).constData(), c.before);
        }
        std::vector<std::string> narrowed;
        g_narrowed = &narrowed;
        EXPECT_TRUE(c.how == Copy ? FileOps::CopyFile(source, path, true)
                                  : FileOps::WriteFileSafely(path, "x", nullptr,
                                                             c.how == Private ? FileOps::Access::OwnerOnly
                                                                              : FileOps::Access::Shared));
        g_narrowed = nullptr;
        EXPECT_EQ(Mode(path), c.after);
        // gtest evaluates the streamed message only when the expectation fails, and then narrowed
        // is non-empty, so front() is valid.
        EXPECT_TRUE(narrowed.empty()) << narrowed.front();
    }
    ::umask(oldMask);
}

TEST_F(FileOpsTest, TheDataFolderIsOnePrivateFolderAndKeepsWhatTheEarlierOneHeld) {
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // The data folder is set up once per process, so if it already exists the move from the
    // earlier folder cannot be observed again.
    if (QFileInfo::exists(data + "/Quillon")) GTEST_SKIP() << "the data folder was made earlier in this process";
    // Named as the program names itself, Quillon once wrote to Quillon/Quillon.
    const QString org = QCoreApplication::organizationName(), app = QCoreApplication::applicationName();
    // Organisation and application names that are equal give the nested earlier folder; the
    // originals are restored straight after DataFolder returns.
    QCoreApplication::setOrganizationName("Quillon");
    QCoreApplication::setApplicationName("Quillon");
    const QString earlier = data + "/Quillon/Quillon";
    ASSERT_TRUE(TestEnv::WriteAll(earlier + "/current.skm", "QWidget { color: red; }"));
    ASSERT_TRUE(TestEnv::WriteAll(earlier + "/mail.xml", "<mail/>"));
    ASSERT_TRUE(TestEnv::WriteAll(earlier + "/log.xml", "earlier log"));
    ASSERT_TRUE(TestEnv::WriteAll(data + "/Quillon/log.xml", "newer log"));

    const QString folder = FileOps::DataFolder();
    QCoreApplication::setOrganizationName(org);
    QCoreApplication::setApplicationName(app);

    EXPECT_EQ(folder, QFileInfo(data + "/Quillon").canonicalFilePath());
    // The folder ends up 0700, and a file moved into it, such as mail.xml, ends up 0600.
    EXPECT_EQ(Mode(folder), 0700u);
    EXPECT_EQ(ReadAll(folder + "/current.skm"), "QWidget { color: red; }");
    EXPECT_EQ(ReadAll(folder + "/mail.xml"), "<mail/>");
    EXPECT_EQ(Mode(folder + "/mail.xml"), 0600u);
    // Of two files of one name, the one already in place stays; the other is
    // left where it was, so nothing is lost.
    EXPECT_EQ(ReadAll(folder + "/log.xml"), "newer log");
    // Only the conflicting log.xml stays behind in the earlier folder; the other files were moved.
    EXPECT_EQ(FilesIn(earlier), QStringList{"log.xml"});
}

TEST_F(FileOpsTest, BelowAGuardedFolderNothingGoesThroughALink) {
    const QString guarded = temp_ + "/db", outside = temp_ + "/out";
    ASSERT_TRUE(QDir().mkpath(guarded));
    ASSERT_TRUE(TestEnv::WriteAll(outside + "/secret.txt", "secret"));
    ASSERT_TRUE(TestEnv::WriteAll(temp_ + "/plain.txt", "plain"));
    ASSERT_TRUE(QFile::link(outside + "/secret.txt", guarded + "/list.ini"));
    ASSERT_TRUE(QFile::link(outside, guarded + "/Docs"));
    // Held through a unique_ptr so that the guard can be ended partway through the test.
    auto guard = std::make_unique<FileOps::GuardedFolder>(guarded);

    QString error;
    const struct {
        const char* what;
        QString link;
        std::function<bool()> access;
    } cases[] = {
        {"write into a linked folder", guarded + "/Docs", [&] { return FileOps::WriteFileSafely(guarded + "/Docs/new.txt", "x", &error); }},
        {"copy from a linked file", guarded + "/list.ini", [&] { return FileOps::CopyFile(guarded + "/list.ini", guarded + "/copy.ini", true, &error); }},
        {"copy into a linked folder", guarded + "/Docs", [&] { return FileOps::CopyFile(temp_ + "/plain.txt", guarded + "/Docs/plain.txt", true, &error); }},
        {"make a folder in a linked folder", guarded + "/Docs", [&] { return FileOps::MakeFolder(guarded + "/Docs/sub", &error); }},
        {"remove a file in a linked folder", QString(), [&] { return FileOps::RemoveFile(guarded + "/Docs/secret.txt"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        error.clear();
        EXPECT_FALSE(c.access());
        // RemoveFile reports no error text, so that case has no link name to check.
        if (!c.link.isEmpty()) {
            EXPECT_TRUE(error.contains("\"" + c.link + "\" is a link")) << error.toStdString();
        }
        EXPECT_EQ(FilesIn(outside), QStringList{"secret.txt"});
        EXPECT_EQ(ReadAll(outside + "/secret.txt"), "secret");
    }
    // Nothing was created inside the guarded folder by any refused call.
    EXPECT_EQ(FilesIn(guarded), QStringList{"list.ini"});

    // A link itself may go; what it points to stays.
    EXPECT_TRUE(FileOps::RemoveFile(guarded + "/list.ini"));
    EXPECT_EQ(ReadAll(outside + "/secret.txt"), "secret");
    // Once the folder is no longer guarded, a link there is followed again.
    guard.reset();
    EXPECT_TRUE(FileOps::WriteFileSafely(guarded + "/Docs/new.txt", "x"));
    EXPECT_EQ(ReadAll(outside + "/new.txt"), "x");
}

// The same when another user swaps the folder for a link between Quillon's
// look at the path and its use of it: what is read and written is the
// folder that was there, never what the link leads to.
TEST_F(FileOpsTest, AFolderSwappedForALinkInTheMidstOfAnAccessLeadsNowhere) {
    const QString guarded = temp_ + "/db", outside = temp_ + "/out";
    ASSERT_TRUE(TestEnv::WriteAll(guarded + "/plant/Tasks/ID-1.tsk", "ours"));
    ASSERT_TRUE(TestEnv::WriteAll(outside + "/ID-1.tsk", "secret"));
    ASSERT_TRUE(TestEnv::WriteAll(guarded + "/copied.tsk", "copied"));
    const FileOps::GuardedFolder guard(guarded);
    const QString tasks = guarded + "/plant/Tasks";
    // swap moves the real Tasks folder aside and puts a link to outside at its path, imitating
    // another user's change.
    const auto swap = [&] {
        QFile::rename(tasks, tasks + ".moved");
        QFile::link(outside, tasks);
    };
    // For a save or a copy the ".ID-1.tsk." prefix matches the temporary, so the swap happens
    // while the temporary is being opened.
    const auto named = [](std::string_view prefix) {
        return [prefix](std::string_view name) { return name.starts_with(prefix); };
    };
    QByteArray read;
    const struct {
        const char* what;
        const char* opened;
        std::function<void()> access;
        QByteArray ours;   // ID-1.tsk in the folder that was there
    } cases[] = {
        {"a read", "ID-1.tsk", [&] { FileOps::ReadFile(tasks + "/ID-1.tsk", &read); }, "ours"},
        {"a save", ".ID-1.tsk.", [&] { FileOps::WriteFileSafely(tasks + "/ID-1.tsk", "saved"); }, "saved"},
        {"a copy", ".ID-1.tsk.", [&] { FileOps::CopyFile(guarded + "/copied.tsk", tasks + "/ID-1.tsk", true); }, "copied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        read.clear();
        // Armed with the name test and the swap; Fired confirms afterwards that the swap took
        // place during the access.
        SwapOnOpen::Arm(named(c.opened), swap);
        c.access();
        EXPECT_TRUE(SwapOnOpen::Fired());
        SwapOnOpen::Disarm();
        EXPECT_NE(read, "secret");
        EXPECT_EQ(FilesIn(outside), QStringList{"ID-1.tsk"});
        EXPECT_EQ(ReadAll(outside + "/ID-1.tsk"), "secret");
        // Whatever the access did landed in the folder that was there before the swap, now at
        // Tasks.moved.
        EXPECT_EQ(ReadAll(tasks + ".moved/ID-1.tsk"), c.ours);
        // Back as it was.
        ASSERT_TRUE(QFile::remove(tasks));
        ASSERT_TRUE(QFile::rename(tasks + ".moved", tasks));
    }
}

// A writer passing by holds a new temporary's lock for the instant it looks
// at it: the save does not go on with a temporary it could not lock, which a
// later sweep would take for stale and remove under it.
TEST_F(FileOpsTest, ASaveGoesOnOnlyWithATemporaryItHoldsTheLockOf) {
    const QString path = temp_ + "/plant.vkt";
    int passerBy = -1;
    SwapOnOpen::Arm([](std::string_view name) { return name.starts_with(".plant.vkt.") && name.ends_with(".qtmp"); },
                    {}, [&passerBy](int fd) {
                        // At the temporary's creation this opens the same file again through /proc
                        // and tries a non-blocking exclusive lock on it, briefly contending with
                        // the save.
                        passerBy = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
                        ::flock(passerBy, LOCK_EX | LOCK_NB);
                    });
    FileOps::SafeFile file;
    ASSERT_TRUE(file.Open(path));
    SwapOnOpen::Disarm();
    ASSERT_GE(passerBy, 0);
    ::close(passerBy);
    // Open must have ended up holding the temporary's lock despite the contention, so the old
    // temporary cannot be removed by the sweep below.
    ASSERT_TRUE(file.Write("first", 5));
    // The save pauses long enough for its temporary to look abandoned.
    for (const QString& name : QDir(temp_).entryList({"*.qtmp"}, QDir::Files | QDir::Hidden))
        ASSERT_TRUE(TestEnv::Age(temp_ + "/" + name, 60));
    FileOps::RemoveStaleTemporaries(temp_);
    ASSERT_TRUE(file.Write(" second", 7));
    QString error;
    // The commit succeeds with both writes in the target and leaves no .qtmp file behind.
    EXPECT_TRUE(file.Commit(&error)) << error.toStdString();
    EXPECT_EQ(ReadAll(path), "first second");
    EXPECT_TRUE(QDir(temp_).entryList({"*.qtmp"}, QDir::Files | QDir::Hidden).isEmpty());
}
