#pragma once
// The last open assistant chat of each user, kept in `cloudInformationBox`
// under "assistant:" + cloud prefix + ":" + user id: a chat id, or the empty
// text for a new chat with none open.

#include <QString>

#include <functional>
#include <optional>

namespace zelmora::store {
class Box;
}

namespace zelmora::assistant {

QString assistantLastChatKey(const QString& cloudPrefix, const QString& userId);

// None when nothing is stored (or the box is gone).
std::optional<QString> readAssistantLastChat(store::Box* box, const QString& cloudPrefix, const QString& userId);
// Written through the box's write lock; a failed write is ignored.
void saveAssistantLastChat(store::Box* box, const QString& cloudPrefix, const QString& userId,
                           const std::optional<QString>& chatId);

}  // namespace zelmora::assistant
