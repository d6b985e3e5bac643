#include "support/ScriptedDialogs.h"

#include <QFile>
#include <QPageRanges>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QWidget>

QStringList ScriptedDialogs::Messages() const {
    QStringList out;
    for (const auto& c : calls_)
        if (c.kind == QLatin1String("MsgBox")) out << c.prompt;
    return out;
}

QString ScriptedDialogs::LastMessage() const {
    const QStringList all = Messages();
    return all.isEmpty() ? QString() : all.last();
}

void ScriptedDialogs::Reset() {
    print_.clear(); offers_.clear();
    msg_.clear(); choose_.clear(); input_.clear(); open_.clear(); save_.clear(); folder_.clear(); color_.clear();
    calls_.clear();
    realMsgBoxes_ = 0;
    realInputBoxes_ = 0;
}

int ScriptedDialogs::MsgBox(const QString& prompt, int style, const QString& title) {
    QWidget* parent = Dialogs::ParentWindow();
    // overMainWindow is true only when a parent window exists and is on screen at the moment of
    // the call.
    calls_.push_back({QStringLiteral("MsgBox"), prompt, title, style, parent && parent->isVisible()});
    // Real boxes are counted down before the queue is looked at, so queued answers wait until the
    // real ones are used up.
    if (realMsgBoxes_ > 0) {
        --realMsgBoxes_;
        return QtDialogs().MsgBox(prompt, style, title);
    }
    if (!msg_.empty()) {
        int a = msg_.front();
        msg_.pop_front();
        return a;
    }
    // The low three bits of style pick the button set; for instance vbYesNoCancel gives vbYes and
    // vbAbortRetryIgnore gives vbAbort.
    switch (style & 7) {
    case vb::vbYesNo: case vb::vbYesNoCancel: return vb::vbYes;
    case vb::vbRetryCancel: return vb::vbRetry;
    case vb::vbAbortRetryIgnore: return vb::vbAbort;
    default: return vb::vbOK;
    }
}

std::optional<QString> ScriptedDialogs::InputBox(const QString& prompt, const QString& title,
                                                 const QString& defaultText, const Acceptance& accept) {
    calls_.push_back({QStringLiteral("InputBox"), prompt, title, 0});
    if (realInputBoxes_ > 0) {
        --realInputBoxes_;
        return QtDialogs().InputBox(prompt, title, defaultText, accept);
    }
    // A queued nullopt is a cancel and ends the loop; a text that accept refuses is dropped and
    // the next one tried, so queuing "abc" then "12" for a digits-only check consumes both and
    // returns "12".
    while (!input_.empty()) {
        const std::optional<QString> answer = input_.front();
        input_.pop_front();
        if (!answer) return std::nullopt;
        if (!accept || accept(*answer)) return answer;
    }
    return std::nullopt;
}

// An empty queue yields a null QString.
static QString Take(std::deque<QString>& q) {
    if (q.empty()) return QString();
    QString a = q.front();
    q.pop_front();
    return a;
}

QString ScriptedDialogs::OpenFileName(const QString& title, const QString& filter, const QString&) {
    calls_.push_back({QStringLiteral("Open"), title, filter, 0});
    return Take(open_);
}

QString ScriptedDialogs::SaveFileName(const QString& title, const QString& filter, const QString&) {
    calls_.push_back({QStringLiteral("Save"), title, filter, 0});
    return Take(save_);
}

QString ScriptedDialogs::FolderName(const QString& title, const QString&) {
    calls_.push_back({QStringLiteral("Folder"), title, QString(), 0});
    return Take(folder_);
}

std::optional<QColor> ScriptedDialogs::Color(const QColor&, const QString& title) {
    calls_.push_back({QStringLiteral("Color"), title, QString(), 0});
    if (color_.empty()) return std::nullopt;
    auto a = color_.front();
    color_.pop_front();
    return a;
}

int ScriptedDialogs::Choose(const QString& prompt, const QString& title, const QStringList&, int,
                            int escapeButton) {
    calls_.push_back({QStringLiteral("Choose"), prompt, title, 0});
    // Unanswered, the way out: a loop that asks again never spins.
    if (choose_.empty()) return escapeButton;
    const int a = choose_.front();
    choose_.pop_front();
    return a;
}

bool ScriptedDialogs::PrintDialog(QPrinter& printer, int pageCount, const QString& title) {
    // The title fills both the prompt and the title of the record.
    calls_.push_back({QStringLiteral("Print"), title, title, 0, Dialogs::ParentWindow() && Dialogs::ParentWindow()->isVisible()});
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    // The offer is recorded before any answer is taken, so offers_ also lists dialogs whose answer
    // then refuses to print.
    offers_.push_back({toFile ? printer.outputFileName() : printer.printerName(), toFile,
                       printer.pageLayout().orientation(), pageCount});
    if (print_.empty()) return true;
    const PrintAnswer a = print_.front();
    print_.pop_front();
    if (!a.print) return false;
    // As the dialog does: a file, copies, a page range.
    if (!a.pdfFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(a.pdfFile);
    }
    if (a.paper) printer.setPageSize(QPageSize(*a.paper));
    if (a.orientation) printer.setPageOrientation(*a.orientation);
    if (a.copies > 0) printer.setCopyCount(a.copies);
    // When both fromPage and pages are set, setPageRanges runs last.
    if (a.fromPage > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(a.fromPage, a.toPage);
    }
    if (!a.pages.isEmpty()) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setPageRanges(QPageRanges::fromString(a.pages));
    }
    return true;
}

bool RecordingShell::OpenDocument(const QString& pathOrUrl, Failed failed, Shown shown) {
    // Recorded before failOpen is checked, so refused opens appear in opened too.
    opened.push_back({pathOrUrl, {}, {}});
    if (failOpen) return false;
    if (openForReal) return DesktopShell().OpenDocument(pathOrUrl, std::move(failed), std::move(shown));
    // A zero-delay singleShot runs shown from the event loop after this call returns, never inside
    // it, so it fires only once the test lets events run.
    if (shown) QTimer::singleShot(0, shown);
    return true;
}

QString PageLeadsTo(const QString& pathOrUrl) {
    QFile page(pathOrUrl);
    // A path that is not a readable file, such as a web address, comes back unchanged.
    if (!page.open(QIODevice::ReadOnly)) return pathOrUrl;
    static const QRegularExpression refresh(R"(<meta http-equiv="refresh" content="0; url='([^']*)'">)");
    const QRegularExpressionMatch m = refresh.match(QString::fromUtf8(page.readAll()));
    if (!m.hasMatch()) return pathOrUrl;
    QString target = m.captured(1);
    // The page escapes & as &amp; inside the attribute, and QUrl::fromEncoded with toString then
    // gives the address in its readable form.
    target.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return QUrl::fromEncoded(target.toUtf8()).toString();
}

bool RecordingShell::StartProgram(const QString& program, const QStringList& args,
                                  const QString& workingFolder, Failed failed) {
    started.push_back({program, args, workingFolder});
    // failLater is copied into the lambda, so clearing it afterwards does not change the reason
    // delivered; the call itself always reports success.
    if (!failLater.isEmpty() && failed) QTimer::singleShot(0, [failed, reason = failLater] { failed(reason); });
    return true;
}
