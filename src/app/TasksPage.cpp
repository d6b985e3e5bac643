/*
 * Builds the Tasks page: a splitter with the list bar on the left and, on the right, the
 * date-window bar (a date edit, an editable day-count box and four buttons), a line with the
 * database name and folder, and the task grid view. The page turns the date edit's change into
 * FromChanged, and the count box's activation into DaysChosen only when the box's text differs
 * from accepted_, the count last stored by AcceptDays or CheckDays. Length reads the count as the
 * number its text begins with. The Store methods write the from date and the count text to the
 * "Dates" settings section and report a failed write in a message box.
 */
#include "app/TasksPage.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolBox>
#include <QVBoxLayout>

#include "model/database/DateWindow.h"
#include "platform/DateText.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "widgets/DateField.h"
#include "widgets/DropDownList.h"
#include "widgets/Forms.h"
#include "widgets/GridView.h"

namespace {
// The button is created without a parent; the layout it is added to gives it one. The object name
// lets the widget tree find it by that name.
QPushButton* Button(const char* name, const QString& caption) {
    auto* b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Shared by the three Store methods, so each failed write shows the same exclamation box.
void DateWindowNotSaved() {
    MsgBox(Settings::NotSaved(QStringLiteral("The date window")), vb::vbExclamation, Quillon::kTitle);
}
}  // namespace

// Widgets are created with no parent or with this page, and the layouts and splitter reparent them
// under the page, so Qt deletes them with it.
TasksPage::TasksPage(Grid& tasks, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    auto* split = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(split);
    listBar_ = new QToolBox;
    listBar_->setObjectName(QStringLiteral("Listbar1"));
    listBar_->setMinimumWidth(150);
    split->addWidget(listBar_);

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    from_ = NewDateField();
    from_->setDate(QDate::currentDate());
    from_->setObjectName(QStringLiteral("DatePicker1"));
    bar->addWidget(Forms::NameByLabel(new QLabel(QStringLiteral("From Date:")), from_));
    bar->addWidget(from_);
    days_ = new DropDownList;
    days_->setObjectName(QStringLiteral("Combo3"));
    days_->setEditable(true);
    // NoInsert keeps typed text out of the list, so the list stays the one FillDayList builds.
    days_->setInsertPolicy(QComboBox::NoInsert);
    // The box starts at "7", the same text as accepted_'s first value, so an activation before any
    // change emits nothing.
    days_->setEditText(QStringLiteral("7"));
    days_->setMinimumWidth(70);
    bar->addWidget(Forms::NameByLabel(new QLabel(QStringLiteral("# Days")), days_));
    bar->addWidget(days_);
    refresh_ = Button("Command1", QStringLiteral("&Refresh"));
    today_ = Button("Command6", QStringLiteral("&Today"));
    viewAll_ = Button("Command7", QStringLiteral("&View All"));
    clearAlerts_ = Button("Command5", QStringLiteral("&Clear Alerts"));
    for (auto* b : {refresh_, today_, viewAll_, clearAlerts_}) bar->addWidget(b);
    bar->addStretch(1);
    rightLayout->addLayout(bar);
    auto* where = new QHBoxLayout;
    where->addWidget(new QLabel(QStringLiteral("Database:")));
    name_ = new QLabel;
    name_->setObjectName(QStringLiteral("Label7"));
    name_->setStyleSheet(QStringLiteral("font-weight: bold"));
    where->addWidget(name_);
    folder_ = new QLabel;
    folder_->setObjectName(QStringLiteral("lblpath"));
    Forms::ShowSelectable(folder_, QString());
    // A long path must not make the window wider than the screen.
    folder_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    folder_->setMinimumWidth(40);
    where->addWidget(folder_, 1);
    rightLayout->addLayout(where);
    view_ = new GridView(&tasks);
    view_->setObjectName(QStringLiteral("Grid1"));
    rightLayout->addWidget(view_, 1);
    split->addWidget(right);
    // Stretch factor 1 on the right pane makes extra width go to the grid side rather than the
    // list bar.
    split->setStretchFactor(1, 1);

    connect(from_, &QDateEdit::dateChanged, this, &TasksPage::FromChanged);
    // The box also reports an activation when it merely loses the focus;
    // only a count the user changed re-runs the date window.
    connect(days_, &QComboBox::activated, this, [this] {
        // For example, with accepted_ "7", an activation showing "7" emits nothing and one showing
        // "30" emits DaysChosen. accepted_ changes only through AcceptDays or CheckDays.
        if (days_->currentText() != accepted_) emit DaysChosen();
    });
}

QDate TasksPage::From() const { return from_->date(); }

void TasksPage::SetFrom(const QDate& date) {
    // The blocker holds back dateChanged until the end of this scope, so no FromChanged follows a
    // date set from code.
    QSignalBlocker block(from_);
    from_->setDate(date);
}

// The box's current text is read, not accepted_.
double TasksPage::Length() const { return DateWindow::LeadingNumber(days_->currentText()); }

void TasksPage::FillDayList() {
    // The text is saved first because clear() on an editable combo box also empties its edit text.
    const QString text = days_->currentText();
    // With signals blocked, rebuilding the list emits no index or text change.
    QSignalBlocker block(days_);
    QStringList days;
    days.reserve(365);
    for (int i = 1; i <= 365; ++i) days << QString::number(i);
    days_->clear();
    days_->addItems(days);
    days_->setEditText(text);
}

void TasksPage::AcceptDays() { accepted_ = days_->currentText(); }

bool TasksPage::CheckDays() {
    // Judged as the window reads it, by the number the text begins with:
    // a text the window would read as no days at all is refused.
    if (DateWindow::NumberAtStart(days_->currentText())) {
        AcceptDays();
        return true;
    }
    MsgBox(QStringLiteral("\"%1\" is not a number of days. Enter a number such as 7 or 30.").arg(days_->currentText()),
           vb::vbExclamation, Quillon::kTitle);
    // The refused text is replaced by the last accepted count, so the box never keeps a count the
    // window would not use.
    days_->setEditText(accepted_);
    return false;
}

void TasksPage::StoreWindow() {
    // With ||, a failed "From" write skips the "To" write, so at most one message is shown.
    if (!Settings::Set(QStringLiteral("Dates"), QStringLiteral("From"), DateText::FormatSettingDate(from_->date())) ||
        !Settings::Set(QStringLiteral("Dates"), QStringLiteral("To"), days_->currentText()))
        DateWindowNotSaved();
}

void TasksPage::StoreFrom() {
    if (!Settings::Set(QStringLiteral("Dates"), QStringLiteral("From"), DateText::FormatSettingDate(from_->date())))
        DateWindowNotSaved();
}

void TasksPage::StoreDays() {
    if (!Settings::Set(QStringLiteral("Dates"), QStringLiteral("To"), days_->currentText())) DateWindowNotSaved();
}
