/*
 * Drives an assistant chat as QCoro coroutines over a repository and keeps the panel's state in
 * public fields. A question goes from send() through ensureChat() to runAnswer(), which runs
 * detached while its events reach onEvent() and send() waits on a gate that runAnswer(), stop() or
 * dispose() opens. History and list loads overwrite that state, so they first compare the
 * generation counter with the value they noted before waiting. Between questions a single-shot
 * timer drives refresh(), which arms it again when it ends. The object can be destroyed during a
 * wait, so a coroutine must test its QPointer before touching a member afterwards.
 */
#include "services/assistant/assistant_controller.h"

#include "services/cloud/http_types.h"
#include "utils/technical_name.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QStringList>

namespace zelmora::assistant {

namespace {

// A missing key, a non-string value and a non-object all give an empty string, so callers cannot
// tell them from a stored empty text.
QString textOf(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? qs(it->get<std::string>()) : QString();
}

bool isTrue(const Json& object, const char* key) {
  if (!object.is_object()) return false;
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

// Only JSON integers count: 7 gives 7, while 7.0 or "7" gives no position. Messages added locally
// by send() have none until a history reply replaces them.
std::optional<qint64> positionOf(const Json& message) {
  const auto it = message.is_object() ? message.find("position") : message.end();
  if (it == message.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<qint64>();
}

// Joins the ids in order, so two files give "a|b". send() compares these strings, which means that
// the same files in another order count as a different question.
QString idsOf(const std::vector<Json>& attachments) {
  QStringList ids;
  for (const auto& a : attachments) ids.push_back(textOf(a, "id"));
  return ids.join(u'|');
}

std::vector<Json> listOf(const Json& reply, const char* key) {
  std::vector<Json> out;
  const auto it = reply.find(key);
  if (it == reply.end() || !it->is_array()) return out;
  for (const auto& item : *it) out.push_back(item);
  return out;
}

std::optional<QString> optionalText(const Json& reply, const char* key) {
  const auto it = reply.find(key);
  if (it == reply.end() || !it->is_string()) return std::nullopt;
  return qs(it->get<std::string>());
}

// Thrown inside the loading coroutines to reach their own catch blocks, which turn it into the
// "load" error; the text is not shown.
class LoadFailure : public std::runtime_error {
 public:
  LoadFailure() : std::runtime_error("The chat list has no user id") {}
};

}  // namespace

std::vector<Json> mergePolledMessages(std::vector<Json> held, std::vector<Json> page, bool* keptOlder) {
  // With positions 1 to 5 held and a page of 4 to 6, first is 4, so 1, 2 and 3 stay and the page
  // follows. An empty page, or one whose first message has no position, gives 0, and held messages
  // at 0 or above all go.
  const qint64 first = page.empty() ? 0 : positionOf(page.front()).value_or(0);
  std::vector<Json> merged;
  merged.reserve(held.size() + page.size());
  for (auto& m : held) {
    const auto position = positionOf(m);
    if (position && *position < first) merged.push_back(std::move(m));
  }
  // Must be read before the page is appended, since afterwards a non-empty list would no longer
  // prove that older messages stayed.
  if (keptOlder) *keptOlder = !merged.empty();
  for (auto& m : page) merged.push_back(std::move(m));
  return merged;
}

// The ids of the running answer's two messages ("started" renames both).
struct AssistantController::AnswerIds {
  // Starts as the request id and is shared by the event listener and runAnswer(), so a rename made
  // by one is seen by the other.
  QString answerId;
  // Stays empty on a retry, where no new question is added and there is nothing to rename.
  QString questionId;
};

AssistantController::AssistantController(std::unique_ptr<AssistantRepository> repository, ReadLastChat readLastChat,
                                         SaveLastChat saveLastChat)
    : _repository(std::move(repository)),
      _readLastChat(std::move(readLastChat)),
      _saveLastChat(std::move(saveLastChat)) {}

AssistantController::~AssistantController() {
  if (!disposed) dispose();
}

void AssistantController::changed() {
  if (!disposed) notifyListeners();
}

bool AssistantController::isOperatorMode() const { return chat && textOf(*chat, "mode") == u"operator"; }

// Also true while the chat's own record says "busy", even if nothing runs here. A poll in flight
// does not count, so methods that start after this check must bump the generation if a late poll
// could harm them.
bool AssistantController::busy() const {
  return loading || sending || uploading || (chat && isTrue(*chat, "busy"));
}

// sending alone is not enough: it is already set while ensureChat() runs, when there is no answer
// gate yet.
bool AssistantController::canStop() const { return sending && _answerDone && !isOperatorMode(); }

// The mode test comes first because it also proves that chat is set, which the dereference needs.
// A record without "operatorPresent" counts as waiting.
bool AssistantController::waiting() const { return isOperatorMode() && !isTrue(*chat, "operatorPresent"); }

// The newest message of that id: a question sent again under its request id
// follows the failed copy that is still shown.
Json* AssistantController::messageById(const QString& id) {
  // The returned pointer points into messages and is void once that vector grows, shrinks or is
  // replaced, so look it up again after a wait.
  for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
    if (textOf(*it, "id") == id) return &*it;
  }
  return nullptr;
}

QCoro::Task<void> AssistantController::initialize() {
  QPointer<AssistantController> self(this);
  loading = true;
  changed();
  const quint64 asked = ++generation;
  try {
    auto load = _repository->chats();
    const Json reply = co_await std::move(load);
    if (!self) co_return;
    if (!disposed && generation == asked) {
      userId = optionalText(reply, "userId");
      chats = listOf(reply, "chats");
      nextCursor = optionalText(reply, "nextCursor");
      // The user id keys the stored last chat, so without it none can be read. The list assigned
      // above stays in place.
      if (!userId) throw LoadFailure();
      const std::optional<QString> stored = _readLastChat ? _readLastChat(*userId) : std::nullopt;
      std::optional<QString> target;
      // Nothing stored opens the first chat of the list, a stored id opens that chat, and a stored
      // empty id opens none.
      if (!stored) {
        if (!chats.empty()) {
          const QString first = textOf(chats.front(), "id");
          if (!first.isEmpty()) target = first;
        }
      } else if (!stored->isEmpty()) {
        target = *stored;
      }
      chatId = target;
      if (target) {
        auto opening = select(*target);
        co_await std::move(opening);
        if (!self) co_return;
      }
    }
  } catch (...) {
    if (!self) co_return;
    if (!disposed) error = QStringLiteral("load");
  }
  if (disposed) co_return;
  loading = false;
  changed();
  schedule();
}

QCoro::Task<void> AssistantController::select(QString id) {
  // A load in progress does not block a selection: the generation bump below makes the earlier
  // load stale and the latest selection wins.
  if (sending || uploading) co_return;
  QPointer<AssistantController> self(this);
  const quint64 asked = ++generation;
  loading = true;
  error.reset();
  chatId = id;
  chat.reset();
  messages.clear();
  hasMore = false;
  historyShown = false;
  attachments.clear();
  composerText.clear();
  pendingRequestId.reset();
  changed();
  // self is tested first because disposed and generation are members and must not be read once the
  // object is gone.
  auto current = [&]() { return self && !disposed && generation == asked; };
  try {
    auto load = _repository->history(id);
    const Json reply = co_await std::move(load);
    if (current()) {
      const Json* record = json::optObject(reply, "chat");
      if (record) chat = *record;
      messages = listOf(reply, "messages");
      hasMore = isTrue(reply, "hasMore");
      if (!userId) throw LoadFailure();
      if (_saveLastChat) _saveLastChat(*userId, id);
    }
  } catch (...) {
    if (current()) error = QStringLiteral("load");
  }
  // A superseded selection leaves loading alone, because the flag now belongs to the newer one.
  if (!current()) co_return;
  loading = false;
  changed();
  schedule();
}

QCoro::Task<QString> AssistantController::ensureChat() {
  if (chatId) {
    const QString held = *chatId;  // a copy: co_return moves from what it is given
    co_return held;
  }
  QPointer<AssistantController> self(this);
  auto creating = _repository->create(uuidV4());
  const Json reply = co_await std::move(creating);
  // Throwing rather than returning an empty id keeps send() and upload() from going on with a chat
  // that was never recorded; their handlers show no error once disposed.
  if (!self || disposed) throw std::runtime_error("Session changed");
  const Json& record = json::reqObject(reply, "chat");
  const QString id = json::reqString(record, "id");
  chat = record;
  chatId = id;
  if (userId && _saveLastChat) _saveLastChat(*userId, id);
  co_return id;
}

QCoro::Task<void> AssistantController::send(std::optional<QString> retryOf) {
  const QString text = composerText.trimmed();
  // A retry may have an empty composer, since it names an existing message. The limit counts the
  // trimmed text and is inclusive: 12000 units pass, 12001 do not.
  if (busy() || (!retryOf && text.isEmpty() && attachments.empty()) || text.size() > maxQuestionLength) co_return;
  QPointer<AssistantController> self(this);
  sending = true;
  error.reset();
  // Makes a poll already in flight stale. Its reply would otherwise drop the local question and
  // the streaming answer, neither of which has a position yet.
  ++generation;
  _refreshTimer.stop();
  changed();
  try {
    auto ensuring = ensureChat();
    const QString id = co_await std::move(ensuring);
    if (!self) co_return;
    if (!disposed && sending) {
      // If "Hi" failed unconfirmed and is sent again unchanged with the same attachments, the old
      // id is reused. Changed to "Hi!", it takes the other branch and gets a new id.
      if (pendingRequestId && lastText == text && idsOf(lastAttachments) == idsOf(attachments)) {
        // The server never confirmed it: the same request id again.
      } else {
        pendingRequestId = uuidV4();
        lastText = text;
        lastAttachments = attachments;
      }
      const QString requestId = *pendingRequestId;
      // An operator message has no streamed answer, so no local copy is added; the refresh below
      // brings it into the list.
      if (isOperatorMode()) {
        auto sendingTask = _repository->operatorMessage(id, text, requestId, Json(lastAttachments));
        co_await std::move(sendingTask);
        if (!self || disposed) co_return;
        composerText.clear();
        attachments.clear();
        pendingRequestId.reset();
        // Must be cleared before refresh(), which returns without loading while sending is set.
        sending = false;
        auto polling = refresh();
        co_await std::move(polling);
        if (!self) co_return;
        changed();
      } else {
        // For request id "r1" the question is "r1:user" and the answer "r1", until the "started"
        // event brings other ids.
        Json question{{"id", u8(requestId + QStringLiteral(":user"))},
                      {"role", "user"},
                      {"content", u8(text)},
                      {"status", "complete"},
                      {"attachments", Json(lastAttachments)}};
        Json answer{{"id", u8(requestId)}, {"role", "assistant"}, {"content", ""}, {"status", "streaming"}};
        auto ids = std::make_shared<AnswerIds>();
        ids->answerId = requestId;
        if (retryOf) {
          // The new answer takes the place of the interrupted message, and no second copy of the
          // question is added.
          std::erase_if(messages, [&](const Json& m) { return textOf(m, "id") == *retryOf; });
        } else {
          ids->questionId = requestId + QStringLiteral(":user");
          messages.push_back(std::move(question));
        }
        messages.push_back(std::move(answer));
        composerText.clear();
        attachments.clear();
        changed();
        auto done = std::make_shared<cloud::Gate>();
        _answerDone = done;
        // The weak pointer guards events that arrive after the controller is destroyed; the bare
        // this is used only once it has passed.
        auto listener = std::make_shared<AnswerListener>([this, self, ids](const Json& event) {
          if (self) onEvent(event, ids);
        });
        _answerSubscription = listener;
        {
          // The task handle is dropped at the end of this block and the coroutine runs on by
          // itself. send() waits on the gate instead, so stop() can release it while the request
          // is still winding down.
          auto running = runAnswer(id, retryOf ? QString() : text, requestId, Json(lastAttachments), retryOf, listener,
                                   done, ids, text, lastAttachments);
        }
        co_await done->wait();
        if (!self) co_return;
      }
    }
  } catch (...) {
    if (!self) co_return;
    if (!disposed) error = QStringLiteral("reply");
  }
  _answerDone.reset();
  if (disposed) co_return;
  sending = false;
  changed();
  { auto polling = refresh(); }
  // The refresh started above may still be running. It arms the timer again when it ends, which
  // replaces this one instead of adding a second.
  schedule();
}

QCoro::Task<void> AssistantController::retry(Json message) {
  std::optional<QString> retryOf;
  // A confirmed or positioned message is retried by its id. Otherwise send() runs as for a new
  // question, using the text that runAnswer() put back in the composer, and so can reuse the
  // request id.
  if (isTrue(message, "confirmed") || positionOf(message)) retryOf = textOf(message, "id");
  auto sendingTask = send(retryOf);
  co_await std::move(sendingTask);
}

// The gate is null when no answer has been started, as when dispose() runs on an idle controller.
void AssistantController::completeAnswer(const std::shared_ptr<cloud::Gate>& done) {
  if (done) done->open(1);
}

// Parameters are taken by value because this coroutine outlives the statement that starts it;
// references to the caller's temporaries would dangle.
QCoro::Task<void> AssistantController::runAnswer(QString id, QString question, QString requestId, Json sent,
                                                 std::optional<QString> retryOf,
                                                 std::shared_ptr<AnswerListener> listener,
                                                 std::shared_ptr<cloud::Gate> done, std::shared_ptr<AnswerIds> ids,
                                                 QString text, std::vector<Json> sentAttachments) {
  QPointer<AssistantController> self(this);
  bool failed = false;
  try {
    auto streaming = _repository->answer(id, question, requestId, std::move(sent), retryOf, listener);
    co_await std::move(streaming);
  } catch (...) {
    failed = true;
  }
  // An open gate means send() has been released, so from here the composer and the error must stay
  // untouched.
  if (!self || done->isOpen()) {
    // Stopped or disposed first: that already ended the answer.
    if (self && failed && !disposed) {
      Json* answer = messageById(ids->answerId);
      if (answer && textOf(*answer, "status") == u"streaming") (*answer)["status"] = "error";
    }
    co_return;
  }
  Json* answer = messageById(ids->answerId);
  if (!failed) {
    // The stream ended normally but no "done" or "handoff" event completed the answer, so it
    // counts as cut short.
    if (answer && textOf(*answer, "status") == u"streaming") (*answer)["status"] = "stopped";
  } else if (!disposed && !(answer && textOf(*answer, "status") == u"stopped")) {
    if (answer) (*answer)["status"] = "error";
    error = QStringLiteral("reply");
    // A request id still pending means that "started" never came. The question returns to the
    // composer, ready to be sent again under the same id.
    if (pendingRequestId) {
      composerText = text;
      attachments = sentAttachments;
    }
  }
  completeAnswer(done);
}

void AssistantController::onEvent(const Json& event, const std::shared_ptr<AnswerIds>& ids) {
  // stop() clears sending, so late events cannot add to an answer already marked as stopped.
  if (disposed || !sending) return;
  const QString type = textOf(event, "type");
  Json* answer = messageById(ids->answerId);
  if (type == u"started") {
    if (answer) {
      (*answer)["confirmed"] = true;
      const QString messageId = textOf(event, "messageId");
      if (!messageId.isEmpty()) {
        (*answer)["id"] = u8(messageId);
        // Later events look the answer up by this id. If "r1" becomes "m7", the next delta has to
        // search for "m7" or its text would be lost.
        ids->answerId = messageId;
      }
    }
    const QString userMessageId = textOf(event, "userId");
    if (!ids->questionId.isEmpty() && !userMessageId.isEmpty()) {
      if (Json* question = messageById(ids->questionId)) {
        (*question)["id"] = u8(userMessageId);
        ids->questionId = userMessageId;
      }
    }
    // From here a failure no longer refills the composer, and the next send gets a fresh request
    // id.
    pendingRequestId.reset();
  } else if (type == u"delta") {
    if (answer) (*answer)["content"] = u8(textOf(*answer, "content") + textOf(event, "text"));
  } else if (type == u"handoff") {
    // The hand-off text replaces whatever was streamed so far and completes the answer.
    if (answer) {
      (*answer)["content"] = u8(textOf(event, "text"));
      (*answer)["handoff"] = true;
      (*answer)["status"] = "complete";
    }
    // Edits a copy of the chat record, or an empty object if there is none, so that the next
    // send() takes the operator branch and waiting() holds at once, before a poll confirms it.
    Json record = chat && chat->is_object() ? *chat : Json::object();
    record["mode"] = "operator";
    record["operatorPresent"] = false;
    record["operatorRequestMessageId"] = u8(ids->answerId);
    chat = std::move(record);
  } else if (type == u"done") {
    // Marks the message only; sending stays set until runAnswer() returns from the stream and
    // opens the gate.
    if (answer) (*answer)["status"] = "complete";
  }
  changed();
}

void AssistantController::stop() {
  if (!canStop()) return;
  _repository->stop();
  // The member is emptied before cancelling, so a later dispose() does not cancel the same
  // listener again.
  if (auto listener = std::exchange(_answerSubscription, nullptr)) listener->cancel();
  sending = false;
  if (!messages.empty() && textOf(messages.back(), "status") == u"streaming") messages.back()["status"] = "stopped";
  // Opening the gate lets the waiting send() finish its clean-up, and tells runAnswer() that the
  // answer is already closed.
  completeAnswer(_answerDone);
  changed();
  schedule();
}

QCoro::Task<void> AssistantController::refresh() {
  // A skipped poll still arms the timer, so polling resumes by itself once the blocking state has
  // passed.
  if (disposed || !panelVisible || refreshing || loading || sending || uploading || historyShown || !chatId) {
    schedule();
    co_return;
  }
  QPointer<AssistantController> self(this);
  // A poll notes the generation without raising it, so it yields to a selection or question and
  // never makes one stale.
  const quint64 asked = generation;
  const QString id = *chatId;
  refreshing = true;
  try {
    auto load = _repository->history(id);
    const Json reply = co_await std::move(load);
    if (!self) co_return;
    if (!disposed && generation == asked && chatId == id) {
      bool keptOlder = false;
      messages = mergePolledMessages(std::move(messages), listOf(reply, "messages"), &keptOlder);
      if (const Json* record = json::optObject(reply, "chat")) chat = *record;
      // A successful poll disproves only a "load" error; a "reply" or "file" error stays.
      if (error == u"load") error.reset();
      if (pendingRequestId) {
        for (const auto& m : messages) {
          // A user message carrying the pending request id proves that the question arrived
          // although its confirmation was lost.
          if (textOf(m, "role") == u"user" && textOf(m, "requestId") == *pendingRequestId) {
            // The composer is emptied only if it still holds that question; text typed since then
            // is kept.
            if (composerText.trimmed() == lastText) {
              composerText.clear();
              attachments.clear();
            }
            pendingRequestId.reset();
            break;
          }
        }
      }
      // The reply's flag describes what lies before its own page. With 1 to 10 held and a page of
      // 8 to 12, it says nothing about what precedes 1, so the old value stands.
      if (!keptOlder) hasMore = isTrue(reply, "hasMore");
      changed();
    }
  } catch (...) {
    if (!self) co_return;
    if (!disposed && generation == asked && chatId == id) {
      error = QStringLiteral("load");
      changed();
    }
  }
  refreshing = false;
  schedule();
}

void AssistantController::schedule() {
  // Stopping first keeps at most one timer armed, however often this is called.
  _refreshTimer.stop();
  if (!panelVisible || disposed) return;
  QPointer<AssistantController> self(this);
  _refreshTimer.startSingleShot(pollMs, [self]() {
    if (self) auto polling = self->refresh();
  });
}

void AssistantController::visible(bool flag) {
  panelVisible = flag;
  _refreshTimer.stop();
  // Showing the panel polls at once instead of waiting out the interval.
  if (flag) auto polling = refresh();
}

QCoro::Task<void> AssistantController::older() {
  if (busy() || messages.empty() || !hasMore || !chatId) co_return;
  // The first message's position is the paging cursor; without one there is nothing to ask for.
  const auto before = positionOf(messages.front());
  if (!before) co_return;
  const QString id = *chatId;
  auto paging = guardedLoad([this, id, before]() { return _repository->history(id, *before); },
                            [this](const Json& reply) {
                              std::vector<Json> page = listOf(reply, "messages");
                              // The held messages go after the fetched page, which keeps the list
                              // oldest first.
                              for (auto& m : messages) page.push_back(std::move(m));
                              messages = std::move(page);
                              hasMore = isTrue(reply, "hasMore");
                            });
  co_await std::move(paging);
}

QCoro::Task<void> AssistantController::moreChats() {
  if (loading || !nextCursor) co_return;
  const QString cursor = *nextCursor;
  auto paging = guardedLoad([this, cursor]() { return _repository->chats(cursor); },
                            [this](const Json& reply) {
                              for (auto& c : listOf(reply, "chats")) {
                                const QString id = textOf(c, "id");
                                // Skips chats already listed, as pages can overlap when the list
                                // shifts between requests: holding a, b, c, a page of c, d adds
                                // just d.
                                const bool known = std::any_of(chats.begin(), chats.end(), [&](const Json& held) {
                                  return textOf(held, "id") == id;
                                });
                                if (!known) chats.push_back(std::move(c));
                              }
                              nextCursor = optionalText(reply, "nextCursor");
                            });
  co_await std::move(paging);
}

// A load that the next select, send, new chat or disposal makes obsolete:
// `loading` while it runs, the reply applied only while still current, a
// failure noted as "load" unless disposed.
QCoro::Task<void> AssistantController::guardedLoad(std::function<QCoro::Task<Json>()> request,
                                                   std::function<void(const Json&)> apply) {
  QPointer<AssistantController> self(this);
  const quint64 asked = generation;
  loading = true;
  changed();
  auto current = [&]() { return self && !disposed && generation == asked; };
  try {
    auto load = request();
    const Json reply = co_await std::move(load);
    if (current()) apply(reply);
  } catch (...) {
    if (self && !disposed) error = QStringLiteral("load");
  }
  // If select() superseded this load, it has set loading for itself, and clearing it here would
  // end its loading state too early.
  if (!current()) co_return;
  loading = false;
  changed();
}

QCoro::Task<void> AssistantController::showHistory() {
  historyShown = !historyShown;
  error.reset();
  changed();
  if (!historyShown) {
    // Polling was paused while the list was shown, so the open chat is brought up to date straight
    // away.
    auto polling = refresh();
    co_await std::move(polling);
    co_return;
  }
  // Starts again from the first page, which replaces pages added by moreChats() and resets the
  // cursor.
  auto loadingList = guardedLoad([this]() { return _repository->chats(); },
                                 [this](const Json& reply) {
                                   chats = listOf(reply, "chats");
                                   nextCursor = optionalText(reply, "nextCursor");
                                 });
  co_await std::move(loadingList);
}

void AssistantController::newChat() {
  if (busy()) return;
  // busy() does not cover a running poll; without this bump its error or reply handling would
  // still see a matching generation.
  ++generation;
  chatId.reset();
  chat.reset();
  messages.clear();
  attachments.clear();
  composerText.clear();
  hasMore = false;
  historyShown = false;
  error.reset();
  pendingRequestId.reset();
  // Clears the remembered chat. A new one is created later by ensureChat(), on the first question
  // or upload.
  if (userId && _saveLastChat) _saveLastChat(*userId, std::nullopt);
  changed();
}

QCoro::Task<void> AssistantController::upload(QString name, QString contentType, QByteArray bytes) {
  // Both limits are inclusive: a fifth file and a file of exactly 10485760 bytes pass, while an
  // empty file is refused.
  if (busy() || int(attachments.size()) >= maxAttachments || bytes.isEmpty() || bytes.size() > maxAttachmentBytes) {
    error = QStringLiteral("file");
    changed();
    co_return;
  }
  QPointer<AssistantController> self(this);
  uploading = true;
  error.reset();
  changed();
  try {
    // An upload needs a chat id, so attaching a file to a new chat creates that chat before a
    // question is sent.
    auto ensuring = ensureChat();
    const QString id = co_await std::move(ensuring);
    if (!self) co_return;
    auto uploadingTask = _repository->upload(id, name, contentType, bytes);
    Json record = co_await std::move(uploadingTask);
    if (!self) co_return;
    if (!disposed) attachments.push_back(std::move(record));
  } catch (...) {
    if (!self) co_return;
    if (!disposed) error = QStringLiteral("file");
  }
  if (disposed) co_return;
  uploading = false;
  changed();
}

void AssistantController::dispose() {
  if (disposed) return;
  // Set before the rest, so that coroutines resumed by the steps below find it and neither notify
  // listeners nor report errors.
  disposed = true;
  ++generation;
  _refreshTimer.stop();
  _repository->dispose();
  // Releases a send() still waiting for its answer, which would otherwise stay suspended.
  completeAnswer(_answerDone);
  if (auto listener = std::exchange(_answerSubscription, nullptr)) listener->cancel();
}

}  // namespace zelmora::assistant
