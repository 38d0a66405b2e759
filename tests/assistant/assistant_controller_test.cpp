/*
 * Drives an AssistantController against scripted cloud endpoints and checks both sides: the state
 * the controller shows and the requests and stored messages the endpoints hold afterwards. A test
 * first shapes the endpoints (chats, page sizes, queued answers), then makes an initialized
 * controller, acts on it and either runs the call to its end or sends in the background to act in
 * mid-answer. Answers are queued before the send that is to receive them. Polling goes by a clock
 * the tests move themselves, so a poll comes with an advance and not with real waiting.
 */
#include "assistant_fixture.h"

namespace zelmora::assistant::testing {
namespace {

using Json = nlohmann::ordered_json;
using standin::StreamedBody;

// A missing key reads as an empty string, so comparing with a non-empty text just fails. A value
// that is there but is no string makes nlohmann's value() throw.
std::string textOf(const Json& object, const char* key) { return object.value(key, std::string()); }

// Starts each test with two chats: c1 with a question and its answer, c2 with a single question.
// Tests count on these sizes: a new question in c1 lands at index 2 and its answer at index 3.
class AssistantControllerTest : public AssistantTest {
 protected:
  void SetUp() override {
    AssistantTest::SetUp();
    endpoints->addChat("c1", "Смена");
    endpoints->addMessage("c1", Json{{"role", "user"}, {"content", "Привет"}, {"requestId", "old"}});
    endpoints->addMessage("c1", Json{{"role", "assistant"}, {"content", "Здравствуйте!"}});
    endpoints->addChat("c2", "Склад");
    endpoints->addMessage("c2", Json{{"role", "user"}, {"content", "Остатки?"}, {"requestId", "old2"}});
  }
  // Runs initialize() to its end, so the chat list and the opened chat's messages are there when
  // the test gets the controller. EXPECT and not ASSERT, as gtest's ASSERT macros return without a
  // value and can't stand in a function that returns one.
  std::unique_ptr<AssistantController> started() {
    auto c = newController();
    EXPECT_TRUE(runVoidTask(c->initialize()));
    return c;
  }
  // Sends without waiting for the answer's end.
  std::shared_ptr<bool> sendInBackground(AssistantController& c, std::optional<QString> retryOf = std::nullopt) {
    // Shared by the test and the coroutine, so the flag lives as long as either needs it. It turns
    // true only when send() has returned normally; a throw leaves it false.
    auto done = std::make_shared<bool>(false);
    // Captures nothing on purpose: the lambda object is gone when sendInBackground returns, while
    // the coroutine may still be suspended. Parameters are copied into the coroutine's frame and
    // stay valid; captures would dangle.
    const auto body = [](AssistantController* c, std::optional<QString> retryOf,
                         std::shared_ptr<bool> done) -> QCoro::Task<void> {
      co_await c->send(retryOf);
      *done = true;
    };
    _background.push_back(body(&c, std::move(retryOf), done));
    return done;
  }
  // Holds the tasks until the fixture goes, which is after the test body has destroyed its
  // controller. The coroutine uses the controller through a raw pointer, so a test waits for
  // `done` before it ends.
  std::vector<QCoro::Task<void>> _background;
};

TEST_F(AssistantControllerTest, InitializeOpensTheRememberedChatOrTheFirst) {
  // `stored` has three states: nullopt stores nothing, an empty string stands for a remembered new
  // chat, anything else is a chat id. `opened` is the chat expected afterwards, nullopt for none.
  struct Case {
    const char* name;
    std::optional<QString> stored;
    bool emptyList;
    std::optional<QString> opened;
  };
  const Case cases[] = {
      {"nothing remembered: the first chat", std::nullopt, false, QStringLiteral("c1")},
      {"a remembered chat", QStringLiteral("c2"), false, QStringLiteral("c2")},
      {"a new chat remembered", QString(), false, std::nullopt},
      {"no chats at all", std::nullopt, true, std::nullopt},
  };
  // A copy, not a reference: the last case empties the endpoints' chats, and each round sets them
  // anew from here.
  const auto allChats = endpoints->chats;
  for (const auto& c : cases) {
    // The round before left its opened chat remembered; without this the case that stores nothing
    // would fail the check below.
    info().clear();
    if (c.stored) saveAssistantLastChat(&info(), cloudPrefix, QStringLiteral("user-1"), c.stored);
    ASSERT_TRUE(remembers(c.stored)) << c.name;
    endpoints->chats = c.emptyList ? decltype(allChats){} : allChats;
    cloud.http().clearRequests();
    auto controller = started();
    EXPECT_EQ(controller->chatId, c.opened) << c.name;
    EXPECT_EQ(controller->userId, QStringLiteral("user-1")) << c.name;
    EXPECT_EQ(controller->chats.size(), c.emptyList ? 0u : 2u) << c.name;
    // One history request when a chat opens and none otherwise. The chat list has a route of its
    // own, /gptChats, and isn't counted here.
    EXPECT_EQ(requestsTo("/gptChat").size(), c.opened ? 1 : 0) << c.name;
    EXPECT_FALSE(controller->loading) << c.name;
    EXPECT_FALSE(controller->error) << c.name;
    if (c.opened) {
      EXPECT_FALSE(controller->messages.empty()) << c.name;
      EXPECT_TRUE(remembers(c.opened)) << c.name;
    }
  }
}

// A remembered chat that can't be loaded stays selected and remembered, with the error "load"; the
// controller does not fall back to c1. newChat() is the way out: it clears the error and remembers
// the empty id.
TEST_F(AssistantControllerTest, ARememberedChatThatIsGoneIsALoadError) {
  saveAssistantLastChat(&info(), cloudPrefix, QStringLiteral("user-1"), QStringLiteral("gone"));
  ASSERT_TRUE(remembers(QStringLiteral("gone")));
  auto controller = started();
  EXPECT_EQ(controller->chatId, QStringLiteral("gone"));
  EXPECT_EQ(controller->error, QStringLiteral("load"));
  EXPECT_EQ(remembered(), QStringLiteral("gone"));
  controller->newChat();
  EXPECT_TRUE(remembers(QString()));
  EXPECT_FALSE(controller->error);
}

TEST_F(AssistantControllerTest, AQuestionStreamsIntoItsMessage) {
  auto controller = started();
  std::vector<std::string> seen;
  // Records the last message's text at every notice. The final text alone would not show
  // streaming; the exact partial "Answer to: " found below proves that a notice came between two
  // deltas.
  auto listening = ui::listen(*controller, [&]() {
    if (!controller->messages.empty()) seen.push_back(textOf(controller->messages.back(), "content"));
  });
  controller->composerText = QStringLiteral("  Как открыть смену?  ");
  ASSERT_TRUE(runVoidTask(controller->send()));
  ASSERT_EQ(controller->messages.size(), 4u);
  const Json& question = controller->messages[2];
  const Json& answer = controller->messages[3];
  // The spaces typed around the question are trimmed before it is shown and sent.
  EXPECT_EQ(textOf(question, "content"), "Как открыть смену?");
  EXPECT_EQ(textOf(answer, "content"), "Answer to: Как открыть смену?");
  EXPECT_EQ(textOf(answer, "status"), "complete");
  EXPECT_TRUE(answer.value("confirmed", false));
  // "started" renamed both to the server's ids.
  const auto& stored = endpoints->chat("c1")->messages;
  EXPECT_EQ(textOf(answer, "id"), textOf(stored.back(), "id"));
  EXPECT_EQ(textOf(question, "id"), textOf(stored[stored.size() - 2], "id"));
  EXPECT_FALSE(controller->pendingRequestId);
  EXPECT_TRUE(controller->composerText.isEmpty());
  EXPECT_FALSE(controller->sending);
  EXPECT_FALSE(controller->answerRunning());
  // The text grew delta by delta.
  EXPECT_NE(std::find(seen.begin(), seen.end(), "Answer to: "), seen.end());
  // The request id sent with the question is the one the endpoints stored on it. The question is
  // the last but one stored message, its answer the last.
  const Json body = bodyOf(requestsTo("/gptQuestion").at(0));
  EXPECT_EQ(body["question"], "Как открыть смену?");
  EXPECT_EQ(body["requestId"], stored[stored.size() - 2]["requestId"]);
}

TEST_F(AssistantControllerTest, StopLeavesTheAnswerStoppedAndTheClosedLinkIsNoError) {
  AssistantEndpoints::Answer slow;
  slow.events = {Json{{"type", "started"}}, Json{{"type", "delta"}, {"text", "Сначала "}},
                 Json{{"type", "delta"}, {"text", "откройте"}}, Json{{"type", "done"}}};
  // The pause between events leaves time to stop after the first delta. Without it both deltas
  // could be in before the test looks, and the text would never equal "Сначала " alone.
  slow.pauseMs = 300;
  endpoints->queueAnswer(slow);
  auto controller = started();
  controller->composerText = QStringLiteral("Как?");
  auto done = sendInBackground(*controller);
  ASSERT_TRUE(settle([&]() { return textOf(controller->messages.back(), "content") == "Сначала "; }));
  EXPECT_TRUE(controller->canStop());
  controller->stop();
  // Checked before the event loop turns again: stop() itself ends the sending and marks the
  // answer, without waiting for the link to close.
  EXPECT_FALSE(controller->sending);
  EXPECT_EQ(textOf(controller->messages.back(), "status"), "stopped");
  ASSERT_TRUE(settle([&]() { return *done; }));
  ASSERT_TRUE(settle([&]() { return endpoints->streamEnds().size() == 1; }));
  // Gives late events of the closed link a chance to arrive; the checks below then show that they
  // change neither status nor text and raise no error.
  zelmora::testing::pumpEvents(std::chrono::milliseconds(50));
  EXPECT_TRUE(endpoints->streamEnds()[0].peerClosed);
  EXPECT_EQ(textOf(controller->messages.back(), "status"), "stopped");
  EXPECT_EQ(textOf(controller->messages.back(), "content"), "Сначала ");
  EXPECT_FALSE(controller->error);
  EXPECT_FALSE(controller->canStop());
}

TEST_F(AssistantControllerTest, AFailureBeforeStartedPutsTheTextBackAndTheResendKeepsItsRequestId) {
  AssistantEndpoints::Answer broken;
  broken.events = {Json{{"type", "started"}}};
  broken.raw = QByteArray();  // the server kept the question, then the link went
  broken.end = StreamedBody::End::drop;
  // A queued answer serves one question. The resend further down gets the endpoints' usual answer
  // and completes.
  endpoints->queueAnswer(broken);
  auto controller = started();
  // Uploaded through the repository, so that the endpoints know the attachment; the controller's
  // own list is then filled by hand with the id they gave.
  ASSERT_TRUE(runTask(controller->repository().upload(QStringLiteral("c1"), QStringLiteral("a.png"),
                                                      QStringLiteral("image/png"), "png")));
  controller->attachments = {Json{{"id", endpoints->attachments.begin()->first}, {"name", "a.png"}}};
  controller->composerText = QStringLiteral("Где отчёт?");
  ASSERT_TRUE(runVoidTask(controller->send()));
  EXPECT_EQ(controller->error, QStringLiteral("reply"));
  EXPECT_EQ(textOf(controller->messages.back(), "status"), "error");
  EXPECT_EQ(controller->composerText, QStringLiteral("Где отчёт?"));
  EXPECT_EQ(controller->attachments.size(), 1u);
  ASSERT_TRUE(controller->pendingRequestId);
  const QString first = *controller->pendingRequestId;

  // The retry button of an unconfirmed message sends the restored text again.
  ASSERT_TRUE(runVoidTask(controller->retry(controller->messages.back())));
  const auto questions = requestsTo("/gptQuestion");
  ASSERT_EQ(questions.size(), 2);
  EXPECT_EQ(bodyOf(questions[1])["requestId"], first.toStdString());
  EXPECT_EQ(bodyOf(questions[1]).count("retryOf"), 0u);
  EXPECT_EQ(bodyOf(questions[1])["attachmentIds"], bodyOf(questions[0])["attachmentIds"]);
  // Two requests reached the endpoints with the same request id, but the chat must hold the
  // question once: the kept id is what lets a resend be recognised.
  int kept = 0;
  for (const auto& m : endpoints->chat("c1")->messages) kept += textOf(m, "requestId") == first.toStdString();
  EXPECT_EQ(kept, 1);
  EXPECT_FALSE(controller->error);
  EXPECT_EQ(textOf(controller->messages.back(), "status"), "complete");
}

// A refused question leaves its text and a pending request id. The id belongs to exactly that text
// and those attachments, so changing either one before the next send must give another id, or the
// new question would pass for a repeat of the old.
TEST_F(AssistantControllerTest, ChangedTextOrAttachmentsMakeANewRequestId) {
  for (const bool changeText : {true, false}) {
    AssistantEndpoints::Answer refused;
    refused.status = 503;
    refused.refusal = Json{{"error", "BUSY"}};
    endpoints->queueAnswer(refused);
    auto controller = started();
    controller->composerText = QStringLiteral("Вопрос");
    ASSERT_TRUE(runVoidTask(controller->send()));
    ASSERT_TRUE(controller->pendingRequestId);
    const QString first = *controller->pendingRequestId;
    EXPECT_EQ(controller->composerText, QStringLiteral("Вопрос"));
    if (changeText) {
      controller->composerText = QStringLiteral("Другой вопрос");
    } else {
      controller->attachments.push_back(Json{{"id", "extra"}});
    }
    ASSERT_TRUE(runVoidTask(controller->send()));
    const auto questions = requestsTo("/gptQuestion");
    EXPECT_NE(bodyOf(questions.back())["requestId"], first.toStdString()) << changeText;
    cloud.http().clearRequests();
  }
}

// "started" came, so the server knows this answer: a stream that ends without "done" leaves it
// "stopped" and is no error. The retry then names the answer in `retryOf` with an empty question,
// unlike the resend of an unconfirmed one.
TEST_F(AssistantControllerTest, ConfirmedAnswersAreRetriedByTheirId) {
  AssistantEndpoints::Answer cut;
  cut.events = {Json{{"type", "started"}}, Json{{"type", "delta"}, {"text", "Полу"}}};
  endpoints->queueAnswer(cut);  // ends without "done"
  auto controller = started();
  controller->composerText = QStringLiteral("Вопрос");
  ASSERT_TRUE(runVoidTask(controller->send()));
  // A copy, since the retry replaces this message in the list and its old id is compared
  // afterwards.
  const Json last = controller->messages.back();
  EXPECT_EQ(textOf(last, "status"), "stopped");
  EXPECT_FALSE(controller->error);
  const size_t count = controller->messages.size();
  ASSERT_TRUE(runVoidTask(controller->retry(last)));
  const Json body = bodyOf(requestsTo("/gptQuestion").back());
  EXPECT_EQ(body["retryOf"], textOf(last, "id"));
  EXPECT_EQ(body["question"], "");
  EXPECT_EQ(controller->messages.size(), count);  // the old answer replaced, no question added
  EXPECT_EQ(textOf(controller->messages.back(), "status"), "complete");
}

TEST_F(AssistantControllerTest, AHandoffSwitchesToTheOperatorWhoseMessagesArriveWithThePolls) {
  AssistantEndpoints::Answer handoff;
  handoff.events = {Json{{"type", "started"}}, Json{{"type", "handoff"}, {"text", "Зову оператора"}}};
  endpoints->queueAnswer(handoff);
  auto controller = started();
  controller->visible(true);
  ASSERT_TRUE(settle([&]() { return !controller->refreshing; }));
  controller->composerText = QStringLiteral("Позовите человека");
  ASSERT_TRUE(runVoidTask(controller->send()));
  ASSERT_TRUE(controller->isOperatorMode());
  EXPECT_TRUE(controller->waiting());
  ASSERT_TRUE(settle([&]() { return !controller->refreshing; }));
  const Json& answer = controller->messages.back();
  EXPECT_TRUE(answer.value("handoff", false));
  EXPECT_EQ(textOf(*controller->chat, "operatorRequestMessageId"), textOf(answer, "id"));

  // The next message goes to the operator and is shown only once the poll brings it.
  controller->composerText = QStringLiteral("Жду");
  const size_t before = controller->messages.size();
  // The message count at the last notice given while sending. It must equal `before`: a message to
  // the operator gets no local copy in the meantime.
  std::optional<size_t> whileSending;
  auto listening = ui::listen(*controller, [&]() {
    if (controller->sending) whileSending = controller->messages.size();
  });
  EXPECT_FALSE(controller->canStop());
  ASSERT_TRUE(runVoidTask(controller->send()));
  // Still the one request that led to the handoff; in operator mode the text goes to
  // /gptChatMessage instead.
  EXPECT_EQ(requestsTo("/gptQuestion").size(), 1);
  ASSERT_EQ(requestsTo("/gptChatMessage").size(), 1);
  EXPECT_EQ(whileSending.value_or(before), before);
  EXPECT_EQ(textOf(controller->messages.back(), "content"), "Жду");
  EXPECT_TRUE(controller->composerText.isEmpty());

  endpoints->addSystemNotice("c1", "Оператор присоединился к чату");
  endpoints->addOperatorMessage("c1", "Здравствуйте, я Анна");
  ASSERT_TRUE(settleTicking([&]() { return textOf(controller->messages.back(), "content") == "Здравствуйте, я Анна"; }));
  EXPECT_EQ(textOf(controller->messages[controller->messages.size() - 2], "role"), "system");
  EXPECT_FALSE(controller->waiting());
  EXPECT_TRUE(controller->pollArmed());
}

TEST_F(AssistantControllerTest, PollsMergeByPosition) {
  // With three more messages c1 holds positions 1 to 5, so the first page is 3, 4, 5 and the older
  // one, asked with before=3, brings 1 and 2.
  endpoints->historyPageSize = 3;
  for (int i = 0; i < 3; ++i) endpoints->addMessage("c1", Json{{"role", "assistant"}, {"content", std::to_string(i)}});
  auto controller = started();  // positions 3, 4, 5
  ASSERT_EQ(controller->messages.size(), 3u);
  EXPECT_EQ(controller->messages.front()["position"], 3);
  EXPECT_TRUE(controller->hasMore);
  ASSERT_TRUE(runVoidTask(controller->older()));
  ASSERT_EQ(controller->messages.size(), 5u);
  EXPECT_EQ(controller->messages.front()["position"], 1);
  EXPECT_FALSE(controller->hasMore);
  EXPECT_EQ(requestsTo("/gptChat").back().url.query(QUrl::FullyEncoded), "targetCloudPrefix=zm1&chatId=c1&before=3");

  // A local message without a position is dropped; 1 and 2 stay; hasMore
  // stays as it was because older messages were kept.
  controller->messages.push_back(Json{{"id", "local"}, {"role", "user"}, {"content", "x"}});
  endpoints->addMessage("c1", Json{{"role", "assistant"}, {"content", "new"}});  // positions 4, 5, 6 now
  controller->visible(true);
  ASSERT_TRUE(settle([&]() { return !controller->refreshing; }));
  std::vector<qint64> positions;
  // A message without a position would show as -1, so the comparison also proves that the local
  // one is gone. The poll's page is 4, 5, 6; positions 1, 2 and 3 are kept from before.
  for (const auto& m : controller->messages) positions.push_back(m.value("position", qint64(-1)));
  EXPECT_EQ(positions, (std::vector<qint64>{1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(controller->hasMore);

  // An empty page empties the list and takes the page's hasMore.
  endpoints->chat("c1")->messages.clear();
  // Three seconds on the test's clock are enough for the next poll.
  advance(3000);
  ASSERT_TRUE(settle([&]() { return controller->messages.empty() && !controller->refreshing; }));
  EXPECT_FALSE(controller->hasMore);

  // A failed poll is a load error, cleared by the next good one.
  standin::HttpAnswer failing = standin::HttpAnswer::json(R"({"error":"DOWN"})", 500);
  // Fails a single request; the poll after it gets the normal answer again.
  cloud.http().queue("GET", QStringLiteral("/gptChat"), failing);
  advance(3000);
  ASSERT_TRUE(settle([&]() { return controller->error == QStringLiteral("load"); }));
  advance(3000);
  ASSERT_TRUE(settle([&]() { return !controller->error; }));

  // Hidden: no more polls.
  controller->visible(false);
  const auto polls = requestsTo("/gptChat").size();
  // Time for several polls, had the controller still been visible.
  advance(9000);
  EXPECT_EQ(requestsTo("/gptChat").size(), polls);
  EXPECT_FALSE(controller->pollArmed());
}

TEST_F(AssistantControllerTest, TheLimitsOfAQuestionAndOfAttachments) {
  auto controller = started();
  // One character over the limit: nothing is sent, the text stays in the composer and no error is
  // shown.
  controller->composerText = QString(12001, u'я');
  ASSERT_TRUE(runVoidTask(controller->send()));
  EXPECT_TRUE(requestsTo("/gptQuestion").isEmpty());
  EXPECT_EQ(controller->composerText.size(), 12001);
  EXPECT_FALSE(controller->error);
  // 12003 characters as typed but 12000 once trimmed, so it goes out. Each letter takes two bytes
  // in UTF-8, which shows that the limit counts characters and not bytes.
  controller->composerText = QStringLiteral("  ") + QString(12000, u'я') + QStringLiteral("\n");
  ASSERT_TRUE(runVoidTask(controller->send()));
  EXPECT_EQ(requestsTo("/gptQuestion").size(), 1);

  struct Case {
    const char* name;
    qint64 size;
    bool accepted;
  };
  // 10 MiB is 10 * 1024 * 1024 = 10485760 bytes, itself still accepted. Refused files give the
  // error "file" and never reach the upload route.
  const Case cases[] = {
      {"empty", 0, false}, {"one byte over", 10485761, false}, {"exactly 10 MiB", 10485760, true}, {"one byte", 1, true}};
  for (const auto& c : cases) {
    controller->error.reset();
    const size_t held = controller->attachments.size();
    const auto uploads = requestsTo("/gptChatUpload").size();
    ASSERT_TRUE(runVoidTask(controller->upload(QStringLiteral("f.pdf"), QStringLiteral("application/pdf"),
                                               QByteArray(qsizetype(c.size), 'x')),
                            std::chrono::seconds(30)));
    EXPECT_EQ(controller->attachments.size(), held + (c.accepted ? 1 : 0)) << c.name;
    EXPECT_EQ(controller->error, c.accepted ? std::nullopt : std::optional<QString>(QStringLiteral("file"))) << c.name;
    EXPECT_EQ(requestsTo("/gptChatUpload").size(), uploads + (c.accepted ? 1 : 0)) << c.name;
  }
  // The cases above left two attachments; these three make five, the most a question holds. The
  // sixth is refused.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(runVoidTask(controller->upload(QStringLiteral("p.png"), QStringLiteral("image/png"), "p")));
  EXPECT_EQ(controller->attachments.size(), 5u);
  EXPECT_FALSE(controller->error);
  ASSERT_TRUE(runVoidTask(controller->upload(QStringLiteral("sixth.png"), QStringLiteral("image/png"), "p")));
  EXPECT_EQ(controller->attachments.size(), 5u);
  EXPECT_EQ(controller->error, QStringLiteral("file"));
}

TEST_F(AssistantControllerTest, AFirstAttachmentCreatesTheNewChat) {
  auto controller = started();
  controller->newChat();
  ASSERT_TRUE(runVoidTask(controller->upload(QStringLiteral("p.png"), QStringLiteral("image/png"), "p")));
  ASSERT_TRUE(controller->chatId);
  const auto creates = requestsTo("/gptChats");
  // The last request to /gptChats is the creation itself, and it carries the id the controller
  // then holds and remembers.
  ASSERT_EQ(creates.back().method, "POST");
  EXPECT_EQ(bodyOf(creates.back())["chatId"], controller->chatId->toStdString());
  EXPECT_EQ(controller->chatId->size(), 36);
  EXPECT_TRUE(remembers(controller->chatId));
  EXPECT_EQ(controller->attachments.size(), 1u);
  EXPECT_NE(endpoints->chat(controller->chatId->toStdString()), nullptr);
}

TEST_F(AssistantControllerTest, TheChatListPagesAndSelectsWithoutDuplicates) {
  // One chat a page: the start brings c1 and a cursor, moreChats() follows the cursor to c2 and
  // uses it up. Opening the history in between must not add c1 again.
  endpoints->chatsPageSize = 1;
  auto controller = started();
  ASSERT_EQ(controller->chats.size(), 1u);
  ASSERT_TRUE(controller->nextCursor);
  ASSERT_TRUE(runVoidTask(controller->showHistory()));
  EXPECT_TRUE(controller->historyShown);
  ASSERT_TRUE(runVoidTask(controller->moreChats()));
  ASSERT_EQ(controller->chats.size(), 2u);
  EXPECT_FALSE(controller->nextCursor);
  EXPECT_EQ(requestsTo("/gptChats").back().url.query(QUrl::FullyEncoded), "targetCloudPrefix=zm1&cursor=1");
  ASSERT_TRUE(runVoidTask(controller->select(QStringLiteral("c2"))));
  EXPECT_FALSE(controller->historyShown);
  // c2's single message replaces the two of c1 and is not added to them.
  EXPECT_EQ(controller->messages.size(), 1u);
  EXPECT_TRUE(remembers(QStringLiteral("c2"))) << remembered().value_or("none").toStdString();
}

TEST_F(AssistantControllerTest, DisposeEndsARunningAnswerAndNothingNotifiesAfterwards) {
  AssistantEndpoints::Answer slow;
  slow.events = {Json{{"type", "started"}}, Json{{"type", "delta"}, {"text", "a"}}, Json{{"type", "done"}}};
  slow.pauseMs = 300;
  endpoints->queueAnswer(slow);
  auto controller = started();
  controller->visible(true);
  controller->composerText = QStringLiteral("Вопрос");
  auto done = sendInBackground(*controller);
  // A confirmed answer means "started" has arrived, so dispose() meets a stream that is really
  // running.
  ASSERT_TRUE(settle([&]() { return controller->messages.back().value("confirmed", false); }));
  int notices = 0;
  // No event is handled between this and dispose(), so a notice from dispose() itself would count
  // too.
  auto listening = ui::listen(*controller, [&]() { ++notices; });
  controller->dispose();
  ASSERT_TRUE(settle([&]() { return *done; }));
  ASSERT_TRUE(settle([&]() { return endpoints->streamEnds().size() == 1; }));
  advance(6000);
  zelmora::testing::pumpEvents(std::chrono::milliseconds(50));
  EXPECT_EQ(notices, 0);
  EXPECT_TRUE(endpoints->streamEnds()[0].peerClosed);
  EXPECT_FALSE(controller->pollArmed());
  // Late calls do nothing.
  ASSERT_TRUE(runVoidTask(controller->refresh()));
  EXPECT_EQ(notices, 0);
}

}  // namespace
}  // namespace zelmora::assistant::testing
