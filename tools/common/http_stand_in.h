#pragma once
// A scriptable loopback HTTP server: the base of every stand-in peer (cloud,
// relay box, bank terminals over HTTP) and of the tests' servers. A script
// answers by method and path with a status, headers, body and a delay; every
// request is recorded so a test can read back what it got.

#include <QAbstractHttpServer>
#include <QHttpServerResponder>
#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <nlohmann/json_fwd.hpp>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTcpSocket;

namespace zelmora::standin {

// The links of a stand-in over plain TCP (a card terminal) whose last request it leaves unanswered on
// purpose: each is counted in HttpStandIn::answersHeldBack until its next request or its end.
class SilentLinks {
 public:
  void keep(QTcpSocket* socket);
  void answering(QTcpSocket* socket);  // a request came: what it kept is let go

 private:
  std::map<QTcpSocket*, std::function<void()>> _kept;
  QObject _context;  // the links' ends reach this only while it lives
};

struct HttpRequest {
  QByteArray method;
  QUrl url;
  QString path;
  QUrlQuery query;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
  qint64 receivedAtMs = 0;  // since the server started

  QByteArray header(const QByteArray& name) const;  // case-insensitive, first match
  bool hasHeader(const QByteArray& name) const;
};

// A body written piece by piece on the raw link in chunked transfer coding,
// each piece after its pause: how a peer streams (server-sent events).
struct StreamedBody {
  struct Piece {
    QByteArray bytes;
    int pauseMs = 0;  // before this piece
  };
  enum class End { finish, silence, drop };
  std::vector<Piece> pieces;
  End end = End::finish;  // after the last piece: the closing chunk, silence, or the link dropped
  // Called once: how many pieces went out, and whether the peer closed the link first.
  std::function<void(int written, bool peerClosed)> onEnd;
};

class AnswerHold;

struct HttpAnswer {
  int status = 200;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
  int delayMs = 0;          // before anything is sent
  bool neverAnswer = false;  // accept the request and keep silent
  bool dropConnection = false;
  std::shared_ptr<StreamedBody> stream;  // set: the body goes out as this stream
  // Interim heads (100 Continue, 102 Processing, ...) written at once, before the answer and its delay.
  QList<int> interim;
  // Set: kept unsent until the hold is released, then sent after its delay (AnswerHold::held).
  std::shared_ptr<AnswerHold> hold;

  static HttpAnswer json(const QByteArray& body, int status = 200);
  static HttpAnswer text(const QByteArray& body, int status = 200);
};

// Keeps the answers it marks unsent until the test lets them go: a peer as slow as the test needs,
// on any machine, where a delay in real time may end before a loaded machine looks. Counted in
// answersHeldBack while kept. Going releases what it still keeps.
class AnswerHold : public std::enable_shared_from_this<AnswerHold> {
 public:
  static std::shared_ptr<AnswerHold> make() { return std::shared_ptr<AnswerHold>(new AnswerHold()); }
  ~AnswerHold();
  AnswerHold(const AnswerHold&) = delete;
  AnswerHold& operator=(const AnswerHold&) = delete;

  // `answer`, kept by this hold.
  HttpAnswer held(HttpAnswer answer);
  // Sends what is kept; answers marked later go at once.
  void release();
  bool released() const { return _released; }
  int waiting() const { return int(_waiting.size()); }

 private:
  AnswerHold() = default;
  friend class HttpStandIn;
  bool _released = false;
  std::vector<std::function<void()>> _waiting;
};

// A JSON answer with the body in nlohmann's compact text form.
HttpAnswer jsonAnswer(const nlohmann::ordered_json& body, int status = 200);
// The integers of the array `key` of a control body (interim heads' codes); none when absent.
QList<int> integersOf(const nlohmann::ordered_json& body, const char* key);

using HttpHandler = std::function<HttpAnswer(const HttpRequest&)>;

class HttpStandIn : public QAbstractHttpServer {
 public:
  explicit HttpStandIn(QObject* parent = nullptr);
  ~HttpStandIn() override;

  // Listens on 127.0.0.1 (port 0 picks a free one); returns the port or 0.
  quint16 start(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
  quint16 port() const { return _port; }
  QString baseUrl() const;  // "http://<address>:PORT"
  QString hostAndPort() const;

  // A fixed answer or a handler for method + path ("*" matches any method).
  void on(const QByteArray& method, const QString& path, HttpAnswer answer);
  void on(const QByteArray& method, const QString& path, HttpHandler handler);
  // Answers used once each, in order, before the fixed one of the same route.
  void queue(const QByteArray& method, const QString& path, HttpAnswer answer);
  // Interim heads (100 Continue, 102 Processing, ...) before every answer that names none of its own.
  void setInterimHeads(QList<int> codes) { _interim = std::move(codes); }
  // The answer to any route without one (default: 404 with an empty body).
  void setFallback(HttpHandler handler) { _fallback = std::move(handler); }

  // Requests every stand-in of the process keeps unanswered on purpose (a stall or a delay) while
  // their links last: a test's fake clock need not wait for their answers.
  static int answersHeldBack();

  const QList<HttpRequest>& requests() const { return _requests; }
  QList<HttpRequest> requestsTo(const QString& path) const;
  void clearRequests() { _requests.clear(); }

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  static void reply(QHttpServerResponder& responder, const HttpAnswer& answer);
  void sendAfterDelay(QTcpSocket* socket, std::shared_ptr<QHttpServerResponder> responder, const HttpAnswer& answer);
  void writeStream(QTcpSocket* socket, const HttpAnswer& answer);
  HttpAnswer answerFor(const HttpRequest& request);

  using Route = std::pair<QByteArray, QString>;
  std::map<Route, HttpHandler> _handlers;
  std::map<Route, std::deque<HttpAnswer>> _queued;
  HttpHandler _fallback;
  QList<HttpRequest> _requests;
  QElapsedTimer _sinceStart;
  QList<int> _interim;
  quint16 _port = 0;
  QHostAddress _address = QHostAddress(QHostAddress::LocalHost);
};

}  // namespace zelmora::standin
