#include "platform/UpdateChecker.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <utility>

#include "platform/Dialogs.h"
#include "platform/Shell.h"

std::optional<UpdateList> UpdateList::Parse(const QByteArray& bytes) {
    if (bytes.size() > kMaxBytes) return std::nullopt;
    UpdateList list;
    bool haveVersion = false;
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) return std::nullopt;
        const QString name = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        if (name == QLatin1String("product")) {
            list.product = value;
        } else if (name == QLatin1String("version")) {
            const QStringList parts = value.split(QLatin1Char('.'));
            if (parts.size() != 3) return std::nullopt;
            bool ok1 = false, ok2 = false, ok3 = false;
            list.major = parts[0].toInt(&ok1);
            list.minor = parts[1].toInt(&ok2);
            list.revision = parts[2].toInt(&ok3);
            if (!ok1 || !ok2 || !ok3 || list.major < 0 || list.minor < 0 || list.revision < 0) return std::nullopt;
            haveVersion = true;
        } else if (name == QLatin1String("page")) {
            list.page = value;
        }
    }
    if (!haveVersion || list.product.compare(QLatin1String("Quillon"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return list;
}

bool UpdateList::IsNewerThan(int maj, int min, int rev) const {
    if (major != maj) return major > maj;
    if (minor != min) return minor > min;
    return revision > rev;
}

QString UpdateList::VersionText() const {
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
}

UpdateChecker::UpdateChecker(QObject* parent) : QObject(parent) {
    deadline_ = new QTimer(this);
    deadline_->setSingleShot(true);
    connect(deadline_, &QTimer::timeout, this, &UpdateChecker::DeadlinePassed);
}

UpdateChecker::~UpdateChecker() {
    // A check cut short by the program's end answers nobody.
    if (!reply_) return;
    reply_->disconnect(this);
    reply_->abort();
}

QString UpdateChecker::DefaultListUrl() {
    const QString own = qEnvironmentVariable("QUILLON_UPDATE_URL");
    return own.isEmpty() ? QStringLiteral("https://www.quillon.org/updatequillon.txt") : own;
}

void UpdateChecker::CheckForUpdate() {
    if (reply_) return;
    const QUrl url(UpdateListUrl);
    if (UpdateListUrl.isEmpty() || !url.isValid()) {
        emit UpdateResult(QStringLiteral("No update address"), 0);
        return;
    }
    if (!network_) network_ = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(TimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    received_.clear();
    tooLong_ = false;
    late_ = false;
    reply_ = network_->get(request);
    // The answer is taken as it arrives, so neither Qt nor this holds more
    // of it than a list can be.
    reply_->setReadBufferSize(UpdateList::kMaxBytes);
    connect(reply_, &QNetworkReply::readyRead, this, &UpdateChecker::ReadArrived);
    connect(reply_, &QNetworkReply::finished, this, &UpdateChecker::Finished);
    deadline_->start(DeadlineMs);
}

void UpdateChecker::ReadArrived() {
    if (!reply_ || tooLong_) return;
    received_ += reply_->read(UpdateList::kMaxBytes + 1 - received_.size());
    if (received_.size() > UpdateList::kMaxBytes) {
        tooLong_ = true;
        reply_->abort();   // answers at once, through Finished
    }
}

void UpdateChecker::DeadlinePassed() {
    if (!reply_) return;
    late_ = true;
    reply_->abort();
}

void UpdateChecker::Finished() {
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    if (!reply) return;
    deadline_->stop();
    reply->deleteLater();
    QByteArray received = std::exchange(received_, QByteArray());
    if (!tooLong_) {
        received += reply->read(UpdateList::kMaxBytes + 1 - received.size());
        tooLong_ = received.size() > UpdateList::kMaxBytes;
    }
    // An answer cut short for its length was fetched, but is no list; one
    // the server refused, or that outlasted the deadline, was not fetched.
    const bool refused = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 400;
    if (tooLong_ ? refused : (late_ || reply->error() != QNetworkReply::NoError)) {
        emit UpdateResult(late_ ? QStringLiteral("The update list did not arrive in time") : reply->errorString(), 1);
        return;
    }
    const auto list = tooLong_ ? std::nullopt : UpdateList::Parse(received);
    if (!list) {
        MsgBox(QStringLiteral("The update list at %1 could not be read.").arg(UpdateListUrl), vb::vbExclamation);
        emit UpdateResult(QStringLiteral("Not an update list"), 6);
        return;
    }
    // The numbers compared are the update list's own; the About box states
    // the version the user knows, so no message sets another beside it.
    if (!list->IsNewerThan(MajorVersion, MinorVersion, RevisionNumber)) {
        MsgBox(QStringLiteral("You have the newest version of %1.").arg(ProductName), vb::vbInformation);
        emit UpdateResult(QStringLiteral("Up to date"), 3);
        return;
    }
    const int answer = MsgBox(QStringLiteral("%1 %2 is available.\nOpen its download page?")
                                  .arg(ProductName, list->VersionText()),
                              vb::vbYesNo | vb::vbQuestion);
    if (answer != vb::vbYes) {
        emit UpdateResult(QStringLiteral("Declined"), 5);
        return;
    }
    // The page comes from the network: only a web address is opened, never
    // a local file or a program.
    const QUrl page(list->page);
    const bool web = page.isValid() && (page.scheme() == QLatin1String("https") || page.scheme() == QLatin1String("http"));
    const QString cannot = QStringLiteral("The download page %1 could not be opened.")
                               .arg(list->page.isEmpty() ? UpdateListUrl : list->page);
    // The program ends once the page is shown, so that is known first: an
    // opener that fails after it started is said as one that never started.
    QPointer<UpdateChecker> self(this);
    const auto notOpened = [self](const QString& said) {
        MsgBox(said, vb::vbExclamation);
        if (self) emit self->UpdateResult(QStringLiteral("Page not opened"), 4);
    };
    const auto opened = [self, version = list->VersionText()] {
        if (self) emit self->UpdateResult(version, 2);
    };
    if (!web) notOpened(cannot);
    else Shell::Get().OpenOrTell(page.toString(), cannot, notOpened, opened);
}
