#include "widgets/DropDownList.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLineEdit>

namespace {

class DropDownListReading : public QAccessibleWidget {
public:
    explicit DropDownListReading(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return Box()->currentText();
        return QAccessibleWidget::text(t);
    }
    // The entries are read without opening the list, as Qt's own combo box
    // offers them: the list comes after the box's own parts.
    int childCount() const override { return QAccessibleWidget::childCount() + 1; }
    QAccessibleInterface* child(int index) const override {
        if (index == QAccessibleWidget::childCount()) return QAccessible::queryAccessibleInterface(Box()->view());
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child && child->object() == Box()->view()) return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = Box()->isEditable();
        s.expandable = true;
        s.expanded = Box()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }
    QStringList actionNames() const override { return QStringList{showMenuAction()} << QAccessibleWidget::actionNames(); }
    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction()) QAccessibleWidget::doAction(action);
        else if (Box()->view()->isVisible()) Box()->hidePopup();
        else Box()->showPopup();
    }

private:
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* Reading(const QString& className, QObject* object) {
    if (className == QLatin1String(DropDownList::staticMetaObject.className()))
        if (auto* box = qobject_cast<DropDownList*>(object)) return new DropDownListReading(box);
    return nullptr;
}

}  // namespace

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent) {
    static const bool installed = (QAccessible::installFactory(Reading), true);
    Q_UNUSED(installed);
}

bool DropDownList::event(QEvent* event) {
    const bool done = QComboBox::event(event);
    // The box has its name by the time it shows (its label is made its buddy
    // after the box is made); a text box made while it shows (the box made
    // editable then) is polished as it appears.
    if (event->type() == QEvent::Show || event->type() == QEvent::ChildPolished) NameTextBox();
    return done;
}

void DropDownList::NameTextBox() {
    QLineEdit* edit = lineEdit();
    if (!edit) return;
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(this);
    const QString name = box ? box->text(QAccessible::Name) : QString();
    if (edit->accessibleName() != name) edit->setAccessibleName(name);
}
