// The HTML page handed to the desktop's opener: an opener that starts and
// then finds nothing to show the page is said, later, while the window goes
// on working; one that shows it is not.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include "platform/Shell.h"
#include "support/MainWindow.h"
#include "support/ScriptedDialogs.h"

namespace {

class PageOpener : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        path_ = qgetenv("PATH");
        ASSERT_TRUE(QDir().mkpath(temp_ + "/bin"));
        // Putting the temporary bin folder first in PATH means a script named xdg-open there is
        // found before any installed opener; TearDown restores PATH from path_.
        qputenv("PATH", QFile::encodeName(temp_ + "/bin") + ":" + path_);
        TestEnv::Shell().openForReal = true;
    }
    void TearDown() override {
        qputenv("PATH", path_);
        MainWindowTest::TearDown();
    }
    QByteArray path_;
};

TEST_F(PageOpener, AnOpenerThatFindsNoBrowserIsSaidWithoutHoldingTheWindow) {
    Start();
    NewDatabase();
    AddTask("ID-1", QDate::currentDate());
    const QString log = temp_ + "/opened.txt";
    const QString said = "xdg-open: no method available for opening";
    const struct {
        const char* what;
        QString body;
        bool fails;
    } openers[] = {
        {"no browser", QString("sleep 1; echo '%1' >&2; exit 3").arg(said), true},
        {"a browser", "sleep 1; exit 0", false},
    };
    for (const auto& o : openers) {
        SCOPED_TRACE(o.what);
        const QString opener = temp_ + "/bin/xdg-open";
        // The script records its first argument, the page's URL, in the log and then runs the
        // case's body, which sleeps 1 s and then exits either with 3 after the failure text on
        // stderr or with 0.
        const QString script = QString("#!/bin/sh\nprintf '%s\\n' \"$1\" > '%1'\n%2\n").arg(log, o.body);
        ASSERT_TRUE(TestEnv::WriteAll(opener, script.toUtf8()));
        QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::remove(log);
        TestEnv::Dialogs().Reset();
        // Each case saves its own page, for example "no browser" becomes temp_/no-browser.html.
        const QString page = temp_ + "/" + QString(o.what).replace(' ', '-') + ".html";
        TestEnv::Dialogs().AnswerSave(page);

        // The 20 ms timer can fire about 50 times during the opener's 1 s sleep, so more than 20
        // ticks shows the event loop kept turning.
        int ticks = 0;   // the window's event loop, turning while the opener runs
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(20);
        QElapsedTimer clock;
        clock.start();
        ClickListItem("HTML");
        // Returning in under 800 ms, less than the script's 1 s sleep, shows the click did not
        // wait for the opener to finish.
        EXPECT_LT(clock.elapsed(), 800) << "the window waited for the opener";
        EXPECT_TRUE(TestEnv::Dialogs().Messages().isEmpty());
        // The failing case waits up to the shell's watch time, and the succeeding case waits 2500
        // ms, well past the 1 s sleep, so a message that never comes is really absent.
        const bool saidSomething = QTest::qWaitFor([] { return !TestEnv::Dialogs().Messages().isEmpty(); },
                                                   o.fails ? DesktopShell::kWatchMs : 2500);
        EXPECT_EQ(saidSomething, o.fails);
        // The log holds a URL, and converting it back to a local path lets it be compared with the
        // saved page.
        EXPECT_EQ(QUrl(QString::fromUtf8(TestEnv::ReadAll(log)).trimmed()).toLocalFile(), page);
        if (o.fails) {
            EXPECT_EQ(TestEnv::Dialogs().LastMessage(),
                      "The page was saved as \"" + page + "\", but no program could be found to show it.\n" + said);
            EXPECT_GT(ticks, 20) << "the window was held while the opener ran";
        } else {
            EXPECT_TRUE(TestEnv::Dialogs().Messages().isEmpty()) << TestEnv::Dialogs().LastMessage().toStdString();
        }
    }
}

}  // namespace
