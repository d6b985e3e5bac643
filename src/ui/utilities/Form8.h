#pragma once
// The About box: a dialog like the program's others, so a screen reader
// reads it as a window, not as a pane.

#include <QDialog>

class QLabel;
class QPushButton;

class Form8 : public QDialog {
    Q_OBJECT
public:
    explicit Form8(QWidget* parent = nullptr);
    void Command1_Click();   // "&Close"
    void Command2_Click();   // the web page
    QLabel* SkinLabel1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
};
