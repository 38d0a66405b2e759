/*
 * Plays the server side of an assistant chat in memory. The constructor binds each route to a
 * member handler, and the handlers share the public chats, attachments and files containers, which
 * a test may also edit directly. A question takes a queued script or builds one, stores question
 * and answer, then returns a streamed body; when the stream ends, a callback records how and trims
 * the stored answer if the terminal left early. Attachments go slot, PUT, complete, download, in
 * that order. Routes and callbacks hold this, so the object has to outlive both.
 */
#include "cloud/assistant_endpoints.h"

#include <nlohmann/json.hpp>

#include <QUrlQuery>

#include <algorithm>

namespace zelmora::standin {

namespace {

using Json = AssistantEndpoints::Json;

HttpAnswer error(int status, const char* code) { return jsonAnswer(Json{{"error", code}}, status); }

// The non-throwing parse yields a discarded value for malformed text, which is not an object
// either, so one check covers bad JSON and JSON of another kind.
std::optional<Json> bodyObject(const HttpRequest& r) {
  auto body = Json::parse(r.body.toStdString(), nullptr, false);
  if (!body.is_object()) return std::nullopt;
  return body;
}

// A missing key, a null and a non-string all read as "", so callers need no type checks and treat
// empty as absent.
std::string text(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

AssistantEndpoints::AssistantEndpoints(CloudStandIn& mobileApi, CloudStandIn* storage)
    : _mobile(mobileApi), _storage(storage ? *storage : mobileApi) {
  auto on = [this](const QByteArray& method, const char* path, HttpAnswer (AssistantEndpoints::*handler)(const HttpRequest&),
                   CloudStandIn& where) {
    where.route(method, QString::fromLatin1(path), [this, handler](const HttpRequest& r) { return (this->*handler)(r); });
  };
  on("GET", "/gptChats", &AssistantEndpoints::chatsPage, _mobile);
  on("POST", "/gptChats", &AssistantEndpoints::createChat, _mobile);
  on("GET", "/gptChat", &AssistantEndpoints::historyPage, _mobile);
  on("POST", "/gptChatMessage", &AssistantEndpoints::operatorMessage, _mobile);
  on("POST", "/gptQuestion", &AssistantEndpoints::question, _mobile);
  on("POST", "/gptChatUpload", &AssistantEndpoints::uploadSlot, _mobile);
  on("POST", "/gptChatAttachmentComplete", &AssistantEndpoints::complete, _mobile);
  on("GET", "/gptChatFile", &AssistantEndpoints::file, _mobile);
  on("PUT", "/assistant-upload", &AssistantEndpoints::put, _storage);
}

// The pointer goes into the chats vector, so adding or reordering chats makes it stale.
AssistantEndpoints::Chat* AssistantEndpoints::chat(const std::string& id) {
  for (auto& c : chats) {
    if (text(c.record, "id") == id) return &c;
  }
  return nullptr;
}

// Appends without looking for an existing id; createChat and addMessage check first. The returned
// reference lasts until chats grows again.
AssistantEndpoints::Chat& AssistantEndpoints::addChat(const std::string& id, const std::string& title) {
  Chat c;
  c.record = Json{{"id", id},
                  {"title", title.empty() ? Json() : Json(title)},
                  {"updatedAt", "2024-03-05T11:07:09.120Z"},
                  {"mode", "assistant"},
                  {"busy", false},
                  {"operatorPresent", false},
                  {"operatorRequestMessageId", nullptr}};
  chats.push_back(std::move(c));
  return chats.back();
}

// Creates the chat when the id is unknown. Positions start at 1 and go one above the last
// message's, overwriting any position passed in, because historyPage relies on ascending order;
// id, status and attachments are filled only when absent. The returned reference lasts until the
// chat's messages next change.
Json& AssistantEndpoints::addMessage(const std::string& chatId, Json message) {
  Chat* c = chat(chatId);
  if (!c) c = &addChat(chatId);
  const qint64 position = c->messages.empty() ? 1 : c->messages.back().value("position", qint64(0)) + 1;
  if (!message.contains("id")) message["id"] = "m" + std::to_string(_nextId++);
  if (!message.contains("status")) message["status"] = "complete";
  if (!message.contains("attachments")) message["attachments"] = Json::array();
  message["position"] = position;
  c->messages.push_back(std::move(message));
  return c->messages.back();
}

void AssistantEndpoints::addOperatorMessage(const std::string& chatId, const std::string& text, const std::string& name) {
  addMessage(chatId, Json{{"role", "assistant"}, {"content", text}, {"operatorName", name}});
  if (Chat* c = chat(chatId)) c->record["operatorPresent"] = true;
}

void AssistantEndpoints::addSystemNotice(const std::string& chatId, const std::string& text) {
  addMessage(chatId, Json{{"role", "system"}, {"content", text}});
}

QByteArray AssistantEndpoints::sse(const std::vector<Json>& events) {
  QByteArray out;
  for (const auto& e : events) out += "data: " + QByteArray::fromStdString(e.dump()) + "\n\n";
  return out;
}

// Recognises a resent question. A missing requestId reads as "" on both sides, so user messages
// without one match each other.
Json* AssistantEndpoints::userMessageByRequest(Chat& c, const std::string& requestId) {
  for (auto& m : c.messages) {
    if (text(m, "role") == "user" && text(m, "requestId") == requestId) return &m;
  }
  return nullptr;
}

// Turns ids into copies of the attachment records; non-string and unknown ids are dropped, and
// anything but an array gives an empty list.
Json AssistantEndpoints::attachmentsOf(const Json& ids) const {
  Json out = Json::array();
  if (!ids.is_array()) return out;
  for (const auto& id : ids) {
    if (!id.is_string()) continue;
    const auto it = attachments.find(id.get<std::string>());
    if (it != attachments.end()) out.push_back(it->second);
  }
  return out;
}

// The cursor is an index into chats. With 45 chats and a page size of 20 the cursors returned are
// 20, 40 and then null; an index past the end gives an empty page and null.
HttpAnswer AssistantEndpoints::chatsPage(const HttpRequest& r) {
  const QString cursor = r.query.queryItemValue(QStringLiteral("cursor"));
  const int from = cursor.isEmpty() ? 0 : cursor.toInt();
  Json page = Json::array();
  const int to = std::min<int>(int(chats.size()), from + chatsPageSize);
  for (int i = from; i < to; ++i) page.push_back(chats[size_t(i)].record);
  return jsonAnswer(Json{{"userId", userId.toStdString()},
                         {"chats", page},
                         {"nextCursor", to < int(chats.size()) ? Json(std::to_string(to)) : Json()}});
}

// Repeating the call with a known chatId returns the stored record and leaves the list as it was,
// so a retry creates nothing.
HttpAnswer AssistantEndpoints::createChat(const HttpRequest& r) {
  const auto body = bodyObject(r);
  if (!body) return error(400, "BAD_REQUEST");
  std::string id = text(*body, "chatId");
  if (id.empty()) return error(400, "BAD_REQUEST");
  Chat* c = chat(id);
  if (!c) {
    // New chats head the list.
    addChat(id);
    // addChat put the new chat last; rotating the reversed range by one turns [a, b, new] into
    // [new, a, b]. Pointers taken before this refer to other chats afterwards, hence the fresh c.
    std::rotate(chats.rbegin(), chats.rbegin() + 1, chats.rend());
    c = &chats.front();
  }
  return jsonAnswer(Json{{"chat", c->record}});
}

HttpAnswer AssistantEndpoints::historyPage(const HttpRequest& r) {
  Chat* c = chat(r.query.queryItemValue(QStringLiteral("chatId")).toStdString());
  if (!c) return error(404, "CHAT_NOT_FOUND");
  const QString beforeText = r.query.queryItemValue(QStringLiteral("before"));
  const qint64 before = beforeText.isEmpty() ? std::numeric_limits<qint64>::max() : beforeText.toLongLong();
  std::vector<const Json*> older;
  for (const auto& m : c->messages) {
    if (m.value("position", qint64(0)) < before) older.push_back(&m);
  }
  // Keeps the last historyPageSize of the older messages. With 50 messages, a page size of 20 and
  // before=31, 30 qualify, from is 10, and positions 11 to 30 go out with hasMore true.
  const size_t from = older.size() > size_t(historyPageSize) ? older.size() - size_t(historyPageSize) : 0;
  Json page = Json::array();
  for (size_t i = from; i < older.size(); ++i) page.push_back(*older[i]);
  return jsonAnswer(Json{{"chat", c->record}, {"messages", page}, {"hasMore", from > 0}});
}

HttpAnswer AssistantEndpoints::operatorMessage(const HttpRequest& r) {
  const auto body = bodyObject(r);
  if (!body) return error(400, "BAD_REQUEST");
  Chat* c = chat(text(*body, "chatId"));
  if (!c) return error(404, "CHAT_NOT_FOUND");
  const std::string requestId = text(*body, "requestId");
  // A request id already stored is still answered with ok, so the terminal can resend without a
  // duplicate message.
  if (!userMessageByRequest(*c, requestId)) {
    addMessage(text(*body, "chatId"), Json{{"role", "user"},
                                           {"content", text(*body, "question")},
                                           {"requestId", requestId},
                                           {"attachments", attachmentsOf(body->value("attachmentIds", Json()))}});
  }
  return jsonAnswer(Json{{"ok", true}});
}

// Picks the script in order: queued, the demo answers, then a plain echo. Storing comes before
// serialising, because the started event carries ids that exist only once the messages are stored,
// and the byte cuts are measured on the final events.
HttpAnswer AssistantEndpoints::question(const HttpRequest& r) {
  const auto body = bodyObject(r);
  if (!body) return error(400, "BAD_REQUEST");
  const std::string chatId = text(*body, "chatId");
  Chat* c = chat(chatId);
  if (!c) return error(404, "CHAT_NOT_FOUND");
  Answer script;
  if (!_answers.empty()) {
    script = std::move(_answers.front());
    _answers.erase(_answers.begin());
  } else if (demoAnswers && text(*body, "question") == "long") {
    // A long answer (about 10k characters: a paragraph, a 60-row table, a
    // 40-item list, lines without blank lines) in pieces of 40 bytes.
    std::string answer = "Answer to: **long**\n\nThe shift's checks, one row each:\n\n| Check | Sum | Note |\n|:---|---:|---|\n";
    for (int i = 1; i <= 60; ++i) {
      answer += "| " + std::to_string(i) + " | " + std::to_string(i * 150) + " ₽ | **paid** in cash |\n";
    }
    answer += "\nWhat to check before closing:\n\n";
    for (int i = 1; i <= 40; ++i) {
      answer += "- step " + std::to_string(i) + ": count the till, compare it with `report` and sign\n";
    }
    answer += "\n";
    while (QString::fromStdString(answer).size() < 9980) answer += "Один ряд текста без пустой строки, a line of the answer\n";
    answer += "\nEnd of the long answer.";
    script.events = {Json{{"type", "started"}}};
    for (size_t i = 0; i < answer.size();) {
      // Forty bytes, then extended past UTF-8 continuation bytes (10xxxxxx): a cut inside the
      // three-byte ₽ would leave invalid text, on which dump() in sse throws. A piece can thus
      // reach 42 bytes here.
      size_t end = std::min(answer.size(), i + 40);
      while (end < answer.size() && (static_cast<unsigned char>(answer[end]) & 0xC0) == 0x80) ++end;  // whole characters
      script.events.push_back(Json{{"type", "delta"}, {"text", answer.substr(i, end - i)}});
      i = end;
    }
    script.events.push_back(Json{{"type", "done"}});
    script.pauseMs = 5;
  } else if (demoAnswers) {
    // A Markdown answer in small pieces, as the service streams it.
    const std::string answer = "Answer to: **" + text(*body, "question") +
                               "**\n\n| Step | Where |\n|---|---|\n| 1 | The Shift tab |\n| 2 | Open shift |\n\n"
                               "> Count the till first.\n\nThen run `report` to print it.";
    script.events = {Json{{"type", "started"}}};
    for (size_t i = 0; i < answer.size(); i += 12) {
      size_t end = std::min(answer.size(), i + 12);
      while (end < answer.size() && (static_cast<unsigned char>(answer[end]) & 0xC0) == 0x80) ++end;  // whole characters
      script.events.push_back(Json{{"type", "delta"}, {"text", answer.substr(i, end - i)}});
      // The loop adds 12 again, so this resumes exactly at end: for a piece 0 to 13, i becomes 1
      // and then 13.
      i = end - 12;
    }
    script.events.push_back(Json{{"type", "done"}});
    script.pauseMs = 60;
  } else {
    script.events = {Json{{"type", "started"}},
                     Json{{"type", "delta"}, {"text", "Answer to: "}},
                     Json{{"type", "delta"}, {"text", text(*body, "question")}},
                     Json{{"type", "done"}}};
  }
  // A refusal leaves the chat untouched, though a queued script has been used up by now.
  if (script.status != 200) return jsonAnswer(script.refusal, script.status);

  if (script.storesQuestion) {
    const std::string requestId = text(*body, "requestId");
    const std::string retryOf = text(*body, "retryOf");
    std::string userMessageId;
    if (!retryOf.empty()) {
      // A retry drops the message it names and stores only a new answer; the question is not added
      // a second time.
      std::erase_if(c->messages, [&](const Json& m) { return text(m, "id") == retryOf; });
    } else if (Json* known = userMessageByRequest(*c, requestId)) {
      userMessageId = text(*known, "id");  // sent again: kept once
    } else {
      userMessageId = text(addMessage(chatId, Json{{"role", "user"},
                                                    {"content", text(*body, "question")},
                                                    {"requestId", requestId},
                                                    {"attachments", attachmentsOf(body->value("attachmentIds", Json()))}}),
                           "id");
    }
    // Replays the events to get the text the chat keeps. Deltas add up, a handoff replaces the
    // text, and without done or handoff the answer counts as broken off: deltas "Hel" and "lo"
    // alone store "Hello" as stopped.
    std::string content;
    bool done = false;
    bool handoff = false;
    for (const auto& e : script.events) {
      const std::string type = text(e, "type");
      if (type == "delta") content += text(e, "text");
      if (type == "handoff") {
        content = text(e, "text");
        handoff = true;
      }
      if (type == "done" || type == "handoff") done = true;
    }
    Json answerMessage{{"role", "assistant"}, {"content", content}, {"status", done ? "complete" : "stopped"}};
    if (handoff) answerMessage["handoff"] = true;
    const std::string answerId = text(addMessage(chatId, std::move(answerMessage)), "id");
    c = chat(chatId);
    if (handoff) {
      c->record["mode"] = "operator";
      c->record["operatorPresent"] = false;
      c->record["operatorRequestMessageId"] = answerId;
    }
    for (auto& e : script.events) {
      if (text(e, "type") != "started") continue;
      if (!e.contains("messageId")) e["messageId"] = answerId;
      if (!e.contains("userId")) e["userId"] = userMessageId;
    }
  }

  const QByteArray bytes = script.raw ? *script.raw : sse(script.events);
  auto stream = std::make_shared<StreamedBody>();
  std::vector<int> cuts = script.cuts;
  // Cuts are running totals of the serialised events: sizes 30 and 50 give cuts 30 and 80.
  if (cuts.empty() && !script.raw) {
    int at = 0;
    for (const auto& e : script.events) {
      at += int(sse({e}).size());
      cuts.push_back(at);
    }
  }
  // Clamping keeps cuts in order and inside the data: 100 bytes with cuts 30, 30 and 250 give
  // pieces of 30 and 70, the repeat adding none. Bytes after the last cut form a final piece, so
  // nothing is lost.
  int from = 0;
  for (int cut : cuts) {
    cut = std::clamp(cut, from, int(bytes.size()));
    if (cut > from) stream->pieces.push_back({bytes.mid(from, cut - from), stream->pieces.empty() ? 0 : script.pauseMs});
    from = cut;
  }
  if (from < bytes.size()) stream->pieces.push_back({bytes.mid(from), stream->pieces.empty() ? 0 : script.pauseMs});
  stream->end = script.end;
  // An answer the terminal broke off is kept as far as it went out, "stopped".
  const bool perEvent = !script.raw && script.cuts.empty() && script.storesQuestion;
  // perEvent means pieces and events correspond one to one, which the callback needs to turn a
  // piece count into text. The id is kept rather than a pointer, since messages can move or be
  // removed before the stream ends.
  const std::string answerId = perEvent && !c->messages.empty() ? text(c->messages.back(), "id") : std::string();
  stream->onEnd = [this, perEvent, chatId, answerId, events = script.events](int written, bool peerClosed) {
    _streamEnds.push_back({written, peerClosed});
    // Only a terminal that closed early shortens the stored answer. With started, "He", "llo",
    // done and two pieces written, the content becomes "He".
    if (!perEvent || !peerClosed || written >= int(events.size())) return;
    Chat* chatNow = chat(chatId);
    if (!chatNow) return;
    for (auto& m : chatNow->messages) {
      if (text(m, "id") != answerId) continue;
      std::string content;
      for (int i = 0; i < written; ++i) {
        if (text(events[size_t(i)], "type") == "delta") content += text(events[size_t(i)], "text");
      }
      m["content"] = content;
      m["status"] = "stopped";
    }
  };
  HttpAnswer a;
  a.status = 200;
  a.headers = {{"Content-Type", "text/event-stream; charset=utf-8"}, {"Cache-Control", "no-cache"}};
  a.stream = stream;
  return a;
}

// The attachment record exists before its bytes do; put accepts only ids handed out here or added
// to attachments directly.
HttpAnswer AssistantEndpoints::uploadSlot(const HttpRequest& r) {
  const auto body = bodyObject(r);
  if (!body) return error(400, "BAD_REQUEST");
  if (!chat(text(*body, "chatId"))) return error(404, "CHAT_NOT_FOUND");
  const std::string id = "att-" + std::to_string(_nextId++);
  attachments[id] = Json{{"id", id}, {"name", text(*body, "name")}, {"contentType", text(*body, "contentType")}};
  const QString url = uploadUrlOverride
                          ? *uploadUrlOverride
                          : _storage.url(QStringLiteral("/assistant-upload?attachmentId=") + QString::fromStdString(id) +
                                         QStringLiteral("&signature=s1"));
  return jsonAnswer(Json{{"uploadUrl", url.toStdString()}, {"attachment", attachments[id]}});
}

HttpAnswer AssistantEndpoints::put(const HttpRequest& r) {
  const std::string id = r.query.queryItemValue(QStringLiteral("attachmentId")).toStdString();
  if (!attachments.count(id)) return error(404, "NOT_FOUND");
  HttpAnswer a;
  a.status = putStatus;
  // A failing putStatus leaves no file, so a following complete answers 409 and file 404.
  if (putStatus >= 200 && putStatus < 300) files[id] = r.body;
  return a;
}

HttpAnswer AssistantEndpoints::complete(const HttpRequest& r) {
  const auto body = bodyObject(r);
  if (!body) return error(400, "BAD_REQUEST");
  const std::string id = text(*body, "attachmentId");
  if (!files.count(id)) return error(409, "UPLOAD_MISSING");
  return jsonAnswer(Json{{"attachment", attachments[id]}});
}

HttpAnswer AssistantEndpoints::file(const HttpRequest& r) {
  const std::string id = r.query.queryItemValue(QStringLiteral("attachmentId")).toStdString();
  const auto it = files.find(id);
  if (it == files.end()) return error(404, "NOT_FOUND");
  HttpAnswer a;
  a.body = it->second;
  // The type is the one declared at the upload slot, not taken from the PUT request.
  a.headers = {{"Content-Type", QByteArray::fromStdString(text(attachments[id], "contentType"))}};
  return a;
}

namespace {

// The demo venue's chat, for a terminal run against the stand-in program.
void installAssistantEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  // Kept for the whole run: the stand-in's routes point at it.
  auto* endpoints = new AssistantEndpoints(mobileApi);
  endpoints->demoAnswers = true;
  endpoints->addChat("demo-chat", "Opening a cash shift");
  endpoints->addMessage("demo-chat", Json{{"role", "user"}, {"content", "How do I open a cash shift?"}, {"requestId", "demo"}});
  endpoints->addMessage("demo-chat", Json{{"role", "assistant"},
                                          {"content", "Open the **Shift** tab and tap *Open shift*."}});
  // A longer chat: its earlier messages come a page later, the last question carries an invoice.
  endpoints->addChat("demo-receipt", "Goods receipt");
  // Fourteen pairs plus the invoice pair below make 30 messages: with the default page size of 20
  // the first page holds positions 11 to 30 and the next 1 to 10.
  for (int i = 1; i <= 14; ++i) {
    const std::string n = std::to_string(i);
    endpoints->addMessage("demo-receipt", Json{{"role", "user"}, {"content", "Receipt question " + n}, {"requestId", "receipt-" + n}});
    std::string answer = "Receipt answer " + n + ": check the **waybill** first.";
    if (i % 4 == 0) answer += "\n\n| Line | Quantity |\n|---|---|\n| " + n + " | 12 |";
    endpoints->addMessage("demo-receipt", Json{{"role", "assistant"}, {"content", answer}});
  }
  const Json invoice{{"id", "demo-invoice"}, {"name", "накладная.pdf"}, {"contentType", "application/pdf"}};
  // All three places matter: the record for complete and the download's type, the bytes for the
  // file route, the copy in the message for history.
  endpoints->attachments["demo-invoice"] = invoice;
  endpoints->files["demo-invoice"] = QByteArray("%PDF-1.4\n%%EOF\n");
  endpoints->addMessage("demo-receipt", Json{{"role", "user"},
                                             {"content", "Is this invoice right?"},
                                             {"requestId", "receipt-invoice"},
                                             {"attachments", Json::array({invoice})}});
  endpoints->addMessage("demo-receipt", Json{{"role", "assistant"}, {"content", "Yes: the totals match the order."}});
}

const EndpointRegistration assistantRegistration("assistant", &installAssistantEndpoints);

}  // namespace

}  // namespace zelmora::standin
