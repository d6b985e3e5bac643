/*
 * Keeps a list of email addresses in the current user's registry and hands a chosen one back to
 * the window's user. The constructor builds the list and buttons, then fills the list from kKey
 * through GetList. Add and Remove change the list and then rewrite all of it with SaveList. Apply
 * emits AddressApplied for the selected address and closes the window.
 */
#include "ui/alerts/frmaddress.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "widgets/Forms.h"
#include "platform/Dialogs.h"
#include "platform/Help.h"
#include "platform/Registry.h"

namespace {
// Every address is stored under this one key: a value Count, then one value Item0, Item1, and so
// on for each entry.
const QString kKey = QStringLiteral("Software\\Quillon\\Email");
// kApp and kList are passed to GetList and SaveList, but neither reads them.
const QString kApp = QStringLiteral("MyApp");
const QString kList = QStringLiteral("MyList");
}

frmaddress::frmaddress() {
    setObjectName(QStringLiteral("frmaddress"));
    setWindowTitle(QStringLiteral("Quillon Address Book"));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list has no label: the window's caption says what it holds.
    Forms::NameBy(List1, windowTitle());
    Command6 = new QPushButton(this);
    Command6->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    Command6->setToolTip(QStringLiteral("Help"));
    // The help button shows only an icon, so its tooltip also serves as its accessible name.
    Forms::NameBy(Command6, Command6->toolTip());
    Command5 = new QPushButton(QStringLiteral("&Add"), this);
    Command3 = new QPushButton(QStringLiteral("&Remove"), this);
    Command2 = new QPushButton(QStringLiteral("&Close"), this);
    Command1 = new QPushButton(QStringLiteral("&Apply"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command6);
    buttons->addWidget(Command5);
    buttons->addWidget(Command3);
    buttons->addStretch();
    buttons->addWidget(Command2);
    buttons->addWidget(Command1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List1, 1);
    layout->addLayout(buttons);
    Forms::KeepTabOrder(this, {List1, Command6, Command5, Command3, Command2, Command1});
    connect(Command5, &QPushButton::clicked, this, &frmaddress::Command5_Click);
    connect(Command3, &QPushButton::clicked, this, &frmaddress::Command3_Click);
    connect(Command1, &QPushButton::clicked, this, &frmaddress::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmaddress::Command2_Click);
    connect(Command6, &QPushButton::clicked, this, &frmaddress::Command6_Click);
    // Enter in a box clicks nothing, as the user expects of these windows.
    for (QPushButton* b : {Command1, Command2, Command3, Command5, Command6}) b->setAutoDefault(false);
    Forms::Prepare(this, QSize(340, 300));
    GetList(kApp, kList, List1);
}

// Replaces the list's contents with the stored entries. A missing or non-numeric Count leaves the
// list empty, and a negative one reads nothing. With Count 3, values Item0 to Item2 are added in
// that order.
void frmaddress::GetList(const QString&, const QString&, QListWidget* list) {
    list->clear();
    bool ok = false;
    const int n = basRegistry::GetRegValue(basRegistry::HKEY_CURRENT_USER, kKey, QStringLiteral("Count")).toInt(&ok);
    if (!ok) return;
    // A damaged count never makes the window list millions of empty lines.
    for (int i = 0; i < std::min(n, 32767); ++i)
        list->addItem(basRegistry::GetRegValue(basRegistry::HKEY_CURRENT_USER, kKey,
                                               QStringLiteral("Item%1").arg(i))
                          .toString());
}

// Writes Count first, then each entry as Item<i>, and reads each value back to check it. Any
// mismatch, or a count that reads back wrong, gives one error message and returns false. Items
// left from a longer earlier list stay in the key, but GetList reads no further than Count.
bool frmaddress::SaveList(const QString&, const QString&, QListWidget* list) {
    const int n = list->count();
    basRegistry::SetRegValue(basRegistry::HKEY_CURRENT_USER, kKey, QStringLiteral("Count"), QString::number(n));
    bool saved = true;
    for (int i = 0; i < n; ++i) {
        const QString name = QStringLiteral("Item%1").arg(i);
        const QString text = list->item(i)->text();
        basRegistry::SetRegValue(basRegistry::HKEY_CURRENT_USER, kKey, name, text);
        if (basRegistry::GetRegValue(basRegistry::HKEY_CURRENT_USER, kKey, name).toString() != text.trimmed())
            saved = false;
    }
    if (basRegistry::GetRegValue(basRegistry::HKEY_CURRENT_USER, kKey, QStringLiteral("Count")).toInt() != n)
        saved = false;
    if (!saved) MsgBox(Settings::NotSaved(QStringLiteral("The address book")), vb::vbCritical);
    return saved;
}

void frmaddress::Command5_Click() {
    // Any answer is taken as typed: Send checks an address when it is used.
    const QString answer = Dialogs::Get()
                               .InputBox(QStringLiteral("Enter An Email Address"), QStringLiteral("Quillon "), QString())
                               .value_or(QString());
    // A cancelled box yields an empty string through value_or, so cancelling and an empty answer
    // both add nothing.
    if (answer.isEmpty()) return;
    List1->addItem(answer);
    SaveList(kApp, kList, List1);
}

void frmaddress::Command3_Click() {
    // The loop walks from the end, so taking an item out does not shift the rows still to be
    // checked.
    for (int i = List1->count() - 1; i >= 0; --i)
        if (List1->item(i)->isSelected()) delete List1->takeItem(i);
    SaveList(kApp, kList, List1);
}

void frmaddress::Command1_Click() {
    // With single selection, at most one address is emitted. The window closes even when nothing
    // is selected.
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->isSelected()) emit AddressApplied(List1->item(i)->text());
    close();
}

void frmaddress::Command2_Click() { close(); }

void frmaddress::Command6_Click() { Help::Show(Help::RestoreAndAddressBook); }
