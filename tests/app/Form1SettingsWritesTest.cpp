// A setting that cannot be written (the disk is full) is said where the
// user changed it, in the words the rest of the program uses for a full disk.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTabWidget>
#include <QTest>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include "widgets/Forms.h"
#include "platform/Registry.h"
#include "support/MainWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/Ui.h"
#include "ui/utilities/frmpref.h"

namespace {

class Form1SettingsWrites : public MainWindowTest {};

TEST_F(Form1SettingsWrites, EverySettingTheUserChangesOnAFullDiskIsSaidToBeLost) {
    Start();
    NewDatabase();
    const struct {
        const char* what;
        std::function<void(Form1*)> act;   // what the user does
    } cases[] = {
        {"The Show Tip setting",
         [](Form1* f) {
             f->SSTab1->setCurrentIndex(1);
             QTest::mouseClick(f->Check1, Qt::LeftButton);
         }},
        {"The date window",
         [](Form1* f) {
             f->DatePicker1->setFocus();
             QTest::keyClick(f->DatePicker1, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(f->DatePicker1, "2027-01-02");
             QTest::keyClick(f->DatePicker1, Qt::Key_Return);
         }},
        {"The date window", [](Form1* f) { QTest::keyClick(f->Combo3, Qt::Key_Down); }},
        {"The alert switch", [](Form1* f) { f->MenuItem("mnuaon")->trigger(); }},
        {"The start-up option",
         [](Form1* f) {
             f->MenuItem("mnupref")->trigger();
             TestUi::Settle();
             QCheckBox* today = Forms::Loaded<frmpref>()->Check2;
             QTest::mouseClick(today, Qt::LeftButton, {}, QPoint(8, today->height() / 2));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestEnv::Dialogs().Reset();
        {
            TestEnv::DiskFull full(8);
            c.act(form_);
        }
        TestUi::Settle();
        ASSERT_FALSE(TestEnv::Dialogs().Messages().isEmpty());
        EXPECT_EQ(TestEnv::Dialogs().Messages().first(),
                  QStringLiteral("%1 could not be saved: The disk is full.").arg(c.what));
    }
}

TEST_F(Form1SettingsWrites, AStartUpThatCannotWriteItsSettingsSaysSoOverTheWindow) {
    Start();
    NewDatabase("plant.vkt", true);
    AddTask("ID-1", QDate::currentDate());
    Stop();
    TestEnv::Dialogs().Reset();
    {
        // Room for the database's lock file, none for a settings file that grows.
        TestEnv::DiskFull full(QFileInfo(RegistryStore::ConfigFolder() + "/HKEY_CURRENT_USER.ini").size());
        Start();   // the recount of the task counter is written at every start
    }
    EXPECT_TRUE(form_->DatabaseOpen());
    ASSERT_EQ(TestEnv::Dialogs().Messages().size(), 1);
    EXPECT_EQ(TestEnv::Dialogs().LastMessage(), "Some of Quillon's settings could not be saved: The disk is full.");
}

// Another local user who could open the settings folder could hold the lock
// every settings save takes, and no setting could be saved. The folder is
// the user's alone, also one an earlier version left open to others, and
// one the other user opened while it was still open and locks later.
TEST_F(Form1SettingsWrites, AnotherUserCannotHoldTheSettingsFolderAgainstASave) {
    const QString folder = RegistryStore::ConfigFolder();
    enum Case { kNew, kEarlier, kOpenedBefore };
    for (const Case c : {kNew, kEarlier, kOpenedBefore}) {
        SCOPED_TRACE(c == kNew       ? "a new folder"
                     : c == kEarlier ? "a folder an earlier version left open"
                                     : "a folder the other user opened while it was open");
        TestEnv::ClearRegistry();
        if (c != kNew) {
            Settings::Set("Dates", "To", "14");
            ::chmod(QFile::encodeName(folder).constData(), 0755);
        }
        // The other user opens the folder when told, then tries to take its
        // lock and keeps it while the user switches alerts off.
        std::atomic<int> opened{-1}, held{-1};
        std::atomic<bool> open{false}, lock{false}, release{false};
        const auto until = [](const std::function<bool()>& done) {
            for (int i = 0; i < 10000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        std::thread other([&] {
            TestEnv::AnotherUser nobody(temp_);
            until([&] { return bool(open); });
            const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
            opened = fd >= 0;
            until([&] { return bool(lock); });
            held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            for (int i = 0; i < 3000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (fd >= 0) ::close(fd);
        });
        if (c == kOpenedBefore) {
            open = true;
            until([&] { return opened >= 0; });
        }
        Start();
        TestEnv::Dialogs().Reset();
        form_->MenuItem("mnuaon")->trigger();
        open = lock = true;
        until([&] { return held >= 0; });
        QElapsedTimer clock;
        clock.start();
        form_->MenuItem("mnuoff")->trigger();
        const qint64 took = clock.elapsed();
        release = true;
        other.join();
        EXPECT_EQ(held, c == kOpenedBefore ? 1 : 0);
        EXPECT_LT(took, 800);
        EXPECT_EQ(TestEnv::Dialogs().Messages(), QStringList());
        EXPECT_EQ(Settings::Get("Settings", "Alert"), "0");
        EXPECT_EQ(TestEnv::Mode(folder), 0700u);
        if (c != kNew) {
            EXPECT_EQ(Settings::Get("Dates", "To"), "14");
        }
        Stop();
    }
    // A folder of another user's is never changed.
    ::chown(QFile::encodeName(folder).constData(), 65534, 65534);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_TRUE(Settings::Set("Settings", "Alert", "1"));
    EXPECT_EQ(TestEnv::Mode(folder), 0755u);
}

}  // namespace
