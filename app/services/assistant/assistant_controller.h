#pragma once
// The assistant chat of one session: the chat list, the open chat's history,
// questions with their streamed answers, stop and retry, messages to a human
// operator after a hand-off, attachments, and the 3-second poll of the open
// chat while the panel is visible. The panel repaints on every notice.
// Replies are applied only while `generation` is what it was when they were
// asked for.

#include "services/assistant/assistant_repository.h"
#include "utils/change_notifier.h"
#include "utils/clock.h"
#include "utils/json.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::cloud {
class Gate;
}

namespace zelmora::assistant {

// A poll's page merged into the messages held: those with an integer
// position below the page's first (0 for an empty page), in their order,
// then the whole page. Local messages without a position are dropped.
// `keptOlder` tells whether any held message stayed.
std::vector<Json> mergePolledMessages(std::vector<Json> held, std::vector<Json> page, bool* keptOlder = nullptr);

class AssistantController final : public ui::ChangeNotifier {
 public:
  using ReadLastChat = std::function<std::optional<QString>(const QString& userId)>;
  using SaveLastChat = std::function<void(const QString& userId, const std::optional<QString>& chatId)>;

  static constexpr int maxQuestionLength = 12000;  // UTF-16 code units
  static constexpr int maxAttachments = 5;
  static constexpr qint64 maxAttachmentBytes = 10485760;
  static constexpr qint64 pollMs = 3000;

  AssistantController(std::unique_ptr<AssistantRepository> repository, ReadLastChat readLastChat,
                      SaveLastChat saveLastChat);
  ~AssistantController() override;

  AssistantRepository& repository() { return *_repository; }

  QCoro::Task<void> initialize();
  QCoro::Task<void> select(QString chatId);
  QCoro::Task<QString> ensureChat();
  QCoro::Task<void> send(std::optional<QString> retryOf = std::nullopt);
  // The retry button of an interrupted last message.
  QCoro::Task<void> retry(Json message);
  void stop();
  QCoro::Task<void> refresh();
  void schedule();
  QCoro::Task<void> older();
  QCoro::Task<void> moreChats();
  QCoro::Task<void> showHistory();
  void newChat();
  QCoro::Task<void> upload(QString name, QString contentType, QByteArray bytes);
  void visible(bool flag);
  void dispose();
  // Tells the listeners (nothing once disposed).
  void changed();

  bool busy() const;
  bool canStop() const;
  bool waiting() const;
  bool isOperatorMode() const;

  // State, read by the panel; the panel writes `composerText` and removes `attachments`.
  std::vector<Json> chats;
  std::vector<Json> messages;
  std::optional<Json> chat;
  std::optional<QString> nextCursor;
  std::optional<QString> userId;
  std::optional<QString> chatId;
  QString composerText;
  std::vector<Json> attachments;
  std::optional<QString> error;  // "load", "reply" or "file"
  bool loading = false;
  bool sending = false;
  bool uploading = false;
  bool hasMore = false;
  bool historyShown = false;
  bool panelVisible = false;
  bool disposed = false;
  bool refreshing = false;
  quint64 generation = 0;
  std::optional<QString> pendingRequestId;
  std::optional<QString> lastText;
  std::vector<Json> lastAttachments;

  bool pollArmed() const { return _refreshTimer.isActive(); }
  bool answerRunning() const { return _answerDone != nullptr; }

 private:
  struct AnswerIds;
  QCoro::Task<void> guardedLoad(std::function<QCoro::Task<Json>()> request, std::function<void(const Json&)> apply);
  QCoro::Task<void> runAnswer(QString chatId, QString question, QString requestId, Json attachments,
                              std::optional<QString> retryOf, std::shared_ptr<AnswerListener> listener,
                              std::shared_ptr<cloud::Gate> done, std::shared_ptr<AnswerIds> ids, QString text,
                              std::vector<Json> sentAttachments);
  void onEvent(const Json& event, const std::shared_ptr<AnswerIds>& ids);
  Json* messageById(const QString& id);
  void completeAnswer(const std::shared_ptr<cloud::Gate>& done);

  std::unique_ptr<AssistantRepository> _repository;
  ReadLastChat _readLastChat;
  SaveLastChat _saveLastChat;
  ClockTimer _refreshTimer;
  std::shared_ptr<AnswerListener> _answerSubscription;
  std::shared_ptr<cloud::Gate> _answerDone;
};

}  // namespace zelmora::assistant
