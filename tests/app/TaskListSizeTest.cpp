// A file in the place of a task's item or material list that is larger than
// any list: the editor and the work order say so and never read it.
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

#include "model/tasks/TaskFiles.h"
#include "platform/GridFile.h"
#include "support/MainWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/Ui.h"
#include "ui/tasks/Form6.h"
#include "widgets/Forms.h"
#include "widgets/GridPrint.h"

namespace {

using TaskListSize = MainWindowTest;

TEST_F(TaskListSize, AListLargerThanAnyListIsSaidTooLargeAndNotRead) {
    Start();
    NewDatabase();
    AddTask("ID-1", QDate::currentDate());
    const QString lists[] = {TaskFiles::ItemFile(form_->TasksFolder(), "ID-1"),
                             TaskFiles::MaterialFile(form_->MaterialsFolder(), "ID-1")};
    // Both files are removed first, so each round has only one oversized list, either the items or
    // the materials.
    for (const QString& list : lists) {
        SCOPED_TRACE(list.toStdString());
        for (const QString& other : lists) QFile::remove(other);
        {
            QFile f(list);   // sparse: no disk used
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // One byte over the limit, so a size check before reading must reject it.
            ASSERT_TRUE(f.resize(TaskFiles::kMaxListBytes + 1));
        }
        const auto tooLarge = [&](const char* route, const std::function<void()>& open) {
            SCOPED_TRACE(route);
            TestEnv::Dialogs().Reset();
            const qint64 before = TestEnv::BytesRead();
            open();
            // Reading less than a quarter of the limit counts as not read; BytesRead is a running
            // total, so only the difference is compared.
            EXPECT_LT(TestEnv::BytesRead() - before, TaskFiles::kMaxListBytes / 4) << "the file was read";
            ASSERT_EQ(TestEnv::Dialogs().Messages().size(), 1);
            EXPECT_TRUE(TestEnv::Dialogs().LastMessage().contains(list + " is too large"))
                << TestEnv::Dialogs().LastMessage().toStdString();
        };
        tooLarge("editor", [&] {
            SelectTask(1);
            ClickListItem("Edit");
            TestUi::Settle();
        });
        // The editor still opens after the message, and it is unloaded so the work order route
        // starts fresh.
        ASSERT_NE(Forms::Loaded<Form6>(), nullptr);
        Forms::Unload<Form6>();
        tooLarge("work order", [&] {
            SelectTask(1);
            ClickListItem("Work Order");
        });
        // The previews are closed so the next round starts with no preview windows.
        for (GridPrint::PrintPreview* p : TestUi::ShownPreviews()) p->close();
        TestUi::Settle();
    }

    // A list of the largest size still opens.
    QFile::remove(lists[1]);
    // This builds a list that serializes to exactly kMaxListBytes: 3999 rows of 1000 'x', a last
    // row "last", and that row padded by the measured room; the assert checks the padding landed
    // on the limit.
    Grid items;
    TaskFiles::ResetItems(items);
    items.SetRows(4001);
    for (int r = 1; r < 4000; ++r) items.SetText(r, 1, QString(1000, 'x'));
    items.SetText(4000, 1, "last");
    const qint64 room = TaskFiles::kMaxListBytes - qint64(GridFile::Serialize(items).size());
    ASSERT_GT(room, 0);
    items.SetText(4000, 1, "last" + QString(room, 'y'));
    ASSERT_EQ(qint64(GridFile::Serialize(items).size()), TaskFiles::kMaxListBytes);
    ASSERT_TRUE(GridFile::Save(items, lists[0]));
    TestEnv::Dialogs().Reset();
    SelectTask(1);
    ClickListItem("Edit");
    TestUi::Settle();
    Form6* editor = Forms::Loaded<Form6>();
    ASSERT_NE(editor, nullptr);
    // Rows 1 to 4000 were filled, so the full list reads back as 4001 rows with the padded last
    // row intact.
    EXPECT_EQ(editor->Grid1.Rows(), 4001);
    EXPECT_TRUE(editor->Grid1.Text(4000, 1).startsWith("lastyyy"));
    EXPECT_TRUE(TestEnv::Dialogs().Messages().isEmpty()) << TestEnv::Dialogs().LastMessage().toStdString();
}

}  // namespace
