// A database with a date or time that cannot be read: what the user is told
// at the start of what becomes of its tasks is what the date window, the
// past-due pass and the alert check then do with them.
#include <QDateEdit>
#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include "model/alerts/AlertCheck.h"
#include "model/database/DatabaseLocation.h"
#include "model/database/TaskDatabase.h"
#include "platform/DateText.h"
#include "platform/GridFile.h"
#include "platform/Registry.h"
#include "support/MainWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/Ui.h"

namespace {

using UnreadableDatesNotice = MainWindowTest;

TEST_F(UnreadableDatesNotice, WhatTheNoticeSaysOfEachKindOfCellIsWhatBecomesOfItsTask) {
    const QDate today = QDate::currentDate();
    const struct {
        int col;
        const char* name;
        const char* text;   // as the file holds it
    } cases[] = {
        {Col::RequestDate, "Request Date", "31.31.2027"},   {Col::ScheduledStart, "Scheduled Start", "31.31.2027"},
        {Col::StartTime, "Start Time", "half past eight"}, {Col::ScheduledEnd, "Scheduled End", "31.31.2027"},
        {Col::EndTime, "End Time", "half past four"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv::ClearRegistry();
        TestEnv::Dialogs().Reset();
        // Written on a day-first, twelve-hour desktop, opened on this one:
        // ID-1 starts yesterday, ID-2 tomorrow, both with the cell unreadable.
        const QString folder = temp_ + "/" + QString(c.name).remove(' ');
        ASSERT_TRUE(QDir().mkpath(folder));
        Grid g;
        TaskDatabase::SetHeaders(g);
        for (const auto& [id, start] : {std::pair{"ID-1", today.addDays(-1)}, std::pair{"ID-2", today.addDays(1)}}) {
            QStringList row{id,           "Boiler",     start.addDays(-7).toString("dd.MM.yyyy"),
                            start.toString("dd.MM.yyyy"), "8:15:00 AM", start.toString("dd.MM.yyyy"),
                            "4:45:00 PM", "Ann",        "Bob",
                            "Inspection", "7",          "",
                            "Ready"};
            row[c.col - 1] = c.text;
            g.AddItem(row.join('\t'));
        }
        g.SetForms({QStringLiteral("dd.MM.yyyy"), QStringLiteral("h:mm:ss AP")});
        const QString path = folder + "/plant.vkt";
        ASSERT_TRUE(GridFile::Save(g, path));
        DatabaseLocation::EnsureCompanion(folder + "/", "plant");
        // The default database, in a window of days that holds neither start.
        Settings::Set("Settings", "Default", path);
        Settings::Set("Dates", "From", DateText::FormatSettingDate(today.addDays(30)));
        Settings::Set("Dates", "To", "7");

        Start();
        ASSERT_EQ(TestEnv::Dialogs().Messages().size(), 1) << TestEnv::Dialogs().LastMessage().toStdString();
        const QString notice = TestEnv::Dialogs().LastMessage();
        EXPECT_TRUE(notice.contains(QStringLiteral("%1 \"%2\"").arg(c.name, c.text))) << notice.toStdString();
        // What it says becomes of the task: the sentence after the list of
        // cells that speaks of date windows and names this kind of cell, or
        // the one that speaks of every task.
        const qsizetype listEnd = notice.indexOf(". ", notice.indexOf("cannot be read ("));
        ASSERT_GT(listEnd, 0) << notice.toStdString();
        QStringList said;
        for (const QString& sentence : notice.mid(listEnd + 2).split(QRegularExpression("[.;] ")))
            if (sentence.contains("date window")) said << sentence;
        if (said.size() > 1) said = said.filter(c.name);
        ASSERT_EQ(said.size(), 1) << notice.toStdString();
        const bool everyWindow = said[0].contains("every date window");
        const bool markedAndAlerted = !said[0].contains("never");
        EXPECT_TRUE(markedAndAlerted ? said[0].contains("marked past due and alerted")
                                     : said[0].contains("never marked past due or alerted"))
            << said[0].toStdString();

        const Grid& tasks = form_->Grid1;
        ASSERT_EQ(tasks.Rows(), 3);
        // The start-up past-due pass, the window of days far ahead, and the
        // alert check for tasks starting tomorrow.
        EXPECT_EQ(tasks.Text(1, Col::Status), markedAndAlerted ? "Past Due" : "Ready");
        EXPECT_EQ(tasks.RowShown(1), everyWindow);
        EXPECT_EQ(tasks.RowShown(2), everyWindow);
        Grid alerted = tasks;
        Alerts::MarkDue(alerted, "1", today);
        EXPECT_EQ(alerted.Text(2, Col::Status), markedAndAlerted ? "Alert" : "Ready");
        // A window that holds both starts shows both.
        form_->DatePicker1->setFocus();
        QTest::keyClick(form_->DatePicker1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(form_->DatePicker1, today.addDays(-1).toString(Qt::ISODate));
        QTest::keyClick(form_->DatePicker1, Qt::Key_Return);
        TestUi::Settle();
        ASSERT_EQ(form_->DatePicker1->date(), today.addDays(-1));
        EXPECT_TRUE(tasks.RowShown(1));
        EXPECT_TRUE(tasks.RowShown(2));
        Stop();
    }
}

}  // namespace
