/*
 * Tests the settings store from each of its layers: Settings, aaxRegistry and basRegistry write
 * and read values that RegistryStore keeps in one INI file per root, named after the root, inside
 * ConfigFolder. Tests often write through one layer and read through another, or inspect the file
 * itself. Together they check case-blind names and key paths, typed values (Number, Text, Binary),
 * that reads create nothing, recovery from damaged or random bytes, refusal of root names that are
 * paths, and the locking between concurrent writers.
 */
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include "support/TestEnv.h"

namespace {

// The current-user root is stored as HKEY_CURRENT_USER.ini. ConfigFolder is looked up again on
// every call, so a changed QUILLON_CONFIG_DIR moves this path as well.
QString UserFile() { return RegistryStore::ConfigFolder() + "/HKEY_CURRENT_USER.ini"; }

// Creates the folder first so the open can succeed on a fresh config folder. A failed ASSERT here
// returns only from this helper, not from the calling test.
void WriteUserFile(const QByteArray& bytes) {
    QDir().mkpath(RegistryStore::ConfigFolder());
    QFile f(UserFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Sets only the number field, leaving text at its default.
RegistryStore::Value Number(qint32 n) {
    RegistryStore::Value v;
    v.type = RegistryStore::Type::Number;
    v.number = n;
    return v;
}

// Sets only the text field, leaving number at its default.
RegistryStore::Value Text(const QString& t) {
    RegistryStore::Value v;
    v.type = RegistryStore::Type::Text;
    v.text = t;
    return v;
}

// basRegistry takes the root as a number, while aaxRegistry and RegistryStore take its name.
constexpr quint32 HKCU = basRegistry::HKEY_CURRENT_USER;
// Settings::Get("Settings", ...) reads this same key, so tests can mix the two ways of naming it.
const QString kSettings = "Software\\Quillon\\Settings";

}  // namespace

class RegistryTest : public QuillonTest {};

TEST_F(RegistryTest, LivesInTheUsersConfigFolderUnlessOverridden) {
    EXPECT_EQ(RegistryStore::ConfigFolder(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/Quillon");
    ASSERT_TRUE(Settings::Set("Settings", "Alert", "1"));
    EXPECT_TRUE(QFileInfo::exists(UserFile()));

    const QString own = temp_ + "/own";
    // With the override set, the folder is taken as given, with no "/Quillon" appended.
    qputenv("QUILLON_CONFIG_DIR", own.toUtf8());
    EXPECT_EQ(RegistryStore::ConfigFolder(), own);
    // The new folder has no file yet, so the value set just before is not seen.
    EXPECT_EQ(Settings::Get("Settings", "Alert"), "");
    ASSERT_TRUE(Settings::Set("Settings", "Alert", "0"));
    EXPECT_TRUE(QFileInfo::exists(own + "/HKEY_CURRENT_USER.ini"));
    qunsetenv("QUILLON_CONFIG_DIR");
    // Once the override is gone, the first folder and its value "1" are seen again.
    EXPECT_EQ(Settings::Get("Settings", "Alert"), "1");
}

TEST_F(RegistryTest, NamesAndKeyPathsCompareWithoutCase) {
    ASSERT_TRUE(Settings::Set("Chart", "BackColor", "255"));
    // A name that differs only in case replaces the stored value instead of adding a second one.
    ASSERT_TRUE(Settings::Set("chart", "Backcolor", "65280"));   // the same value
    EXPECT_EQ(Settings::Get("CHART", "BACKCOLOR"), "65280");

    aaxRegistry reg;
    reg.Root("HKEY_CURRENT_USER");
    EXPECT_TRUE(reg.OpenKey("software\\QUILLON\\chart"));
    EXPECT_EQ(reg.GetValue("backcolor"), "65280");

    QFile f(UserFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One "olor=" in the whole file proves that a single line holds both spellings.
    EXPECT_EQ(f.readAll().count("olor="), 1);
}

TEST_F(RegistryTest, AbsentValuesAndKeysReadEmpty) {
    aaxRegistry reg;
    reg.Root("HKEY_CURRENT_USER");
    // OpenKey fails on a key that was never created, and the GetValue that follows fails as well.
    EXPECT_FALSE(reg.OpenKey(kSettings));
    QString out = "stale";
    EXPECT_NE(reg.GetValue("Default", out), 0);
    // A failed read clears the output rather than leaving the caller's old text.
    EXPECT_EQ(out, "");
    EXPECT_EQ(Settings::Get("Settings", "FileTitle"), "");
    EXPECT_EQ(basRegistry::GetRegValue(HKCU, kSettings, "excelpath"), QVariant(QString("")));
    EXPECT_EQ(RegistryStore::Read("HKEY_CURRENT_USER", kSettings, "x").type, RegistryStore::Type::None);
    // Every read above, through each layer, left the disk untouched.
    EXPECT_FALSE(QFileInfo::exists(UserFile()));   // reading creates nothing

    ASSERT_TRUE(reg.CreateKey(kSettings));
    EXPECT_TRUE(reg.OpenKey(kSettings));
    // Creating a key also makes each of its parents exist, but a mere string prefix of a key name
    // is not a key.
    EXPECT_TRUE(RegistryStore::KeyExists("HKEY_CURRENT_USER", "Software\\Quillon"));   // a parent
    EXPECT_FALSE(RegistryStore::KeyExists("HKEY_CURRENT_USER", "Software\\Quill"));
    // Once the key exists, a missing value returns 1 and an empty result.
    EXPECT_EQ(reg.GetValue("Default", out), 1);
    EXPECT_EQ(out, "");
}

TEST_F(RegistryTest, EveryWriteIsOnDiskAtOnceAndLeavesNoTemporaryFiles) {
    aaxRegistry writer;
    writer.Root("HKEY_CURRENT_USER");
    ASSERT_TRUE(writer.CreateKey("Software\\Quillon\\Dates"));
    ASSERT_TRUE(writer.SetValue("To", "30"));

    // A second reader (another window) sees it without any flush.
    aaxRegistry reader;
    // A separate object with no shared state, standing in for another window.
    reader.Root("HKEY_CURRENT_USER");
    reader.OpenKey("Software\\Quillon\\Dates");
    EXPECT_EQ(reader.GetValue("To"), "30");
    QFile f(UserFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("30"));

    ASSERT_TRUE(writer.DeleteValue("To"));
    EXPECT_EQ(reader.GetValue("To"), "");
    // After a write and a delete, only the hidden lock file and the data file remain, so no
    // temporary copy is left behind.
    EXPECT_EQ(QDir(RegistryStore::ConfigFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList({".quillon-settings.lock", "HKEY_CURRENT_USER.ini"}));
}

TEST_F(RegistryTest, AnyTextRoundTrips) {
    // Each text contains something the file syntax could misread: blanks, quotes, line breaks,
    // comment marks, backslashes, type prefixes, brackets, control characters and a lone
    // surrogate.
    const QStringList texts = {
        "",
        "  blanks kept  ",
        "\"quoted\"",
        "line one\nline two\r\nthree",
        "tab\there; not a comment",
        "C:\\Program Files\\x\\",
        "\\n is not a newline",
        "sz:dword:hex:",
        "[Section]",
        QString::fromUtf8("Größe 📅 ⚙"),
        QString("nul") + QChar(0) + "inside" + QChar(0x1F) + QChar(0x7F),
        QString("lone ") + QChar(0xD800) + " surrogate",
    };
    // Names cycle through these five, and the appended index keeps each one unique: for example, i
    // = 7 gives "[bracket7".
    const QStringList names = {"Default", "with = sign", "[bracket", ";semi", QString::fromUtf8("Ünï")};
    for (int i = 0; i < texts.size(); ++i)
        ASSERT_TRUE(Settings::Set("Round", names[i % names.size()] + QString::number(i), texts[i]));
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(Settings::Get("Round", names[i % names.size()] + QString::number(i)), texts[i]) << i;
}

TEST_F(RegistryTest, GetRegValueByType) {
    // Everything after a NUL is dropped when GetRegValue returns the text.
    ASSERT_TRUE(RegistryStore::Write("HKEY_CURRENT_USER", "Email", "Item0",
                                     Text(QString("a@b.c") + QChar(0) + "junk after")));
    ASSERT_TRUE(RegistryStore::Write("HKEY_CURRENT_USER", "Email", "Count", Number(-7)));
    RegistryStore::Value bin;
    bin.type = RegistryStore::Type::Binary;
    bin.text = "00ff10";
    ASSERT_TRUE(RegistryStore::Write("HKEY_CURRENT_USER", "Email", "Blob", bin));
    // "0g" is not hex, so the write is refused.
    bin.text = "0g";
    EXPECT_FALSE(RegistryStore::Write("HKEY_CURRENT_USER", "Email", "Bad", bin));

    EXPECT_EQ(basRegistry::GetRegValue(HKCU, "Email", "Item0"), QVariant(QString("a@b.c")));
    const QVariant count = basRegistry::GetRegValue(HKCU, "Email", "Count");
    EXPECT_EQ(count.typeId(), QMetaType::Int);
    EXPECT_EQ(count.toInt(), -7);
    // GetRegValue gives an empty string for binary values, while Read still returns their hex
    // text.
    EXPECT_EQ(basRegistry::GetRegValue(HKCU, "Email", "Blob"), QVariant(QString("")));
    EXPECT_EQ(RegistryStore::Read("HKEY_CURRENT_USER", "Email", "Blob").text, "00ff10");
    // An unknown root number reads as empty text rather than failing.
    EXPECT_EQ(basRegistry::GetRegValue(0x12345678u, "Email", "Count"), QVariant(QString("")));

    // The text component reads a number as its digits.
    aaxRegistry reg;
    // Without a Root call, the object still finds the value written under HKEY_CURRENT_USER.
    reg.OpenKey("Email");
    EXPECT_EQ(reg.GetValue("Count"), "-7");
}

// Trimmed text becomes a Number only if printing that int32 gives back the same text: "007" would
// print as "7", "+5" as "5" and "-0" as "0", and "2147483648" is beyond the int32 range, so all of
// these stay text.
TEST_F(RegistryTest, SetRegValueStoresExactNumbersAsNumbersAndAllElseAsTrimmedText) {
    struct Case {
        QVariant in;
        RegistryStore::Type type;
        QString text;
        qint32 number;
    };
    const Case cases[] = {
        {QString("12"), RegistryStore::Type::Number, "", 12},
        {QString("  12  "), RegistryStore::Type::Number, "", 12},
        {QString("-2147483648"), RegistryStore::Type::Number, "", INT32_MIN},
        {QString("2147483647"), RegistryStore::Type::Number, "", INT32_MAX},
        {QVariant(42), RegistryStore::Type::Number, "", 42},
        // Text that a number would change stays text.
        {QString("007"), RegistryStore::Type::Text, "007", 0},
        {QString("1.5"), RegistryStore::Type::Text, "1.5", 0},
        {QString("2147483648"), RegistryStore::Type::Text, "2147483648", 0},
        {QString("+5"), RegistryStore::Type::Text, "+5", 0},
        {QString("-0"), RegistryStore::Type::Text, "-0", 0},
        {QString("  /usr/bin/localc  "), RegistryStore::Type::Text, "/usr/bin/localc", 0},
        {QString(""), RegistryStore::Type::Text, "", 0},
    };
    // Each case gets its own name, v0 up to v11.
    int i = 0;
    for (const Case& c : cases) {
        const QString name = QString("v%1").arg(i++);
        basRegistry::SetRegValue(HKCU, kSettings, name, c.in);
        const RegistryStore::Value v = RegistryStore::Read("HKEY_CURRENT_USER", kSettings, name);
        EXPECT_EQ(v.type, c.type) << c.in.toString().toStdString();
        if (c.type == RegistryStore::Type::Number) {
            EXPECT_EQ(v.number, c.number);
            EXPECT_EQ(basRegistry::GetRegValue(HKCU, kSettings, name).toInt(), c.number);
        } else {
            EXPECT_EQ(v.text, c.text);
            EXPECT_EQ(basRegistry::GetRegValue(HKCU, kSettings, name), QVariant(c.text));
        }
    }
}

TEST_F(RegistryTest, DamagedFileIsReadAsFarAsItGoes) {
    QByteArray bytes;
    bytes += "[Software\\Quillon\\Settings]\n";
    bytes += "Default=sz:/data/plant.vkt\n";
    // The length is given explicitly because the bytes start with a NUL, which would otherwise end
    // the literal.
    bytes += QByteArray("\x00\xFF\xFE\x81garbage\x01\x02=\n", 15);
    bytes += "no equals sign here\n";
    bytes += "Alert=dword:notanumber\n";
    bytes += "Blob=hex:xyz\n";
    bytes += "Legacy=plain text\n";
    bytes += "Bad=sz:ends with \\";
    // The header lacks its closing bracket, yet the lines after it are still read as the Dates
    // key.
    bytes += "\n[Software\\Quillon\\Dates\n";          // no closing bracket
    bytes += "From=sz:3/1/2026\n";
    // The last line has no line end and still reads as "3".
    bytes += "To=sz:3";                                // cut off mid-file
    WriteUserFile(bytes);

    EXPECT_EQ(Settings::Get("Settings", "Default"), "/data/plant.vkt");
    // A dword whose digits do not parse reads as empty.
    EXPECT_EQ(Settings::Get("Settings", "Alert"), "");
    EXPECT_EQ(basRegistry::GetRegValue(HKCU, kSettings, "Blob"), QVariant(QString("")));
    // A line with no type prefix is read as plain text.
    EXPECT_EQ(Settings::Get("Settings", "Legacy"), "plain text");
    // A trailing backslash is kept as a literal character.
    EXPECT_EQ(Settings::Get("Settings", "Bad"), "ends with \\");
    EXPECT_EQ(Settings::Get("Dates", "From"), "3/1/2026");
    EXPECT_EQ(Settings::Get("Dates", "To"), "3");

    // Writing on top of it keeps what could be read.
    ASSERT_TRUE(Settings::Set("Dates", "To", "30"));
    EXPECT_EQ(Settings::Get("Dates", "To"), "30");
    EXPECT_EQ(Settings::Get("Dates", "From"), "3/1/2026");
    EXPECT_EQ(Settings::Get("Settings", "Default"), "/data/plant.vkt");
}

TEST_F(RegistryTest, RandomBytesNeverCrashTheReader) {
    // A fixed seed makes the "random" bytes the same on every run.
    quint32 seed = 12345;
    for (int round = 0; round < 50; ++round) {
        QByteArray bytes;
        for (int i = 0; i < 300; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The pool holds mostly syntax characters, to stress the parser.
            const char pool[] = "[]=\\\n\r;\"sz:dword:hex:\x00\xC3\xA9\xFF";
            // sizeof minus one leaves out the literal's terminating NUL, while the embedded \x00
            // stays selectable; seed >> 16 picks from the higher bits of the generator.
            bytes += pool[(seed >> 16) % (sizeof(pool) - 1)];
        }
        WriteUserFile(bytes);
        Settings::Get("Settings", "Default");
        basRegistry::GetRegValue(HKCU, kSettings, "Default");
        // Whatever the reader made of the bytes, a write on top must succeed and read back.
        EXPECT_TRUE(Settings::Set("Settings", "Default", "ok"));
        EXPECT_EQ(Settings::Get("Settings", "Default"), "ok");
    }
}

TEST_F(RegistryTest, RootsAreSeparateAndOnlyPlainRootNamesAreAccepted) {
    ASSERT_TRUE(Settings::Set("Settings", "Path", "/home/a/"));
    aaxRegistry machine;
    // HKEY_LOCAL_MACHINE has its own file, so the HKEY_CURRENT_USER value is not visible here.
    machine.Root("HKEY_LOCAL_MACHINE");
    machine.OpenKey("Software\\Quillon\\Settings");
    EXPECT_EQ(machine.GetValue("Path"), "");

    aaxRegistry escape;
    // A root given as a relative path is refused, and no file is created outside the folder.
    escape.Root("../../outside");
    EXPECT_FALSE(escape.CreateKey("Software"));
    EXPECT_FALSE(escape.SetValue("x", "y"));
    EXPECT_FALSE(QFileInfo::exists(RegistryStore::ConfigFolder() + "/../../outside.ini"));
}

TEST_F(RegistryTest, KeyPathSeparatorsAtTheEndsDoNotMakeANewKey) {
    ASSERT_TRUE(Settings::Set("Tips", "DateFlag", "1"));
    // Separators at either end are ignored, so this is the same Tips key.
    EXPECT_EQ(RegistryStore::Read("HKEY_CURRENT_USER", "\\Software\\Quillon\\Tips\\", "DateFlag").text, "1");
}

TEST_F(RegistryTest, ConcurrentWritersLoseNoValue) {
    // Each write reads the file, changes it and writes it back; without the
    // lock two writers would each drop the other's value.
    std::vector<std::thread> writers;
    // Four threads each write eight values, 32 in all, and every one must survive.
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([w] {
            for (int i = 0; i < 8; ++i) Settings::Set("Settings", QString("w%1_%2").arg(w).arg(i), "x");
        });
    for (auto& t : writers) t.join();
    for (int w = 0; w < 4; ++w)
        for (int i = 0; i < 8; ++i) EXPECT_EQ(Settings::Get("Settings", QString("w%1_%2").arg(w).arg(i)), "x");
}

TEST_F(RegistryTest, AWriteWaitsItsTurnOnTheLockFileAndOnlyAMomentOnTheFolder) {
    ASSERT_TRUE(Settings::Set("Settings", "Alert", "1"));
    const QString folder = RegistryStore::ConfigFolder();
    const struct {
        const char* what;
        QString locked;
        // holdMs gives how long the holder keeps the lock; atLeastMs and underMs bound how long
        // the write may take.
        int holdMs;   // -1: until the write is done
        int atLeastMs, underMs;
    } cases[] = {
        // Another copy is writing: the write waits for it.
        {"the lock file", folder + "/.quillon-settings.lock", 400, 380, 5000},
        // An earlier version is writing: it locks only the folder.
        {"the folder, a moment", folder, 100, 90, 5000},
        // Another user who opened the folder long ago holds its lock.
        {"the folder, for ever", folder, -1, 0, 1000},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Stays -1 until the holder has tried the lock, then becomes 1 on success or 0 on failure.
        std::atomic<int> held{-1};
        std::atomic<bool> done{false};
        std::thread holder([&] {
            // Opens the lock file or the folder itself read-only, just to get a descriptor that
            // flock can lock.
            const int fd = ::open(QFile::encodeName(c.locked).constData(), O_RDONLY);
            held = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
            QElapsedTimer clock;
            clock.start();
            // A holdMs of -1 keeps the lock until done is set after the write.
            while (!done && (c.holdMs < 0 || clock.elapsed() < c.holdMs))
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ::close(fd);
        });
        while (held < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QElapsedTimer clock;
        clock.start();
        const QString value = QString::number(++n);
        EXPECT_TRUE(Settings::Set("Settings", "Alert", value));
        const qint64 took = clock.elapsed();
        done = true;
        holder.join();
        EXPECT_EQ(held, 1);
        // In the first case the write must have waited about 400 ms for the lock file.
        EXPECT_GE(took, c.atLeastMs);
        // In the "for ever" case the write must finish within 1000 ms: it stops waiting on the
        // folder lock and still stores its value.
        EXPECT_LT(took, c.underMs);
        EXPECT_EQ(Settings::Get("Settings", "Alert"), value);
    }
}
