// Finding the spreadsheet program: the desktop's default for spreadsheets
// (from the mimeapps.list files of a made-up XDG tree), the Exec line's
// program, the usual programs on the PATH; and the window "Set Path To
// Excel" worked through its buttons.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "model/schedule/ExcelPath.h"
#include "ui/schedule/frmExcel.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

namespace {

// Fixture that confines the spreadsheet look-up to the test's own folders: it saves the five XDG
// variables, points ExcelPath's search path at a private bin folder, and builds a fresh XDG tree
// under the temporary folder, so only files the test writes can be found.
class ExcelPathTest : public QuillonTest {
protected:
    // The base SetUp runs first because temp_ is used below, and the old values are saved before
    // Tree overwrites them.
    void SetUp() override {
        QuillonTest::SetUp();
        // A null value records a variable that was unset, so TearDown can unset it again rather
        // than set it to an empty string.
        for (const char* name : kXdg) old_.emplace_back(name, qgetenv(name));
        bin_ = temp_ + "/bin";
        QDir().mkpath(bin_);
        // Only our folders: no program, list or desktop file of the machine counts.
        ExcelPath::SetSearchPath({bin_});
        Tree(temp_);
    }
    // The search path is pointed at a folder with no programs rather than emptied, because an
    // empty list makes the look-up search $PATH, as the first test shows.
    void TearDown() override {
        ExcelPath::SetSearchPath({temp_ + "/no-programs"});
        for (const auto& [name, value] : old_) {
            // A null saved value means the variable was unset before the test.
            if (value.isNull()) qunsetenv(name);
            else qputenv(name, value);
        }
        QuillonTest::TearDown();
    }
    // An XDG tree under `root`: config, etc1:etc2, data, share1:share2.
    void Tree(const QString& root, const QByteArray& desktop = {}) {
        // Remembered so that File and Desktop write into the tree that the variables now name.
        root_ = root;
        qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
        qputenv("XDG_CONFIG_DIRS", (root + "/etc1:" + root + "/etc2").toUtf8());
        qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
        qputenv("XDG_DATA_DIRS", (root + "/share1:" + root + "/share2").toUtf8());
        // With no desktop given, XDG_CURRENT_DESKTOP is removed so that no desktop-specific list
        // such as gnome-mimeapps.list is read.
        if (desktop.isEmpty()) qunsetenv("XDG_CURRENT_DESKTOP");
        else qputenv("XDG_CURRENT_DESKTOP", desktop);
    }
    // Writes a tiny shell script and returns its path, so a test can compare the look-up's answer
    // with it.
    QString Program(const QString& path, const QByteArray& body = "#!/bin/sh\nexit 0\n") {
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(TestEnv::WriteAll(path, body));
        // Owner-only read, write and execute; the execute bit matters because a plain file is not
        // accepted as a program.
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // A file of the tree, by its path under the root.
    void File(const QString& relative, const QString& text) {
        QDir().mkpath(QFileInfo(root_ + "/" + relative).absolutePath());
        TestEnv::WriteAll(root_ + "/" + relative, text.toUtf8());
    }
    // Writes a desktop entry under data/applications. Extra lines such as TryExec go before Exec.
    // The trailing action group has its own Exec=/bin/false, so the tests only pass if the main
    // entry's Exec is the one used.
    void Desktop(const QString& id, const QString& exec, const QString& extra = {}) {
        File("data/applications/" + id, "[Desktop Entry]\nType=Application\nName=Calc\n" + extra +
                                            QString("Exec=%1\n").arg(exec) +
                                            "[Desktop Action New]\nExec=/bin/false\n");
    }
    // The five variables saved in SetUp and restored in TearDown.
    static constexpr const char* kXdg[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS",
                                           "XDG_CURRENT_DESKTOP"};
    std::vector<std::pair<const char*, QByteArray>> old_;
    QString bin_, root_;
};

TEST_F(ExcelPathTest, CommandLinesGiveTheirProgramNotTheirArguments) {
    const QString spaced = Program(temp_ + "/opt/My Calc/calc");
    const QString bare = Program(bin_ + "/fakecalc");
    // The quoted path is kept whole despite its space, and the %U field code is dropped.
    EXPECT_EQ(ExcelPath::CommandExecutable("\"" + spaced + "\" --calc %U"), spaced);
    EXPECT_EQ(ExcelPath::CommandExecutable("fakecalc --calc %U"), bare) << "a bare name is found on the PATH";
    EXPECT_EQ(ExcelPath::CommandExecutable("fakecalc"), bare);
    // The env wrapper and its NAME=value assignments are skipped, so the first remaining word is
    // the program.
    EXPECT_EQ(ExcelPath::CommandExecutable("env LANG=C GDK_BACKEND=x11 fakecalc %F"), bare);
    EXPECT_EQ(ExcelPath::CommandExecutable(bare + " /o"), bare) << "a slash switch is an argument";
    // A command made only of a field code has no program, so the result is empty.
    EXPECT_EQ(ExcelPath::CommandExecutable("%U"), "");
    EXPECT_EQ(ExcelPath::CommandExecutable(""), "");
    EXPECT_EQ(ExcelPath::CommandExecutable("nosuchcalc %U"), "");
    EXPECT_EQ(ExcelPath::CommandExecutable(temp_ + "/opt/missing %U"), "");
    const QString plainFile = temp_ + "/notes.txt";
    TestEnv::WriteAll(plainFile, "x");
    EXPECT_EQ(ExcelPath::CommandExecutable(plainFile), "") << "a file that is not a program";

    // Without folders of its own the lookup searches the PATH.
    const QByteArray path = qgetenv("PATH");
    // An empty search path makes the look-up fall back to $PATH. Here the program sits in the
    // second folder, and the original PATH is put back afterwards.
    ExcelPath::SetSearchPath({});
    qputenv("PATH", (temp_ + "/elsewhere:" + bin_).toUtf8());
    EXPECT_EQ(ExcelPath::CommandExecutable("fakecalc %U"), bare);
    qputenv("PATH", path);
}

TEST_F(ExcelPathTest, DesktopDefaultComesFirstThenTheKnownProgramsOnThePath) {
    const QString spaced = Program(temp_ + "/opt/My Calc/calc");
    // Desktop files write a space inside a quoted Exec argument as \s, so the spaced path must
    // decode back to the real program.
    Desktop("fakecalc.desktop", "\"" + QString(spaced).replace(" ", "\\s") + "\" --calc %U");
    File("config/mimeapps.list", "[Default Applications]\napplication/vnd.ms-excel=fakecalc.desktop\n");
    EXPECT_EQ(ExcelPath::GetServerPath("application/vnd.ms-excel"), spaced);
    // The xlsx type has no default here, so the xls default answers.
    Program(bin_ + "/localc");
    // localc is on the search path, yet the desktop default is still chosen.
    EXPECT_EQ(ExcelPath::GetExcelPath(), spaced);

    // A default whose desktop file is gone falls through to the PATH, in order.
    QFile::remove(temp_ + "/data/applications/fakecalc.desktop");
    const QString soffice = Program(bin_ + "/soffice");
    // With both localc and soffice present, localc is chosen. Removing it yields soffice, and
    // removing both yields empty.
    EXPECT_EQ(ExcelPath::GetExcelPath(), bin_ + "/localc");
    QFile::remove(bin_ + "/localc");
    EXPECT_EQ(ExcelPath::GetExcelPath(), soffice);
    QFile::remove(soffice);
    EXPECT_EQ(ExcelPath::GetExcelPath(), "");
}

// Each case builds its own tree, writes list files at chosen places, and checks which desktop id
// wins for the xls type.
TEST_F(ExcelPathTest, TheDesktopsListsAreReadInTheirOrderOfWeight) {
    const QString xls = "application/vnd.ms-excel";
    struct Case {
        const char* what;
        QByteArray desktop;                       // $XDG_CURRENT_DESKTOP
        std::vector<std::pair<QString, QString>> lists;   // path under the root, [group] and line
        QString expected;                         // desktop file id
    };
    // Each helper builds a single-group list that maps the xls type to a semicolon-separated list
    // of ids.
    auto defaults = [&](const QString& ids) { return "[Default Applications]\n" + xls + "=" + ids + "\n"; };
    auto added = [&](const QString& ids) { return "[Added Associations]\n" + xls + "=" + ids + "\n"; };
    const std::vector<Case> cases = {
        {"the user's list before the system's", {},
         {{"config/mimeapps.list", defaults("a.desktop")}, {"etc1/mimeapps.list", defaults("b.desktop")}}, "a.desktop"},
        {"the system folders in their order", {},
         {{"etc2/mimeapps.list", defaults("b.desktop")}, {"etc1/mimeapps.list", defaults("c.desktop")}}, "c.desktop"},
        {"configuration before application folders", {},
         {{"share1/applications/mimeapps.list", defaults("a.desktop")}, {"etc2/mimeapps.list", defaults("b.desktop")}},
         "b.desktop"},
        {"the application folders, the user's first", {},
         {{"share1/applications/mimeapps.list", defaults("a.desktop")},
          {"data/applications/mimeapps.list", defaults("c.desktop")}},
         "c.desktop"},
        {"the current desktop's own list first, its case aside", "ubuntu:GNOME",
         {{"config/mimeapps.list", defaults("a.desktop")}, {"config/gnome-mimeapps.list", defaults("b.desktop")}},
         "b.desktop"},
        {"another desktop's list is not read", "KDE",
         {{"config/gnome-mimeapps.list", defaults("b.desktop")}, {"etc1/mimeapps.list", defaults("c.desktop")}},
         "c.desktop"},
        {"a default not installed, or whose TryExec is missing, is passed over", {},
         {{"config/mimeapps.list", defaults("gone.desktop;tried.desktop;c.desktop")}}, "c.desktop"},
        {"any default before any added association", {},
         {{"config/mimeapps.list", added("a.desktop")}, {"share2/applications/mimeapps.list", defaults("b.desktop")}},
         "b.desktop"},
        {"added associations in order, less those removed at the same or more weight", {},
         {{"config/mimeapps.list", "[Removed Associations]\n" + xls + "=a.desktop\n"},
          {"etc1/mimeapps.list", added("a.desktop;b.desktop")}},
         "b.desktop"},
        {"a removal of less weight does not count", {},
         {{"config/mimeapps.list", added("a.desktop")},
          {"etc1/mimeapps.list", "[Removed Associations]\n" + xls + "=a.desktop\n"}},
         "a.desktop"},
        {"another type's entries do not count", {},
         {{"config/mimeapps.list", "[Default Applications]\ntext/csv=a.desktop\n"}}, ""},
    };
    // One program named calc lets every test desktop entry's "calc %U" resolve, so only the lists
    // decide the outcome.
    Program(bin_ + "/calc");
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        // A fresh root for each case keeps the lists of earlier cases out of the search.
        Tree(temp_ + QString("/case%1").arg(i), c.desktop);
        for (const char* id : {"a.desktop", "b.desktop", "c.desktop"}) Desktop(id, "calc %U");
        // TryExec names a missing file, so this entry counts as not installed although its Exec
        // would resolve.
        Desktop("tried.desktop", "calc %U", "TryExec=" + temp_ + "/opt/not-there\n");
        for (const auto& [path, text] : c.lists) File(path, text);
        EXPECT_EQ(ExcelPath::DefaultDesktopFile(xls), c.expected);
    }
    Desktop("vendor/calc.desktop", "/bin/false");
    // A dash in a desktop id may stand for a subfolder: vendor-calc.desktop is found at
    // vendor/calc.desktop.
    EXPECT_EQ(ExcelPath::DesktopFilePath("vendor-calc.desktop"), root_ + "/data/applications/vendor/calc.desktop");
    // An id containing .. gives no path.
    EXPECT_EQ(ExcelPath::DesktopFilePath("../applications/c.desktop"), "");
    // Nor does its nested form climb out of the folder.
    File("x.desktop", "[Desktop Entry]\nExec=calc\n");
    // Dashes that would turn into ../.. are refused as well, even though a file exists at the
    // place they would reach.
    EXPECT_EQ(ExcelPath::DesktopFilePath("..-..-x.desktop"), "");
}

// Named pipes put where a list or desktop file is expected must be skipped, and the look-up must
// go on to c.desktop without blocking.
TEST_F(ExcelPathTest, NamedPipesAmongTheDesktopsFilesArePassedOverWithoutWaiting) {
    const QString xls = "application/vnd.ms-excel";
    Program(bin_ + "/calc");
    for (const char* id : {"a.desktop", "c.desktop"}) Desktop(id, "calc %U");
    File("etc1/mimeapps.list", "[Default Applications]\n" + xls + "=a.desktop;c.desktop\n");
    QDir().mkpath(root_ + "/config");
    // The real a.desktop is removed so that a pipe can take its name.
    QFile::remove(root_ + "/data/applications/a.desktop");
    TestEnv::NamedPipe list(root_ + "/config/mimeapps.list"), desktop(root_ + "/data/applications/a.desktop");
    ASSERT_TRUE(list.Made() && desktop.Made());
    EXPECT_EQ(ExcelPath::DefaultDesktopFile(xls), "c.desktop");
    EXPECT_FALSE(list.Freed() || desktop.Freed()) << "the look-up waited on a pipe";
}

TEST_F(ExcelPathTest, TheWindowShowsFindsBrowsesAndStoresOnlyOnApply) {
    // A stored path exists before the window opens, and the window shows it.
    ExcelPath::Store("/opt/old/calc");
    const QString found = Program(bin_ + "/gnumeric");
    auto* w = new frmExcel;
    w->show();
    EXPECT_EQ(w->windowTitle(), "Set Path To Excel");
    EXPECT_EQ(w->Text1->text(), "/opt/old/calc");

    // Command4 fills the box with the program found on the search path, here gnumeric, but does
    // not store it.
    QTest::mouseClick(w->Command4, Qt::LeftButton);   // Auto Find
    EXPECT_EQ(w->Text1->text(), found);
    EXPECT_EQ(ExcelPath::Stored(), "/opt/old/calc") << "Auto Find stores nothing";

    // An empty scripted answer acts as a cancelled Browse, which leaves the box unchanged.
    TestEnv::Dialogs().AnswerOpen("");                 // Browse, cancelled
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_EQ(w->Text1->text(), found);
    ASSERT_EQ(TestEnv::Dialogs().Calls().back().kind, "Open");
    EXPECT_EQ(TestEnv::Dialogs().Calls().back().prompt, "Find Excel:");
    TestEnv::Dialogs().AnswerOpen("/usr/bin/picked");
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_EQ(w->Text1->text(), "/usr/bin/picked");

    w->Text1->selectAll();
    QTest::keyClicks(w->Text1, "/opt/typed calc");
    // Command2 stores the box text exactly as typed, space included.
    QTest::mouseClick(w->Command2, Qt::LeftButton);    // Apply
    EXPECT_EQ(ExcelPath::Stored(), "/opt/typed calc");
    EXPECT_TRUE(w->isVisible()) << "Apply leaves the window open";

    w->Text1->selectAll();
    QTest::keyClick(w->Text1, Qt::Key_Delete);
    // Applying an empty box stores an empty path.
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    EXPECT_EQ(ExcelPath::Stored(), "") << "an empty path is stored as such";

    QTest::keyClicks(w->Text1, "/not/applied");
    // Command3 hides the window and drops the unapplied text.
    QTest::mouseClick(w->Command3, Qt::LeftButton);    // Close
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(ExcelPath::Stored(), "");
    delete w;
    // No message box was shown at any step.
    EXPECT_TRUE(TestEnv::Dialogs().Messages().isEmpty());
}

}  // namespace
