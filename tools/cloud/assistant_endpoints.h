#pragma once
// The cloud's assistant chat as the stand-in keeps it: the user's chats in
// memory, history pages by position, questions answered as server-sent events
// written in the pieces a test chooses, operator messages kept once per
// request id, and attachments uploaded to a storage origin by a presigned PUT.
// Every request is recorded by the stand-ins themselves.

#include "cloud/cloud_stand_in.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zelmora::standin {

class AssistantEndpoints {
 public:
  using Json = nlohmann::ordered_json;

  // A scripted answer of POST /gptQuestion.
  struct Answer {
    int status = 200;              // not 200: the JSON `refusal` instead of a stream
    Json refusal = Json::object();  // e.g. {"error": "FORBIDDEN"}
    // The events, written as "data: <json>" lines each closed by a blank line;
    // "started" gets the stored messages' ids filled in when it has none.
    std::vector<Json> events;
    std::optional<QByteArray> raw;  // the stream's bytes as they stand (instead of `events`)
    // Where the bytes are cut into pieces (byte offsets, ascending); none: one piece per event.
    std::vector<int> cuts;
    int pauseMs = 0;  // before every piece but the first
    StreamedBody::End end = StreamedBody::End::finish;
    bool storesQuestion = true;  // the question and the answer are kept in the chat
  };

  // Installs the endpoints on `mobileApi`; uploads go to `storage` (the same
  // stand-in when none).
  explicit AssistantEndpoints(CloudStandIn& mobileApi, CloudStandIn* storage = nullptr);

  // The data, changed directly by tests.
  QString userId = QStringLiteral("user-1");
  int chatsPageSize = 20;
  int historyPageSize = 20;
  struct Chat {
    Json record;                 // id, title, updatedAt, mode, busy, operatorPresent, operatorRequestMessageId
    std::vector<Json> messages;  // ascending position
  };
  std::vector<Chat> chats;  // the list's order
  std::map<std::string, QByteArray> files;  // attachment id -> bytes (after the PUT)
  std::map<std::string, Json> attachments;  // attachment id -> record
  // The upload address the slot states instead of the storage's (a test's bad address).
  std::optional<QString> uploadUrlOverride;
  // PUT answers this status (and stores nothing unless 2xx).
  int putStatus = 200;
  // An unscripted question is answered in Markdown (a table, a quote, code),
  // streamed in small pieces ("long": about 10k characters with a 60-row
  // table and a list); otherwise "Answer to: " and the question.
  bool demoAnswers = false;

  Chat* chat(const std::string& id);
  Chat& addChat(const std::string& id, const std::string& title = {});
  Json& addMessage(const std::string& chatId, Json message);  // gets the next position and an id
  // What arrives for the user on a later poll in operator mode.
  void addOperatorMessage(const std::string& chatId, const std::string& text, const std::string& name = "Anna");
  void addSystemNotice(const std::string& chatId, const std::string& text);

  void queueAnswer(Answer answer) { _answers.push_back(std::move(answer)); }
  // Scripted answers not used yet.
  size_t answersLeft() const { return _answers.size(); }
  // How each stream ended: pieces written, and whether the terminal closed it first.
  struct StreamEnd {
    int written = 0;
    bool peerClosed = false;
  };
  const std::vector<StreamEnd>& streamEnds() const { return _streamEnds; }

  // The events of an answer as one stream: "data: <json>\n\n" each.
  static QByteArray sse(const std::vector<Json>& events);

 private:
  HttpAnswer chatsPage(const HttpRequest& r);
  HttpAnswer createChat(const HttpRequest& r);
  HttpAnswer historyPage(const HttpRequest& r);
  HttpAnswer operatorMessage(const HttpRequest& r);
  HttpAnswer question(const HttpRequest& r);
  HttpAnswer uploadSlot(const HttpRequest& r);
  HttpAnswer put(const HttpRequest& r);
  HttpAnswer complete(const HttpRequest& r);
  HttpAnswer file(const HttpRequest& r);
  Json* userMessageByRequest(Chat& chat, const std::string& requestId);
  Json attachmentsOf(const Json& ids) const;

  CloudStandIn& _mobile;
  CloudStandIn& _storage;
  std::vector<Answer> _answers;
  std::vector<StreamEnd> _streamEnds;
  int _nextId = 1;
};

}  // namespace zelmora::standin
