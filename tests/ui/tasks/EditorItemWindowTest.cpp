// The task-item window that keeps a task's items in an INI file.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "widgets/Forms.h"
#include "platform/IniFile.h"
#include "support/MainWindow.h"
#include "support/ScriptedDialogs.h"
#include "ui/tasks/Form11.h"

namespace {

class EditorItemWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
        NewDatabase();
        AddTask("ID-1", QDate::currentDate());
        // The item window takes its task from this cell of the main grid; the last test changes
        // the cell's text to "../ID-1" and reopens the window to show that.
        form_->Grid1.SetActiveCell(1, 1);
        // Each test's INI file is named after the task ID, inside the database's tasks folder.
        file_ = form_->TasksFolder() + "/ID-1.ini";
        // Each test starts with an empty record of dialog calls and answers, so its checks see
        // only its own.
        TestEnv::Dialogs().Reset();
    }
    // The tasks folder is made first because a new database need not have it; the file is
    // overwritten whole. ASSERT_TRUE here ends only this helper, not the test.
    void WriteIni(const QByteArray& text) {
        QDir().mkpath(form_->TasksFolder());
        QFile f(file_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QString file_;
};

TEST_F(EditorItemWindowTest, ListsTheTasksSectionAndHidesEmptyItems) {
    // The [ID-2] section must not show, and key 2 with an empty value keeps its row but hides it.
    // That gives 4 rows: the header row 0 and keys 1 to 3.
    WriteIni("[ID-2]\n1=Not mine\n[ID-1]\n1=Isolate\n2=\n3=Refill\n");
    Form11* w = Forms::Show<Form11>(form_->Database);
    EXPECT_EQ(w->windowTitle(), "Task Items");
    ASSERT_EQ(w->Grid1.Rows(), 4);
    EXPECT_EQ(w->Grid1.Text(0, 1), "Task Items");
    EXPECT_EQ(w->Grid1.Text(1, 1), "Isolate");
    EXPECT_EQ(w->Grid1.RowHeight(2), 0);
    EXPECT_EQ(w->Grid1.Text(3, 1), "Refill");
    // Column 0 is kept at zero width, so only column 1 shows.
    EXPECT_EQ(w->Grid1.ColumnWidth(0), 0);
}

TEST_F(EditorItemWindowTest, EditWritesTheRowsKeyAndClearEmptiesTheSection) {
    WriteIni("[ID-1]\n1=Isolate\n2=Drain\n3=Refill\n");
    Form11* w = Forms::Show<Form11>(form_->Database);
    // Row 3 holds key "3", so the edit must land on that key alone.
    w->Grid1.SetActiveCell(3, 1);
    TestEnv::Dialogs().AnswerInput(QString("Refill slowly"));
    QTest::mouseClick(w->Command3, Qt::LeftButton);
    EXPECT_EQ(w->Grid1.Text(3, 1), "Refill slowly");
    IniDocument doc;
    ASSERT_TRUE(doc.Load(file_));
    EXPECT_EQ(doc.Value("ID-1", "3").value_or(""), "Refill slowly");
    EXPECT_EQ(doc.Value("ID-1", "2").value_or(""), "Drain");

    TestEnv::Dialogs().AnswerInput(QString());   // an empty answer changes nothing
    QTest::mouseClick(w->Command3, Qt::LeftButton);
    EXPECT_EQ(w->Grid1.Text(3, 1), "Refill slowly");

    // Answering No to the delete question leaves all rows. Yes leaves only the header row and
    // removes the whole [ID-1] section from the file.
    TestEnv::Dialogs().AnswerMsgBox(vb::vbNo);
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    EXPECT_EQ(w->Grid1.Rows(), 4);
    TestEnv::Dialogs().AnswerMsgBox(vb::vbYes);
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    EXPECT_EQ(TestEnv::Dialogs().LastMessage(), "Delete Selected Record?");
    EXPECT_EQ(w->Grid1.Rows(), 1);
    ASSERT_TRUE(doc.Load(file_));
    EXPECT_FALSE(doc.HasSection("ID-1"));
}

// A second section of the task's name, written by hand, is no part of what
// the list showed: Delete leaves it, and the list shows it from then on.
TEST_F(EditorItemWindowTest, DeleteLeavesASecondSectionOfTheTaskAndShowsIt) {
    WriteIni("[ID-1]\n1=Isolate\n[id-1]\n1=Written by hand\n");
    Form11* w = Forms::Show<Form11>(form_->Database);
    TestEnv::Dialogs().AnswerMsgBox(vb::vbYes);
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    // The hand-written section must survive byte for byte.
    EXPECT_EQ(TestEnv::ReadAll(file_), "[id-1]\n1=Written by hand\n");
    // The reloaded list must show that section, although its name differs from the ID only in
    // case.
    ASSERT_EQ(w->Grid1.Rows(), 2);
    EXPECT_EQ(w->Grid1.Text(1, 1), "Written by hand");
}

TEST_F(EditorItemWindowTest, ATaskWithoutAFileShowsAnEmptyList) {
    Form11* w = Forms::Show<Form11>(form_->Database);
    // With no file there is only the header row.
    EXPECT_EQ(w->Grid1.Rows(), 1);
    // An ID that cannot name a file is never used as one.
    form_->Grid1.SetText(1, 1, "../ID-1");
    // Unloading and showing again makes the window read the changed ID afresh.
    Forms::Unload<Form11>();
    w = Forms::Show<Form11>(form_->Database);
    EXPECT_TRUE(w->ItemFile().isEmpty());
    // A row is added by hand so the edit button has a row to act on, even though the window has no
    // file.
    w->Grid1.SetRows(2);
    w->Grid1.SetActiveCell(1, 1);
    TestEnv::Dialogs().AnswerInput(QString("x"));
    QTest::mouseClick(w->Command3, Qt::LeftButton);
    // The edit must not have written an ID-1.ini into the companion folder.
    EXPECT_FALSE(QFileInfo::exists(form_->CompanionFolder() + "/ID-1.ini"));
}

}  // namespace
