/*
 * Small editor windows that each set one or two cells of the active task row in the task grid.
 * ListFieldEditor fills a single-selection list from one section of the list file and, on Apply,
 * writes the chosen name into its column. DateFieldEditor presets a date picker, and a time picker
 * when its setup names a time column, from that row and writes both back as text. Both Apply
 * handlers find the row through TargetRow, fit the written columns and then save through
 * DatabaseNotices. The six subclasses only choose the caption, the section or columns, whether
 * Apply closes the window, and how Release forgets and closes their instance.
 */
#include "ui/tasks/OneFieldEditors.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "model/database/DatabaseNotices.h"
#include "model/database/TaskColumns.h"
#include "model/database/TaskDatabase.h"
#include "model/lists/ListFile.h"
#include "widgets/DateField.h"
#include "platform/DateText.h"
#include "widgets/Forms.h"

namespace {

// The row Apply writes: the active task row, or -1 when the header row (or
// nothing) is active, or while a long pass is working on the grid.
int TargetRow(const TaskDatabase& db) {
    // This is checked first: while a long pass runs on the grid, Apply writes nothing, even when a
    // data row is active.
    if (db.Busy()) return -1;
    const int row = db.Tasks().ActiveRow();
    return db.Tasks().IsDataRow(row) ? row : -1;
}

// The stretch takes all the space on the left, so the two buttons sit at the window's right edge.
QHBoxLayout* ButtonRow(QPushButton* apply, QPushButton* close) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(apply);
    row->addWidget(close);
    return row;
}

// Releases the window's single instance and closes it (it is deleted once
// closed), so the next opening loads it afresh.
template <class T>
void ReleaseWindow(T* window) {
    Forms::Forget(window);
    window->close();
}

}  // namespace

// ---------------------------------------------------------------------------

ListFieldEditor::ListFieldEditor(TaskDatabase& database, const Setup& setup) : db_(database), setup_(setup) {
    setWindowTitle(setup.caption);
    List1 = new QListWidget(this);
    // The list has no label: the window's caption says what it lists.
    Forms::NameBy(List1, setup.caption);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setSortingEnabled(false);
    Command3 = new QPushButton(QStringLiteral("&Apply"), this);
    Command4 = new QPushButton(QStringLiteral("&Close"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List1);
    layout->addLayout(ButtonRow(Command3, Command4));
    connect(Command3, &QPushButton::clicked, this, &ListFieldEditor::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &ListFieldEditor::Command4_Click);
    Forms::Prepare(this);
    ReadReg();
}

void ListFieldEditor::ReadReg() {
    // The names come from the list file at the database's list path, in the order Names returns
    // them; the list itself does no sorting.
    List1->addItems(ListFile(db_.ListFilePath()).Names(setup_.section));
}

void ListFieldEditor::Command3_Click() {
    const int row = TargetRow(db_);
    if (row < 0) return;
    Grid& grid = db_.Tasks();
    // Single selection means at most one item matches. With none selected no cell changes, yet the
    // column is still fitted and the database saved.
    for (int i = 0; i < List1->count(); ++i) {
        QListWidgetItem* item = List1->item(i);
        if (item->isSelected()) grid.SetText(row, setup_.column, item->text());
    }
    grid.AutoFit(setup_.column);
    DatabaseNotices::Save(db_);
    // Only the Equipment editor sets closesAfterApply; the other two list editors stay open for
    // another pick.
    if (setup_.closesAfterApply) Release();
}

void ListFieldEditor::Command4_Click() { Release(); }

// ---------------------------------------------------------------------------

DateFieldEditor::DateFieldEditor(TaskDatabase& database, const Setup& setup) : db_(database), setup_(setup) {
    setWindowTitle(setup.caption);
    Label1 = new QLabel(setup.dateLabel, this);
    DatePicker1 = NewDateField(this);
    // The picker's value is kept as written: no local-time rule may move it.
    DatePicker1->setTimeSpec(Qt::UTC);
    auto* form = new QFormLayout;
    form->addRow(Forms::NameByLabel(Label1, DatePicker1), DatePicker1);
    // A negative time column, as Form13 gives, leaves Label2 and DatePicker2 uncreated; Preset and
    // Apply test DatePicker2 for that case.
    if (setup.timeColumn >= 0) {
        Label2 = new QLabel(setup.timeLabel, this);
        DatePicker2 = NewTimeField(this);
        form->addRow(Forms::NameByLabel(Label2, DatePicker2), DatePicker2);
    }
    Command1 = new QPushButton(QStringLiteral("&Apply"), this);
    Command2 = new QPushButton(QStringLiteral("&Close"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ButtonRow(Command1, Command2));
    connect(Command1, &QPushButton::clicked, this, &DateFieldEditor::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &DateFieldEditor::Command2_Click);
    Preset();
    Forms::Prepare(this);
}

// The pickers open on the active task's value, or on today when it has none.
void DateFieldEditor::Preset() {
    // The defaults are today's local date at midnight, tagged UTC, and the current time cut to
    // minutes, so at 14:37:52 the time picker shows 14:37.
    const QDateTime now = QDateTime::currentDateTime();
    QDateTime date(now.date(), QTime(0, 0), Qt::UTC);
    QTime time(now.time().hour(), now.time().minute());
    const Grid& grid = db_.Tasks();
    const int row = grid.ActiveRow();
    if (grid.IsDataRow(row)) {
        // A parsed cell is re-tagged UTC with its date and time unchanged, so the picker shows the
        // written value. A cell that fails to parse keeps today.
        if (const auto d = DateText::ParseDateTime(grid.Text(row, setup_.dateColumn)))
            date = QDateTime(d->date(), d->time(), Qt::UTC);
        if (setup_.timeColumn >= 0)
            if (const auto t = DateText::ParseTime(grid.Text(row, setup_.timeColumn))) time = *t;
    }
    DatePicker1->setDateTime(date);
    if (DatePicker2) DatePicker2->setTime(time);
}

void DateFieldEditor::Command1_Click() {
    const int row = TargetRow(db_);
    if (row < 0) return;
    Grid& grid = db_.Tasks();
    // The picked value is rebuilt with UTC tagging before formatting, so FormatGeneral receives
    // the date and time exactly as the picker shows them.
    const QDateTime picked = DatePicker1->dateTime();
    grid.SetText(row, setup_.dateColumn,
                 DateText::FormatGeneral(QDateTime(picked.date(), picked.time(), Qt::UTC)));
    // The time goes to its own column. Each written column is then fitted, and one save covers
    // both.
    if (DatePicker2) grid.SetText(row, setup_.timeColumn, DateText::FormatTime(DatePicker2->time()));
    grid.AutoFit(setup_.dateColumn);
    if (DatePicker2) grid.AutoFit(setup_.timeColumn);
    DatabaseNotices::Save(db_);
}

void DateFieldEditor::Command2_Click() { Release(); }

// ---------------------------------------------------------------------------

frme2::frme2(TaskDatabase& database)
    : ListFieldEditor(database, {QStringLiteral("Equipment"), ListSection::Equipment, Col::Equipment, true}) {}
void frme2::Release() { ReleaseWindow(this); }

Form12::Form12(TaskDatabase& database)
    : ListFieldEditor(database, {QStringLiteral("Assign To"), ListSection::Employees, Col::AssignedTo, false}) {}
void Form12::Release() { ReleaseWindow(this); }

Form16::Form16(TaskDatabase& database)
    : ListFieldEditor(database, {QStringLiteral("Type"), ListSection::Types, Col::Type, false}) {
    // A double-click applies at once, writing the selected item through the same handler as the
    // Apply button.
    connect(List1, &QListWidget::itemDoubleClicked, this, &Form16::List1_DblClick);
}
void Form16::List1_DblClick() { Command3_Click(); }
void Form16::Release() { ReleaseWindow(this); }

// Request Date has no time part: the -1 time column leaves out the time picker.
Form13::Form13(TaskDatabase& database)
    : DateFieldEditor(database, {QStringLiteral("Request Date"), QStringLiteral("Request Date"), Col::RequestDate, QString(), -1}) {}
void Form13::Release() { ReleaseWindow(this); }

// The start and end editors each pair a date column with a separate time column.
Form14::Form14(TaskDatabase& database)
    : DateFieldEditor(database, {QStringLiteral("Scheduled Start"), QStringLiteral("Scheduled Start Date"), Col::ScheduledStart,
                       QStringLiteral("Scheduled Start Time"), Col::StartTime}) {}
void Form14::Release() { ReleaseWindow(this); }

Form15::Form15(TaskDatabase& database)
    : DateFieldEditor(database, {QStringLiteral("Scheduled End"), QStringLiteral("Scheduled End Date"), Col::ScheduledEnd,
                       QStringLiteral("Scheduled End Time"), Col::EndTime}) {}
void Form15::Release() { ReleaseWindow(this); }
