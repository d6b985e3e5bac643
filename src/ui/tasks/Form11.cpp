/*
 * Shows and edits the item lines stored for one task in an INI file named after the task's id,
 * inside the tasks folder. The constructor fixes the task from the database's active row and works
 * out the file path. ResetList then lays out the empty grid, and GetTasks fills it from the file's
 * section for that task. Edit rewrites one item and Clear deletes the whole section; both work on
 * the same itemFile_ and taskId_.
 */
#include "ui/tasks/Form11.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/database/TaskColumns.h"
#include "model/database/TaskDatabase.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "widgets/Forms.h"
#include "widgets/GridView.h"
#include "model/tasks/TaskFiles.h"

namespace {
using Quillon::kTitle;
}

Form11::Form11(TaskDatabase& database) {
    setWindowTitle(QStringLiteral("Task Items"));
    Grid1View = new GridView(&Grid1, this);
    Forms::NameBy(Grid1View, TaskFiles::kItemsHeader);
    Command3 = new QPushButton(QStringLiteral("&Edit"), this);
    Command2 = new QPushButton(QStringLiteral("&Clear"), this);
    Command1 = new QPushButton(QStringLiteral("&Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command3);
    buttons->addWidget(Command2);
    buttons->addStretch();
    buttons->addWidget(Command1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Grid1View, 1);
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, &Form11::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form11::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form11::Command3_Click);

    Forms::Prepare(this, QSize(320, 360));

    // The window stays with the task it was opened on.
    {
        const Grid& tasks = database.Tasks();
        const int row = tasks.ActiveRow();
        if (tasks.IsDataRow(row)) taskId_ = tasks.Text(row, Col::TaskId);
        // When there is no tasks folder, or IdProblem reports a problem with the id, itemFile_
        // stays empty. The window then lists nothing and edits nothing.
        if (!database.TasksFolder().isEmpty() && TaskFiles::IdProblem(taskId_).isEmpty())
            itemFile_ = FileOps::Join(database.TasksFolder(), taskId_ + QStringLiteral(".ini"));
    }
    ResetList();
    GetTasks();
    Grid1.AutoFit(1);
}

Form11::~Form11() = default;

void Form11::ResetList() {
    Grid1.ClearRows();
    Grid1.SetCols(2);
    Grid1.SetRows(1);
    // Column 0 has width 0, so only the items column shows; row 0 holds the header.
    Grid1.SetColumnWidth(0, 0);
    Grid1.SetColumnWidth(1, 250);
    Grid1.SetText(0, 1, TaskFiles::kItemsHeader);
}

void Form11::GetTasks() {
    if (itemFile_.isEmpty()) return;
    aaxIniFile1.FileName(itemFile_);
    aaxIniFile1.SelectSection(taskId_);
    int count = 0;
    aaxIniFile1.KeyCount(count);
    // Keys are read by position, starting at 1. A key that KeyAt cannot read is skipped, so the
    // grid rows follow the readable keys in file order.
    for (int i = 1; i <= count; ++i) {
        QString key, value;
        if (aaxIniFile1.KeyAt(i, key, value) != 0) continue;
        Grid1.SetRows(Grid1.Rows() + 1);
        Grid1.SetText(Grid1.Rows() - 1, 1, value);
    }
    // Rows with empty text get height 0, so blank items are hidden but keep their row numbers.
    for (int r = 1; r < Grid1.Rows(); ++r)
        if (Grid1.TextUtf8(r, 1).empty()) Grid1.SetRowHeight(r, 0);
}

void Form11::Command3_Click() {
    const int row = Grid1.ActiveRow();
    if (!Grid1.IsDataRow(row) || itemFile_.isEmpty()) return;
    aaxIniFile1.FileName(itemFile_);
    const std::optional<QString> answer =
        Dialogs::Get().InputBox(QStringLiteral("Enter Task"), kTitle, Grid1.Text(row, 1));
    if (!answer || answer->isEmpty()) return;
    // One item is one line of the file: a line break would start a new key.
    if (answer->contains(QLatin1Char('\n')) || answer->contains(QLatin1Char('\r'))) {
        MsgBox(QStringLiteral("A task item must be a single line."), vb::vbExclamation, kTitle);
        return;
    }
    Grid1.SetText(row, 1, *answer);
    // The folder is created first, since the file may not exist yet.
    FileOps::MakeFolder(QFileInfo(itemFile_).absolutePath());
    // The item is stored in the task's section under its grid row number as the key: editing row 2
    // writes key 2.
    if (!aaxIniFile1.WriteValue(taskId_, QString::number(row), *answer))
        MsgBox(QStringLiteral("The task item could not be saved: %1").arg(aaxIniFile1.LastError()), vb::vbCritical,
               kTitle);
}

void Form11::Command2_Click() {
    // vbDefaultButton2 makes No the default, so pressing Enter does not clear anything.
    if (MsgBox(QStringLiteral("Delete Selected Record?"), vb::vbYesNo + vb::vbCritical + vb::vbDefaultButton2,
               kTitle) != vb::vbYes)
        return;
    // With no file there is nothing to delete, and only the grid is reset. A failed delete returns
    // early and leaves the list as it is shown.
    if (!itemFile_.isEmpty() && FileOps::FileExists(itemFile_)) {
        aaxIniFile1.FileName(itemFile_);
        if (!aaxIniFile1.DeleteSection(taskId_)) {
            MsgBox(QStringLiteral("The task items could not be cleared: %1").arg(aaxIniFile1.LastError()),
                   vb::vbCritical, kTitle);
            return;
        }
    }
    ResetList();
    // A second section of the task's name, written by hand, stays in the
    // file and is read from now on: the list shows what the file holds.
    GetTasks();
}

void Form11::Command1_Click() {
    Forms::Forget(this);
    close();
}
