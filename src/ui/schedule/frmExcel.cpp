/*
 * Lets the user set the path to the Excel program by typing it, browsing for it or finding it
 * automatically, and stores it through ExcelPath. The constructor lays out the widgets and then
 * calls Form_Load, which styles, sizes and centres the window and shows the stored path. Browse
 * and Auto Find only change the text; it is stored only when Apply is pressed.
 */
#include "ui/schedule/frmExcel.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "widgets/Forms.h"
#include "widgets/Skin.h"
#include "model/schedule/ExcelPath.h"

frmExcel::frmExcel() {
    setObjectName(QStringLiteral("frmExcel"));
    setWindowTitle(QStringLiteral("Set Path To Excel"));
    Text1 = new QLineEdit(this);
    Text1->setMinimumWidth(360);
    Command1 = new QPushButton(QStringLiteral("&Browse"), this);
    Command2 = new QPushButton(QStringLiteral("&Apply"), this);
    Command3 = new QPushButton(QStringLiteral("&Close"), this);
    Command4 = new QPushButton(QStringLiteral("&Auto Find"), this);

    auto* path = new QHBoxLayout;
    path->addWidget(Text1, 1);
    path->addWidget(Command1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command4);
    buttons->addStretch();
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Forms::NameByLabel(new QLabel(QStringLiteral("Path To Excel:"), this), Text1));
    layout->addLayout(path);
    layout->addLayout(buttons);

    connect(Command1, &QPushButton::clicked, this, &frmExcel::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmExcel::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmExcel::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmExcel::Command4_Click);
    // Form_Load is called last because it sizes the window to the widgets just laid out and fills
    // Text1.
    Form_Load();
}

void frmExcel::Form_Load() {
    Skin::ApplyCurrent(this);
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The window is centred on the primary screen's free area; with no screen it keeps its
        // position.
        move(area.center() - rect().center());
    }
    Text1->setText(ExcelPath::Stored());
}

QString frmExcel::GetExcelPath() { return ExcelPath::GetExcelPath(); }

void frmExcel::Opendata(const QString& path) { Text1->setText(path); }

void frmExcel::Command1_Click() {
    // An open dialog over programs: the file must exist to be chosen.
    const QString current = Text1->text().trimmed();
    // The dialog opens in the folder of the path typed so far, or in /usr/bin when the box is
    // empty.
    const QString folder = current.isEmpty() ? QStringLiteral("/usr/bin") : QFileInfo(current).absolutePath();
    const QString file =
        Dialogs::Get().OpenFileName(QStringLiteral("Find Excel:"), QStringLiteral("Programs (*)"), folder);
    if (file.isEmpty()) return;
    Opendata(file);
}

void frmExcel::Command2_Click() {
    // A path that cannot be stored is reported, and the box keeps its text either way.
    if (!ExcelPath::Store(Text1->text()))
        MsgBox(Settings::NotSaved(QStringLiteral("The path")), vb::vbCritical, QStringLiteral("Quillon"));
}

void frmExcel::Command3_Click() { close(); }

// The found path is only shown; it is stored only if Apply is pressed afterwards.
void frmExcel::Command4_Click() { Text1->setText(GetExcelPath()); }
