/*
 * Talks to the assistant's cloud API over two kinds of client: one long-lived client for plain
 * requests and file transfers, and a fresh one for each streamed answer, so that an answer can be
 * broken off without touching the rest. JSON calls go through getJson() or postJson() and end in
 * readAssistantReply(), which turns a reply into an object or an exception. Attachment downloads
 * are shared through `_files`. Coroutines here can outlive the repository, so they hold their
 * client themselves and test a QPointer before using members after a wait.
 */
#include "services/assistant/assistant_repository.h"

#include "services/assistant/assistant_event_reader.h"
#include "services/cloud/single_shot_http_client.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QPointer>

namespace zelmora::assistant {

namespace {

std::shared_ptr<cloud::SingleShotHttpClient> newClient() {
  return std::shared_ptr<cloud::SingleShotHttpClient>(new cloud::SingleShotHttpClient(),
                                                      [](cloud::SingleShotHttpClient* c) {
                                                        // Closing comes first to end the traffic;
                                                        // deleteLater() then leaves the deletion to the
                                                        // event loop, so a client released from inside one
                                                        // of its own calls is not destroyed under it.
                                                        c->close();
                                                        c->deleteLater();
                                                      });
}

// Gives one entry per attachment, in the same order: [{"id":"a"},{}] becomes ["a",null]. Anything
// but an array gives an empty array.
Json attachmentIds(const Json& attachments) {
  Json ids = Json::array();
  if (attachments.is_array()) {
    for (const auto& a : attachments) {
      const auto id = a.is_object() ? a.find("id") : a.end();
      ids.push_back(a.is_object() && id != a.end() ? *id : Json());
    }
  }
  return ids;
}

}  // namespace

void AnswerListener::cancel() {
  if (!_listening) return;
  // The flag falls before the reply is closed, so that answer(), woken by the close, takes the
  // resulting failure for a cancel. The hook is moved out first because answer() clears
  // `_stopReading` and would otherwise destroy the function while it runs.
  _listening = false;
  if (auto stop = std::exchange(_stopReading, nullptr)) stop();
}

// One download shared by the coroutine that fills it and the callers of file() that wait for it.
// `bytes` and `error` count once `done` is set; a set `error` means there are no bytes to use.
struct AssistantRepository::Download {
  bool done = false;
  QByteArray bytes;
  std::exception_ptr error;
  std::vector<std::function<void()>> waiters;
};

Json readAssistantReply(int status, const QByteArray& body) {
  Json object;
  try {
    // The body is parsed before the status is looked at, so an HTML page sent with status 502
    // fails as AssistantDecodeError, not as a refusal.
    object = parseJson(body);
  } catch (const JsonReadError& e) {
    throw AssistantDecodeError(std::string("The assistant's reply is not JSON: ") + e.what());
  }
  if (!object.is_object()) throw AssistantDecodeError("The assistant's reply is not a JSON object");
  if (status == 200) return object;
  const auto error = object.find("error");
  if (error != object.end() && error->is_string()) throw AssistantException(qs(error->get<std::string>()));
  throw AssistantException();
}

AssistantRepository::AssistantRepository(QString cloudPrefix, QString apiHost, QString token)
    : _cloudPrefix(std::move(cloudPrefix)), _apiHost(std::move(apiHost)), _token(std::move(token)), _main(newClient()) {}

AssistantRepository::~AssistantRepository() { dispose(); }

// Values are percent-encoded ("a&b" becomes "a%26b"), but names go in as they are and must already
// fit a query. `path` follows the host directly, so it has to begin with a slash.
QUrl AssistantRepository::url(const QString& path, const std::vector<std::pair<QString, QString>>& parameters) const {
  QByteArray query = "targetCloudPrefix=" + QUrl::toPercentEncoding(_cloudPrefix);
  for (const auto& [name, value] : parameters) query += '&' + name.toUtf8() + '=' + QUrl::toPercentEncoding(value);
  QUrl out(QStringLiteral("https://") + _apiHost + path);
  out.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
  return out;
}

cloud::HttpHeaders AssistantRepository::headers() const {
  return {{QByteArray("Authorization"), QByteArray("Bearer ") + _token.toUtf8()},
          {QByteArray("Content-Type"), QByteArray("application/json; charset=UTF-8")},
          {QByteArray("X-Zelmora-Client"), QByteArray("terminal")}};
}

QCoro::Task<Json> AssistantRepository::getJson(QString path, std::vector<std::pair<QString, QString>> parameters) {
  // The local pointer keeps the client alive if the repository goes during a wait; no member is
  // used after the first co_await. The deadline is taken before sending, so the request and the
  // reading of its body share the same 25000 ms.
  auto client = _main;
  const QUrl target = url(path, parameters);
  const qint64 deadline = appClock().monotonicMs() + requestTimeoutMs;
  auto reply = co_await client->send("GET", target, headers(), {}, requestTimeoutMs);
  const QByteArray body = co_await reply->readAll(deadline);
  co_return readAssistantReply(reply->statusCode(), body);
}

QCoro::Task<Json> AssistantRepository::postJson(QString path, Json body) {
  auto client = _main;
  const QUrl target = url(path, {});
  // One time budget for sending and reading, as in getJson().
  const qint64 deadline = appClock().monotonicMs() + requestTimeoutMs;
  auto reply = co_await client->send("POST", target, headers(), jsonBytes(body), requestTimeoutMs);
  const QByteArray answer = co_await reply->readAll(deadline);
  co_return readAssistantReply(reply->statusCode(), answer);
}

QCoro::Task<Json> AssistantRepository::chats(std::optional<QString> cursor) {
  std::vector<std::pair<QString, QString>> parameters;
  if (cursor) parameters.emplace_back(QStringLiteral("cursor"), *cursor);
  auto task = getJson(QStringLiteral("/gptChats"), std::move(parameters));
  co_return co_await std::move(task);
}

QCoro::Task<Json> AssistantRepository::create(QString chatId) {
  auto task = postJson(QStringLiteral("/gptChats"), Json{{"chatId", u8(chatId)}});
  co_return co_await std::move(task);
}

QCoro::Task<Json> AssistantRepository::history(QString chatId, std::optional<qint64> before) {
  std::vector<std::pair<QString, QString>> parameters{{QStringLiteral("chatId"), chatId}};
  if (before) parameters.emplace_back(QStringLiteral("before"), QString::number(*before));
  auto task = getJson(QStringLiteral("/gptChat"), std::move(parameters));
  co_return co_await std::move(task);
}

QCoro::Task<Json> AssistantRepository::operatorMessage(QString chatId, QString question, QString requestId,
                                                       Json attachments) {
  Json body{{"chatId", u8(chatId)},
            {"question", u8(question)},
            {"requestId", u8(requestId)},
            {"attachmentIds", attachmentIds(attachments)}};
  auto task = postJson(QStringLiteral("/gptChatMessage"), std::move(body));
  co_return co_await std::move(task);
}

// Three steps: ask for a slot, PUT the bytes to its address, then report completion, which returns
// the final record. A failure at one step raises and skips the rest.
QCoro::Task<Json> AssistantRepository::upload(QString chatId, QString name, QString contentType, QByteArray bytes) {
  QPointer<AssistantRepository> self(this);
  Json ask{{"chatId", u8(chatId)}, {"name", u8(name)}, {"contentType", u8(contentType)}, {"size", qint64(bytes.size())}};
  auto askTask = postJson(QStringLiteral("/gptChatUpload"), std::move(ask));
  const Json slot = co_await std::move(askTask);
  const auto uploadUrl = slot.find("uploadUrl");
  const Json* attachment = json::optObject(slot, "attachment");
  if (uploadUrl == slot.end() || !uploadUrl->is_string() || !attachment) {
    throw AssistantDecodeError("The upload slot has no address or attachment");
  }
  const Json attachmentId = attachment->value("id", Json());
  // The address comes from the server: only an https upload leaves the
  // terminal (Qt would write a PUT to a file: address onto the disk).
  const QUrl target(qs(uploadUrl->get<std::string>()), QUrl::StrictMode);
  if (!target.isValid() || target.scheme() != QLatin1String("https") || target.host().isEmpty()) {
    throw AssistantException();
  }
  // The repository may have been destroyed while the slot was awaited; `_main` and postJson() must
  // not be touched then. The same test is repeated after the PUT.
  if (!self) throw AssistantException(QStringLiteral("Session changed"));
  auto client = _main;
  const qint64 deadline = appClock().monotonicMs() + uploadTimeoutMs;
  // The PUT carries the content type alone: headers() would hand the bearer token to the upload
  // address.
  cloud::HttpHeaders putHeaders{{QByteArray("Content-Type"), contentType.toUtf8()}};
  auto reply = co_await client->send("PUT", target, putHeaders, bytes, uploadTimeoutMs);
  co_await reply->readAll(deadline);
  if (reply->statusCode() < 200 || reply->statusCode() > 299) throw AssistantException();
  if (!self) throw AssistantException(QStringLiteral("Session changed"));
  auto completeTask =
      postJson(QStringLiteral("/gptChatAttachmentComplete"), Json{{"chatId", u8(chatId)}, {"attachmentId", attachmentId}});
  const Json done = co_await std::move(completeTask);
  const Json* finished = json::optObject(done, "attachment");
  if (!finished) throw AssistantDecodeError("The completed upload has no attachment");
  Json record = *finished;
  co_return record;
}

QCoro::Task<void> AssistantRepository::download(QString chatId, QString attachmentId, std::shared_ptr<Download> entry) {
  QPointer<AssistantRepository> self(this);
  try {
    auto client = _main;
    const QUrl target = url(QStringLiteral("/gptChatFile"),
                            {{QStringLiteral("chatId"), chatId}, {QStringLiteral("attachmentId"), attachmentId}});
    const qint64 deadline = appClock().monotonicMs() + fileTimeoutMs;
    auto reply = co_await client->send("GET", target, headers(), {}, fileTimeoutMs);
    QByteArray bytes = co_await reply->readAll(deadline);
    if (reply->statusCode() != 200) throw AssistantException();
    entry->bytes = std::move(bytes);
  } catch (...) {
    // A failure is kept in the entry for the waiting callers, since nobody awaits this task.
    entry->error = std::current_exception();
    if (self) {
      auto it = _files.find(attachmentId);
      // A failed entry leaves the cache so that the next file() call downloads again. The
      // comparison spares a newer entry under the same id, put there after dispose() emptied the
      // map.
      if (it != _files.end() && it->second == entry) _files.erase(it);
    }
  }
  // `done` is set before the waiters wake, and the list is moved out first, so code resumed by a
  // waiter cannot change the list being walked.
  entry->done = true;
  for (auto& wake : std::exchange(entry->waiters, {})) wake();
}

QCoro::Task<QByteArray> AssistantRepository::file(QString chatId, QString attachmentId) {
  std::shared_ptr<Download> entry;
  if (auto it = _files.find(attachmentId); it != _files.end()) {
    entry = it->second;
  } else {
    entry = std::make_shared<Download>();
    // Entered in the map before the download starts: the task runs at once up to its first wait,
    // and a failure that early must find the entry to remove it.
    _files[attachmentId] = entry;
    { auto running = download(chatId, attachmentId, entry); }  // runs on by itself
  }
  if (!entry->done) {
    cloud::Gate gate;
    // The waiter refers to the gate in this coroutine's frame, so the frame has to stay until the
    // waiter has run.
    entry->waiters.push_back([&gate]() { gate.open(1); });
    co_await gate.wait();
  }
  if (entry->error) std::rethrow_exception(entry->error);
  QByteArray bytes = entry->bytes;  // a copy: co_return moves from what it is given, and the cache keeps it
  co_return bytes;
}

QCoro::Task<void> AssistantRepository::answer(QString chatId, QString question, QString requestId, Json attachments,
                                              std::optional<QString> retryOf, std::shared_ptr<AnswerListener> listener) {
  QPointer<AssistantRepository> self(this);
  auto client = newClient();
  _streaming = client;
  // The comparison leaves `_streaming` alone when a later answer has already put its own client
  // there.
  auto forget = [&]() {
    client->close();
    if (self && _streaming == client) _streaming.reset();
  };
  Json body{{"chatId", u8(chatId)},
            {"question", u8(question)},
            {"requestId", u8(requestId)},
            {"stream", true},
            {"attachmentIds", attachmentIds(attachments)}};
  if (retryOf) body["retryOf"] = u8(*retryOf);
  const QUrl target = url(QStringLiteral("/gptQuestion"), {});
  try {
    const qint64 start = appClock().monotonicMs();
    auto reply = co_await client->send("POST", target, headers(), jsonBytes(body), requestTimeoutMs);
    if (reply->statusCode() != 200) {
      // readAssistantReply() throws for a status other than 200, with the server's error text
      // where there is one.
      const QByteArray rest = co_await reply->readAll(start + requestTimeoutMs);
      readAssistantReply(reply->statusCode(), rest);
      throw AssistantException();
    }
    // The hook holds the reply, so it is cleared on both ways out; a listener that lives longer
    // would otherwise keep the reply. A cancel before this point just clears the flag, and the
    // loop below is then not entered.
    listener->_stopReading = [reply]() { reply->close(); };
    AssistantEventReader reader;
    while (listener->listening()) {
      std::optional<QByteArray> piece;
      try {
        // The limit applies to each wait for a piece, not to the whole answer, so a long answer
        // may go on while pieces keep coming.
        piece = co_await reply->next(answerSilenceMs);
      } catch (const cloud::ClientException&) {
        if (!listener->listening()) break;
        throw;
      }
      if (!listener->listening()) break;
      // An event handler may cancel the listener; the false returned here then makes the reader
      // drop the remaining events of the same piece.
      const AssistantEventReader::Sink deliver = [&listener](Json&& event) {
        listener->_onEvent(event);
        return listener->listening();
      };
      if (piece) {
        reader.feed(*piece, deliver);
      } else {
        // No piece means the end of the body; finish() hands on a last event that had no blank
        // line after it.
        reader.finish(deliver);
        break;
      }
    }
    listener->_stopReading = nullptr;
  } catch (...) {
    listener->_stopReading = nullptr;
    forget();
    throw;
  }
  forget();
}

void AssistantRepository::stop() {
  // The member is emptied before the close, so answerInProgress() is already false for code the
  // close wakes. The listener is not cancelled, so a failure caused by the close reaches the
  // caller of answer().
  if (auto client = std::exchange(_streaming, nullptr)) client->close();
}

void AssistantRepository::dispose() {
  stop();
  if (_main) _main->close();
  // Downloads still running hold their own entries and finish into those.
  _files.clear();
}

}  // namespace zelmora::assistant
