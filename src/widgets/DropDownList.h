#pragma once
// A drop-down list (combo box) that a screen reader reads by its label.
// Qt's own reading of a combo box on Linux gives the text it holds as its
// name, so the "# Days" box would be read as "7" and the count boxes as
// "1", whatever their labels say. This one is named as every other
// control is (its label, the buddy, or the name given to it) and holds its
// text as its value; it is still read as a combo box, its list opens from
// the reader, and everything else is the plain combo box's. The text box
// of an editable one, where the typing goes, is read by the same name.

#include <QComboBox>

class DropDownList : public QComboBox {
    Q_OBJECT
public:
    explicit DropDownList(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void NameTextBox();
};
