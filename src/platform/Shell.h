#pragma once
// Opening documents and pages and starting programs, behind one interface so
// tests can record what would have been opened.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class Shell {
public:
    virtual ~Shell() = default;
    using Failed = std::function<void(const QString& reason)>;
    using Shown = std::function<void()>;
    // Opens a file or URL with the desktop's default program, without
    // waiting. False when no opener can be started at all. An opener that
    // starts and then fails within its first seconds (no program behind it
    // for such a file) calls `failed`, later, with what it said last or its
    // exit code; one that ends well, or still runs when it is no longer
    // watched, calls `shown` instead.
    virtual bool OpenDocument(const QString& pathOrUrl, Failed failed = {}, Shown shown = {}) = 0;
    // The same, for a caller that tells the user when nothing shows it: at
    // once when no opener starts, or later when it gives up, `tell` gets
    // `cannot` with the opener's own reason, when it gave one, on a line of
    // its own. False when it failed at once.
    using Tell = std::function<void(const QString& said)>;
    bool OpenOrTell(const QString& pathOrUrl, const QString& cannot, const Tell& tell, Shown shown = {});
    // Starts a program with arguments in a working folder, without waiting.
    // False when it cannot be started at all (no such program, not one that
    // can run). A program that starts and then gives up within its first
    // seconds (no display, a broken installation) calls `failed`, later,
    // with what it said last or its exit code.
    virtual bool StartProgram(const QString& program, const QStringList& args,
                              const QString& workingFolder, Failed failed = {}) = 0;

    static Shell& Get();
    static void Install(std::unique_ptr<Shell> shell);
};

class DesktopShell : public Shell {
public:
    // The address OpenDocument hands the desktop: an existing file as a
    // file address, anything else as the user would type it.
    static QUrl UrlFor(const QString& pathOrUrl);
    // The desktop's opener, xdg-open found on the PATH, watched as a started
    // program is; without one, whatever the desktop services offer, unwatched.
    bool OpenDocument(const QString& pathOrUrl, Failed failed = {}, Shown shown = {}) override;
    bool StartProgram(const QString& program, const QStringList& args,
                      const QString& workingFolder, Failed failed = {}) override;
    // How long a started program is watched for giving up.
    static constexpr int kWatchMs = 15000;

private:
    bool Watched(const QString& program, const QStringList& args, const QString& workingFolder, Failed failed,
                 Shown shown);
};
