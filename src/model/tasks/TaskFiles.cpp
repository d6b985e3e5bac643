/*
 * Handles the per-task item and material lists held in grids, and copies documents into a folder.
 * Loading goes through LoadList, which resets the grid to its blank layout whenever there is
 * nothing usable to read. SaveList reuses ReadList to refuse to overwrite an existing file that
 * does not read as a list. CopyDocument picks the first free or matching numbered name.
 */
#include "model/tasks/TaskFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cstring>

#include "model/database/DatabaseLocation.h"
#include "platform/FileOps.h"
#include "platform/Grid.h"
#include "platform/GridFile.h"
#include "model/tasks/CSHFileOp.h"

namespace TaskFiles {

// Column 0 is kept at zero width; row 0 holds the heading and takes the active cell.
void ResetItems(Grid& grid) {
    grid.ClearRows();
    grid.SetCols(2);
    grid.SetRows(1);
    grid.SetColumnWidth(0, 0);
    grid.SetText(0, 1, kItemsHeader);
    grid.AutoFit(1);
    grid.SetActiveCell(0, 1);
}

void ResetMaterials(Grid& grid) {
    grid.ClearRows();
    grid.SetCols(3);
    grid.SetRows(1);
    grid.SetColumnWidth(0, 0);
    grid.SetText(0, 1, kMaterialsHeader);
    grid.SetText(0, 2, kCostHeader);
    grid.AutoFit(1);
    grid.AutoFit(2);
    grid.SetActiveCell(0, 1);
}

// Empty when the ID can name files; otherwise the message to show.
QString IdProblem(const QString& id) {
    if (id.isEmpty()) return QStringLiteral("You must enter a Task ID");
    if (!DatabaseLocation::IdNamesFiles(id))
        return QStringLiteral("The Task ID \"%1\" cannot name the task's files: it may not contain / or \\ "
                              "or control characters, nor be longer than a file name.")
            .arg(id);
    return QString();
}

QString ItemFile(const QString& tasksFolder, const QString& id) {
    return DatabaseLocation::TaskFile(tasksFolder, id, QStringLiteral(".tsk"));
}

QString MaterialFile(const QString& materialsFolder, const QString& id) {
    return DatabaseLocation::TaskFile(materialsFolder, id, QStringLiteral(".mts"));
}

// A list file read whole into `grid`, when it is no larger than a list can be.
static bool ReadList(Grid& grid, const QString& path, const QString& what, QString* error) {
    // Load sets tooLarge when the file exceeds kMaxListBytes; the shift turns bytes into MiB, so 1
    // << 22 bytes shows as 4.
    bool tooLarge = false;
    if (GridFile::Load(grid, path, error, {}, kMaxListBytes, &tooLarge)) return true;
    if (tooLarge && error)
        *error = QStringLiteral("%1 is too large to be %2 (%3 MiB at most).").arg(path, what).arg(kMaxListBytes >> 20);
    return false;
}

// Missing and Failed both leave the blank layout, so a caller never sees a half-read grid.
static LoadResult LoadList(Grid& grid, const QString& path, void (*reset)(Grid&), int cols, const QString& what,
                           QString* error) {
    // An absent or unnamed file is a new list, not an error.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        reset(grid);
        return LoadResult::Missing;
    }
    QString why;
    if (!ReadList(grid, path, what, &why)) {
        reset(grid);
        if (error) *error = why;
        return LoadResult::Failed;
    }
    // A list always has its columns, whatever the file held.
    if (grid.Cols() < cols) grid.SetCols(cols);
    // Row 0 must exist for the active cell set next.
    if (grid.Rows() < 1) grid.SetRows(1);
    grid.SetActiveCell(0, 1);
    return LoadResult::Loaded;
}

LoadResult LoadItems(Grid& grid, const QString& path, QString* error) {
    return LoadList(grid, path, &ResetItems, 2, QStringLiteral("a task item list"), error);
}

LoadResult LoadMaterials(Grid& grid, const QString& path, QString* error) {
    return LoadList(grid, path, &ResetMaterials, 3, QStringLiteral("a material list"), error);
}

bool SaveList(const Grid& grid, const QString& path, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (path.isEmpty()) return fail(QStringLiteral("The task has no file name."));
    // A link in the file's place is not "a list this program cannot read".
    if (const QString link = FileOps::LinkProblem(path); !link.isEmpty()) return fail(link);
    const QFileInfo info(path);
    // An existing file is replaced only if it is a regular file that loads as a list. The read
    // passes no error text, since its message is replaced here.
    if (info.exists()) {
        Grid existing;
        if (!info.isFile() || !ReadList(existing, path, QString(), nullptr))
            return fail(QStringLiteral("%1 exists but is not a list this program can read; it was left as it is.")
                            .arg(path));
    }
    const QString folder = info.absolutePath();
    QString why;
    // MakeFolder may give no reason; the folder's path then fills the message.
    if (!FileOps::FolderExists(folder) && !FileOps::MakeFolder(folder, &why))
        return fail(why.isEmpty() ? QStringLiteral("The folder %1 cannot be created.").arg(folder) : why);
    if (!grid.SaveFile(path, &why)) return fail(why);
    return true;
}

void AddItem(Grid& grid, const QString& text) {
    grid.SetRows(grid.Rows() + 1);
    grid.SetText(grid.Rows() - 1, 1, text);
    grid.AutoFit(1);
}

void SetItem(Grid& grid, int row, const QString& text) {
    if (!grid.IsDataRow(row)) return;
    grid.SetText(row, 1, text);
    grid.AutoFit(1);
}

void AddMaterial(Grid& grid, const QString& material, const QString& cost) {
    grid.SetRows(grid.Rows() + 1);
    const int row = grid.Rows() - 1;
    grid.SetText(row, 1, material);
    grid.SetText(row, 2, cost);
    grid.AutoFit(1);
    grid.AutoFit(2);
}

void SetMaterial(Grid& grid, int row, const QString& material, const QString& cost) {
    if (!grid.IsDataRow(row)) return;
    grid.SetText(row, 1, material);
    grid.SetText(row, 2, cost);
    grid.AutoFit(1);
    grid.AutoFit(2);
}

// After deleting, an active row past the end moves to the last row left, which is row 0 when only
// the heading remains.
void DeleteSelected(Grid& grid) {
    grid.DeleteSelectedRows();
    if (grid.ActiveRow() >= grid.Rows()) grid.SetActiveCell(grid.Rows() - 1, 1);
}

namespace {

// Both files hold the same bytes. A file that cannot be read counts as
// different: the copy then goes under another name, and nothing is lost.
bool SameBytes(const QString& a, const QString& b) {
    FileOps::ReadableFile fa, fb;
    // Unequal sizes end the comparison before any read.
    if (!fa.Open(a) || !fb.Open(b) || fa.Size() != fb.Size()) return false;
    constexpr qint64 kPiece = qint64(1) << 20;
    QByteArray pa(kPiece, Qt::Uninitialized), pb(kPiece, Qt::Uninitialized);
    while (true) {
        // Equal sizes make both files end in the same piece. When the size is an exact multiple of
        // the piece, one last read gives 0 from each, compares nothing, and returns true.
        const qint64 ga = fa.Read(pa.data(), kPiece), gb = fb.Read(pb.data(), kPiece);
        if (ga < 0 || ga != gb || std::memcmp(pa.constData(), pb.constData(), size_t(ga)) != 0) return false;
        if (ga < kPiece) return true;
    }
}

// "photo.png" as the n-th file of that name: "photo (n).png".
QString NumberedName(const QString& name, int n) {
    // "archive.tar.gz" gives "archive.tar (2).gz". "README" or ".bashrc" lacks a base or a suffix
    // and gets " (2)" at the end.
    const QFileInfo info(name);
    const QString base = info.completeBaseName(), suffix = info.suffix();
    if (base.isEmpty() || suffix.isEmpty()) return QStringLiteral("%1 (%2)").arg(name).arg(n);
    return QStringLiteral("%1 (%2).%3").arg(base).arg(n).arg(suffix);
}

}  // namespace

CopyResult CopyDocument(const QString& source, const QString& docsFolder) {
    CopyResult result;
    if (docsFolder.isEmpty()) {
        result.error = QStringLiteral("No database folder is known.");
        return result;
    }
    QString why;
    if (!FileOps::FolderExists(docsFolder) && !FileOps::MakeFolder(docsFolder, &why)) {
        result.error = why.isEmpty() ? QStringLiteral("The folder %1 cannot be created.").arg(docsFolder) : why;
        return result;
    }
    const QString name = TrimPath(source);
    if (!FileOps::IsSafeFileName(name)) {
        result.error = QStringLiteral("%1 is not a file name.").arg(source);
        return result;
    }
    const QFileInfo in(source);
    if (!in.isFile()) {
        result.error = QStringLiteral("%1 does not exist.").arg(source);
        return result;
    }
    constexpr int kMostCopies = 10000;
    // Tries "photo.png" first, then "photo (2).png", "photo (3).png" and so on.
    for (int n = 1; n <= kMostCopies; ++n) {
        const QString candidate = FileOps::Join(docsFolder, n == 1 ? name : NumberedName(name, n));
        const QFileInfo out(candidate);
        // exists() follows a link, so a dangling link reads as absent. isSymLink keeps such a name
        // from being treated as free.
        if (out.exists() || out.isSymLink()) {
            // Never through a link; the very file, or the same bytes, may be
            // shared by tasks; anything else keeps its name and its bytes.
            if (out.isSymLink() || !out.isFile()) continue;
            // The same file, or one with the same bytes, is handed back as shared instead of
            // making another copy.
            if (out.canonicalFilePath() == in.canonicalFilePath() || SameBytes(source, candidate)) {
                result.status = CopyResult::Shared;
                result.path = candidate;
                return result;
            }
            continue;
        }
        CSHFileOp op;
        op.AddSourceFile(source);
        op.AddDestFile(candidate);
        // The name was free a moment ago; should another program take it
        // meanwhile, the user is asked before its file is replaced.
        op.ConfirmOperation(true);
        if (op.CopyFiles()) {
            result.status = CopyResult::Copied;
            result.path = candidate;
            return result;
        }
        // An aborted copy with no error means the user declined to replace a file that appeared;
        // the next name is tried.
        if (op.AnyOperationsAborted() && op.LastError().isEmpty()) continue;
        result.error = op.LastError();
        return result;
    }
    result.error = QStringLiteral("%1 already holds %2 files named like %3.").arg(docsFolder).arg(kMostCopies).arg(name);
    return result;
}

QString TrimPath(const QString& path) {
    // Both separators count: for "C:\docs/a.png" the later one wins, giving "a.png". With neither,
    // the cut is -1 and the whole text returns.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString PictureFilter() {
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        const QString ext = QString::fromLatin1(format).toLower();
        // Each format appears in both cases, e.g. "png" adds "*.png *.PNG".
        patterns << QStringLiteral("*.") + ext << QStringLiteral("*.") + ext.toUpper();
    }
    return QStringLiteral("Pictures (%1);;All Files (*)").arg(patterns.join(' '));
}

}  // namespace TaskFiles
