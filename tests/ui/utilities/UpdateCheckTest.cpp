// The update check against a real HTTP server on 127.0.0.1 that serves the
// update list, and the main window's answers to the check's result.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "widgets/Forms.h"
#include "platform/UpdateChecker.h"
#include "support/MainWindow.h"
#include "support/ScriptedDialogs.h"

namespace {

// Listening on port 0 makes the system pick an unused local port; the probe closes on return, so
// the number is free but nothing listens on it, which the unreachable-server test relies on.
quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// python3 -m http.server serving one folder, stopped with the test.
class ListServer {
public:
    // The child serves the folder on loopback only, then the constructor polls until a connection
    // succeeds: up to 100 tries of a 100 ms connect wait plus a 50 ms pause, about 15 s at most,
    // falling through silently after the last try.
    explicit ListServer(const QString& folder) {
        port_ = FreePort();
        process_.setProgram("/usr/bin/python3");
        process_.setArguments({"-m", "http.server", QString::number(port_), "--bind", "127.0.0.1", "--directory", folder});
        process_.start();
        process_.waitForStarted(5000);
        for (int i = 0; i < 100; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port_);
            if (s.waitForConnected(100)) return;
            QTest::qWait(50);
        }
    }
    // Killing and reaping the child ends the server with the test, so no process outlives the
    // fixture.
    ~ListServer() {
        process_.kill();
        process_.waitForFinished(3000);
    }
    QString Url(const QString& file) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(port_).arg(file); }

private:
    QProcess process_;
    quint16 port_ = 0;
};

// A server of the test's own for answers no file server gives: "/large"
// streams far more than a list can be, "/slow" sends a byte every 200 ms,
// and anything else is a good list. It counts what it sent and sees its
// client go.
class HostileServer {
public:
    // 256 MiB, far above any list, so a client that reads to the end would take long and show a
    // large Sent().
    static constexpr qint64 kLargeBytes = qint64(256) << 20;
    HostileServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        // Each new connection gets the next id and resets the counters, so Sent() and Closed()
        // always describe the most recent client.
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                // What is counted is the last connection's.
                const int id = ++connections_;
                closed_ = false;
                sent_ = 0;
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { Answer(s); });
                // The captured id keeps a late close of an older connection from marking the
                // newest one closed.
                QObject::connect(s, &QTcpSocket::disconnected, s, [this, s, id] {
                    if (id == connections_) closed_ = true;
                    s->deleteLater();
                });
            }
        });
    }
    QString Url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(server_.serverPort()).arg(path);
    }
    qint64 Sent() const { return sent_; }
    bool Closed() const { return closed_; }

private:
    // Nothing is sent until the header's blank line is seen; the "answered" property makes each
    // socket get one response even when more readyRead signals arrive.
    void Answer(QTcpSocket* s) {
        const QByteArray request = s->readAll();
        if (!request.contains("\r\n\r\n") || s->property("answered").toBool()) return;
        s->setProperty("answered", true);
        if (request.startsWith("GET /large ")) {
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                     QByteArray::number(kLargeBytes) + "\r\n\r\n");
            // Written as the client takes it, so the test holds little.
            const auto more = [this, s] {
                // Each write queues 16 bytes times 4096, i.e. 65536 bytes, and refilling stops
                // once 1 MiB waits unsent, so sent_ stays at most about 1 MiB ahead of what the
                // client has taken.
                while (sent_ < kLargeBytes && s->bytesToWrite() < (qint64(1) << 20))
                    sent_ += s->write(QByteArray("Product=Quillon\n").repeated(4096));
            };
            QObject::connect(s, &QTcpSocket::bytesWritten, s, more);
            // The first call primes the buffer, since bytesWritten only fires after something was
            // written.
            more();
        } else if (request.startsWith("GET /slow ")) {
            // The header promises 100000 bytes but one byte comes every 200 ms, so the body would
            // take 20000 s; only the client's own deadline ends the check.
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100000\r\n\r\n");
            // Parented to the socket, the timer dies with it when the socket is deleted after
            // disconnect, which stops the drip.
            auto* drip = new QTimer(s);
            QObject::connect(drip, &QTimer::timeout, s, [this, s] { sent_ += s->write("#"); });
            drip->start(200);
        } else {
            // Same version as the "same" list, so the checker reports status 3 for it.
            const QByteArray list = "Product=Quillon\nVersion=4.3.1\n";
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(list.size()) +
                     "\r\nConnection: close\r\n\r\n" + list);
            s->disconnectFromHost();
        }
    }
    QTcpServer server_;
    int connections_ = 0;
    qint64 sent_ = 0;
    bool closed_ = false;
};

class UpdateCheckTest : public MainWindowTest {
protected:
    // Five lists are written under the temp folder: newer, equal, older, an HTML body served with
    // 200, and one whose page uses the file scheme.
    void SetUp() override {
        MainWindowTest::SetUp();
        lists_ = temp_ + "/www";
        QDir().mkpath(lists_);
        TestEnv::WriteAll(lists_ + "/newer.txt", "# Quillon update list\nProduct=Quillon\nVersion=4.10.0\nPage=https://www.quillon.org/download\n");
        TestEnv::WriteAll(lists_ + "/same.txt", "Product=Quillon\nVersion=4.3.1\nPage=https://www.quillon.org/download\n");
        TestEnv::WriteAll(lists_ + "/older.txt", "Product=Quillon\nVersion=3.99.99\n");
        TestEnv::WriteAll(lists_ + "/bad.txt", "<html>Not found, but said with 200</html>\n");
        TestEnv::WriteAll(lists_ + "/local.txt", "Product=Quillon\nVersion=5.0.0\nPage=file:///etc/passwd\n");
    }
    // Clearing the variable keeps the address from leaking into later tests.
    void TearDown() override {
        qunsetenv("QUILLON_UPDATE_URL");
        MainWindowTest::TearDown();
    }
    // Runs Help, Check For Update against `url` and returns the status.
    int Check(const QString& url) {
        // The address reaches the checker through this environment variable, set before the menu
        // item starts the check.
        qputenv("QUILLON_UPDATE_URL", url.toUtf8());
        form_->MenuItem("mnuupdate")->trigger();
        EXPECT_NE(form_->axAutoUpdate1, nullptr);
        if (!form_->axAutoUpdate1) return -1;
        // The spy is made after the trigger, so this only sees a result emitted later from the
        // event loop; a result emitted inside trigger() would be missed and give -1.
        QSignalSpy spy(form_->axAutoUpdate1, &UpdateChecker::UpdateResult);
        if (!spy.wait(10000)) return -1;
        // The second argument of the first emission is the status code; -1 above means no checker
        // or no result within 10 s.
        return spy.at(0).at(1).toInt();
    }
    QString lists_;
};

TEST_F(UpdateCheckTest, ANewerVersionIsOfferedAndEndsTheProgramOnlyWhenTaken) {
    Start();
    ListServer server(lists_);
    // Declined: a cancel by the user.
    TestEnv::Dialogs().AnswerMsgBox(vb::vbNo);
    // Declining the offer yields status 5, followed by the cancellation message.
    EXPECT_EQ(Check(server.Url("newer.txt")), 5);
    QStringList said = TestEnv::Dialogs().Messages();
    ASSERT_EQ(said.size(), 2);
    EXPECT_TRUE(said[0].contains("4.10.0")) << said[0].toStdString();
    // No version of our own beside the About box's "Quillon 4.3.2".
    EXPECT_FALSE(said[0].contains("4.3.1")) << said[0].toStdString();
    EXPECT_EQ(said[1], "Operation Was Cancelled By User");
    EXPECT_TRUE(TestEnv::Shell().opened.empty());
    EXPECT_TRUE(form_->isVisible());

    // Taken: the page opens, then every window is unloaded.
    TestEnv::Dialogs().AnswerMsgBox(vb::vbYes);
    // Accepting yields 2 and opens exactly the list's page in the shell.
    EXPECT_EQ(Check(server.Url("newer.txt")), 2);
    ASSERT_EQ(TestEnv::Shell().opened.size(), 1u);
    EXPECT_EQ(TestEnv::Shell().opened[0].what, "https://www.quillon.org/download");
    // The windows unload only once pending events run, so visibility is checked after processing
    // them.
    QApplication::processEvents();
    EXPECT_FALSE(form_->isVisible());
}

TEST_F(UpdateCheckTest, NothingNewAndMalformedListsEndQuietlyAfterTheirOwnWord) {
    Start();
    ListServer server(lists_);
    EXPECT_EQ(Check(server.Url("same.txt")), 3);
    EXPECT_EQ(TestEnv::Dialogs().Messages().size(), 1);
    EXPECT_EQ(TestEnv::Dialogs().LastMessage(), "You have the newest version of Quillon.");
    // An older version is also "nothing new", status 3.
    EXPECT_EQ(Check(server.Url("older.txt")), 3);
    EXPECT_EQ(Check(server.Url("bad.txt")), 6);
    EXPECT_TRUE(TestEnv::Dialogs().LastMessage().contains("could not be read"));
    // A page that is not a web address is never opened.
    TestEnv::Dialogs().AnswerMsgBox(vb::vbYes);
    // Even with Yes scripted, status 4 and the shell stays unused, because the page has no web
    // scheme.
    EXPECT_EQ(Check(server.Url("local.txt")), 4);
    EXPECT_TRUE(TestEnv::Shell().opened.empty());
    EXPECT_TRUE(form_->isVisible());
}

TEST_F(UpdateCheckTest, NoServerOrNoListIsAFailedConnection) {
    Start();
    // The port from FreePort has no listener, so the refused connection gives status 1.
    EXPECT_EQ(Check(QStringLiteral("http://127.0.0.1:%1/updatequillon.txt").arg(FreePort())), 1);
    ASSERT_EQ(TestEnv::Dialogs().Calls().size(), 1u);
    EXPECT_EQ(TestEnv::Dialogs().Calls()[0].prompt, "Failed To Connect\nPlease Check Your Internet Connection.");
    EXPECT_EQ(TestEnv::Dialogs().Calls()[0].style, 528);
    EXPECT_EQ(TestEnv::Dialogs().Calls()[0].title, "Quillon");

    ListServer server(lists_);
    // A 404 from the file server counts as a failed connection too, not an unreadable list.
    EXPECT_EQ(Check(server.Url("missing.txt")), 1);
    EXPECT_TRUE(form_->isVisible());
}

TEST_F(UpdateCheckTest, AnAnswerLongerThanAListIsNotReadOnAndSaidUnreadable) {
    Start();
    HostileServer server;
    EXPECT_EQ(Check(server.Url("large")), 6);
    EXPECT_EQ(TestEnv::Dialogs().Messages(),
              QStringList{QStringLiteral("The update list at %1 could not be read.").arg(server.Url("large"))});
    // The checker let go of the connection long before the answer's end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.Closed(); }, 10000));
    // Since the server writes at most about 1 MiB ahead of the reader, Sent() under 64 MiB shows
    // the checker stopped reading early.
    EXPECT_LT(server.Sent(), HostileServer::kLargeBytes / 4);
    // A new connection resets the counters, so the same server still answers a good list
    // afterwards.
    EXPECT_EQ(Check(server.Url("list.txt")), 3);
}

TEST_F(UpdateCheckTest, AnAnswerTricklingInEndsAtTheDeadlineAsAFailedConnection) {
    Start();
    HostileServer server;
    // The first check makes the checker, whose deadline the test shortens.
    EXPECT_EQ(Check(server.Url("list.txt")), 3);
    // 1500 ms instead of the default; the elapsed bounds of 1400 to 5000 ms show the deadline, not
    // the 10 s spy wait, ended the check.
    form_->axAutoUpdate1->DeadlineMs = 1500;
    // Reset drops the first check's dialogs so Messages() holds only the slow check's.
    TestEnv::Dialogs().Reset();
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(Check(server.Url("slow")), 1);
    EXPECT_GE(took.elapsed(), 1400);
    EXPECT_LT(took.elapsed(), 5000);
    EXPECT_EQ(TestEnv::Dialogs().Messages(), QStringList{"Failed To Connect\nPlease Check Your Internet Connection."});
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.Closed(); }, 5000));
    EXPECT_EQ(Check(server.Url("list.txt")), 3);
}

TEST_F(UpdateCheckTest, ResultTableAnswers) {
    Start();
    // Called directly, these codes show no dialog, so the messages seen for 3 and 6 in the
    // end-to-end checks do not come from this handler.
    for (int quiet : {0, 3, 4, 6, 7, -1}) form_->axAutoUpdate1_UpdateResult("x", quiet);
    EXPECT_TRUE(TestEnv::Dialogs().Calls().empty());
    EXPECT_TRUE(form_->isVisible());
    form_->axAutoUpdate1_UpdateResult("x", 5);
    ASSERT_EQ(TestEnv::Dialogs().Calls().size(), 1u);
    // Only 5 shows a box from the handler, with style 16.
    EXPECT_EQ(TestEnv::Dialogs().Calls()[0].style, 16);
    form_->axAutoUpdate1_UpdateResult("x", 2);
    QApplication::processEvents();
    EXPECT_FALSE(form_->isVisible());
}

TEST(UpdateListFormat, ParsesOnlyWhatItDocuments) {
    // The input mixes CRLF and LF endings, key case, spaces around "=", a comment and a blank
    // line, all of which must be accepted.
    auto ok = UpdateList::Parse("Product=Quillon\r\nversion = 4.3.2\n# note\n\nPAGE=https://x/y\n");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->VersionText(), "4.3.2");
    EXPECT_EQ(ok->page, "https://x/y");
    EXPECT_TRUE(ok->IsNewerThan(4, 3, 1));
    EXPECT_FALSE(ok->IsNewerThan(4, 3, 2));
    // Parts compare as numbers: 3 < 10 in the middle part, so 4.3.2 is not newer than 4.10.0,
    // though as text "4.3" sorts after "4.1".
    EXPECT_FALSE(ok->IsNewerThan(4, 10, 0));   // numbers, not text
    EXPECT_TRUE(UpdateList::Parse("Product=Quillon\nVersion=10.0.0\n")->IsNewerThan(9, 99, 99));
    // Rejected in turn: empty, no version, no product, wrong product, two-part version,
    // non-numeric part, negative part, and a line without "=".
    for (const char* bad : {"", "Product=Quillon\n", "Version=5.0.0\n", "Product=Other\nVersion=5.0.0\n",
                            "Product=Quillon\nVersion=5.0\n", "Product=Quillon\nVersion=5.x.0\n",
                            "Product=Quillon\nVersion=-1.0.0\n", "Product=Quillon\nVersion 5.0.0\n"})
        EXPECT_FALSE(UpdateList::Parse(bad)) << bad;
    // One byte over kMaxBytes fails whatever the content.
    EXPECT_FALSE(UpdateList::Parse(QByteArray(UpdateList::kMaxBytes + 1, 'a')));
}

}  // namespace
