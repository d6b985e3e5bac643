// What a screen reader reads: every control a user reaches by Tab or the
// mouse, in every window, has a name (its label, its heading or page, its
// tool tip), never merely the value it holds, and the role of its kind;
// every window is read as a window.
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <tuple>

#include "app/Form5.h"
#include "app/Form7.h"
#include "support/Keyboard.h"
#include "support/MainWindow.h"
#include "support/Ui.h"
#include "ui/alerts/Form10.h"
#include "ui/alerts/Form20.h"
#include "ui/alerts/Form21.h"
#include "ui/alerts/Form24.h"
#include "ui/alerts/MainMail.h"
#include "ui/alerts/frmaddress.h"
#include "ui/lists/ListWindows.h"
#include "ui/schedule/Form19.h"
#include "ui/schedule/frmExcel.h"
#include "ui/tasks/Form11.h"
#include "ui/tasks/Form18.h"
#include "ui/tasks/Form6.h"
#include "ui/tasks/OneFieldEditors.h"
#include "ui/tasks/frmcost.h"
#include "ui/utilities/BackupWindows.h"
#include "ui/utilities/Form8.h"
#include "ui/utilities/frmpref.h"
#include "widgets/Forms.h"
#include "widgets/GridPrint.h"
#include "widgets/GridView.h"

namespace {

class AccessibleNames : public MainWindowTest {};

// The role each kind of control keeps; the first kind a control is of counts.
const std::pair<const char*, QAccessible::Role> kRoles[] = {
    {"QLineEdit", QAccessible::EditableText},    {"QPlainTextEdit", QAccessible::EditableText},
    {"QTextEdit", QAccessible::EditableText},    {"QComboBox", QAccessible::ComboBox},
    {"QAbstractSpinBox", QAccessible::SpinBox},  {"QCheckBox", QAccessible::CheckBox},
    {"QRadioButton", QAccessible::RadioButton},  {"QAbstractButton", QAccessible::Button},
    {"QTabBar", QAccessible::PageTabList},       {"QTableView", QAccessible::Table},
    {"QTreeView", QAccessible::Tree},            {"QListView", QAccessible::List},
};

// A control inside another (the text of a date field or of an editable
// list) is read as part of that control.
bool PartOfAnother(const QWidget* w) {
    for (const QWidget* up = w->parentWidget(); up && !up->isWindow(); up = up->parentWidget())
        if (up->inherits("QComboBox") || up->inherits("QAbstractSpinBox")) return true;
    return false;
}

// The text box of an editable list, as a screen reader finds it among the
// list's parts.
QAccessibleInterface* TextBoxOf(QAccessibleInterface* list) {
    for (int i = 0; list && i < list->childCount(); ++i)
        if (QAccessibleInterface* part = list->child(i); part && part->role() == QAccessible::EditableText) return part;
    return nullptr;
}

// Adds to `offenders` what is wrong with each control the window shows now;
// `seen` keeps a control from being told twice.
void CheckShown(QWidget* window, std::set<QWidget*>& seen, QStringList& offenders) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // A control that hands its focus to another is read as that one.
        if (w->window() != window || w->focusPolicy() == Qt::NoFocus || !w->isVisible() || w->focusProxy() ||
            PartOfAnother(w) || !seen.insert(w).second)
            continue;
        QAccessibleInterface* said = QAccessible::queryAccessibleInterface(w);
        const QPoint at = w->mapTo(window, QPoint(0, 0));
        const QString where = QStringLiteral("%1 %2 (%3 at %4,%5)")
                                  .arg(window->metaObject()->className(), w->objectName(), w->metaObject()->className())
                                  .arg(at.x())
                                  .arg(at.y());
        if (!said) {
            offenders << where + ": not accessible";
            continue;
        }
        const QString name = said->text(QAccessible::Name).trimmed();
        // A label the user may select text in is read by its text: one that
        // takes the focus with none is a stop where nothing is said.
        if (w->inherits("QLabel")) {
            if (name.isEmpty()) offenders << where + ": no name";
            continue;
        }
        // What an editable field or a list box holds.
        QString value;
        if (auto* box = qobject_cast<QComboBox*>(w)) value = box->currentText();
        if (auto* box = qobject_cast<QLineEdit*>(w)) value = box->text();
        if (auto* box = qobject_cast<QAbstractSpinBox*>(w)) value = box->text();
        if (name.isEmpty()) offenders << where + ": no name";
        else if (!value.isEmpty() && name == value.trimmed()) offenders << where + ": named by its value \"" + name + "\"";
        for (const auto& [kind, role] : kRoles)
            if (w->inherits(kind)) {
                if (said->role() != role)
                    offenders << where + QStringLiteral(": role %1, not that of a %2").arg(said->role()).arg(kind);
                break;
            }
        // Typing in an editable list goes into its text box, which is read
        // as the list is.
        if (auto* list = qobject_cast<QComboBox*>(w); list && list->lineEdit()) {
            QAccessibleInterface* box = TextBoxOf(said);
            const QString boxName = box ? box->text(QAccessible::Name).trimmed() : QString();
            if (boxName != name) offenders << where + ": its text box is read as \"" + boxName + "\"";
        }
        // A toolbar button that shows only its picture is read by the tip
        // the pointer shows, not by a key of the program's.
        if (auto* button = qobject_cast<QToolButton*>(w);
            button && button->defaultAction() && qobject_cast<QToolBar*>(w->parentWidget()) &&
            button->toolButtonStyle() == Qt::ToolButtonIconOnly) {
            const QString tip = button->defaultAction()->toolTip();
            if (name != tip) offenders << where + ": read as \"" + name + "\", not by its tip \"" + tip + "\"";
        }
    }
}

// Every page of the window's page tabs and list bars is turned to in turn,
// and the page it showed is turned back to (a list bar lies on a page).
template <class Pages>
void CheckPages(QWidget* window, std::set<QWidget*>& seen, QStringList& offenders) {
    for (auto* pages : window->findChildren<Pages*>()) {
        const int shown = pages->currentIndex();
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            CheckShown(window, seen, offenders);
        }
        pages->setCurrentIndex(shown);
    }
}

void CheckWindow(QWidget* window, std::set<QWidget*>& seen, QStringList& offenders) {
    QAccessibleInterface* said = QAccessible::queryAccessibleInterface(window);
    const QAccessible::Role role = said ? said->role() : QAccessible::NoRole;
    if (role != QAccessible::Window && role != QAccessible::Dialog)
        offenders << QStringLiteral("%1: read as role %2, not as a window")
                         .arg(window->metaObject()->className())
                         .arg(role);
    CheckShown(window, seen, offenders);
    CheckPages<QTabWidget>(window, seen, offenders);
    CheckPages<QToolBox>(window, seen, offenders);
}

template <class W, class... Db>
std::function<QWidget*()> Opens(Db&... db) {
    return [&db...] { return Forms::Show<W>(db...); };
}

QString NameOf(QWidget* w) {
    QAccessibleInterface* said = QAccessible::queryAccessibleInterface(w);
    return said ? said->text(QAccessible::Name) : QString();
}

TEST_F(AccessibleNames, EveryControlOfEveryWindowIsNamedAndKeepsItsRole) {
    Start();
    QStringList offenders;
    std::set<QWidget*> seen;
    // As it first opens, with no database yet, and with one.
    CheckWindow(form_, seen, offenders);
    NewDatabase();
    AddTask("ID-1", QDate::currentDate());
    TaskDatabase& db = form_->Database;
    CheckWindow(form_, seen, offenders);
    const std::function<QWidget*()> windows[] = {
        Opens<Form6>(db), Opens<frmcost>(), Opens<Form18>(db), Opens<Form11>(db), Opens<frme2>(db),
        Opens<Form12>(db), Opens<Form16>(db), Opens<Form13>(db), Opens<Form14>(db), Opens<Form15>(db),
        Opens<Form2>(db), Opens<Form3>(db), Opens<Form4>(db), Opens<frmequip>(db), Opens<frmemployee>(db),
        Opens<frmemployee2>(db), Opens<frmemployee4>(db), Opens<Form5>(db), Opens<Form7>(db), Opens<Form8>(),
        Opens<frmpref>(), Opens<Form19>(), Opens<frmExcel>(), Opens<Form10>(), Opens<Form20>(), Opens<Form21>(),
        Opens<Form24>(), Opens<MainMail>(), Opens<frmaddress>(), Opens<Form23>(), Opens<frmZip>(), Opens<Form22>(),
        [&] { return GridPrint::ShowPreview(form_->Grid1, GridPrint::PageSetup(), 100); },
    };
    for (const auto& open : windows) {
        QWidget* window = open();
        TestUi::Settle();
        CheckWindow(window, seen, offenders);
        window->close();
        TestUi::Settle();
    }
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join('\n').toStdString();
}

TEST_F(AccessibleNames, ControlsAreNamedByTheirOwnLabelsHeadingsAndTips) {
    Start();
    NewDatabase();
    AddTask("ID-1", QDate::currentDate());
    TaskDatabase& db = form_->Database;
    Form6* editor = Forms::Show<Form6>(db);
    Form18* generate = Forms::Show<Form18>(db);
    MainMail* mail = Forms::Show<MainMail>();
    const std::pair<QWidget*, QString> named[] = {
        {form_->Combo3, "# Days"},
        {form_->DatePicker1, "From Date:"},
        {form_->Grid1View, "Tasks"},
        {form_->Listbar1->findChild<QListWidget*>("Status"), "Status"},
        {editor->Combo2, "Status"},
        {editor->DatePicker4, "Scheduled Start Time"},
        {editor->Grid2View, "Materials"},
        {generate->Combo2, "Number Of Tasks To Generate"},
        {mail->Command1, "Address Book"},
    };
    for (const auto& [control, name] : named) {
        ASSERT_NE(control, nullptr) << name.toStdString();
        EXPECT_EQ(NameOf(control), name) << control->objectName().toStdString();
    }
    // Named by its label, the box still reads out the count it holds, and
    // its entries without the list being opened.
    QAccessibleInterface* days = QAccessible::queryAccessibleInterface(form_->Combo3);
    EXPECT_EQ(days->text(QAccessible::Value), form_->Combo3->currentText());
    QAccessibleInterface* list = days->child(days->childCount() - 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->childCount(), 365);

    // Tabbed to, a toolbar button is read by its tip, and an editable list
    // by its label down to the text box the typing goes into.
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_));
    for (const auto& [key, tip] : {std::pair{"Add", "Create New Database"}, std::pair{"Edit", "Change Skin"},
                                   std::pair{"Column", "Select Visible Columns"}}) {
        QWidget* button = nullptr;
        for (QAction* a : form_->Toolbar1->actions())
            if (a->data() == key) button = form_->Toolbar1->widgetForAction(a);
        ASSERT_TRUE(button && TestKeys::TabTo(button)) << key;
        EXPECT_EQ(NameOf(TestKeys::Focused()), QString(tip));
    }
    const std::tuple<QWidget*, QComboBox*, QString> lists[] = {
        {form_, form_->Combo3, "# Days"},
        {editor, editor->Combo2, "Status"},
        {editor, editor->Combo3, "Number of Days Between Task"},
        {generate, generate->Combo1, "Number Of Days Between Tasks"},
        {generate, generate->Combo2, "Number Of Tasks To Generate"},
    };
    for (const auto& [window, list, label] : lists) {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ASSERT_TRUE(TestKeys::TabTo(list)) << label.toStdString();
        QAccessibleInterface* box = TextBoxOf(QAccessible::queryAccessibleInterface(TestKeys::Focused()));
        ASSERT_NE(box, nullptr) << label.toStdString();
        EXPECT_TRUE(box->state().focused) << label.toStdString();
        EXPECT_EQ(box->text(QAccessible::Name), label);
    }
}

}  // namespace
