/*
 * Builds a two-page mail window: Send Mail for composing, and Setup for the SMTP server, port,
 * user and password. On construction it loads the server and sender settings from a registry key,
 * and SaveSet writes them back when the user asks. btnSend_Click checks the sender and recipient,
 * builds a sender and a message, and hands both to MailDelivery to send in the background. While
 * that runs, sending_ and the disabled Send button and menu item block a second send, and Finish
 * restores them when the delivery callback reports its result. Attachments, the address book and
 * help go through a file dialog, a signal and the Help module.
 */
#include "ui/alerts/MainMail.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "model/alerts/AlertMail.h"
#include "platform/Dialogs.h"
#include "platform/Help.h"
#include "platform/Mailer.h"
#include "widgets/Forms.h"
#include "widgets/Skin.h"

namespace {
// GetValues opens this key and SaveSet creates it, both under kRoot, so the two must name the same
// key or saved settings are never read back.
const QString kKey = QStringLiteral("Software\\Quillon\\SetEmail");
const QString kRoot = QStringLiteral("HKEY_CURRENT_USER");

// The box is owned by `parent`, and its object name is read as Latin-1, so names passed here
// should be plain ASCII.
QLineEdit* Box(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}
}

MainMail::MainMail() {
    setObjectName(QStringLiteral("MainMail"));
    setWindowTitle(QStringLiteral("Send Email "));

    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu(QStringLiteral("&File"));
    mnumail = file->addAction(QStringLiteral("Send Mail"));
    mnuaddress = file->addAction(QStringLiteral("Address Book"));
    file->addSeparator();
    mnuclose = file->addAction(QStringLiteral("Close"));
    QMenu* help = menu->addMenu(QStringLiteral("&Help"));
    mnuehlp = help->addAction(QStringLiteral("Email Help"));
    mnusethlp = help->addAction(QStringLiteral("Setup Help"));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));

    // Page "Send Mail".
    auto* send = new QWidget;
    txtFromName = Box(send, "txtFromName");
    txtFrom = Box(send, "txtFrom");
    txtTo = Box(send, "txtTo");
    txtReplyTo = Box(send, "txtReplyTo");
    txtSubject = Box(send, "txtSubject");
    txtMsg = new QPlainTextEdit(send);
    txtMsg->setObjectName(QStringLiteral("txtMsg"));
    txtMsg->setTabChangesFocus(true);
    // The whole text of this box becomes a single attachment in btnSend_Click, so it holds one
    // path, not a list.
    txtAttachments = Box(send, "txtAttachments");
    btnAddAttach = new QPushButton(QStringLiteral("Attach"), send);
    btnClearAttach = new QPushButton(QStringLiteral("Clear"), send);
    // The button shows only an icon, so NameBy gives it an accessible name taken from its tooltip.
    Command1 = new QPushButton(send);
    Command1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    Command1->setToolTip(QStringLiteral("Address Book"));
    Forms::NameBy(Command1, Command1->toolTip());
    btnSend = new QPushButton(QStringLiteral("&Send"), send);
    btnExit = new QPushButton(QStringLiteral("&Close"), send);
    Check2 = new QCheckBox(QStringLiteral("Request Receipt"), send);
    Command2 = new QPushButton(QStringLiteral("&Save Settings"), send);
    Label5 = new QLabel(send);
    Label5->setObjectName(QStringLiteral("Label5"));
    lblReason = new QLabel(send);
    lblReason->setObjectName(QStringLiteral("lblReason"));
    lblReason->setWordWrap(true);
    // The reason label starts empty; Finish fills it only when a send reports 0 with a reason.
    Forms::ShowSelectable(lblReason, QString());

    auto* grid = new QGridLayout(send);
    // Each box is named by its label, which is also its buddy, so a screen
    // reader reads "To Email:" rather than an unnamed text field.
    const auto label = [send](const QString& text, QWidget* box) {
        auto* l = new QLabel(text, send);
        l->setBuddy(box);
        return l;
    };
    int row = 0;
    grid->addWidget(label(QStringLiteral("From Name:"), txtFromName), row, 0);
    grid->addWidget(txtFromName, row++, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("From Email:"), txtFrom), row, 0);
    grid->addWidget(txtFrom, row++, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("To Email:"), txtTo), row, 0);
    // The To box spans two columns so the address-book button fits in column 3 beside it; every
    // other box spans three.
    grid->addWidget(txtTo, row, 1, 1, 2);
    grid->addWidget(Command1, row++, 3);
    grid->addWidget(label(QStringLiteral("Reply-To:"), txtReplyTo), row, 0);
    grid->addWidget(txtReplyTo, row++, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("Subject:"), txtSubject), row, 0);
    grid->addWidget(txtSubject, row++, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("Message Body:"), txtMsg), row, 0, Qt::AlignTop);
    grid->addWidget(txtMsg, row++, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("Attachments:"), txtAttachments), row, 0);
    grid->addWidget(txtAttachments, row, 1);
    grid->addWidget(btnAddAttach, row, 2);
    grid->addWidget(btnClearAttach, row++, 3);
    auto* actions = new QHBoxLayout;
    actions->addWidget(Check2);
    actions->addWidget(Command2);
    actions->addStretch();
    actions->addWidget(btnSend);
    actions->addWidget(btnExit);
    grid->addLayout(actions, row++, 0, 1, 4);
    // The result number sits under the labels in column 0, with the failure reason beside it
    // across the remaining columns.
    grid->addWidget(Label5, row, 0, Qt::AlignTop);
    grid->addWidget(lblReason, row++, 1, 1, 3, Qt::AlignTop);
    SSTab1->addTab(send, QStringLiteral("Send Mail"));

    // Page "Setup".
    auto* setup = new QWidget;
    txtserver = Box(setup, "txtserver");
    txtport = Box(setup, "txtport");
    txtuser = Box(setup, "txtuser");
    txtpass = Box(setup, "txtpass");
    // The password is only masked on screen; SaveSet stores its text along with the other
    // settings.
    txtpass->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout(setup);
    form->addRow(QStringLiteral("SMTP Server"), txtserver);
    form->addRow(QStringLiteral("SMTP Port"), txtport);
    form->addRow(QStringLiteral("User name"), txtuser);
    form->addRow(QStringLiteral("Password"), txtpass);
    SSTab1->addTab(setup, QStringLiteral("Setup"));

    // Nothing fills the recipient's name; it is kept out of sight.
    txtToName = Box(this, "txtToName");
    txtToName->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addWidget(SSTab1);

    // The message from sender to attachment, Send and Close, and only then
    // the address book, the receipt and the settings; then the page tabs
    // and the "Setup" page's boxes (skipped while their page is hidden).
    Forms::KeepTabOrder(this, {txtFromName, txtFrom, txtTo, txtReplyTo, txtSubject, txtMsg, txtAttachments,
                               btnAddAttach, btnClearAttach, btnSend, btnExit, Command1, Check2, Command2,
                               SSTab1->tabBar(), txtserver, txtport, txtuser, txtpass});

    connect(btnSend, &QPushButton::clicked, this, &MainMail::btnSend_Click);
    connect(mnumail, &QAction::triggered, this, &MainMail::btnSend_Click);
    connect(btnAddAttach, &QPushButton::clicked, this, &MainMail::btnAddAttach_Click);
    connect(btnClearAttach, &QPushButton::clicked, this, &MainMail::btnClearAttach_Click);
    connect(btnExit, &QPushButton::clicked, this, &MainMail::btnExit_Click);
    connect(mnuclose, &QAction::triggered, this, &MainMail::btnExit_Click);
    connect(Command2, &QPushButton::clicked, this, &MainMail::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &MainMail::Command1_Click);
    connect(mnuaddress, &QAction::triggered, this, &MainMail::Command1_Click);
    connect(mnuehlp, &QAction::triggered, this, &MainMail::mnuehlp_Click);
    connect(mnusethlp, &QAction::triggered, this, &MainMail::mnusethlp_Click);

    // Enter in a box clicks nothing, as the user expects of these windows.
    for (QPushButton* b : {btnAddAttach, btnClearAttach, Command1, btnSend, btnExit, Command2}) b->setAutoDefault(false);
    Skin::ApplyCurrent(this);
    // adjustSize runs after the skin is applied, so the fixed size comes from the skinned layout,
    // never smaller than 520 by 460.
    adjustSize();
    setFixedSize(sizeHint().expandedTo(QSize(520, 460)));
    // Settings are loaded last, once every box they fill exists.
    GetValues();
}

// Reply-To is never saved on its own, so each load resets it to the stored From address. Missing
// values leave their boxes empty.
void MainMail::GetValues() {
    aaxRegistry1.Root(kRoot);
    aaxRegistry1.OpenKey(kKey);
    txtserver->setText(aaxRegistry1.GetValue(QStringLiteral("Server")));
    txtport->setText(aaxRegistry1.GetValue(QStringLiteral("Port")));
    txtuser->setText(aaxRegistry1.GetValue(QStringLiteral("User")));
    txtpass->setText(aaxRegistry1.GetValue(QStringLiteral("Password")));
    txtFromName->setText(aaxRegistry1.GetValue(QStringLiteral("From")));
    const QString from = aaxRegistry1.GetValue(QStringLiteral("FromEmail"));
    txtFrom->setText(from);
    txtReplyTo->setText(from);
    txtSubject->setText(aaxRegistry1.GetValue(QStringLiteral("Subject")));
}

// Only server, port, user, password, from name, from address and subject are stored; the
// recipient, body and attachment are not.
void MainMail::SaveSet() {
    aaxRegistry1.Root(kRoot);
    bool saved = aaxRegistry1.CreateKey(kKey);
    const std::pair<const char*, QString> values[] = {
        {"Server", txtserver->text()}, {"Port", txtport->text()},        {"User", txtuser->text()},
        {"Password", txtpass->text()}, {"From", txtFromName->text()},   {"FromEmail", txtFrom->text()},
        {"Subject", txtSubject->text()}};
    // SetValue stands left of `&&`, so every value is still written after an earlier failure. For
    // example, if CreateKey fails, all seven writes run, saved stays false, and one error box
    // appears.
    for (const auto& [name, text] : values) saved = aaxRegistry1.SetValue(QString::fromLatin1(name), text) && saved;
    if (!saved) MsgBox(Settings::NotSaved(QStringLiteral("The mail settings")), vb::vbCritical);
}

void MainMail::Command2_Click() { SaveSet(); }

void MainMail::btnSend_Click() {
    // Guards against a second send while one is running, alongside the disabled button and menu
    // item.
    if (sending_) return;
    // The check only requires an '@' somewhere: "bob" is refused, while "bob@" passes. Recipient
    // rules are left to RecipientProblem, which returns "" when the address is acceptable.
    if (txtFrom->text().isEmpty() || !txtFrom->text().contains(QLatin1Char('@'))) {
        MsgBox(QStringLiteral("You must enter Your Email Address"), vb::vbInformation, QStringLiteral("Error"));
        return;
    }
    if (const QString problem = AlertMail::RecipientProblem(txtTo->text()); !problem.isEmpty()) {
        MsgBox(problem, vb::vbInformation, QStringLiteral("Error"));
        return;
    }
    auto sender = AlertMail::NewSender(txtserver->text(), txtport->text(), txtuser->text(), txtpass->text());
    auto message = std::make_shared<MailMessage>();
    message->AddRecipient(txtToName->text(), txtTo->text());
    message->Subject = txtSubject->text();
    message->Body = txtMsg->toPlainText();
    message->FromName = txtFromName->text();
    message->FromAddress = txtFrom->text();
    message->ReadReceipt = Check2->isChecked() ? 1 : 0;
    message->AddAttachment(txtAttachments->text());
    MailSender1 = sender;
    // Start refuses when another delivery is running. In that case the window stays unlocked and
    // sending_ stays false, because the lock below is set only after a successful start.
    const bool started = MailDelivery::Start(sender, message, this, [this, sender](int result) {
        Finish(result, sender->LastError());
    });
    if (!started) {
        MsgBox(QStringLiteral("Another message is being sent. Please send this one when it is done."),
               vb::vbInformation);
        return;
    }
    sending_ = true;
    Forms::ShowSelectable(lblReason, QString());
    btnSend->setEnabled(false);
    mnumail->setEnabled(false);
    setCursor(Qt::WaitCursor);
}

void MainMail::Finish(int result, const QString& reason) {
    sending_ = false;
    btnSend->setEnabled(true);
    mnumail->setEnabled(true);
    unsetCursor();
    // A space is added before non-negative results so they line up with negative ones: 1 gives
    // "Success:  1" and -3 gives "Success: -3", each followed by CR LF.
    Label5->setText(QStringLiteral("Success: ") + (result >= 0 ? QStringLiteral(" ") : QString()) +
                    QString::number(result) + QStringLiteral("\r\n"));
    // Why it was not sent, beside the result (and when pointing at it).
    Forms::ShowSelectable(lblReason,
                          result == 0 && !reason.isEmpty() ? QStringLiteral("Not sent: ") + reason : QString());
    // The tooltip always takes the reason, so an empty reason clears a tooltip left by an earlier
    // send.
    Label5->setToolTip(reason);
    // Emitted last, after the window is unlocked, so a listener can start another send at once.
    emit SendFinished(result);
}

void MainMail::btnAddAttach_Click() {
    // Cancelling the dialog returns "", which keeps the previous choice in chosenFile_. So
    // choosing a.txt, pressing Clear, then Attach and cancelling puts a.txt back in the box.
    const QString chosen = Dialogs::Get().OpenFileName(QStringLiteral("Attach"), QStringLiteral("All Files (*)"),
                                                       QString());
    if (!chosen.isEmpty()) chosenFile_ = chosen;
    txtAttachments->clear();
    txtAttachments->setText(chosenFile_);
}

void MainMail::btnClearAttach_Click() { txtAttachments->clear(); }

void MainMail::btnExit_Click() { close(); }

void MainMail::Command1_Click() { emit AddressBookRequested(); }

void MainMail::mnuehlp_Click() { Help::Show(Help::SendMailAndBackup); }

void MainMail::mnusethlp_Click() {
    // Index 1 is the Setup page, the second tab added, so the page the help describes is in view.
    SSTab1->setCurrentIndex(1);
    Help::Show(Help::MailSetup);
}
