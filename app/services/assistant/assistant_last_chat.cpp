/*
 * Keeps one text per user in the box: the reader and the writer build the same key, a failed read
 * counts as no value, and a write runs on after the call returns.
 */
#include "services/assistant/assistant_last_chat.h"

#include "services/store/box.h"
#include "services/store/hive_write_protector.h"

#include <qcoro/qcorotask.h>

namespace zelmora::assistant {

namespace {

// Key and value are taken by value, since the caller's strings may be gone while the write still
// waits.
QCoro::Task<void> putIgnoringFailure(store::Box* box, QString key, QString value) {
  try {
    auto put = store::HiveWriteProtector::safePut(*box, store::Key(key), store::Value(value));
    co_await std::move(put);
  } catch (...) {
    // The chat is only a convenience of the next opening.
  }
}

}  // namespace

QString assistantLastChatKey(const QString& cloudPrefix, const QString& userId) {
  return QStringLiteral("assistant:") + cloudPrefix + u':' + userId;
}

std::optional<QString> readAssistantLastChat(store::Box* box, const QString& cloudPrefix, const QString& userId) {
  if (!box || !box->isOpen()) return std::nullopt;
  try {
    const store::Value value = box->get(store::Key(assistantLastChatKey(cloudPrefix, userId)));
    if (!value.isText()) return std::nullopt;
    return value.textRef();
  } catch (...) {
    return std::nullopt;
  }
}

void saveAssistantLastChat(store::Box* box, const QString& cloudPrefix, const QString& userId,
                           const std::optional<QString>& chatId) {
  if (!box || !box->isOpen()) return;
  // No chat id is stored as the empty text, which a later read returns as an empty string, not as
  // nullopt.
  auto running = putIgnoringFailure(box, assistantLastChatKey(cloudPrefix, userId), chatId.value_or(QString()));
}

}  // namespace zelmora::assistant
