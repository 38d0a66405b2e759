/*
 * Records each request, picks an answer for it and sends that at once, late, in pieces or not at
 * all. Plain answers go through Qt's responder, while interim statuses, streams and aborts act
 * directly on the socket. An answer may first wait for its hold to be released and then for its
 * delay, and the link can vanish meanwhile, so the deferred steps check the socket before writing.
 * Requests left waiting on purpose are counted in one number shared by all servers of the process.
 */
#include "common/http_stand_in.h"

#include "common/loopback_local_ip.h"

#include <nlohmann/json.hpp>

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace zelmora::standin {

// The first header of that name wins. An absent header and an empty one look alike here; hasHeader
// tells them apart.
QByteArray HttpRequest::header(const QByteArray& name) const {
  for (const auto& h : headers) {
    if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
  }
  return {};
}

bool HttpRequest::hasHeader(const QByteArray& name) const {
  for (const auto& h : headers) {
    if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

namespace {

int heldBack = 0;  // the UI thread's only

// Counts a request left unanswered on purpose until the answer goes (the returned call) or the link does.
std::function<void()> holdBack(QTcpSocket* socket) {
  // Shared by the returned call and both connections below, so whichever comes first lowers the
  // count and the others do nothing.
  auto counted = std::make_shared<bool>(true);
  ++heldBack;
  auto release = [counted]() {
    if (!*counted) return;
    *counted = false;
    --heldBack;
  };
  QObject::connect(socket, &QObject::destroyed, release);
  // Connected besides `destroyed`, since a broken link should stop counting even while the socket
  // object lives on.
  QObject::connect(socket, &QAbstractSocket::disconnected, release);
  return release;
}

HttpAnswer answerOfContentType(const QByteArray& body, int status, const QByteArray& contentType) {
  HttpAnswer a;
  a.status = status;
  a.body = body;
  a.headers.push_back({"Content-Type", contentType});
  return a;
}

}  // namespace

HttpAnswer HttpAnswer::json(const QByteArray& body, int status) {
  return answerOfContentType(body, status, "application/json; charset=utf-8");
}

HttpAnswer jsonAnswer(const nlohmann::ordered_json& body, int status) {
  return HttpAnswer::json(QByteArray::fromStdString(body.dump()), status);
}

QList<int> integersOf(const nlohmann::ordered_json& body, const char* key) {
  QList<int> out;
  if (!body.is_object() || !body.contains(key) || !body[key].is_array()) return out;
  for (const auto& value : body[key]) {
    // Other values are skipped without an error: [1, "2", 3] gives 1 and 3.
    if (value.is_number_integer()) out.push_back(value.get<int>());
  }
  return out;
}

HttpAnswer HttpAnswer::text(const QByteArray& body, int status) {
  return answerOfContentType(body, status, "text/plain; charset=utf-8");
}

HttpStandIn::HttpStandIn(QObject* parent) : QAbstractHttpServer(parent) {
  _fallback = [](const HttpRequest&) {
    HttpAnswer a;
    a.status = 404;
    return a;
  };
}

HttpStandIn::~HttpStandIn() = default;

quint16 HttpStandIn::start(quint16 port, const QHostAddress& address) {
  keepDiscoveryOnLoopback();
  // Has to run before the first request, whose `receivedAtMs` is read from it.
  _sinceStart.start();
  _address = address;
  // With port 0 the system picks a free one; the result is the port in use, or 0 when listening
  // failed, and the addresses below are built from it.
  _port = listen(address, port);
  return _port;
}

QString HttpStandIn::baseUrl() const { return u"http://" + hostAndPort(); }
QString HttpStandIn::hostAndPort() const { return _address.toString() + u':' + QString::number(_port); }

void HttpStandIn::on(const QByteArray& method, const QString& path, HttpAnswer answer) {
  // Replaces an earlier handler of the same method and path; each request gets a copy of the
  // answer.
  _handlers[{method, path}] = [answer](const HttpRequest&) { return answer; };
}

void HttpStandIn::on(const QByteArray& method, const QString& path, HttpHandler handler) {
  _handlers[{method, path}] = std::move(handler);
}

// Each queued answer serves one request, in order; once they run out, the handler answers again.
void HttpStandIn::queue(const QByteArray& method, const QString& path, HttpAnswer answer) {
  _queued[{method, path}].push_back(std::move(answer));
}

QList<HttpRequest> HttpStandIn::requestsTo(const QString& path) const {
  QList<HttpRequest> out;
  for (const auto& r : _requests) {
    // Compares the path without its query; the result keeps the order of arrival.
    if (r.path == path) out.push_back(r);
  }
  return out;
}

// Queued answers come before handlers, and within each the exact method before "*". So a queued
// "*" answer beats a GET handler once: the first GET takes it and the second reaches the handler.
HttpAnswer HttpStandIn::answerFor(const HttpRequest& request) {
  for (const QByteArray& method : {request.method, QByteArray("*")}) {
    auto q = _queued.find({method, request.path});
    if (q != _queued.end() && !q->second.empty()) {
      HttpAnswer a = std::move(q->second.front());
      q->second.pop_front();
      return a;
    }
  }
  for (const QByteArray& method : {request.method, QByteArray("*")}) {
    auto h = _handlers.find({method, request.path});
    if (h != _handlers.end()) return h->second(request);
  }
  return _fallback(request);
}

// Counts over all servers and SilentLinks of the process, not just one instance.
int HttpStandIn::answersHeldBack() { return heldBack; }

void SilentLinks::keep(QTcpSocket* socket) {
  // Ends an earlier hold on the same socket, which would otherwise stay counted until the link
  // goes.
  answering(socket);
  _kept[socket] = holdBack(socket);
  // `_context` as receiver ends the connection along with that object, so the lambda cannot touch
  // `_kept` afterwards.
  QObject::connect(socket, &QObject::destroyed, &_context, [this, socket]() { _kept.erase(socket); });
}

void SilentLinks::answering(QTcpSocket* socket) {
  const auto it = _kept.find(socket);
  if (it == _kept.end()) return;
  // Taken out of the map before the call, so the entry is gone by the time the count drops; an
  // unknown socket is ignored above.
  const std::function<void()> release = std::move(it->second);
  _kept.erase(it);
  release();
}

bool HttpStandIn::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  HttpRequest r;
  switch (request.method()) {
    case QHttpServerRequest::Method::Get: r.method = "GET"; break;
    case QHttpServerRequest::Method::Post: r.method = "POST"; break;
    case QHttpServerRequest::Method::Put: r.method = "PUT"; break;
    case QHttpServerRequest::Method::Delete: r.method = "DELETE"; break;
    case QHttpServerRequest::Method::Patch: r.method = "PATCH"; break;
    case QHttpServerRequest::Method::Head: r.method = "HEAD"; break;
    case QHttpServerRequest::Method::Options: r.method = "OPTIONS"; break;
    default: r.method = "OTHER"; break;
  }
  r.url = request.url();
  r.path = request.url().path();
  r.query = request.query();
  r.headers = request.headers();
  r.body = request.body();
  r.receivedAtMs = _sinceStart.elapsed();
  // Recorded before an answer is chosen, so a handler already finds the current request, and
  // dropped or unanswered ones are listed too.
  _requests.push_back(r);
  HttpAnswer answer = answerFor(r);
  // The server-wide interim codes apply only to an answer that brings none of its own.
  if (answer.interim.isEmpty()) answer.interim = _interim;
  // A link to be dropped gets no bytes at all, not even an interim status.
  if (!answer.dropConnection) {
    for (const int code : answer.interim) {
      const QByteArray reason = code == 100 ? "Continue" : code == 102 ? "Processing" : code == 103 ? "Early Hints" : "Interim";
      socket->write("HTTP/1.1 " + QByteArray::number(code) + ' ' + reason + "\r\n\r\n");
    }
    if (!answer.interim.isEmpty()) socket->flush();
  }
  // Comes after the interim statuses, so a client can see a 102 and then silence. Returning true
  // tells Qt the request is taken care of.
  if (answer.neverAnswer) {
    holdBack(socket);
    return true;
  }
  if (answer.dropConnection) {
    socket->abort();
    return true;
  }
  // Leaves before the hold and the delay, which therefore do not affect a stream; its pieces carry
  // their own pauses.
  if (answer.stream) {
    writeStream(socket, answer);
    return true;
  }
  // Shared because the responder can only be moved, while the callbacks that capture it must be
  // copyable.
  auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
  // The hold is taken out of the answer before the callback copies it. Otherwise the hold would
  // own a callback that owns the hold, and its destructor, which sends the waiting answers, would
  // never run.
  if (const std::shared_ptr<AnswerHold> hold = std::exchange(answer.hold, nullptr); hold && !hold->released()) {
    QPointer<QTcpSocket> guard(socket);
    QPointer<HttpStandIn> self(this);
    std::function<void()> counted = holdBack(socket);
    hold->_waiting.push_back([self, guard, responder, answer, counted]() {
      // Called even when the link or the server is gone, so the count falls in any case.
      counted();
      if (self && guard && guard->state() == QAbstractSocket::ConnectedState)
        self->sendAfterDelay(guard, responder, answer);
    });
    return true;
  }
  sendAfterDelay(socket, responder, answer);
  return true;
}

void HttpStandIn::sendAfterDelay(QTcpSocket* socket, std::shared_ptr<QHttpServerResponder> responder,
                                 const HttpAnswer& answer) {
  // For a held answer the delay starts at the release: released after 5 s with 200 ms of delay, it
  // goes out at 5.2 s.
  if (answer.delayMs > 0) {
    QPointer<QTcpSocket> guard(socket);
    std::function<void()> release = holdBack(socket);
    QTimer::singleShot(answer.delayMs, this, [guard, responder, answer, release]() {
      release();
      if (guard && guard->state() == QAbstractSocket::ConnectedState) reply(*responder, answer);
    });
    return;
  }
  reply(*responder, answer);
}

// Letting go of the last reference sends what still waits instead of leaving those clients
// hanging.
AnswerHold::~AnswerHold() { release(); }

HttpAnswer AnswerHold::held(HttpAnswer answer) {
  // Needs an AnswerHold owned by a shared_ptr; on any other, shared_from_this throws.
  answer.hold = shared_from_this();
  return answer;
}

void AnswerHold::release() {
  // Set before the sends, so a request that arrives during them is answered directly and does not
  // join the list. It is not set back here: a released hold stays open.
  _released = true;
  // A send may end in code that marks another answer: take the list first.
  std::vector<std::function<void()>> waiting = std::move(_waiting);
  _waiting.clear();
  for (auto& send : waiting) send();
}

void HttpStandIn::writeStream(QTcpSocket* socket, const HttpAnswer& answer) {
  QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " OK\r\n";
  for (const auto& h : answer.headers) head += h.first + ": " + h.second + "\r\n";
  head += "Transfer-Encoding: chunked\r\n\r\n";
  QPointer<QTcpSocket> guard(socket);
  // Progress of one stream: `next` is the number of pieces sent, and `ended` lets `onEnd` run once
  // although several places report an end.
  struct Run {
    std::shared_ptr<StreamedBody> body;
    size_t next = 0;
    bool ended = false;
    void end(bool peerClosed) {
      if (ended) return;
      ended = true;
      if (body->onEnd) body->onEnd(int(next), peerClosed);
    }
  };
  auto run = std::make_shared<Run>();
  run->body = answer.stream;
  // Also fires when the link closes after a finished stream; `ended` makes that late call
  // harmless.
  QObject::connect(socket, &QAbstractSocket::disconnected, this, [run]() { run->end(true); });
  // The function holds only a weak pointer to itself and the pending timer the strong one; a
  // strong capture would be a cycle that is never freed.
  auto step = std::make_shared<std::function<void()>>();
  *step = [this, guard, run, weakStep = std::weak_ptr<std::function<void()>>(step)]() {
    if (!guard || guard->state() != QAbstractSocket::ConnectedState) {
      run->end(true);
      return;
    }
    const auto& pieces = run->body->pieces;
    if (run->next >= pieces.size()) {
      if (run->body->end == StreamedBody::End::finish) {
        guard->write("0\r\n\r\n");
        guard->flush();
      } else if (run->body->end == StreamedBody::End::drop) {
        guard->abort();
      } else {
        // Counts as held back until the link goes; `onEnd` then runs through the `disconnected`
        // connection, so it is not called here.
        holdBack(guard.data());
        return;  // silent until the peer gives up
      }
      run->end(false);
      return;
    }
    const QByteArray& bytes = pieces[run->next].bytes;
    // Chunk sizes are hexadecimal: 26 bytes are announced as "1a". A piece must not be empty, as
    // size 0 closes the body.
    guard->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
    guard->flush();
    ++run->next;
    // The pause belongs to the piece about to go: pauses of 50 and 100 ms send the pieces at about
    // 50 and 150 ms, and the end follows without a further pause.
    const int pause = run->next < pieces.size() ? pieces[run->next].pauseMs : 0;
    if (auto again = weakStep.lock()) QTimer::singleShot(pause, this, [again]() { (*again)(); });
  };
  // The head goes out before the first pause, so the client sees the status while the body is
  // still to come.
  socket->write(head);
  socket->flush();
  const int first = answer.stream->pieces.empty() ? 0 : answer.stream->pieces.front().pauseMs;
  // The chain keeps itself alive through the timers until the stream ends.
  QTimer::singleShot(first, this, [step]() { (*step)(); });
}

void HttpStandIn::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  HttpAnswer a;
  a.status = 404;
  QHttpServerResponder responder = makeResponder(request, socket);
  reply(responder, a);
}

void HttpStandIn::reply(QHttpServerResponder& responder, const HttpAnswer& answer) {
  responder.writeStatusLine(QHttpServerResponder::StatusCode(answer.status));
  bool hasLength = false;
  for (const auto& h : answer.headers) {
    // A length given by the answer is sent as it stands, even if it differs from the body's size;
    // only without one is the real size written.
    if (h.first.compare("Content-Length", Qt::CaseInsensitive) == 0) hasLength = true;
    responder.writeHeader(h.first, h.second);
  }
  if (!hasLength) responder.writeHeader("Content-Length", QByteArray::number(answer.body.size()));
  responder.writeBody(answer.body);
}

}  // namespace zelmora::standin
