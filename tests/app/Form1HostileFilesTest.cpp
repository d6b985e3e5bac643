// Start-up with damaged or hostile files: the program says what is wrong,
// keeps running, and changes none of them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include "platform/FileOps.h"
#include "platform/Registry.h"
#include "support/MainWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/SwapOnOpen.h"
#include "ui/lists/ListWindows.h"
#include "model/tasks/TaskFiles.h"
#include "ui/tasks/Form6.h"
#include "widgets/Forms.h"

namespace {

class Form1HostileFiles : public MainWindowTest {};

// A grid file of about 150 KB whose header claims 400 million cells.
QByteArray HostileGridFile() {
    // Each value line matches one of the header's two counts: the first holds 10000 nines, the
    // second 40000 ones. The file stays small, and only the product of the counts, 40000 × 10000 =
    // 400,000,000, is out of proportion to its bytes.
    QByteArray out = "QUILLON-GRID 1\n40000 10000\n";
    for (int c = 0; c < 10000; ++c) out += c ? " 9" : "9";
    out += "\n";
    for (int r = 0; r < 40000; ++r) out += r ? " 1" : "1";
    return out + "\nEND\n";
}

TEST_F(Form1HostileFiles, AHostileDefaultDatabaseIsRefusedAtEveryStartAndAnotherOneOpens) {
    Start();
    // Two databases are made, and the later Start calls open the one made with true, as the loop's
    // checks show.
    const QString good = NewDatabase("good.vkt", false);
    AddTask("ID-1", QDate::currentDate());
    const QString hostile = NewDatabase("plant.vkt", true);
    // The program is stopped before the overwrite, so the next Start is the first to meet the
    // hostile bytes.
    Stop();
    const QByteArray bytes = HostileGridFile();
    ASSERT_TRUE(TestEnv::WriteAll(hostile, bytes));

    // The start is repeated to show that a refusal holds again at the next start, not only once.
    for (int start = 0; start < 2; ++start) {
        // Clearing the scripted dialogs makes the size check below count only this start's
        // messages, so one message means one report and no second dialog.
        TestEnv::Dialogs().Reset();
        Start();
        EXPECT_FALSE(form_->DatabaseOpen());
        ASSERT_EQ(TestEnv::Dialogs().Messages().size(), 1);
        EXPECT_TRUE(TestEnv::Dialogs().LastMessage().contains("could not be read")) << start;
        EXPECT_TRUE(TestEnv::Dialogs().LastMessage().contains("counts")) << start;
        // One row is the grid with no task in it; with the good database open it has two, row 1
        // being the task.
        EXPECT_EQ(form_->Grid1.Rows(), 1);
        // The save must fail while nothing is open, so no path writes over the hostile file before
        // the byte comparison below.
        EXPECT_FALSE(form_->SaveDatabase());
        Stop();
    }
    // Both refused starts together left every byte of the hostile file as written.
    EXPECT_EQ(TestEnv::ReadAll(hostile), bytes);

    // The user can still open a good database.
    Start();
    // The open dialog's answer is scripted before the menu handler asks for a file.
    TestEnv::Dialogs().AnswerOpen(good);
    form_->mnuopend_Click();
    EXPECT_TRUE(form_->DatabaseOpen());
    ASSERT_EQ(form_->Grid1.Rows(), 2);
    EXPECT_EQ(form_->Grid1.Text(1, 1), "ID-1");
}

// A database another program rewrote with CR LF line ends, or a folder or
// a named pipe in its place: the start says which, and leaves what it found
// as it was.
TEST_F(Form1HostileFiles, ADamagedDefaultDatabaseIsToldByItsRealCause) {
    Start();
    const QString path = NewDatabase("plant.vkt", true);
    AddTask("ID-1", QDate::currentDate());
    Stop();
    // The damaged copy is built from the bytes the program itself saved, with each LF turned into
    // CR LF.
    QByteArray crlf = TestEnv::ReadAll(path);
    crlf.replace("\n", "\r\n");
    enum Kind { Text, Folder, Pipe };
    struct Case { Kind kind; const char* said; };
    for (const Case& c : {Case{Text, "lines end in CR LF"}, Case{Folder, "is a folder"}, Case{Pipe, "is a named pipe"}}) {
        // The previous case's file goes first, since a folder or a pipe cannot be made where a
        // file stands.
        QFile::remove(path);
        // The pipe is declared outside the ternary so it outlives the start and can still be asked
        // Freed() in the check below.
        std::unique_ptr<TestEnv::NamedPipe> pipe;
        // Each branch yields whether its kind of entry could be placed at the database's path.
        const bool placed = c.kind == Text     ? TestEnv::WriteAll(path, crlf)
                            : c.kind == Folder ? QDir().mkpath(path)
                                               : (pipe = std::make_unique<TestEnv::NamedPipe>(path))->Made();
        ASSERT_TRUE(placed) << c.said;
        TestEnv::Dialogs().Reset();
        Start();
        EXPECT_FALSE(form_->DatabaseOpen());
        ASSERT_EQ(TestEnv::Dialogs().Messages().size(), 1) << c.said;
        EXPECT_TRUE(TestEnv::Dialogs().LastMessage().contains(c.said)) << TestEnv::Dialogs().LastMessage().toStdString();
        Stop();
        // Left as it was found: the same bytes, the folder empty, the pipe
        // never waited on.
        EXPECT_TRUE(c.kind == Text     ? TestEnv::ReadAll(path) == crlf
                    : c.kind == Folder ? QDir(path).isEmpty() && QDir(path).removeRecursively()
                                       : !pipe->Freed())
            << c.said;
    }
}

TEST_F(Form1HostileFiles, OneStrayByteInTheSettingsLosesNoAccentedPath) {
    // The database lives under an accented folder; someone wrote one line of
    // the settings file in Windows-1252.
    const QString folder = temp_ + QString::fromUtf8("/jürgen");
    ASSERT_TRUE(QDir().mkpath(folder));
    Start();
    const QString path = NewDatabase(QString::fromUtf8("jürgen/plant.vkt"), true);
    AddTask("ID-1", QDate::currentDate());
    Stop();
    const QString settings = RegistryStore::ConfigFolder() + "/HKEY_CURRENT_USER.ini";
    QByteArray bytes = TestEnv::ReadAll(settings);
    // The accented path must be in the settings as UTF-8 before the damage, or the later checks
    // would prove nothing.
    ASSERT_TRUE(bytes.contains(QString::fromUtf8("jürgen").toUtf8()));
    // The literal is split after \xDF because a hex escape runs on through every hex digit, and
    // "\xDFe" would be one escape; 0xDF alone is not valid UTF-8.
    bytes += "[Software\\Quillon\\Note]\nText=sz:Stra\xDF" "e\n";
    ASSERT_TRUE(TestEnv::WriteAll(settings, bytes));

    // A setting written now leaves the accented lines as they were...
    ASSERT_TRUE(Settings::Set("Dates", "To", "14"));
    const QByteArray after = TestEnv::ReadAll(settings);
    // Every line of the damaged file, the stray byte's line included, must survive byte for byte.
    // Lines for the key just written are skipped, and the empty piece after the final newline is
    // trivially found.
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.startsWith("To=")) continue;
        EXPECT_TRUE(after.contains(line + '\n')) << line.toStdString();
    }
    EXPECT_TRUE(after.contains(QString::fromUtf8("jürgen").toUtf8()));
    EXPECT_TRUE(after.contains("Stra\xDF" "e"));
    // The stray byte is expected to read back as the text Straße.
    EXPECT_EQ(Settings::Get("Note", "Text"), QString::fromUtf8("Straße"));

    // ...and the default database is still found at the next start.
    TestEnv::Dialogs().Reset();
    Start();
    // The last message is printed only to explain a failure.
    EXPECT_TRUE(TestEnv::Dialogs().Messages().isEmpty()) << TestEnv::Dialogs().LastMessage().toStdString();
    EXPECT_TRUE(form_->DatabaseOpen());
    // The stored path with its accented folder still leads to the same database.
    EXPECT_EQ(form_->DatabaseFile(), path);
    EXPECT_EQ(form_->Grid1.Rows(), 2);
}

// Builds databases whose tasks point at given documents, and a small picture to show.
class Form1NamedPipes : public MainWindowTest {
protected:
    // The default database, with one task per document, the first active.
    QString Database(const QStringList& documents) {
        // Database runs its own Start and Stop, so a test must call Start again, and the dialogs
        // it raised are cleared before returning.
        Start();
        const QString path = NewDatabase("plant.vkt", true);
        for (int i = 0; i < documents.size(); ++i) {
            // Thirteen columns per task: the ID numbered from 1, the document at index 11 and the
            // status last.
            QStringList columns{QStringLiteral("ID-%1").arg(i + 1), "Boiler 1", "", "", "", "", "", "", "", "", "",
                                documents[i], "Ready"};
            AddTask(columns);
        }
        Stop();
        TestEnv::Dialogs().Reset();
        return path;
    }
    QString Picture() {
        // A 30 × 20 picture, whose size the grid test checks once the viewer shows it again.
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = temp_ + "/pump.png";
        EXPECT_TRUE(image.save(path));
        return path;
    }
};

// Anyone who may write the database's folder (or the user's own files) can
// leave a named pipe where Quillon reads a file: the program still starts,
// shows its window and takes the pipe for a file it cannot read.
TEST_F(Form1NamedPipes, APipeWhereAFileIsReadAtStartStopsNothing) {
    struct Case {
        const char* place;
        std::function<QString(const QString& database)> pipe;   // where the pipe goes
        std::function<void()> check;
    };
    const Case cases[] = {
        {"the list file beside the database", [](const QString& db) { return QFileInfo(db).path() + "/plant.ini"; },
         [this] {
             EXPECT_TRUE(form_->DatabaseOpen());
             EXPECT_EQ(form_->Grid1.Rows(), 2);
         }},
        {"the active task's document", [](const QString&) { return QString(); },
         [this] {
             EXPECT_TRUE(form_->DatabaseOpen());
             EXPECT_TRUE(form_->IHViewPortX1->IsEmpty());
         }},
        {"the database's lock file", [](const QString& db) { return db + ".lock"; },
         [this] {
             EXPECT_FALSE(form_->DatabaseOpen());
             EXPECT_TRUE(TestEnv::Dialogs().LastMessage().contains("is a named pipe (FIFO), not a file"))
                 << TestEnv::Dialogs().LastMessage().toStdString();
         }},
        {"the settings file",
         [](const QString&) { return RegistryStore::ConfigFolder() + "/HKEY_CURRENT_USER.ini"; },
         [this] { EXPECT_FALSE(form_->DatabaseOpen()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        // Settings are cleared per case, so a pipe left in the settings file or a value from an
        // earlier case does not carry over.
        TestEnv::ClearRegistry();
        // Each case gets its own document name from the hash of its place, and every database
        // names that document, even when the pipe goes elsewhere.
        const QString pipePath = temp_ + "/" + QString::number(qHash(QString(c.place))) + ".pipe";
        const QString db = Database({pipePath});
        QString where = c.pipe(db);
        if (where.isEmpty()) where = pipePath;
        // Whatever the database build wrote at that path is removed, since a pipe cannot be made
        // over an existing file.
        QFile::remove(where);
        TestEnv::NamedPipe pipe(where);
        ASSERT_TRUE(pipe.Made());
        Start();
        // The window must be shown in every case, including those where the database stays closed.
        EXPECT_TRUE(form_->isVisible());
        c.check();
        EXPECT_FALSE(pipe.Freed()) << "the start waited on the pipe";
        Stop();
        // Nor was anything written in the pipe's place.
        struct stat st {};
        // lstat looks at the entry itself rather than through a link, and the entry must still be
        // a FIFO after the stop.
        EXPECT_TRUE(::lstat(QFile::encodeName(where).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        QFile::remove(where);
        QFile::remove(db);
    }
}

TEST_F(Form1NamedPipes, ClickingATaskWhoseDocumentIsAPipeShowsNoPictureAndWaitsOnNothing) {
    const QString picture = Picture();
    TestEnv::NamedPipe pipe(temp_ + "/photo.png");
    ASSERT_TRUE(pipe.Made());
    // Three tasks: a real picture, the pipe and /dev/zero, a device whose reads never end; with
    // the first row the grid has four.
    Database({picture, temp_ + "/photo.png", "/dev/zero"});
    Start();
    ASSERT_EQ(form_->Grid1.Rows(), 4);
    ClickCell(1, Col::TaskId);
    ASSERT_FALSE(form_->IHViewPortX1->IsEmpty());
    // After each bad document the first task's picture must appear again at its full 30 × 20, so a
    // failed load leaves the viewer usable.
    for (int row : {2, 3}) {
        ClickCell(row, Col::TaskId);
        EXPECT_TRUE(form_->IHViewPortX1->IsEmpty()) << row;
        ClickCell(1, Col::TaskId);
        EXPECT_EQ(form_->IHViewPortX1->sceneRect().size(), QSizeF(30, 20)) << row;
    }
    EXPECT_FALSE(pipe.Freed()) << "selecting the task waited on the pipe";
    EXPECT_TRUE(TestEnv::Dialogs().Messages().isEmpty()) << TestEnv::Dialogs().LastMessage().toStdString();
}

TEST_F(Form1NamedPipes, OpeningANamedPipeAsADatabaseSaysSoAndKeepsTheOpenOne) {
    // One task with no document, so only the pipe offered as a database can fail.
    const QString open = Database({""});
    Start();
    TestEnv::NamedPipe pipe(temp_ + "/other.vkt");
    ASSERT_TRUE(pipe.Made());
    TestEnv::Dialogs().AnswerOpen(temp_ + "/other.vkt");
    ClickToolButton("Open");
    EXPECT_EQ(TestEnv::Dialogs().LastMessage(), "The database \"" + temp_ + "/other.vkt\" could not be opened: " +
                                                    temp_ + "/other.vkt is a named pipe (FIFO), not a file.");
    // The refused open keeps the database that was open, still with its one task row.
    EXPECT_EQ(form_->DatabaseFile(), open);
    EXPECT_EQ(form_->Grid1.Rows(), 2);
    EXPECT_FALSE(pipe.Freed()) << "the open waited on the pipe";
}

TEST_F(Form1NamedPipes, ATaskWhoseListsArePipesOpensInTheEditorWithTheFailureSaid) {
    Database({""});
    Start();
    // The paths are the ones the editor reads for ID-1, so both pipes sit exactly where it looks.
    const QString items = TaskFiles::ItemFile(form_->TasksFolder(), "ID-1");
    const QString materials = TaskFiles::MaterialFile(form_->MaterialsFolder(), "ID-1");
    TestEnv::NamedPipe itemPipe(items), materialPipe(materials);
    ASSERT_TRUE(itemPipe.Made() && materialPipe.Made());
    ClickCell(1, Col::TaskId);
    ClickListItem("Edit");
    Form6* editor = Forms::Loaded<Form6>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    // Both failures are reported, items before materials, each stating that the file was not
    // touched.
    EXPECT_EQ(TestEnv::Dialogs().Messages(),
              QStringList({"The task items of ID-1 could not be read: " + items +
                               " is a named pipe (FIFO), not a file.\nThe file is left as it is.",
                           "The materials of ID-1 could not be read: " + materials +
                               " is a named pipe (FIFO), not a file.\nThe file is left as it is."}));
    // One row in each grid means nothing was read from either pipe.
    EXPECT_EQ(editor->Grid1.Rows(), 1);
    EXPECT_EQ(editor->Grid2.Rows(), 1);
    EXPECT_FALSE(itemPipe.Freed() || materialPipe.Freed()) << "the editor waited on a pipe";
}

}  // namespace

namespace {

// Another user who may write the database's folder swaps a file there for a
// named pipe or a link at the very moment Quillon opens it, after every look
// Quillon took at its name: the program neither waits on the pipe nor reads
// what the link leads to.
TEST_F(Form1NamedPipes, AFileSwappedAtTheMomentItIsOpenedLeadsNowhereAndHoldsNothing) {
    const QString secret = temp_ + "/secret.txt";   // stands for the user's private files
    // The private file holds marker text: no message may contain it, and no list entry or item may
    // show it.
    ASSERT_TRUE(TestEnv::WriteAll(secret, "4242\nhunter2\nsecret-host\n[Employees]\nSecret=1\n"));
    const QString elsewhere = temp_ + "/elsewhere";
    std::unique_ptr<TestEnv::NamedPipe> pipe;
    // The swap action replaces the file with a pipe held in the outer pointer, so the pipe
    // outlives the swap and is checked and dropped per case.
    const auto toPipe = [&pipe](const QString& path) {
        return [&pipe, path] {
            QFile::remove(path);
            pipe = std::make_unique<TestEnv::NamedPipe>(path);
        };
    };
    // The real file is renamed aside to .moved rather than deleted, and a link to the target takes
    // its name; the cleanup below removes the moved file.
    const auto toLink = [](const QString& path, const QString& target) {
        return [path, target] {
            QFile::rename(path, path + ".moved");
            QFile::link(target, path);
        };
    };
    struct Case {
        const char* what;
        QByteArray opened;                       // the name whose open is raced
        std::function<std::function<void()>(const QString& db)> swap;
        bool atStart;                            // raced during the start, else as the user works
        std::function<void()> work;              // what the user does then
        std::function<void()> check;
    };
    const Case cases[] = {
        {"the lock file turns into a named pipe", "plant.vkt.lock",
         [&](const QString& db) { return toPipe(db + ".lock"); }, true, [] {},
         [this] {
             EXPECT_FALSE(form_->DatabaseOpen());
             EXPECT_TRUE(TestEnv::Dialogs().LastMessage().contains("is a named pipe (FIFO), not a file"))
                 << TestEnv::Dialogs().LastMessage().toStdString();
         }},
        {"the lock file turns into a link to a private file", "plant.vkt.lock",
         [&](const QString& db) { return toLink(db + ".lock", secret); }, true, [] {},
         [this] {
             EXPECT_FALSE(form_->DatabaseOpen());
             EXPECT_FALSE(TestEnv::Dialogs().LastMessage().contains("hunter2"));
             EXPECT_TRUE(TestEnv::Dialogs().LastMessage().contains("is a link, not a file"))
                 << TestEnv::Dialogs().LastMessage().toStdString();
         }},
        {"the list file turns into a link to a private file", "plant.ini",
         [&](const QString& db) { return toLink(QFileInfo(db).path() + "/plant.ini", secret); }, false,
         [this] { form_->MenuItem("mnueploy")->trigger(); },
         [] {
             auto* list = Forms::Loaded<Form2>();
             ASSERT_NE(list, nullptr);
             for (int r = 0; r < list->Grid1.Rows(); ++r) EXPECT_NE(list->Grid1.Text(r, 1), "Secret");
         }},
        {"the task lists' folder turns into a link", "ID-1.tsk",
         [&](const QString& db) { return toLink(QFileInfo(db).path() + "/plant/Tasks", elsewhere); }, false,
         [this] {
             ClickCell(1, Col::TaskId);
             ClickListItem("Edit");
         },
         [] {
             Form6* editor = Forms::Loaded<Form6>();
             ASSERT_NE(editor, nullptr);
             for (int r = 0; r < editor->Grid1.Rows(); ++r)
                 for (int c = 0; c < editor->Grid1.Cols(); ++c) EXPECT_NE(editor->Grid1.Text(r, c), "Secret item");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEnv::ClearRegistry();
        const QString db = Database({""});
        Start();
        // A list entry is written so that the list file exists to be swapped.
        AddListEntries("Employees", {{"Ann", "255"}});
        // The secret item is written, copied aside, then replaced by an ordinary item, so only the
        // copy reached through the link carries it.
        WriteItems("ID-1", {"Secret item"});
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        // QFile::copy does not overwrite an existing file, so the copy from the previous case goes
        // first.
        QFile::remove(elsewhere + "/ID-1.tsk");
        ASSERT_TRUE(QFile::copy(TaskFiles::ItemFile(form_->TasksFolder(), "ID-1"), elsewhere + "/ID-1.tsk"));
        WriteItems("ID-1", {"Check oil"});
        // For start-time cases the swap is armed while the program is stopped, so the next Start
        // is the first to open the name.
        if (c.atStart) Stop();
        TestEnv::Dialogs().Reset();
        SwapOnOpen::Arm(c.opened, c.swap(db));
        if (c.atStart) Start();
        c.work();
        // Without this a case whose open never happened would pass without testing anything.
        EXPECT_TRUE(SwapOnOpen::Fired()) << "the file was never opened";
        EXPECT_TRUE(form_->isVisible());
        c.check();
        // Only the pipe cases set the pointer, so link cases skip this check.
        EXPECT_FALSE(pipe && pipe->Freed()) << "Quillon waited on the pipe";
        // The swap is disarmed before the stop, so the stop and the next case open the name
        // unchanged.
        SwapOnOpen::Disarm();
        Stop();
        pipe.reset();
        const QString folder = QFileInfo(db).path();
        // The lock file, database, list file and its moved original are removed by name, and the
        // plant folder with its Tasks link below, before the next case builds afresh.
        for (const QString& f : {db + ".lock", db, folder + "/plant.ini", folder + "/plant.ini.moved"}) QFile::remove(f);
        QDir(folder + "/plant").removeRecursively();
    }
}

}  // namespace
