/*
 * Opens the help file kept beside the program, or the web page, with the desktop's handler through
 * Shell, and shows a message box when that fails. A help section is reached through a small page
 * in the data folder's help subfolder. That page forwards at once to the help file's address, with
 * the section number as its fragment. SectionPage rewrites the page only when its bytes differ.
 * Show falls back to the plain address when no page can be had.
 */
#include "platform/Help.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/Shell.h"

namespace Help {

QString HelpFile() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quillontask.html"));
}

QString HelpUrl(int context) {
    QUrl url = QUrl::fromLocalFile(HelpFile());
    // Only a positive context adds a fragment, so 12 gives the file's address ending in #12, and 0
    // gives the bare address.
    if (context > 0) url.setFragment(QString::number(context));
    return url.toString();
}

QString SectionPage(int context, QString* error) {
    const QString folder = FileOps::Join(FileOps::DataFolder(), QStringLiteral("help"));
    const QString page = QDir(folder).filePath(QStringLiteral("quillontask-%1.html").arg(context));
    // Percent-encoded, the address holds no blank, quote or angle bracket;
    // the apostrophe that may stay would end the quoted refresh address.
    const QString target = QString::fromLatin1(QUrl(HelpUrl(context)).toEncoded())
                               .replace(QLatin1Char('\''), QStringLiteral("%27"))
                               .toHtmlEscaped();
    const QByteArray html = QStringLiteral(
                                "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
                                "<meta http-equiv=\"refresh\" content=\"0; url='%1'\">\n"
                                "<title>Quillon Help</title></head>\n"
                                "<body><p><a href=\"%1\">Quillon Help</a></p></body></html>\n")
                                .arg(target)
                                .toUtf8();
    QByteArray stored;
    // Comparing the stored page with the one just built avoids rewriting it each time. Any change
    // in the target, such as a moved program folder, makes it written again.
    if (FileOps::ReadFile(page, &stored) && stored == html) return page;
    if (!FileOps::MakeFolder(folder)) {
        if (error) *error = QStringLiteral("The folder \"%1\" could not be made.").arg(folder);
        return QString();
    }
    // An empty result makes Show use the plain address instead.
    if (!FileOps::WriteFileSafely(page, html, error)) return QString();
    return page;
}

bool Show(int context) {
    // A missing help file gets a message naming its path before any opener is tried.
    if (!QFileInfo(HelpFile()).isFile()) {
        MsgBox(QStringLiteral("The help file \"%1\" was not found.").arg(HelpFile()), vb::vbExclamation);
        return false;
    }
    // A section is opened through its forwarding page; should that page not
    // be written, the address itself still serves most desktops.
    QString open = context > 0 ? SectionPage(context) : QString();
    if (open.isEmpty()) open = HelpUrl(context);
    return Shell::Get().OpenOrTell(
        open, QStringLiteral("The help could not be shown: no program to open \"%1\" was found.").arg(HelpFile()),
        [](const QString& said) { MsgBox(said, vb::vbExclamation); });
}

QString WebPageUrl() { return QStringLiteral("https://www.quillon.org/"); }

bool ShowWebPage() {
    return Shell::Get().OpenOrTell(
        WebPageUrl(), QStringLiteral("The web page %1 could not be opened: no web browser was found.").arg(WebPageUrl()),
        [](const QString& said) { MsgBox(said, vb::vbExclamation); });
}
}  // namespace Help
