/*
 * Handles the questions that come up around the open task database: what to do with changes a save
 * could not write, how to report a default database that did not open at start, whether the
 * database's item and material folder is beside it, and whether a restore may replace it. Each
 * function works on the TaskDatabase the caller holds. It either asks the user through Dialogs and
 * MsgBox, or returns notice text for the caller to show once its window is up. After a successful
 * open, OpenAtStart runs AdoptLegacyFiles and then EnsureCompanionFolder, in that order.
 */
#include "app/DatabaseQuestions.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>

#include "model/backup/RestoreArchive.h"
#include "model/database/DatabaseLocation.h"
#include "model/database/DatabaseNotices.h"
#include "model/database/TaskColumns.h"
#include "model/database/TaskDatabase.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"

namespace DatabaseQuestions {

namespace {
using Quillon::kTitle;
const QString kDatabaseFilter = QStringLiteral("Quillon Task(*.vkt)");
// Absolute and cleaned, so "a/./b.vkt" and "a/b.vkt" compare equal; symbolic links are not
// resolved here.
QString Cleaned(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }
}  // namespace

bool ResolveUnsaved(TaskDatabase& db) {
    // Indexes of the four buttons, in the order they are passed to Choose.
    enum { Retry, Elsewhere, Discard, Cancel };
    // The question comes back after each answer until nothing is unsaved or no database is open,
    // so a Retry that fails again, or an Elsewhere dropped at any check, asks again.
    while (db.Unsaved() && db.IsOpen()) {
        const int answer = Dialogs::Get().Choose(
            QStringLiteral("The changes to the database \"%1\" could not be saved.\n\n"
                           "Try the save again, save the tasks to another file, or discard the changes?")
                .arg(db.File()),
            kTitle, {QStringLiteral("&Retry Save"), QStringLiteral("Save &Elsewhere..."), QStringLiteral("&Discard Changes"),
                     QStringLiteral("Cancel")},
            Retry, Cancel);
        if (answer == Retry) {
            DatabaseNotices::Save(db);   // says why when it fails again; the question comes back
        } else if (answer == Elsewhere) {
            const QString path = Dialogs::Get().SaveFileName(QStringLiteral("Save The Tasks Elsewhere:"),
                                                             kDatabaseFilter, db.Folder());
            // No file chosen: back to the question rather than out of it.
            if (path.isEmpty()) continue;
            // "Elsewhere" must not be a way around the checks a save makes: the
            // open file may have been refused because another program changed
            // it, and another copy of Quillon may hold the chosen one.
            const QString chosen = QFileInfo(path).absoluteFilePath();
            const QString own = QFileInfo(db.File()).absoluteFilePath();
            // Equal absolute paths catch the same name; for an existing file, equal canonical
            // paths also catch a link or another spelling that leads to the open database.
            const bool same = chosen == own || (QFileInfo::exists(path) &&
                                                QFileInfo(path).canonicalFilePath() == QFileInfo(own).canonicalFilePath());
            if (same) {
                MsgBox(QStringLiteral("\"%1\" is the database that could not be saved. Choose another file, or "
                                      "Retry Save.").arg(path),
                       vb::vbExclamation, kTitle);
                continue;
            }
            // A non-empty holder means the chosen file's lock is taken, and writing over it would
            // bypass that lock.
            const QString holder = TaskDatabase::LockHolder(path);
            if (!holder.isEmpty()) {
                MsgBox(QStringLiteral("\"%1\" is in use by %2. Choose another file.").arg(path, holder),
                       vb::vbExclamation, kTitle);
                continue;
            }
            QString error;
            if (!db.Tasks().SaveFile(path, &error)) {
                MsgBox(QStringLiteral("The tasks could not be saved to \"%1\": %2").arg(path, error), vb::vbCritical,
                       kTitle);
                continue;
            }
            // The tasks' lists go with them, so the copy opens whole.
            QStringList ids;
            // Row 0 holds the headers, so the task ids start at row 1.
            for (int r = 1; r < db.Tasks().Rows(); ++r) ids << db.Tasks().Text(r, Col::TaskId);
            const auto from = DatabaseLocation::Derive(db.File());
            if (!DatabaseLocation::CopyCompanion(from, DatabaseLocation::Derive(path), ids, &error))
                MsgBox(QStringLiteral("The tasks were saved to \"%1\", but not all of their item and material lists "
                                      "could be copied beside it: %2")
                           .arg(path, error),
                       vb::vbExclamation, kTitle);
            // Once the tasks file is written, the changes count as saved even when some lists did
            // not copy; the message above says so.
            db.ForgetUnsaved();
        } else if (answer == Discard) {
            db.ForgetUnsaved();
        } else {
            // Cancel, or any answer outside the four, leaves the changes unsaved and tells the
            // caller to stop what it was doing.
            return false;
        }
    }
    // Also true when no database was open or nothing was unsaved.
    return true;
}

void AdoptLegacyFiles(TaskDatabase& db) {
    QStringList ids;
    for (int r = 1; r < db.Tasks().Rows(); ++r) ids << db.Tasks().Text(r, Col::TaskId);
    QString error;
    // Only a Failed result is reported; the other outcomes pass without a word.
    if (DatabaseLocation::AdoptLegacyFiles(db.File(), ids, &error) == DatabaseLocation::Adopted::Failed)
        MsgBox(QStringLiteral("The task lists of \"%1\" could not all be brought to its folder \"%2\": %3\n"
                              "The files stay where they were.")
                   .arg(db.File(), db.CompanionFolder(), error),
               vb::vbExclamation, kTitle);
}

QString EnsureCompanionFolder(const TaskDatabase& db) {
    // No folder known means there is nothing to check and no notice.
    if (db.Folder().isEmpty()) return QString();
    const QString folder = db.CompanionFolder();
    if (FileOps::FolderExists(folder)) {
        // Tasks or Materials alone may be missing (removed by hand): made
        // again without a word, the other lists being where they belong.
        DatabaseLocation::EnsureCompanion(db.Folder(), db.Name());
        return QString();
    }
    // Looked at before EnsureCompanion runs, so the notice describes what was found, not what was
    // made.
    const bool listMissing = !FileOps::FileExists(db.ListFilePath());
    const bool made = DatabaseLocation::EnsureCompanion(db.Folder(), db.Name());
    const QString folderName = QFileInfo(folder).fileName();
    const QString listName = QFileInfo(db.ListFilePath()).fileName();
    QString text =
        listMissing
            ? QStringLiteral("The folder \"%1\" and the list file \"%2\" of the database \"%3\" were not found beside "
                             "it. They hold its tasks' items and materials and its employees, equipment and task "
                             "types, which therefore show empty.")
                  .arg(folderName, listName, db.File())
            : QStringLiteral("The folder \"%1\" of the database \"%2\" was not found beside it. It holds its tasks' "
                             "items and materials, which therefore show empty.")
                  .arg(folderName, db.File());
    text += made ? QStringLiteral("\nAn empty folder was made in its place.")
                 : QStringLiteral("\nAn empty folder could not be made in its place either.");
    text += QStringLiteral("\n\nA database that is moved needs its folder and its list file moved with it. Close "
                           "Quillon, move them beside the database (replacing the empty folder), and open it again.");
    // The caller shows this text; an empty string means the folder was already there.
    return text;
}

QString OpenAtStart(TaskDatabase& db) {
    const QString file = db.File();
    TaskDatabase::Result opened;
    // `opened` is filled only when the file is named and exists; the branches below that read it
    // are reached only in that case.
    if (!file.isEmpty() && FileOps::FileExists(file) && (opened = db.Open(file))) {
        // The name follows the file (Open derives it), whatever an older
        // Quillon stored; the files it kept under that older name come over.
        AdoptLegacyFiles(db);
        return EnsureCompanionFolder(db);
    }
    // For every failure: an empty grid with headers, and the file name kept while its folder and
    // name are cleared.
    TaskDatabase::SetHeaders(db.Tasks());
    // No database is open: none is named.
    db.SetLocation(file, QString(), QString());
    if (file.isEmpty()) return QString();
    if (!FileOps::FileExists(file)) {
        // Something else under its name (a folder, a named pipe) is not
        // "not found": the reason says what it is.
        FileOps::ReadableFile probe;
        QString why;
        // A path that exists but is not a regular file makes FileExists false while the open fails
        // with an error other than ENOENT; that error is reported instead of "not found".
        if (!probe.Open(file, &why) && probe.Errno() != ENOENT)
            return QStringLiteral("The default database \"%1\" could not be read: %2\nNo database is open.")
                .arg(file, why);
        return QStringLiteral("The default database \"%1\" was not found.\nNo database is open.").arg(file);
    }
    // The file exists but Open refused it: a lock held elsewhere gets its own wording, and any
    // other reason reads as a read failure.
    if (opened.inUse)
        return QStringLiteral("The default database \"%1\" was not opened because %2\nNo database is open.")
            .arg(file, opened.reason);
    return QStringLiteral("The default database \"%1\" could not be read: %2\nNo database is open.")
        .arg(file, opened.reason);
}

bool OpenAmong(const TaskDatabase& db, const QStringList& files) {
    // With no database open, no restored file can replace it.
    if (!db.IsOpen()) return false;
    const QString open = Cleaned(db.File());
    for (const QString& f : files) {
        if (Cleaned(f) == open) return true;
    }
    return false;
}

bool ConfirmRestoreOver(const TaskDatabase& db, const QStringList& files) {
    // A restore that does not touch the open database needs no question.
    if (!OpenAmong(db, files)) return true;
    if (db.Busy()) {
        MsgBox(QStringLiteral("Quillon is still working on the open database; restore it when that has finished."),
               vb::vbExclamation, QStringLiteral("Restore"));
        return false;
    }
    // When the grid still matches the file on disk, nothing unsaved would be lost, so nothing is
    // asked.
    if (RestoreArchive::GridMatchesFile(db.Tasks(), db.File())) return true;
    const QString prompt =
        QStringLiteral("The restore replaces the open database \"%1\" with the copy in the backup, and the "
                       "changes not yet saved in it will be lost.\n\nRestore anyway?")
            .arg(db.File());
    // No is the default button, so Return alone keeps the open database.
    return MsgBox(prompt, vb::vbYesNo | vb::vbExclamation | vb::vbDefaultButton2, QStringLiteral("Restore")) == vb::vbYes;
}

}  // namespace DatabaseQuestions
