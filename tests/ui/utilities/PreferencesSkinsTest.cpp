// The preferences window, skins, the About box and the help, worked through
// the main window's menus and the windows' own buttons.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <functional>
#include <optional>
#include <gtest/gtest.h>
#include <unistd.h>

#include "ui/alerts/Form10.h"
#include "widgets/Forms.h"
#include "platform/Autostart.h"
#include "widgets/GanttChart.h"
#include "platform/FileOps.h"
#include "platform/Help.h"
#include "platform/Registry.h"
#include "widgets/Skin.h"
#include "support/MainWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/SmtpServer.h"
#include "ui/utilities/Form8.h"
#include "ui/utilities/frmpref.h"

namespace {

// Deletes widgets that called deleteLater, then runs pending events, so a closed window is really
// gone and a newly opened one exists before the next check.
void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// A check box is clicked 8 pixels from its left edge, at half its height; other buttons are
// clicked at their centre.
void Click(QAbstractButton* button) {
    // A check box takes clicks on its box and caption only, at its left.
    const QPoint at = qobject_cast<QCheckBox*>(button) ? QPoint(8, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
    Settle();
}

// The Exec line of a desktop entry, unescaped as a desktop reads it: the
// string escapes first, then the quoting of one argument.
QStringList ExecArguments(const QByteArray& entry) {
    // Only the last line that starts with "Exec=" is used.
    QString exec;
    for (const QString& line : QString::fromUtf8(entry).split('\n'))
        if (line.startsWith("Exec=")) exec = line.mid(5);
    QString unescaped;
    // The first pass undoes string escapes. For example, "\s" becomes a space, "\n" a newline and
    // "\t" a tab, while any other escaped character, such as a backslash, stands for itself.
    for (int i = 0; i < exec.size(); ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size()) {
            const QChar n = exec[++i];
            unescaped += n == 's' ? QChar(' ') : n == 'n' ? QChar('\n') : n == 't' ? QChar('\t') : n;
        } else {
            unescaped += exec[i];
        }
    }
    // The second pass splits on unquoted spaces. Inside double quotes a backslash takes the next
    // character literally, and "%%" outside quotes gives one "%".
    QStringList args;
    QString current;
    // any marks that an argument has started, so a pair of empty quotes still yields an empty
    // argument.
    bool quoted = false, any = false;
    for (int i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (quoted) {
            if (c == '\\' && i + 1 < unescaped.size()) current += unescaped[++i];
            else if (c == '"') quoted = false;
            else current += c;
        } else if (c == '"') {
            quoted = any = true;
        } else if (c == ' ') {
            if (any || !current.isEmpty()) args << current;
            current.clear();
            any = false;
        } else if (c == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%') {
            current += '%';
            ++i;
            any = true;
        } else {
            current += c;
            any = true;
        }
    }
    if (any || !current.isEmpty()) args << current;
    return args;
}

// Returns true when desktop-file-validate is not installed, so the check passes without it.
// Otherwise it waits up to 10 seconds, gives the tool's stdout and stderr through output, and
// passes only on a normal exit with code 0.
bool DesktopFileValid(const QString& path, QString* output) {
    if (QStandardPaths::findExecutable("desktop-file-validate").isEmpty()) return true;
    QProcess p;
    p.start("desktop-file-validate", {path});
    p.waitForFinished(10000);
    *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class UtilitiesTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The per-user files outlive a test when several run in one process.
        QFile::remove(Skin::CurrentSkinPath());
        QFile::remove(Autostart::EntryPath());
    }
    // Triggers the menu action and settles events so the window exists, then returns the loaded
    // instance. EXPECT_NE is used because ASSERT cannot be used in a non-void function.
    frmpref* OpenPreferences() {
        form_->MenuItem("mnupref")->trigger();
        Settle();
        frmpref* w = Forms::Loaded<frmpref>();
        EXPECT_NE(w, nullptr);
        return w;
    }
};

TEST_F(UtilitiesTest, StartAtLogOnWritesAndRemovesTheAutostartEntry) {
    Start();
    frmpref* pref = OpenPreferences();
    ASSERT_NE(pref, nullptr);
    EXPECT_TRUE(pref->isVisible());
    EXPECT_EQ(pref->windowTitle(), "Preferences");
    ASSERT_FALSE(QFile::exists(Autostart::EntryPath()));

    // Ticking Check1 stores Startup "1" and writes the autostart entry under XDG_CONFIG_HOME.
    Click(pref->Check1);
    EXPECT_EQ(Settings::Get("Settings", "Startup"), "1");
    ASSERT_TRUE(QFile::exists(Autostart::EntryPath()));
    EXPECT_TRUE(Autostart::EntryPath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/"));
    const QByteArray entry = TestEnv::ReadAll(Autostart::EntryPath());
    // The entry's Exec line must unescape to exactly one argument, the canonical path of the
    // running program.
    EXPECT_EQ(ExecArguments(entry),
              QStringList{QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath()});
    QString why;
    EXPECT_TRUE(DesktopFileValid(Autostart::EntryPath(), &why)) << why.toStdString();

    // Unticking stores "0" and removes the entry.
    Click(pref->Check1);
    EXPECT_EQ(Settings::Get("Settings", "Startup"), "0");
    EXPECT_FALSE(QFile::exists(Autostart::EntryPath()));

    // Check2 toggles the Today setting the same way, with no file involved.
    Click(pref->Check2);
    EXPECT_EQ(Settings::Get("Settings", "Today"), "1");
    Click(pref->Check2);
    EXPECT_EQ(Settings::Get("Settings", "Today"), "0");
    // Nothing else was asked or said.
    EXPECT_TRUE(TestEnv::Dialogs().Messages().isEmpty());
}

TEST_F(UtilitiesTest, OpeningWithStartupOnWritesAMissingAutostartEntryAgain) {
    Settings::Set("Settings", "Startup", "1");
    Settings::Set("Settings", "Today", "0");
    // Startup "1" would send the window to the tray at start: open the
    // preferences on a window started without it.
    Settings::Set("Settings", "Startup", "0");
    Start();
    // Startup is set only after the start, so the preferences open with the setting on but no
    // entry on disk. Opening them must write the entry again.
    Settings::Set("Settings", "Startup", "1");
    ASSERT_FALSE(QFile::exists(Autostart::EntryPath()));
    frmpref* pref = OpenPreferences();
    ASSERT_NE(pref, nullptr);
    EXPECT_TRUE(pref->Check1->isChecked());
    EXPECT_FALSE(pref->Check2->isChecked());
    EXPECT_TRUE(QFile::exists(Autostart::EntryPath()));
}

TEST_F(UtilitiesTest, AutostartEntryQuotesEveryPathItCanBeGiven) {
    // These paths hold spaces, double quotes, a dollar sign, backquotes, a backslash, a percent
    // sign and non-ASCII letters. Each must come back through ExecArguments as one unchanged
    // argument.
    const QStringList paths = {"/opt/quillon/bin/quillon", "/home/ann/my programs/quillon",
                               "/home/ann/\"odd\" $HOME `x` back\\slash/quillon", "/tmp/100%/quillon",
                               "/home/jürgen/quillon"};
    for (const QString& path : paths) {
        const QByteArray text = Autostart::EntryText(path);
        EXPECT_EQ(ExecArguments(text), QStringList{path}) << text.toStdString();
        // Every entry is also written to a file so desktop-file-validate can check it.
        const QString file = temp_ + "/quillon.desktop";
        ASSERT_TRUE(TestEnv::WriteAll(file, text));
        QString why;
        EXPECT_TRUE(DesktopFileValid(file, &why)) << path.toStdString() << ": " << why.toStdString();
    }
}

TEST_F(UtilitiesTest, ColourButtonsStoreApplyAndCancelStoresNothing) {
    NewDatabase();
    // A task whose start has passed becomes past due.
    const int row = AddTask("ID-1", QDate::currentDate().addDays(-10));
    // Getpast marks the task Past Due because its start lies ten days back.
    form_->Getpast();
    ASSERT_EQ(form_->Grid1.Text(row, Col::Status), "Past Due");
    Settings::Set("Colors", "PastDue", "65535");
    frmpref* pref = OpenPreferences();
    ASSERT_NE(pref, nullptr);

    // Cancel keeps what was stored.
    TestEnv::Dialogs().AnswerColor(std::nullopt);
    Click(pref->Command1);
    EXPECT_EQ(Settings::Get("Colors", "PastDue"), "65535");

    // Colours are stored as red + green*256 + blue*65536. Red (255,0,0) gives 255, blue (0,0,255)
    // gives 16711680, and green (0,128,0) gives 32768.
    TestEnv::Dialogs().AnswerColor(QColor(255, 0, 0));
    Click(pref->Command1);
    EXPECT_EQ(Settings::Get("Colors", "PastDue"), "255");
    // The past-due back colour is applied to the row's TaskId cell, and the fore colour below to
    // its Status cell.
    EXPECT_EQ(form_->Grid1.BackColor(row, Col::TaskId), 255u);

    TestEnv::Dialogs().AnswerColor(QColor(0, 0, 255));
    Click(pref->Command2);
    EXPECT_EQ(Settings::Get("Colors", "ForeDue"), "16711680");
    EXPECT_EQ(form_->Grid1.ForeColor(row, Col::Status), 16711680u);

    TestEnv::Dialogs().AnswerColor(QColor(0, 128, 0));
    Click(pref->Command3);
    EXPECT_EQ(Settings::Get("Chart", "BackColor"), "32768");
    EXPECT_EQ(form_->phGantX1->BackColor, 32768);
    TestEnv::Dialogs().AnswerColor(QColor(1, 2, 3));
    Click(pref->Command4);
    // (1,2,3) gives 1 + 512 + 196608 = 197121, used as the chart's PyjamasColor.
    EXPECT_EQ(Settings::Get("Chart", "ForeColor"), QString::number(1 + 2 * 256 + 3 * 65536));
    EXPECT_EQ(form_->phGantX1->PyjamasColor, 1 + 2 * 256 + 3 * 65536);
    // The button shows the stored colour.
    EXPECT_TRUE(pref->Command3->styleSheet().contains("#008000")) << pref->Command3->styleSheet().toStdString();

    // The chart colours hold at the next start.
    Stop();
    Start();
    EXPECT_EQ(form_->phGantX1->BackColor, 32768);
    EXPECT_EQ(form_->phGantX1->PyjamasColor, 1 + 2 * 256 + 3 * 65536);
}

// A screen reader names each colour button after its own label.
TEST_F(UtilitiesTest, ColourButtonsAreAnnouncedByTheirOwnLabels) {
    Start();
    frmpref* pref = OpenPreferences();
    ASSERT_NE(pref, nullptr);
    const std::pair<QPushButton*, QString> buttons[] = {{pref->Command1, "Past Due Back Color"},
                                                        {pref->Command2, "Past Due Fore Color"},
                                                        {pref->Command3, "Gannt Back Color"},
                                                        {pref->Command4, "Gantt Pyjamas Color"}};
    for (const auto& [button, label] : buttons) {
        QAccessibleInterface* said = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(said, nullptr);
        EXPECT_EQ(said->text(QAccessible::Name), label);
    }
}

TEST_F(UtilitiesTest, ChangeSkinDressesTheMainWindowAndLaterWindows) {
    Start();
    const QString skin = temp_ + "/blue.skn";
    const QByteArray sheet = "QWidget { background-color: #0000ff; }\n";
    ASSERT_TRUE(TestEnv::WriteAll(skin, sheet));

    // Cancel changes nothing.
    TestEnv::Dialogs().AnswerOpen(QString());
    form_->MenuItem("mnuskin")->trigger();
    // With nothing chosen, the main window has no style sheet and no current-skin file is written.
    EXPECT_TRUE(form_->styleSheet().isEmpty());
    EXPECT_FALSE(QFile::exists(Skin::CurrentSkinPath()));

    TestEnv::Dialogs().AnswerOpen(skin);
    form_->MenuItem("mnuskin")->trigger();
    const auto& call = TestEnv::Dialogs().Calls().back();
    EXPECT_EQ(call.kind, "Open");
    EXPECT_EQ(call.prompt, "Open Skin");
    EXPECT_EQ(form_->styleSheet(), QString::fromUtf8(sheet));
    // The chosen sheet is copied to the current-skin path under XDG_DATA_HOME and worn as it is.
    EXPECT_EQ(TestEnv::ReadAll(Skin::CurrentSkinPath()), sheet);
    EXPECT_TRUE(Skin::CurrentSkinPath().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));

    // A window opened afterwards takes the current skin.
    form_->MenuItem("mnuabout")->trigger();
    Settle();
    ASSERT_NE(Forms::Loaded<Form8>(), nullptr);
    EXPECT_EQ(Forms::Loaded<Form8>()->styleSheet(), QString::fromUtf8(sheet));

    // Choosing the current skin itself keeps it whole.
    TestEnv::Dialogs().AnswerOpen(Skin::CurrentSkinPath());
    form_->MenuItem("mnuskin")->trigger();
    // Here the source and the destination are the same file, so its contents must survive being
    // written where they are read from.
    EXPECT_EQ(TestEnv::ReadAll(Skin::CurrentSkinPath()), sheet);
    EXPECT_EQ(form_->styleSheet(), QString::fromUtf8(sheet));

    // The toolbar's "Edit" takes the same steps.
    const QString dark = QCoreApplication::applicationDirPath() + "/dark.skn";
    // dark.skn must be present beside the executable for the toolbar step to be tried.
    ASSERT_TRUE(QFile::exists(dark));
    TestEnv::Dialogs().AnswerOpen(dark);
    form_->Toolbar1_ButtonClick("Edit");
    EXPECT_EQ(form_->styleSheet(), QString::fromUtf8(TestEnv::ReadAll(dark)));
    EXPECT_TRUE(TestEnv::Dialogs().Messages().isEmpty());
}

TEST_F(UtilitiesTest, AnUnreadableSkinLeavesTheLookAndSaysSo) {
    Start();
    const QString missing = temp_ + "/gone.skn";
    TestEnv::Dialogs().AnswerOpen(missing);
    form_->MenuItem("mnuskin")->trigger();
    EXPECT_TRUE(form_->styleSheet().isEmpty());
    // A missing file leaves the look unchanged and reports that it cannot be read.
    EXPECT_TRUE(TestEnv::Dialogs().LastMessage().contains("cannot be read"));

    const QString binary = temp_ + "/picture.skn";
    // A file of binary bytes is refused as not a skin, and no current-skin file is created.
    ASSERT_TRUE(TestEnv::WriteAll(binary, QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11)));
    TestEnv::Dialogs().AnswerOpen(binary);
    form_->MenuItem("mnuskin")->trigger();
    EXPECT_TRUE(form_->styleSheet().isEmpty());
    EXPECT_TRUE(TestEnv::Dialogs().LastMessage().contains("is not a skin file"));
    EXPECT_FALSE(QFile::exists(Skin::CurrentSkinPath()));
}

// A file of 100 MB that takes no room on the disk.
bool MakeHugeFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && ::ftruncate(file.handle(), off_t(100) << 20) == 0;
}

TEST_F(UtilitiesTest, AHugeSkinFileIsNoSkinAndIsNeverReadWhenChosenOrAtStart) {
    Start();
    const QString blue = temp_ + "/blue.skn";
    const QByteArray sheet = "QWidget { background-color: #0000ff; }\n";
    ASSERT_TRUE(TestEnv::WriteAll(blue, sheet));
    TestEnv::Dialogs().AnswerOpen(blue);
    form_->MenuItem("mnuskin")->trigger();
    ASSERT_EQ(form_->styleSheet(), QString::fromUtf8(sheet));

    const QString huge = temp_ + "/huge.skn";
    ASSERT_TRUE(MakeHugeFile(huge));
    const qint64 before = TestEnv::BytesRead();
    TestEnv::Dialogs().AnswerOpen(huge);
    form_->MenuItem("mnuskin")->trigger();
    // 10 << 20 is 10 MiB, so staying below it shows the 100 MiB file was never read whole.
    EXPECT_LT(TestEnv::BytesRead() - before, 10 << 20) << "the file was read";
    EXPECT_TRUE(TestEnv::Dialogs().LastMessage().startsWith("\"" + huge + "\" is not a skin file."))
        << TestEnv::Dialogs().LastMessage().toStdString();
    // The skin in force stays, on the window and for the next ones.
    EXPECT_EQ(form_->styleSheet(), QString::fromUtf8(sheet));
    EXPECT_EQ(TestEnv::ReadAll(Skin::CurrentSkinPath()), sheet);
    Stop();

    // The same file as the current skin is not worn at the next start.
    ASSERT_TRUE(QFile::remove(Skin::CurrentSkinPath()));
    // The current skin is replaced by the huge file, so the next start must refuse it unread, for
    // the main window and the About window alike.
    ASSERT_TRUE(MakeHugeFile(Skin::CurrentSkinPath()));
    const qint64 atStart = TestEnv::BytesRead();
    Start();
    form_->MenuItem("mnuabout")->trigger();
    Settle();
    EXPECT_LT(TestEnv::BytesRead() - atStart, 10 << 20) << "the file was read";
    EXPECT_TRUE(form_->styleSheet().isEmpty());
    ASSERT_NE(Forms::Loaded<Form8>(), nullptr);
    EXPECT_TRUE(Forms::Loaded<Form8>()->styleSheet().isEmpty());
}

TEST_F(UtilitiesTest, ACurrentSkinThatIsALinkIsNeitherWornNorWrittenThrough) {
    const QString theirs = temp_ + "/theirs.skn";
    const QByteArray sheet = "QWidget { background-color: #ff0000; }\n";
    ASSERT_TRUE(TestEnv::WriteAll(theirs, sheet));
    QDir().mkpath(QFileInfo(Skin::CurrentSkinPath()).absolutePath());
    // The current-skin path is made a link to another file.
    ASSERT_TRUE(QFile::link(theirs, Skin::CurrentSkinPath()));
    Start();
    // A linked current skin is not worn at start.
    EXPECT_TRUE(form_->styleSheet().isEmpty());

    const QString skin = temp_ + "/blue.skn";
    ASSERT_TRUE(TestEnv::WriteAll(skin, "QWidget { background-color: #0000ff; }\n"));
    TestEnv::Dialogs().AnswerOpen(skin);
    form_->MenuItem("mnuskin")->trigger();
    // Choosing a new skin reports the link, leaves the linked file's contents alone and keeps the
    // link in place.
    EXPECT_TRUE(TestEnv::Dialogs().LastMessage().contains("\"" + Skin::CurrentSkinPath() + "\" is a link"))
        << TestEnv::Dialogs().LastMessage().toStdString();
    EXPECT_EQ(TestEnv::ReadAll(theirs), sheet);
    EXPECT_TRUE(QFileInfo(Skin::CurrentSkinPath()).isSymLink());
    QFile::remove(Skin::CurrentSkinPath());   // the data folder outlives the test
}

TEST_F(UtilitiesTest, AboutBoxShowsTheVersionAndOpensTheWebPage) {
    Start();
    form_->MenuItem("mnuabout")->trigger();
    Settle();
    Form8* about = Forms::Loaded<Form8>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowTitle(), "About...");
    // The About box shows the program name and version in SkinLabel1.
    EXPECT_EQ(about->SkinLabel1->text(), "Quillon 4.3.2");
    Click(about->Command2);
    ASSERT_EQ(TestEnv::Shell().opened.size(), 1u);
    EXPECT_EQ(TestEnv::Shell().opened[0].what, Help::WebPageUrl());
    // Command1 closes the About box and unloads it, so Forms no longer has one loaded.
    Click(about->Command1);
    EXPECT_EQ(Forms::Loaded<Form8>(), nullptr);
    // The next About is a fresh window.
    form_->MenuItem("mnuabout")->trigger();
    Settle();
    EXPECT_NE(Forms::Loaded<Form8>(), nullptr);
}

TEST_F(UtilitiesTest, HelpContentsAndTheWebPageOpenOrSaySo) {
    Start();
    form_->MenuItem("mnucont")->trigger();
    ASSERT_EQ(TestEnv::Shell().opened.size(), 1u);
    // Help contents opens the shipped help file through a local file URL.
    EXPECT_EQ(QUrl(TestEnv::Shell().opened[0].what).toLocalFile(), Help::HelpFile());
    // The help is the one shipped with the program, whatever the database folder.
    EXPECT_EQ(QFileInfo(Help::HelpFile()).absolutePath(), QCoreApplication::applicationDirPath());

    form_->MenuItem("mnuvisit")->trigger();
    ASSERT_EQ(TestEnv::Shell().opened.size(), 2u);
    EXPECT_EQ(TestEnv::Shell().opened[1].what, Help::WebPageUrl());
    EXPECT_TRUE(TestEnv::Dialogs().Messages().isEmpty());

    // failOpen makes the shell refuse to open anything, so both menu items must report that they
    // failed.
    TestEnv::Shell().failOpen = true;
    form_->MenuItem("mnuvisit")->trigger();
    EXPECT_TRUE(TestEnv::Dialogs().LastMessage().contains("could not be opened"));
    form_->MenuItem("mnucont")->trigger();
    EXPECT_TRUE(TestEnv::Dialogs().LastMessage().contains("help could not be shown"));
}

// Where xdg-open knows no desktop it drops everything after "#" from a file
// address; Help still opens at the section asked for. The desktop's browser
// for web pages is one that writes down what it is given.
TEST_F(UtilitiesTest, HelpOpensAtItsSectionThroughXdgOpenWithoutAKnownDesktop) {
    ASSERT_FALSE(QStandardPaths::findExecutable("xdg-open").isEmpty()) << "xdg-open (xdg-utils) is needed";
    const QString log = temp_ + "/browser.log", browser = temp_ + "/browser";
    // The browser script appends each argument it is given to the log, one per line.
    ASSERT_TRUE(TestEnv::WriteAll(browser, ("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + log + "'\n").toUtf8()));
    QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString mimeapps = qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list";
    const QString entry = qEnvironmentVariable("XDG_DATA_HOME") + "/applications/quillon-test-browser.desktop";
    // mimeapps.list makes the logging browser the handler for text/html.
    ASSERT_TRUE(TestEnv::WriteAll(mimeapps, "[Default Applications]\ntext/html=quillon-test-browser.desktop\n"));
    ASSERT_TRUE(TestEnv::WriteAll(
        entry, ("[Desktop Entry]\nType=Application\nName=Logging Browser\nExec=" + browser + " %u\nMimeType=text/html;\n")
                   .toUtf8()));
    // No desktop xdg-open knows, on a display: its generic mode.
    const char* const names[] = {"DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "LXQT_SESSION_CONFIG",
                                 "DESKTOP", "BROWSER", "WAYLAND_DISPLAY"};
    // Saves whether each variable was set, and its value, so the environment can be put back
    // afterwards.
    std::vector<std::optional<QByteArray>> saved;
    for (const char* name : names) {
        saved.push_back(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qunsetenv(name);
    }
    // Only DISPLAY is set, so xdg-open sees a display but no desktop it knows.
    qputenv("DISPLAY", ":0");
    // The real opener is run here instead of only being recorded.
    TestEnv::Shell().openForReal = true;

    Start();
    form_->MenuItem("mnunot")->trigger();
    ASSERT_NE(Forms::Loaded<Form10>(), nullptr);
    QTest::mouseClick(Forms::Loaded<Form10>()->Command3, Qt::LeftButton);   // Alert Options' Help
    // A newline at the end of the log shows the script has finished writing what it was given.
    ASSERT_TRUE(WaitUntil([&] { return TestEnv::ReadAll(log).endsWith('\n'); }, 10000));
    const QString given = QString::fromUtf8(TestEnv::ReadAll(log)).trimmed();
    // The page handed to the browser must lead to the Alert Options section of the help.
    EXPECT_EQ(QUrl::fromUserInput(PageLeadsTo(given)), QUrl(Help::HelpUrl(Help::AlertSettings)))
        << "the browser was given " << given.toStdString();
    // The forwarding page lies in Quillon's one data folder, not in a second one beside it.
    EXPECT_TRUE(QUrl::fromUserInput(given).toLocalFile().startsWith(FileOps::DataFolder() + "/")) << given.toStdString();
    EXPECT_TRUE(TestEnv::Dialogs().Messages().isEmpty());

    // Each variable is restored, or unset again if it was not set before.
    for (size_t i = 0; i < saved.size(); ++i) {
        if (saved[i]) qputenv(names[i], *saved[i]);
        else qunsetenv(names[i]);
    }
    QFile::remove(mimeapps);
    QFile::remove(entry);
}

// Every context number a window passes has its section in the shipped page,
// and no window passes a number that is not in the table.
TEST(HelpFile, EveryContextHasItsAnchor) {
    // QUILLON_TEST_DIR locates the shipped help page and the sources relative to the tests.
    const QString html = QString::fromUtf8(TestEnv::ReadAll(QString(QUILLON_TEST_DIR) + "/../resources/quillontask.html"));
    ASSERT_FALSE(html.isEmpty());
    // Each context number must appear as an id="N" anchor in the page.
    for (int context : {Help::TaskEditor, Help::Recurrence, Help::MailSetup, Help::SendMailAndBackup,
                        Help::RestoreAndAddressBook, Help::AlertSettings})
        EXPECT_TRUE(html.contains(QStringLiteral("id=\"%1\"").arg(context))) << context;

    // The pattern captures the argument text of each Help::Show( call, up to the first closing
    // parenthesis.
    const QRegularExpression call(R"(Help::Show\(([^)]*)\))");
    // An argument passes only if it is exactly Help:: followed by a single name.
    const QRegularExpression named(R"(^Help::([A-Za-z]+)$)");
    int calls = 0;
    const QDir src(QString(QUILLON_TEST_DIR) + "/../src");
    std::function<void(const QDir&)> scan = [&](const QDir& dir) {
        for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (f.isDir()) { scan(QDir(f.filePath())); continue; }
            // Help.cpp is left out of the scan, and only .cpp files are read.
            if (!f.fileName().endsWith(".cpp") || f.fileName() == "Help.cpp") continue;
            const QString code = QString::fromUtf8(TestEnv::ReadAll(f.filePath()));
            for (auto it = call.globalMatch(code); it.hasNext();) {
                const QString arg = it.next().captured(1).trimmed();
                ++calls;
                // A call with no argument is counted but not checked.
                if (arg.isEmpty()) continue;
                EXPECT_TRUE(named.match(arg).hasMatch())
                    << f.fileName().toStdString() << " passes " << arg.toStdString() << ": name a context of the table";
            }
        }
    };
    scan(src);
    // At least three calls must be found, so the scan cannot pass by finding none.
    EXPECT_GE(calls, 3);
}

}  // namespace
