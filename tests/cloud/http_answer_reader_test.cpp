// The one HTTP answer reader, fed directly and through each client that uses
// it (the device client, the sent-once exchange, the single-shot client),
// against a loopback server that writes each framing case whole or a byte at
// a time.

#include "cloud_fixture.h"

#include "services/cloud/http_answer_reader.h"
#include "services/cloud/local_http.h"
#include "services/cloud/local_http_once.h"
#include "services/cloud/single_shot_http_client.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using namespace zelmora;
using namespace zelmora::cloud;
using namespace zelmora::cloud::testing;

namespace {

// How an answer read: "<status>|<body>", "invalid" (no answer can be read from it), "cut" (the link
// went before the answer was whole), "no answer" (the sent-once exchange, which tells neither apart),
// "timeout".
struct FramingCase {
  // Goes into the trace of both table tests, so a failure names its row and not only the loop.
  const char* name;
  // Decides more than the request line: the reader is built with it, because an answer to HEAD has
  // no body whatever its fields say. The "HEAD with a length" row announces 10 bytes, sends none
  // and is still whole, as "200|".
  QByteArray method;
  QByteArray answer;
  bool closeAfter;  // the server closes the link after the answer; otherwise it holds it open
  QByteArray expected;
  bool byteByByte = true;  // also sent a byte at a time
};

// The field value alone is 10 bytes longer than the bound, so the head is too long however the
// rest of it is counted. It has to stay above the table: both are set up at run time in the order
// they are written, and a row copies it.
const QByteArray bigHead =
    "HTTP/1.1 200 OK\r\nX-Big: " + QByteArray(HttpAnswerReader::maxHeadBytes + 10, 'a') + "\r\nContent-Length: 2\r\n\r\n{}";

// Rows that hold the link open all expect a status, so the reader must find their end by itself;
// the others close, either because the close is the end or because the answer never becomes whole.
// In the chunked row the sizes 4 and 3 give {"a" and :1}, joined to {"a":1}. The
// conflicting-length rows send three bytes, enough for either length, so too little data cannot be
// what fails them.
const FramingCase framingCases[] = {
    {"length", "GET", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}", false, "200|{}"},
    {"chunked with extensions and trailers", "GET",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;name=\"v;x\"\r\n{\"a\"\r\n3 ; x\r\n:1}\r\n"
     "0;last\r\nX-Trailer: t\r\nX-Other: u\r\n\r\n",
     false, "200|{\"a\":1}"},
    {"until close", "GET", "HTTP/1.1 200 OK\r\n\r\n{\"x\":1}", true, "200|{\"x\":1}"},
    {"100 Continue first", "GET", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}", false,
     "200|{}"},
    {"100, 102 and 103 with fields first", "POST",
     "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n"
     "HTTP/1.1 201 Created\r\nContent-Length: 4\r\n\r\n{\"\"}",
     false, "201|{\"\"}"},
    {"204 with a length", "GET", "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n", false, "204|"},
    {"304 with a length", "GET", "HTTP/1.1 304 Not Modified\r\nContent-Length: 5\r\n\r\n", false, "304|"},
    {"HEAD with a length", "HEAD", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n", false, "200|"},
    {"bare LF", "GET", "HTTP/1.1 200 OK\nContent-Length: 2\n\n{}", false, "200|{}"},
    {"bare LF chunked", "GET", "HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n2\n{}\n0\n\n", false, "200|{}"},
    {"one length twice", "GET", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 2, 2\r\n\r\n{}", false,
     "200|{}"},
    {"chunked over a length", "GET",
     "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n", false, "200|{}"},
    {"invalid length", "GET", "HTTP/1.1 200 OK\r\nContent-Length: 2x\r\n\r\n{}", true, "invalid"},
    {"negative length", "GET", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n{}", true, "invalid"},
    {"conflicting lengths", "GET", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}x", true,
     "invalid"},
    {"a list of lengths that differ", "GET", "HTTP/1.1 200 OK\r\nContent-Length: 3, 2\r\n\r\n{}x", true, "invalid"},
    {"a protocol switch", "GET", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\nHTTP/1.1 200 OK\r\n\r\n{}", true,
     "invalid"},
    {"not HTTP", "GET", "SSH-2.0-OpenSSH_9\r\n\r\n", true, "invalid"},
    {"a bad chunk size", "GET", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n", true,
     "invalid"},
    {"a head past its bound", "GET", bigHead, true, "invalid", false},
    {"cut in the body", "GET", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n{}", true, "cut"},
    {"cut in a chunk", "GET", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n{}", true, "cut"},
    {"the last chunk without its end mark, then the close", "GET",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n", true, "200|{}"},
};

// The sent-once exchange cannot tell an unreadable answer from a cut one: either may have been acted on.
QByteArray expectedOnce(const FramingCase& c) {
  // Both outcomes fold into the one string viaSendOnce gives for a call that was not answered; a
  // row with a status passes through unchanged.
  return c.expected == "invalid" || c.expected == "cut" ? QByteArray("no answer") : c.expected;
}

// Feeding byte by byte puts a break at every possible place: inside the status line, between CR
// and LF, within a chunk size. The body is taken after each byte there, so this also checks that
// pieces handed out early join up to the same text as one large feed.
TEST(HttpAnswerReader, EachFramingCaseWholeAndAByteAtATime) {
  for (const FramingCase& c : framingCases) {
    SCOPED_TRACE(c.name);
    for (bool byByte : {false, true}) {
      HttpAnswerReader reader(c.method);
      QByteArray body;
      if (byByte) {
        for (char b : c.answer) {
          // The view points at the loop's own copy of the byte, which is gone on the next pass, so
          // the reader may not keep the view beyond this call.
          reader.feed(QByteArrayView(&b, 1));
          body += reader.takeBody();
        }
      } else {
        reader.feed(c.answer);
      }
      // Comes after the last byte, since for a body without a length the close itself is the end
      // mark. The last takeBody below fetches whatever was not taken yet.
      if (c.closeAfter) reader.peerClosed();
      body += reader.takeBody();
      // "cut" is simply what is left when the reader is neither malformed nor done. A held-open
      // row that the reader fails to finish therefore shows up as "cut" against its expected
      // status.
      const QByteArray outcome = reader.malformed() ? QByteArray("invalid")
                                 : reader.done()    ? QByteArray::number(reader.statusCode()) + '|' + body
                                                    : QByteArray("cut");
      EXPECT_EQ(outcome, c.expected) << (byByte ? "byte by byte" : "whole");
      if (reader.malformed()) {
        EXPECT_FALSE(reader.fault().isEmpty());
      }
    }
  }
}

// The second answer sits in the same feed, so a reader that went on past the two body bytes would
// end with status 500 or a longer body.
TEST(HttpAnswerReader, BytesAfterTheAnswerAreNotRead) {
  HttpAnswerReader reader;
  reader.feed("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-A: 1\r\nX-A: 2\r\n\r\n{}HTTP/1.1 500 X\r\n\r\n");
  ASSERT_TRUE(reader.done());
  EXPECT_EQ(reader.statusCode(), 200);
  EXPECT_EQ(reader.reasonPhrase(), "OK");
  EXPECT_EQ(reader.takeBody(), "{}");
  ASSERT_EQ(reader.headers().size(), 3);  // repeated fields kept apart
  // Content-Length is entry 0 and the first X-A entry 1, so entry 2 is the second X-A: order of
  // arrival is kept as well.
  EXPECT_EQ(reader.headers()[2].second, "2");
}

// A server that answers each request with the case's bytes, whole or one byte per write, over TLS or not.
class ScriptedServer {
 public:
  // The key file has to hold an RSA key in PEM form, as both are named when it is loaded.
  explicit ScriptedServer(bool tls) {
    if (tls) {
      auto* ssl = new QSslServer;
      QFile certFile(standin::CloudStandIn::certificatePath());
      QFile keyFile(standin::CloudStandIn::keyPath());
      if (certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly)) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate(&certFile, QSsl::Pem));
        config.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));
        ssl->setSslConfiguration(config);
      }
      _server.reset(ssl);
    } else {
      _server = std::make_unique<QTcpServer>();
    }
    // A TLS socket joins the pending queue only once its handshake is through, so take() is handed
    // links that are ready for HTTP in both modes. The server is the context object, which ends
    // the connection to this lambda together with the server.
    QObject::connect(_server.get(), &QTcpServer::pendingConnectionAvailable, _server.get(), [this] { take(); });
  }
  // Links held open by a row are still up here. They are dropped while the server, which owns the
  // sockets, is alive; a socket deleted earlier reads as null.
  ~ScriptedServer() {
    for (const QPointer<QTcpSocket>& s : _sockets) {
      if (s) s->abort();
    }
  }
  // No port is named, so the system picks a free one; port() means something only after this has
  // succeeded.
  bool listen() { return _server->listen(QHostAddress::LocalHost); }
  quint16 port() const { return _server->serverPort(); }
  // Keeps a pointer, not a copy: the case must outlive the server, as the rows of the static table
  // do. Call it before the first request, because the answer is read through that pointer.
  void script(const FramingCase& c, bool byByte) {
    _case = &c;
    _byByte = byByte;
  }
  // Counts requests received in full, not connections, so a repeat shows whether it comes on the
  // old link or a new one. The test sets it back to zero between two clients.
  int requests = 0;

 private:
  void take() {
    while (QTcpSocket* s = _server->nextPendingConnection()) {
      // Without this the system may gather the single-byte writes into larger segments, and the
      // client would no longer see the answer in small pieces.
      s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
      _sockets.push_back(s);
      // Each socket has its own buffer, kept across readyRead signals because a request may arrive
      // in several parts.
      auto received = std::make_shared<QByteArray>();
      QObject::connect(s, &QIODevice::readyRead, s, [this, s, received] {
        *received += s->readAll();
        const qsizetype headEnd = received->indexOf("\r\n\r\n");
        if (headEnd < 0) return;
        // Stays 0 for a request without the field. The field name with its colon is 15 characters,
        // and trimming drops the space after it and the CR that splitting at LF leaves behind. A
        // body of {} makes the check below wait for the head, its 4 closing bytes and 2 more.
        qsizetype length = 0;
        for (const QByteArray& line : received->left(headEnd).split('\n')) {
          if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
        }
        if (received->size() < headEnd + 4 + length) return;
        received->clear();
        ++requests;
        answer(s, _case->answer, _byByte && _case->byteByByte, _case->closeAfter);
      });
    }
  }
  // Sends one piece, then calls itself from a timer with the rest until nothing is left; only that
  // last call closes the link. A whole answer takes two calls, a 40-byte answer sent by bytes
  // takes 41. The socket is the timer's context, so a pending step is dropped if the socket is
  // deleted.
  static void answer(QPointer<QTcpSocket> s, QByteArray bytes, bool byByte, bool closeAfter) {
    if (!s || s->state() != QAbstractSocket::ConnectedState) return;
    if (bytes.isEmpty()) {
      // Lets bytes still waiting go out before it closes, where abort() would discard them and cut
      // the answer short.
      if (closeAfter) s->disconnectFromHost();
      return;
    }
    const qsizetype n = byByte ? 1 : bytes.size();
    s->write(bytes.left(n));
    // Hands the piece to the system now; otherwise it could wait in Qt's buffer and leave together
    // with the next one.
    s->flush();
    QTimer::singleShot(byByte ? 1 : 0, s, [s, rest = bytes.mid(n), byByte, closeAfter] {
      answer(s, rest, byByte, closeAfter);
    });
  }

  std::unique_ptr<QTcpServer> _server;
  std::vector<QPointer<QTcpSocket>> _sockets;
  const FramingCase* _case = nullptr;
  bool _byByte = false;
};

// Leaves ample room for the rows sent at about 1 ms a byte, all under 200 bytes, and lies well
// below the 20 s given to runTask. A client stuck on an answer thus reports "timeout", and "never
// ended" means that it missed its own deadline.
constexpr qint64 deadlineMs = 4000;

// Turns the client's result into the words of the table. "invalid" is told from "cut" only by how
// the message starts, so rewording that message in the client turns the invalid rows into "cut"
// here.
QByteArray viaLocalHttp(quint16 port) {
  try {
    auto task = local_http::get(QUrl("http://127.0.0.1:" + QString::number(port) + "/x"), deadlineMs);
    const auto got = runTask(std::move(task), std::chrono::seconds(20));
    if (!got) return "never ended";
    return QByteArray::number(got->statusCode) + '|' + got->body;
  } catch (const TimeoutException&) {
    return "timeout";
  } catch (const ClientException& e) {
    if (e.message().startsWith(QStringLiteral("Invalid HTTP answer"))) return "invalid";
    return "cut";
  }
}

QByteArray viaSendOnce(quint16 port, const QByteArray& method) {
  auto task = local_http::sendOnce(method, QStringLiteral("127.0.0.1"), port, QStringLiteral("/x"),
                                   method == "GET" || method == "HEAD" ? QByteArray() : QByteArray("{}"),
                                   "application/json", deadlineMs);
  const auto got = runTask(std::move(task), std::chrono::seconds(20));
  if (!got) return "never ended";
  // Any other kind becomes "no answer", so a failure here does not say which kind it was.
  if (got->kind == local_http::OnceHttpResult::Kind::answered) return QByteArray::number(got->statusCode) + '|' + got->body;
  return "no answer";
}

QByteArray viaSingleShot(quint16 port, const QByteArray& method) {
  SingleShotHttpClient client;
  const QUrl url("https://127.0.0.1:" + QString::number(port) + "/x");
  // Captures nothing and takes all it needs as parameters, since those are copied into the
  // coroutine's frame. The client goes in by pointer and has to live until runTask returns, which
  // the local above does.
  auto run = [](SingleShotHttpClient* client, QUrl url, QByteArray method) -> QCoro::Task<QByteArray> {
    try {
      QCoro::Task<std::shared_ptr<SingleShotReply>> sending =
          client->send(method, url, {}, method == "POST" ? QByteArray("{}") : QByteArray(), deadlineMs);
      std::shared_ptr<SingleShotReply> reply = co_await std::move(sending);
      // send() was given a span of time, but this takes a moment on the application clock, hence
      // the addition. The body gets a full deadline of its own, counted from the arrival of the
      // head.
      QCoro::Task<QByteArray> reading = reply->readAll(appClock().monotonicMs() + deadlineMs);
      const QByteArray body = co_await std::move(reading);
      co_return QByteArray::number(reply->statusCode()) + '|' + body;
    } catch (const TimeoutException&) {
      co_return "timeout";
    } catch (const ClientException& e) {
      co_return e.message().startsWith(QStringLiteral("Invalid HTTP answer")) ? QByteArray("invalid")
                                                                              : QByteArray("cut");
    }
  };
  const auto got = runTask(run(&client, url, method), std::chrono::seconds(20));
  return got ? *got : QByteArray("never ended");
}

class HttpAnswerClients : public CloudTest {};

TEST_F(HttpAnswerClients, EachFramingCaseThroughEachClientWholeAndAByteAtATime) {
  for (const FramingCase& c : framingCases) {
    for (bool byByte : {false, true}) {
      // The server would send such a row whole anyway, so a second pass would only repeat the
      // first.
      if (byByte && !c.byteByByte) continue;
      SCOPED_TRACE(std::string(c.name) + (byByte ? ", a byte at a time" : ", whole"));
      // A new server for each pass gives a new listener and a count from zero, so a link left open
      // by the row before cannot serve this one.
      ScriptedServer plain(false);
      ASSERT_TRUE(plain.listen());
      plain.script(c, byByte);
      if (c.method == "GET") {  // the device client asks with GET and POST only
        EXPECT_EQ(viaLocalHttp(plain.port()), c.expected) << "device client";
        EXPECT_EQ(plain.requests, 1) << "device client";  // an answer, even unreadable, is never asked for again
        plain.requests = 0;
      }
      EXPECT_EQ(viaSendOnce(plain.port(), c.method), expectedOnce(c)) << "sent once";
      EXPECT_EQ(plain.requests, 1) << "sent once";

      ScriptedServer tls(true);
      ASSERT_TRUE(tls.listen());
      tls.script(c, byByte);
      EXPECT_EQ(viaSingleShot(tls.port(), c.method), c.expected) << "single shot";
      EXPECT_EQ(tls.requests, 1) << "single shot";
    }
  }
}

}  // namespace
