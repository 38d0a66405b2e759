#pragma once
// The assistant chat's own client of the cloud API: chats, history, operator
// messages, attachments, and questions answered as a stream of server-sent
// events. Its own connections, three headers of its own, no retries, no
// reachability probe; every failure is raised (AssistantException for the
// server's refusals).

#include "services/assistant/assistant_exception.h"
#include "services/cloud/http_types.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::cloud {
class SingleShotHttpClient;
class SingleShotReply;
}

namespace zelmora::assistant {

// The listener of one streamed answer. `cancel()` stops the reading at once.
class AnswerListener final {
 public:
  explicit AnswerListener(std::function<void(const Json&)> onEvent) : _onEvent(std::move(onEvent)) {}
  bool listening() const { return _listening; }
  void cancel();

 private:
  friend class AssistantRepository;
  std::function<void(const Json&)> _onEvent;
  std::function<void()> _stopReading;
  bool _listening = true;
};

class AssistantRepository final : public QObject {
 public:
  static constexpr qint64 requestTimeoutMs = 25000;
  static constexpr qint64 answerSilenceMs = 60000;
  static constexpr qint64 uploadTimeoutMs = 60000;
  static constexpr qint64 fileTimeoutMs = 30000;

  // `apiHost`: the mobile API's authority ("host[:port]"); `token`: the
  // terminal token, else the staff token.
  AssistantRepository(QString cloudPrefix, QString apiHost, QString token);
  ~AssistantRepository() override;

  QCoro::Task<Json> chats(std::optional<QString> cursor = std::nullopt);
  QCoro::Task<Json> create(QString chatId);
  QCoro::Task<Json> history(QString chatId, std::optional<qint64> before = std::nullopt);
  QCoro::Task<Json> operatorMessage(QString chatId, QString question, QString requestId, Json attachments);
  // The finished attachment record.
  QCoro::Task<Json> upload(QString chatId, QString name, QString contentType, QByteArray bytes);
  // An attachment's bytes; one download per attachment id, shared by callers.
  QCoro::Task<QByteArray> file(QString chatId, QString attachmentId);
  // Asks the question and hands every event of the answer to `listener`
  // until the stream ends, fails, or the listener cancels.
  QCoro::Task<void> answer(QString chatId, QString question, QString requestId, Json attachments,
                           std::optional<QString> retryOf, std::shared_ptr<AnswerListener> listener);
  // Breaks the answer in progress, if any.
  void stop();
  void dispose();

  bool answerInProgress() const { return _streaming != nullptr; }

 private:
  struct Download;
  QUrl url(const QString& path, const std::vector<std::pair<QString, QString>>& parameters) const;
  cloud::HttpHeaders headers() const;
  QCoro::Task<Json> getJson(QString path, std::vector<std::pair<QString, QString>> parameters);
  QCoro::Task<Json> postJson(QString path, Json body);
  QCoro::Task<void> download(QString chatId, QString attachmentId, std::shared_ptr<Download> entry);

  QString _cloudPrefix;
  QString _apiHost;
  QString _token;
  std::shared_ptr<cloud::SingleShotHttpClient> _main;
  std::shared_ptr<cloud::SingleShotHttpClient> _streaming;
  std::map<QString, std::shared_ptr<Download>> _files;
};

// Every reply is a JSON object: the result at status 200, else
// AssistantException with the object's `error` text.
Json readAssistantReply(int status, const QByteArray& body);

}  // namespace zelmora::assistant
