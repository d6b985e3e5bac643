/*
 * A dialog for generating more occurrences of the task selected in the task grid: it shows a fixed
 * start date and takes a day interval and an occurrence count from two editable number lists.
 * Picking a list entry, or pressing Generate, sends both texts out unchanged through ValuesChosen.
 * Generate first checks that the database is not busy, that a task row is active and that the
 * texts read as a count and, when needed, an interval. It then minimizes the window and emits
 * GenerateRequested, and the window releases itself only if a receiver has not already destroyed
 * it.
 */
#include "ui/tasks/Form18.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/database/TaskDatabase.h"
#include "widgets/DateField.h"
#include "widgets/DropDownList.h"
#include "platform/Dialogs.h"
#include "widgets/Forms.h"
#include "platform/Help.h"
#include "model/tasks/Recurrence.h"

namespace {

// Builds the texts "1" through "last". For example, Numbers(3) gives "1","2","3", and a last of
// zero or below gives an empty list.
QStringList Numbers(int last) {
    QStringList list;
    list.reserve(last);
    for (int i = 1; i <= last; ++i) list << QString::number(i);
    return list;
}

// An editable number list from 1 to last that starts at "1" and shows up to 20 entries when it
// drops down.
QComboBox* NumberList(QWidget* parent, int last) {
    auto* combo = new DropDownList(parent);
    combo->setEditable(true);
    // Typed text is handed over as it stands; it must never turn into a new
    // list entry.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(Numbers(last));
    combo->setCurrentText(QStringLiteral("1"));
    combo->setMaxVisibleItems(20);
    return combo;
}

}  // namespace

Form18::Form18(TaskDatabase& database) : db_(database) {
    setWindowTitle(QStringLiteral("Auto Generate Selected Task"));

    SkinLabel1 = new QLabel(QStringLiteral("From Date:"), this);
    SkinLabel2 = new QLabel(QStringLiteral("Number Of Days Between Tasks"), this);
    SkinLabel3 = new QLabel(QStringLiteral("Number Of Tasks To Generate"), this);
    DatePicker1 = NewDateField(this);
    DatePicker1->setCalendarPopup(false);
    DatePicker1->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    DatePicker1->setDate(QDate::currentDate());
    // The date field shows today's date but is disabled, so the user cannot change it, and nothing
    // here reads it back.
    DatePicker1->setEnabled(false);
    Combo1 = NumberList(this, Recurrence::kMaxInterval);
    Combo2 = NumberList(this, Recurrence::kMaxCount);
    Forms::NameByLabel(SkinLabel1, DatePicker1);
    Forms::NameByLabel(SkinLabel2, Combo1);
    Forms::NameByLabel(SkinLabel3, Combo2);
    Command1 = new QPushButton(QStringLiteral("&Generate"), this);
    Command2 = new QPushButton(QStringLiteral("&Cancel"), this);
    Command3 = new QPushButton(QStringLiteral("&Help"), this);

    auto* inputs = new QGridLayout;
    inputs->addWidget(SkinLabel1, 0, 0);
    inputs->addWidget(SkinLabel2, 0, 1);
    inputs->addWidget(SkinLabel3, 0, 2);
    inputs->addWidget(DatePicker1, 1, 0);
    inputs->addWidget(Combo1, 1, 1);
    inputs->addWidget(Combo2, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(inputs);
    layout->addLayout(buttons);

    // activated fires only when an entry is picked from the list, not while text is typed. Typed
    // text reaches listeners through CopyTexts in Command1_Click.
    connect(Combo1, &QComboBox::activated, this, &Form18::Combo1_Click);
    connect(Combo2, &QComboBox::activated, this, &Form18::Combo2_Click);
    connect(Command1, &QPushButton::clicked, this, &Form18::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form18::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form18::Command3_Click);

    Forms::Prepare(this);
}

Form18::~Form18() = default;

// Emits the raw texts, interval first and count second, without checking them.
void Form18::CopyTexts() {
    emit ValuesChosen(Combo1->currentText(), Combo2->currentText());
}

void Form18::Combo1_Click() { CopyTexts(); }
void Form18::Combo2_Click() { CopyTexts(); }

void Form18::Release() {
    Forms::Forget(this);
    close();
}

void Form18::Command1_Click() {
    if (db_.Busy()) return;
    // Refused input keeps the window open so the user can correct it.
    const int row = db_.Tasks().ActiveRow();
    if (!db_.Tasks().IsDataRow(row)) {
        MsgBox(QStringLiteral("No Tasks Found"), vb::vbCritical);
        return;
    }
    const std::optional<int> count = Recurrence::ReadCount(Combo2->currentText());
    if (!count) {
        MsgBox(Recurrence::CountRefused(), vb::vbExclamation);
        return;
    }
    // The interval text is checked only when the count read is above zero. A count of zero passes
    // with any interval text.
    if (*count > 0 && !Recurrence::ReadInterval(Combo1->currentText())) {
        MsgBox(Recurrence::IntervalRefused(), vb::vbExclamation);
        return;
    }
    showMinimized();
    CopyTexts();
    // A receiver of GenerateRequested may close or delete this window. The guarded pointer becomes
    // null in that case, and Release is then skipped.
    QPointer<Form18> self(this);
    emit GenerateRequested();
    if (self) self->Release();
}

void Form18::Command2_Click() { Release(); }

void Form18::Command3_Click() {
    Help::Show(Help::Recurrence);
}
