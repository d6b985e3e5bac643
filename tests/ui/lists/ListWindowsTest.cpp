/*
 * Drives the list windows of the main form through their buttons, rows and dialogs, and checks
 * what reaches the database's list file. Every test starts from a new Form1 with a freshly made
 * "Plant" database open. Add dialogs are filled by typing and saved; colour and input answers come
 * from the scripted dialogs. Results are read back both from the grids and from the file itself,
 * through ListFile or its raw bytes. Further tests cover refused names, entries alike but for case
 * or blanks, hand-written sections, and list files that cannot be read or are links.
 */
#include <QApplication>
#include <QInputDialog>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QItemSelectionModel>
#include <QTest>
#include <gtest/gtest.h>

#include "app/Form1.h"
#include "model/lists/ListFile.h"
#include "ui/lists/ListWindows.h"
#include "widgets/Forms.h"
#include "widgets/GridView.h"
#include "platform/FileOps.h"
#include "platform/IniFile.h"
#include "support/Keyboard.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include "support/Ui.h"
#include "ui/tasks/Form6.h"

namespace {

using TestUi::Settle;

// Clicks and then lets pending events run, so the dialogs and refreshes a click starts are
// finished before the next check.
void Click(QPushButton* button) { TestUi::ClickSettled(button); }

// Always clicks column 1, the name column; row 0 is the header row.
void ClickRow(ListWindow* w, int row, Qt::KeyboardModifiers mods = {}) { TestUi::ClickRow(w->Grid1View, row, 1, mods); }

// Starts at row 1 to skip the header row, so an empty list gives an empty list of names.
QStringList GridNames(const ListWindow* w) {
    QStringList out;
    for (int r = 1; r < w->Grid1.Rows(); ++r) out << w->Grid1.Text(r, 1);
    return out;
}

class ListWindowsTest : public QuillonTest {
protected:
    void SetUp() override {
        QuillonTest::SetUp();
        // A new main form per test, with a database in the test's own folder, so no list file
        // carries over between tests.
        main_ = new Form1;
        OpenDatabase("Plant");
    }
    void TearDown() override {
        // Forms are unloaded before main_ is deleted, and Settle then runs the deferred deletions
        // before the next test.
        Forms::UnloadAll();
        delete main_;
        Settle();
    }
    void OpenDatabase(const QString& name) {
        const QString db = temp_ + "/" + name + ".vkt";
        main_->NewData(db);
        ASSERT_TRUE(main_->Opendata(db));
    }
    // A new ListFile on each call, so each check reads what the file holds at that moment.
    ListFile Lists() const { return ListFile(main_->ListFilePath()); }
    QStringList Values() const {
        QStringList out;
        // The stored values of the employee entries, in file order; a colour is stored as r +
        // g·256 + b·65536.
        for (const ListEntry& e : Lists().Entries(ListSection::Employees)) out << e.value;
        return out;
    }

    // Opens the window's Add dialog, names the entry, picks a colour unless
    // none is given, and saves.
    template <class Dialog>
    void AddThrough(ListWindow* window, const QString& name, std::optional<QColor> colour) {
        // Command1 is Add on a list window; Command3 picks a colour and Command1 saves in the
        // dialog.
        Click(window->Command1);
        Dialog* d = Forms::Loaded<Dialog>();
        ASSERT_TRUE(d && d->isVisible());
        QTest::keyClicks(d->Text1, name);
        if (colour) {
            // The scripted answer is used by the colour dialog that Command3 opens next.
            TestEnv::Dialogs().AnswerColor(colour);
            Click(d->Command3);
        }
        Click(d->Command1);
    }

    Form1* main_ = nullptr;
};

TEST_F(ListWindowsTest, AddDialogWritesTheEntryWithItsColourAndRefreshesTheList) {
    main_->mnueploy_Click();
    Form2* w = Forms::Loaded<Form2>();
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_EQ(w->Grid1.Rows(), 1);
    EXPECT_EQ(w->Grid1.Text(0, 1), "Employee");
    EXPECT_EQ(w->Grid1.Text(0, 2), "Gantt Color");

    AddThrough<frmemployee>(w, "Alice", QColor(255, 0, 0));
    EXPECT_EQ(Forms::Loaded<frmemployee>(), nullptr) << "Save closes the dialog";
    EXPECT_EQ(GridNames(w), QStringList({"Alice"}));
    // Red QColor(255, 0, 0) is stored as 255 + 0·256 + 0·65536 = 255.
    EXPECT_EQ(w->Grid1.BackColor(1, 2), 255u);

    // Untouched, the button stores the button-face colour; a cancelled
    // colour dialog keeps the colour chosen before.
    AddThrough<frmemployee>(w, "Bob", std::nullopt);
    // A second Add dialog starts with an empty name field.
    Click(w->Command1);
    frmemployee* d = Forms::Loaded<frmemployee>();
    EXPECT_TRUE(d->Text1->text().isEmpty());
    TestEnv::Dialogs().AnswerColor(QColor(0, 255, 0));
    Click(d->Command3);
    TestEnv::Dialogs().AnswerColor(std::nullopt);
    Click(d->Command3);   // the green saved below is the colour kept

    // Refused names are told; the dialog keeps what was typed.
    for (const QString& name : {QString(), QStringLiteral("  "), QStringLiteral("Ann "), QStringLiteral("a=b")}) {
        d->Text1->setText(name);
        TestEnv::Dialogs().Reset();
        Click(d->Command1);
        ASSERT_EQ(Forms::Loaded<frmemployee>(), d);
        EXPECT_EQ(TestEnv::Dialogs().Messages().size(), 1) << name.toStdString();
    }
    // Saving an existing name replaces its colour in place: Alice goes from 255 to green, 0 +
    // 255·256 = 65280.
    d->Text1->setText("Alice");   // already listed: new colour, same row
    Click(d->Command1);
    EXPECT_EQ(GridNames(w), QStringList({"Alice", "Bob"}));
    EXPECT_EQ(Values(), QStringList({"65280", "-2147483633"}));
    // Bob, saved without a colour, holds the button-face value, read back through the grid's
    // colour.
    EXPECT_EQ(int32_t(w->Grid1.BackColor(2, 2)), ListFile::kButtonFace);
}

TEST_F(ListWindowsTest, ANameListedInOtherLettersIsSaidSoAndNothingIsWritten) {
    // The file is compared byte for byte at the end, so a refused name must leave it untouched.
    const QByteArray before = "[Employees]\nAnn=255\n\n[Types]\nInspection=\n";
    ASSERT_TRUE(FileOps::WriteFileSafely(main_->ListFilePath(), before));
    main_->mnueploy_Click();
    Form2* w = Forms::Loaded<Form2>();
    Click(w->Command1);
    frmemployee* d = Forms::Loaded<frmemployee>();
    ASSERT_NE(d, nullptr);
    // The name differs from the listed "Ann" only in case, and the message quotes the listed
    // spelling.
    TestKeys::Type(d->Text1, "ANN");
    TestEnv::Dialogs().Reset();
    Click(d->Command1);
    EXPECT_EQ(TestEnv::Dialogs().Messages(), QStringList{"\"Ann\" is already in the list."});
    EXPECT_EQ(Forms::Loaded<frmemployee>(), d) << "the dialog stays with what was typed";
    EXPECT_EQ(d->Text1->text(), "ANN");

    // The type list's input box says the same and stays up with the text.
    Form3* types = main_->ShowList<Form3>();
    TestEnv::Dialogs().Reset();
    // A real QInputDialog is shown here, so the box can be refused and stay open with its text.
    TestEnv::Dialogs().ShowRealInputBoxes();
    QString keptAfterRefusal;
    // Runs inside the modal loop that the click below starts. Return submits the duplicate, the
    // box is checked to be still up, and Escape then ends the loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        auto* line = box ? box->findChild<QLineEdit*>() : nullptr;
        if (!line) return;
        TestKeys::Type(line, "inspection");
        QTest::keyClick(line, Qt::Key_Return);
        if (QApplication::activeModalWidget() == box) keptAfterRefusal = line->text();
        QTest::keyClick(line, Qt::Key_Escape);
    });
    Click(types->Command1);
    EXPECT_EQ(keptAfterRefusal, "inspection");
    EXPECT_EQ(TestEnv::Dialogs().Messages(), QStringList{"\"Inspection\" is already in the list."});
    EXPECT_EQ(TestUi::FileBytes(main_->ListFilePath()), before);
}

// Names alike but for case or the blanks around them are entries of their
// own, as the list shows them: Delete takes the chosen row and no other.
TEST_F(ListWindowsTest, DeleteTakesOnlyTheChosenOneOfNamesAlike) {
    // The grid shows "Ann =3" as "Ann", yet the three Ann entries stay separate in the file.
    ASSERT_TRUE(FileOps::WriteFileSafely(main_->ListFilePath(), "[Employees]\nann=1\nAnn=2\nAnn =3\nBo=4\n"));
    main_->mnueploy_Click();
    Form2* w = Forms::Loaded<Form2>();
    ASSERT_EQ(GridNames(w), QStringList({"ann", "Ann", "Ann", "Bo"}));
    ClickRow(w, 1);
    Click(w->Command2);
    EXPECT_EQ(GridNames(w), QStringList({"Ann", "Ann", "Bo"}));
    // Row 2 is the entry with value 3, so the file keeps "Ann=2" and loses "Ann =3".
    ClickRow(w, 2);   // the second "Ann", written "Ann " by hand
    Click(w->Command2);
    EXPECT_EQ(TestUi::FileBytes(main_->ListFilePath()), "[Employees]\nAnn=2\nBo=4\n");
}

TEST_F(ListWindowsTest, SavingWhileTheListWindowIsClosedDoesNotOpenIt) {
    main_->mnuequip_Click();
    frmequip* w = Forms::Loaded<frmequip>();
    EXPECT_EQ(w->Grid1.Text(0, 1), "Equipment");
    Click(w->Command1);
    frmemployee4* d = Forms::Loaded<frmemployee4>();
    EXPECT_EQ(d->windowTitle(), "Add Equipment");
    // Command4 closes the list window while its Add dialog stays open.
    Click(w->Command4);
    ASSERT_EQ(Forms::Loaded<frmequip>(), nullptr);
    QTest::keyClicks(d->Text1, "Lathe");
    Click(d->Command1);
    // Saving from the dialog writes the entry but does not reopen the closed window; opening it
    // again shows Lathe.
    EXPECT_EQ(Forms::Loaded<frmequip>(), nullptr);
    main_->mnuequip_Click();
    EXPECT_EQ(GridNames(Forms::Loaded<frmequip>()), QStringList({"Lathe"}));
}

// One block of rows: a Ctrl+click chooses the row clicked alone, and Delete
// takes it and none of the rows between.
TEST_F(ListWindowsTest, ACtrlClickChoosesTheRowClickedAloneForDelete) {
    ASSERT_TRUE(FileOps::WriteFileSafely(main_->ListFilePath(), "[Employees]\nAnn=1\nBen=2\nCy=3\nDee=4\n"));
    main_->mnueploy_Click();
    Form2* w = Forms::Loaded<Form2>();
    ClickRow(w, 1);
    // Ctrl+click makes row 3 the whole selection, so only Cy is deleted and Ben is kept.
    ClickRow(w, 3, Qt::ControlModifier);
    Click(w->Command2);
    EXPECT_EQ(TestUi::FileBytes(main_->ListFilePath()), "[Employees]\nAnn=1\nBen=2\nDee=4\n");
}

// A list file written by hand: a second section of the same name further
// down, and a name in two spellings. Each change through the window touches
// only the entries the window shows.
TEST_F(ListWindowsTest, HandWrittenSectionsAndSpellingsKeepWhatTheWindowDidNotChange) {
    const QString path = main_->ListFilePath();
    // "[employees]" lower down differs only in case from "[Employees]", and after the delete the
    // window shows it as the employee section.
    ASSERT_TRUE(FileOps::WriteFileSafely(path, "[Employees]\nAnn=1\n\n[Types]\nOil=\n\n[employees]\nZed=7\n"));
    main_->mnueploy_Click();
    Form2* w = Forms::Loaded<Form2>();
    ASSERT_EQ(GridNames(w), QStringList{"Ann"});
    ClickRow(w, 1);
    Click(w->Command2);
    // Deleting the only entry removes the whole first section and its blank line, and leaves the
    // other sections byte for byte.
    EXPECT_EQ(TestUi::FileBytes(path), "[Types]\nOil=\n\n[employees]\nZed=7\n");
    EXPECT_EQ(GridNames(w), QStringList{"Zed"}) << "the window shows what the file now holds";

    ASSERT_TRUE(FileOps::WriteFileSafely(path, "[Employees]\nann=1\nAnn=2\nBo=3\n"));
    Click(w->Command1);
    frmemployee* d = Forms::Loaded<frmemployee>();
    ASSERT_NE(d, nullptr);
    TestKeys::Type(d->Text1, "Ann");
    TestEnv::Dialogs().AnswerColor(QColor(0, 0, 255));
    Click(d->Command3);
    Click(d->Command1);
    // Only the exact spelling "Ann" takes the new blue, 0 + 0·256 + 255·65536 = 16711680; "ann"
    // keeps 1.
    EXPECT_EQ(TestUi::FileBytes(path), "[Employees]\nann=1\nAnn=16711680\nBo=3\n");
    ASSERT_EQ(GridNames(w), QStringList({"ann", "Ann", "Bo"}));
    // Sync brings the view's model in line with the grid before its colours are read.
    w->Grid1View->Sync();
    const auto painted = [w](int row) {
        return w->Grid1View->model()->index(row, 2).data(Qt::BackgroundRole).value<QColor>();
    };
    // Value 1 is read as red 1, green 0, blue 0.
    EXPECT_EQ(painted(0), QColor(1, 0, 0));
    EXPECT_EQ(painted(1), QColor(0, 0, 255));
}

TEST_F(ListWindowsTest, DeleteRemovesTheSelectedRowsAndKeepsEverythingElse) {
    QFile f(main_->ListFilePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Ben holds a value that is not a number, and the delete must keep such values as they are.
    f.write("[Employees]\nAnn=255\nBen=blue\nCy=65280\nDee=-2147483633\n[Types]\nSafety=\n");
    f.close();
    main_->mnueploy_Click();
    Form2* w = Forms::Loaded<Form2>();
    ASSERT_EQ(GridNames(w), QStringList({"Ann", "Ben", "Cy", "Dee"}));
    // Another window adds an employee after this grid was filled.
    ASSERT_TRUE(Lists().Add(ListSection::Employees, "Eve", "7"));

    // Whatever the clicks, the rows Delete removes are the rows shown selected.
    ClickRow(w, 1);
    ClickRow(w, 3, Qt::ControlModifier);
    // A Ctrl+click chooses one row, so the view's selected rows must match the grid's selection
    // span.
    EXPECT_EQ(w->Grid1View->selectionModel()->selectedRows(1).size(),
              w->Grid1.SelectionLastRow() - w->Grid1.SelectionFirstRow() + 1);
    ClickRow(w, 2);
    // Shift+click from row 2 selects rows 2 to 3, Ben and Cy, and both are deleted.
    ClickRow(w, 3, Qt::ShiftModifier);
    Click(w->Command2);
    EXPECT_EQ(GridNames(w), QStringList({"Ann", "Dee", "Eve"}));
    EXPECT_EQ(Values(), QStringList({"255", "-2147483633", "7"}));

    ClickRow(w, 2);
    Click(w->Command2);
    EXPECT_EQ(GridNames(w), QStringList({"Ann", "Eve"}));
    ClickRow(w, 1);
    ClickRow(w, 2, Qt::ShiftModifier);
    Click(w->Command2);
    EXPECT_EQ(w->Grid1.Rows(), 1);
    EXPECT_TRUE(Lists().Entries(ListSection::Employees).empty());
    EXPECT_EQ(Lists().Names(ListSection::Types), QStringList({"Safety"}));
    // With only the header row left, Delete shows no message and writes nothing.
    Click(w->Command2);   // header only: nothing happens
    EXPECT_TRUE(TestEnv::Dialogs().Messages().isEmpty());
}

TEST_F(ListWindowsTest, ApplyAndDoubleClickFillTheirEditorFieldAndClose) {
    ListFile lists = Lists();
    for (const char* n : {"Ann", "Ben"}) ASSERT_TRUE(lists.Add(ListSection::Employees, n, "1"));
    for (const char* n : {"Lathe", "Press"}) ASSERT_TRUE(lists.Add(ListSection::Equipment, n, "2"));

    // An empty list hands nothing over and stays open.
    Form3* types = main_->ShowList<Form3>();
    // Command3 is Apply; with no rows, neither it nor a double-click loads the editor or closes
    // the list.
    Click(types->Command3);
    types->Grid1_DblClick();
    EXPECT_EQ(Forms::Loaded<Form6>(), nullptr);
    EXPECT_EQ(Forms::Loaded<Form3>(), types);

    // The editor is loaded for the field, not shown.
    ClickRow(main_->ShowList<Form2>(), 2);
    Click(Forms::Loaded<Form2>()->Command3);
    EXPECT_EQ(Forms::Loaded<Form2>(), nullptr);
    Form6* editor = Forms::Loaded<Form6>();
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->Text3->text(), "Ben");

    editor->Text5->setText("someone");
    // Form4's Apply replaces whatever Text5 already held.
    ClickRow(main_->ShowList<Form4>(), 1);
    Click(Forms::Loaded<Form4>()->Command3);
    EXPECT_EQ(editor->Text5->text(), "Ann");

    frmequip* eq = main_->ShowList<frmequip>();
    eq->Grid1View->Sync();
    // The double-click goes to the viewport at the centre of row 2, column 1, which holds Press.
    QTest::mouseDClick(eq->Grid1View->viewport(), Qt::LeftButton, {}, TestUi::CellRect(eq->Grid1View, 2, 1).center());
    Settle();
    EXPECT_EQ(editor->Text2->text(), "Press");
    EXPECT_EQ(Forms::Loaded<frmequip>(), nullptr);
    EXPECT_EQ(editor->Text3->text(), "Ben") << "nothing else of the editor is touched";
    EXPECT_EQ(editor->Combo1->text(), "");
}

TEST_F(ListWindowsTest, TypeAddAsksForTheNameAndApplyFillsTheTypeField) {
    Form3* w = main_->ShowList<Form3>();
    // Cancelling the input box (nullopt) and answering with an empty string both leave the list
    // file uncreated.
    TestEnv::Dialogs().AnswerInput(std::nullopt);
    Click(w->Command1);
    TestEnv::Dialogs().AnswerInput(QString());
    Click(w->Command1);
    EXPECT_FALSE(QFile::exists(main_->ListFilePath()));
    ASSERT_EQ(TestEnv::Dialogs().Calls().size(), 2u);
    EXPECT_EQ(TestEnv::Dialogs().Calls()[0].prompt, "Enter Type");
    EXPECT_EQ(TestEnv::Dialogs().Calls()[0].title, "Task Manager");
    // A name of blanks only is refused with one message.
    TestEnv::Dialogs().AnswerInput(QStringLiteral("   "));
    Click(w->Command1);
    EXPECT_EQ(TestEnv::Dialogs().Messages().size(), 1);

    for (const char* t : {"Electrical", "Plumbing", "Safety"}) {
        TestEnv::Dialogs().AnswerInput(QString::fromLatin1(t));
        Click(w->Command1);
    }
    EXPECT_EQ(Lists().Names(ListSection::Types), QStringList({"Electrical", "Plumbing", "Safety"}));
    // Row 2 is Plumbing; after the delete, row 2 is Safety, which Apply puts into the editor's
    // Combo1.
    ClickRow(w, 2);
    Click(w->Command2);
    EXPECT_EQ(GridNames(w), QStringList({"Electrical", "Safety"}));
    ClickRow(w, 2);
    Click(w->Command3);
    EXPECT_EQ(Forms::Loaded<Form6>()->Combo1->text(), "Safety");
    EXPECT_EQ(Forms::Loaded<Form3>(), nullptr);
}

TEST_F(ListWindowsTest, EachDatabaseHasItsOwnListAndNoneMeansNothingWritten) {
    AddThrough<frmemployee>(main_->ShowList<Form2>(), "Alice", std::nullopt);
    const QString plantList = main_->ListFilePath();
    // Unloads the list windows, so the next window is filled from the newly opened database.
    Forms::UnloadAll();

    OpenDatabase("Office");
    Form2* w = main_->ShowList<Form2>();
    EXPECT_EQ(w->Grid1.Rows(), 1);
    AddThrough<frmemployee>(w, "Bob", std::nullopt);
    // Bob went only into Office's list; Plant's list still holds only Alice.
    EXPECT_EQ(ListFile(plantList).Names(ListSection::Employees), QStringList({"Alice"}));
    EXPECT_EQ(Lists().Names(ListSection::Employees), QStringList({"Bob"}));
    Forms::UnloadAll();

    delete main_;
    // The new main form has no database open, so Add is refused with a message and the dialog
    // stays.
    main_ = new Form1;
    AddThrough<frmemployee>(main_->ShowList<Form2>(), "Cy", std::nullopt);
    EXPECT_EQ(TestEnv::Dialogs().Messages().size(), 1);
    EXPECT_NE(Forms::Loaded<frmemployee>(), nullptr);
    EXPECT_EQ(QDir(temp_).entryList({"*.ini"}, QDir::Files).size(), 2);
    // A missing database gives no list file named ".ini" in the working folder.
    EXPECT_FALSE(QFile::exists(".ini"));
}

}  // namespace

TEST_F(ListWindowsTest, AnUnreadableListFileIsSaidAndNeverWrittenOver) {
    {
        QFile f(main_->ListFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte over the size limit; resize leaves the file sparse, so no disk space is used.
        ASSERT_TRUE(f.resize(IniDocument::kMaxFileBytes + 1));   // sparse: no disk used
    }
    main_->mnueploy_Click();
    Form2* w = Forms::Loaded<Form2>();
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_EQ(w->Grid1.Rows(), 1);
    ASSERT_EQ(TestEnv::Dialogs().Messages().size(), 1);
    // A list that cannot be read is shown empty, with one message.
    EXPECT_TRUE(TestEnv::Dialogs().LastMessage().contains("could not be read")) << TestEnv::Dialogs().LastMessage().toStdString();

    TestEnv::Dialogs().Reset();
    AddThrough<frmemployee>(w, "Alice", QColor(255, 0, 0));
    EXPECT_TRUE(TestEnv::Dialogs().Messages().join("\n").contains("could not be written"));
    // The save is refused, and the oversized file keeps its size.
    EXPECT_EQ(QFileInfo(main_->ListFilePath()).size(), IniDocument::kMaxFileBytes + 1);
}

TEST_F(ListWindowsTest, AListFileThatIsALinkIsNeitherReadNorWrittenAndTheMessageNamesIt) {
    // Someone made the database's list file a link to a file of theirs.
    const QString theirs = temp_ + "/theirs.ini";
    const QByteArray bytes = "[Employees]\nMallory=1\n";
    ASSERT_TRUE(TestEnv::WriteAll(theirs, bytes));
    // The database's list file becomes a link to a file written by the test.
    ASSERT_TRUE(QFile::link(theirs, main_->ListFilePath()));
    main_->mnueploy_Click();
    Form2* w = Forms::Loaded<Form2>();
    ASSERT_TRUE(w && w->isVisible());
    // The link is not followed: the target's Mallory entry never appears.
    EXPECT_EQ(GridNames(w), QStringList());   // read as unreadable, not as theirs
    ASSERT_EQ(TestEnv::Dialogs().Messages().size(), 1);
    EXPECT_TRUE(TestEnv::Dialogs().LastMessage().contains("\"" + main_->ListFilePath() + "\" is a link"))
        << TestEnv::Dialogs().LastMessage().toStdString();

    TestEnv::Dialogs().Reset();
    AddThrough<frmemployee>(w, "Alice", QColor(255, 0, 0));
    const QString said = TestEnv::Dialogs().Messages().join("\n");
    EXPECT_TRUE(said.contains("could not be written")) << said.toStdString();
    EXPECT_TRUE(said.contains("\"" + main_->ListFilePath() + "\" is a link")) << said.toStdString();
    // The target's bytes are unchanged, and the list path is still a link, so nothing was written
    // through it or in its place.
    EXPECT_EQ(TestEnv::ReadAll(theirs), bytes);
    EXPECT_TRUE(QFileInfo(main_->ListFilePath()).isSymLink());
}
