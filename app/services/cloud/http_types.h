#pragma once
// Shared pieces of the app's HTTP clients: requests, answers with a streamed
// body, abort triggers and the errors a call can end with.

#include "utils/task_fwd.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <coroutine>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QNetworkReply;

namespace zelmora::cloud {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

QByteArray headerValue(const HttpHeaders& headers, const QByteArray& name);  // case-insensitive
bool hasHeader(const HttpHeaders& headers, const QByteArray& name);
// Replaces every header of that name (case-insensitive) with one value.
void setHeader(HttpHeaders& headers, const QByteArray& name, const QByteArray& value);
void removeHeader(HttpHeaders& headers, const QByteArray& name);

// A failure of the HTTP layer (connection refused, reset, TLS, closed client).
class ClientException : public std::runtime_error {
 public:
  ClientException(const QString& message, const QUrl& url);
  QString message() const { return _message; }
  QUrl url() const { return _url; }

 private:
  QString _message;
  QUrl _url;
};

// The caller's abort trigger fired.
class RequestAbortedException : public ClientException {
 public:
  explicit RequestAbortedException(const QUrl& url);
};

// A time limit passed ("Total request timeout exceeded", a deadline, ...).
class TimeoutException : public std::runtime_error {
 public:
  TimeoutException(const QString& message, qint64 durationMs);
  qint64 durationMs() const { return _durationMs; }

 private:
  qint64 _durationMs;
};

// Fired once; whoever listens abandons the request it guards.
class AbortTrigger final : public QObject {
  Q_OBJECT
 public:
  void fire();
  bool isFired() const { return _fired; }
 Q_SIGNALS:
  void fired();

 private:
  bool _fired = false;
};

// A one-shot gate a coroutine waits on: the first open() wins and the waiter
// resumes from the event loop (never inside the signal that opened it).
class Gate final : public QObject {
 public:
  void open(int reason = 1);
  bool isOpen() const { return _open; }
  int reason() const { return _reason; }

  struct Awaiter {
    Gate* gate;
    bool await_ready() const noexcept { return gate->_open; }
    void await_suspend(std::coroutine_handle<> h) { gate->_waiter = h; }
    int await_resume() const noexcept { return gate->_reason; }
  };
  Awaiter wait() { return Awaiter{this}; }
  // Opens with `reason` after `ms` on the app clock (cancelled with the gate).
  void openAfter(qint64 ms, int reason);

 private:
  bool _open = false;
  int _reason = 0;
  std::coroutine_handle<> _waiter;
};

// The body of an answer, read by the caller. Either a live network reply or
// fixed bytes (synthetic answers).
class ResponseBody {
 public:
  static std::shared_ptr<ResponseBody> fromBytes(QByteArray bytes);
  static std::shared_ptr<ResponseBody> fromReply(QNetworkReply* reply, const QUrl& url,
                                                 std::shared_ptr<AbortTrigger> trigger);
  ~ResponseBody();
  ResponseBody(const ResponseBody&) = delete;
  ResponseBody& operator=(const ResponseBody&) = delete;

  // Reads to the end. `maxGapMs`: longest wait for the next piece (a
  // TimeoutException when it passes). Fails with ClientException on a broken
  // transfer and RequestAbortedException when the trigger fires.
  QCoro::Task<QByteArray> readAll(std::optional<qint64> maxGapMs = std::nullopt);
  // Discards the rest of the body and lets the connection go.
  void cancel();
  // A further trigger that abandons the body (a caller's deadline).
  void alsoAbortOn(std::shared_ptr<AbortTrigger> trigger);

 private:
  ResponseBody() = default;
  QByteArray _bytes;
  QPointer<QNetworkReply> _reply;
  QUrl _url;
  std::vector<std::shared_ptr<AbortTrigger>> _triggers;
  bool _consumed = false;
};

struct HttpRequest {
  QByteArray method = "GET";
  QUrl url;
  HttpHeaders headers;
  QByteArray body;  // UTF-8 text for JSON callers
  // Abortable when set: firing it abandons the request.
  std::shared_ptr<AbortTrigger> abortTrigger;
  bool followRedirects = false;
  // Requests to services outside the maker's cloud: no session headers and
  // no cloud prefix (the cloud client only).
  bool outsideService = false;
  // Time limits of one exchange, used by the clients themselves.
  std::optional<qint64> headTimeoutMs;     // until the status line and headers
  std::optional<qint64> connectTimeoutMs;  // until the request is written out
};

// A JSON body sent to a path of the cloud host: "https://<host><path>".
HttpRequest cloudJsonRequest(QByteArray method, const QString& host, const QString& path, QByteArray jsonBody);

struct StreamedResponse {
  int statusCode = 0;
  QByteArray reasonPhrase;
  HttpHeaders headers;
  std::shared_ptr<ResponseBody> body;
  // A synthetic answer of the cloud client: the status the server answered
  // its last attempt with; none when that attempt got no answer (no internet,
  // no connection, a time-out).
  std::optional<int> lastAttemptStatus;
  QByteArray header(const QByteArray& name) const { return headerValue(headers, name); }
};

struct HttpResponse {
  int statusCode = 0;
  QByteArray reasonPhrase;
  HttpHeaders headers;
  QByteArray body;
  std::optional<int> lastAttemptStatus;  // as in StreamedResponse
  QByteArray header(const QByteArray& name) const { return headerValue(headers, name); }
};

// The one operation every client offers, with the usual convenience calls on
// top (they read the whole body).
class HttpClient : public QObject {
 public:
  ~HttpClient() override = default;
  virtual QCoro::Task<StreamedResponse> send(HttpRequest request) = 0;
  virtual void close() = 0;

  // Sends and reads the whole body. With `deadlineMs` the whole exchange is
  // bounded: when it passes the request is aborted (no attempt keeps running
  // behind the caller's back) and the call fails with TimeoutException.
  QCoro::Task<HttpResponse> fetch(HttpRequest request, std::optional<qint64> deadlineMs = std::nullopt);

  QCoro::Task<HttpResponse> get(QUrl url, HttpHeaders headers = {}, std::optional<qint64> deadlineMs = std::nullopt);
  QCoro::Task<HttpResponse> head(QUrl url, HttpHeaders headers = {}, std::optional<qint64> deadlineMs = std::nullopt);
  QCoro::Task<HttpResponse> post(QUrl url, QByteArray body, HttpHeaders headers = {},
                                 std::optional<qint64> deadlineMs = std::nullopt);
  QCoro::Task<HttpResponse> put(QUrl url, QByteArray body, HttpHeaders headers = {},
                                std::optional<qint64> deadlineMs = std::nullopt);
  QCoro::Task<HttpResponse> patch(QUrl url, QByteArray body, HttpHeaders headers = {},
                                  std::optional<qint64> deadlineMs = std::nullopt);
  QCoro::Task<HttpResponse> del(QUrl url, HttpHeaders headers = {}, std::optional<qint64> deadlineMs = std::nullopt);
};

// Lets a reply go, finished or not. It is deleted at once, never aborted: its
// network thread may already have queued the reply's error and end, and an
// abort would make Qt fail the reply a second time when they arrive. Deleting
// drops what is queued and tells that thread to stop. Not for use inside one
// of the reply's own signals.
void abandonReply(QNetworkReply* reply);

// For log lines: the URL without user info, query or fragment (queries carry
// tokens and codes).
QString urlForLog(const QUrl& url);
// scheme://host[:port] as text.
QString originOf(const QUrl& url);

}  // namespace zelmora::cloud
