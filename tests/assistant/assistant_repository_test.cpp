#include "assistant_fixture.h"

#include "services/cloud/http_types.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace zelmora::assistant::testing {
namespace {

using Json = nlohmann::ordered_json;
using standin::StreamedBody;

// Adds the chat "c1", which the tests below address, and a helper that runs one answer from start
// to end.
class AssistantRepositoryTest : public AssistantTest {
 protected:
  void SetUp() override {
    // The base must run first, as it creates the endpoints used on the next line.
    AssistantTest::SetUp();
    endpoints->addChat("c1", "First");
  }
  // Runs one answer and collects its events.
  std::vector<Json> answer(AssistantRepository& repository, std::optional<QString> retryOf = std::nullopt,
                           Json attachments = Json::array()) {
    std::vector<Json> events;
    // The listener writes into a local vector by reference; that holds because the task is run to
    // its end before this method returns.
    auto listener = std::make_shared<AnswerListener>([&events](const Json& e) { events.push_back(e); });
    runVoidTask(repository.answer(QStringLiteral("c1"), QStringLiteral("Как открыть смену?"), QStringLiteral("r-1"),
                                  std::move(attachments), std::move(retryOf), listener));
    return events;
  }
  static std::vector<std::string> types(const std::vector<Json>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.value("type", ""));
    return out;
  }
};

TEST_F(AssistantRepositoryTest, RequestsCarryTheCloudPrefixFirstAndExactlyTheirThreeHeaders) {
  auto repository = newRepository();
  runTask(repository->chats(QStringLiteral("c&2")));
  runTask(repository->history(QStringLiteral("c1"), 41));
  runTask(repository->history(QStringLiteral("c1")));
  runTask(repository->create(QStringLiteral("c9")));
  runTask(repository->operatorMessage(QStringLiteral("c1"), QStringLiteral("Здравствуйте"), QStringLiteral("r-2"),
                                      Json::array({Json{{"id", "a1"}, {"name", "x.pdf"}}, Json{{"id", "a2"}}})));
  const auto& all = cloud.http().requests();
  // The requests are checked by position, in the order of the five calls above, so a missing or
  // additional one must stop the test here.
  ASSERT_EQ(all.size(), 5);
  // The ampersand inside the cursor has to be escaped: "c&2" becomes "c%262". Left as it is, it
  // would end the cursor at "c" and start another parameter.
  EXPECT_EQ(all[0].url.query(QUrl::FullyEncoded), "targetCloudPrefix=zm1&cursor=c%262");
  EXPECT_EQ(all[1].url.query(QUrl::FullyEncoded), "targetCloudPrefix=zm1&chatId=c1&before=41");
  // With no message to page back from, the "before" parameter is left out rather than sent empty.
  EXPECT_EQ(all[2].url.query(QUrl::FullyEncoded), "targetCloudPrefix=zm1&chatId=c1");
  EXPECT_EQ(all[3].url.query(QUrl::FullyEncoded), "targetCloudPrefix=zm1");
  EXPECT_EQ(all[3].body, R"({"chatId":"c9"})");
  // Attachments are passed in as whole objects but reduced to their ids; the name "x.pdf" does not
  // travel. The body is compared as text, so the order of the keys counts too.
  EXPECT_EQ(all[4].body, R"({"chatId":"c1","question":"Здравствуйте","requestId":"r-2","attachmentIds":["a1","a2"]})");
  for (const auto& r : all) {
    EXPECT_EQ(r.header("Authorization"), "Bearer terminal-token-1");
    EXPECT_EQ(r.header("Content-Type"), "application/json; charset=UTF-8");
    EXPECT_EQ(r.header("X-Zelmora-Client"), "terminal");
    EXPECT_FALSE(r.hasHeader("X-Zelmora-Organization-Id"));
    // Compares two truths, so it fails both for a GET with a body and for another method without
    // one.
    EXPECT_EQ(r.method == "GET", r.body.isEmpty());
  }
}

TEST_F(AssistantRepositoryTest, RepliesMustBeObjectsAndRefusalsCarryTheirErrorText) {
  struct Case {
    const char* name;
    standin::HttpAnswer answer;
    bool assistantError;  // else a decoding failure
    std::optional<QString> text;
  };
  // The body's shape is judged before the status: a 502 with HTML is a decoding failure, while a
  // 500 with a JSON object is a refusal whose text stays empty when it has no "error" field.
  const Case cases[] = {
      {"403 with error", standin::HttpAnswer::json(R"({"error":"FORBIDDEN"})", 403), true, QStringLiteral("FORBIDDEN")},
      {"500 without error", standin::HttpAnswer::json(R"({"message":"x"})", 500), true, std::nullopt},
      {"200 array", standin::HttpAnswer::json("[1]"), false, std::nullopt},
      {"502 html", standin::HttpAnswer::text("<html>bad gateway</html>", 502), false, std::nullopt},
  };
  auto repository = newRepository();
  for (const auto& c : cases) {
    cloud.http().queue("GET", QStringLiteral("/gptChats"), c.answer);
    // The order of the handlers matters: a decoding failure must not be a kind of
    // AssistantException, or the first handler would take it and the last two cases would fail.
    try {
      runTask(repository->chats());
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const AssistantException& e) {
      EXPECT_TRUE(c.assistantError) << c.name;
      EXPECT_EQ(e.text(), c.text) << c.name;
    } catch (const AssistantDecodeError&) {
      EXPECT_FALSE(c.assistantError) << c.name;
    }
  }
}

TEST_F(AssistantRepositoryTest, ADroppedLinkFailsTheRequestWhichIsSentOnce) {
  standin::HttpAnswer drop;
  drop.dropConnection = true;
  cloud.http().queue("POST", QStringLiteral("/gptChatMessage"), drop);
  auto repository = newRepository();
  EXPECT_THROW(runTask(repository->operatorMessage(QStringLiteral("c1"), QStringLiteral("q"), QStringLiteral("r"),
                                                   Json::array())),
               cloud::ClientException);
  // A dropped connection does not tell whether the server handled the message, so sending it again
  // by itself could post it twice.
  EXPECT_EQ(requestsTo("/gptChatMessage").size(), 1);
  EXPECT_TRUE(endpoints->chat("c1")->messages.empty());
}

TEST_F(AssistantRepositoryTest, ARequestWithoutAnAnswerTimesOutAfter25Seconds) {
  standin::HttpAnswer silent;
  silent.neverAnswer = true;
  cloud.http().queue("GET", QStringLiteral("/gptChat"), silent);
  auto repository = newRepository();
  bool failed = false;
  bool timedOut = false;
  // The closure is kept in a named variable because the coroutine reaches its captures through it
  // after suspending; a temporary would be gone by then.
  const auto taskBody = [&]() -> QCoro::Task<void> {
    try {
      co_await repository->history(QStringLiteral("c1"));
    } catch (const cloud::TimeoutException&) {
      timedOut = true;
    } catch (...) {
    }
    // Set on each way out, even a normal return, so it means "the call is over"; timedOut tells
    // why.
    failed = true;
  };
  auto task = taskBody();
  // The request must have reached the server before the clock moves, so that the 25 seconds are
  // measured on a call that is truly waiting.
  ASSERT_TRUE(settle([&]() { return requestsTo("/gptChat").size() == 1; }));
  advance(24900);
  EXPECT_FALSE(failed);
  // 24900 + 200 = 25100 ms, so the limit of 25000 falls between the two checks.
  advance(200);
  ASSERT_TRUE(settle([&]() { return failed; }));
  EXPECT_TRUE(timedOut);
}

// An upload takes three requests: the cloud is asked for an address, the bytes are PUT to it, and
// the cloud is told that the attachment is complete.
TEST_F(AssistantRepositoryTest, UploadPutsTheBytesWithOnlyTheirContentTypeAndCompletes) {
  auto repository = newRepository();
  const QByteArray bytes("%PDF-1.4 test");
  const auto attachment = runTask(repository->upload(QStringLiteral("c1"), QStringLiteral("Счёт.pdf"),
                                                     QStringLiteral("application/pdf"), bytes));
  ASSERT_TRUE(attachment);
  const std::string id = (*attachment)["id"];
  EXPECT_EQ((*attachment)["name"], "Счёт.pdf");
  // The announced size is the byte count of the content, 13 for "%PDF-1.4 test".
  EXPECT_EQ(bodyOf(requestsTo("/gptChatUpload").at(0)),
            (Json{{"chatId", "c1"}, {"name", "Счёт.pdf"}, {"contentType", "application/pdf"}, {"size", 13}}));
  const auto puts = storage.http().requestsTo(QStringLiteral("/assistant-upload"));
  ASSERT_EQ(puts.size(), 1);
  EXPECT_EQ(puts[0].method, "PUT");
  EXPECT_EQ(puts[0].body, bytes);
  EXPECT_EQ(puts[0].header("Content-Type"), "application/pdf");
  // The storage is another origin than the cloud, so the terminal's token and client header must
  // not reach it. The query of the given address goes along unchanged.
  EXPECT_FALSE(puts[0].hasHeader("Authorization"));
  EXPECT_FALSE(puts[0].hasHeader("X-Zelmora-Client"));
  EXPECT_EQ(puts[0].url.query(QUrl::FullyEncoded), QString::fromStdString("attachmentId=" + id + "&signature=s1"));
  EXPECT_EQ(bodyOf(requestsTo("/gptChatAttachmentComplete").at(0)), (Json{{"chatId", "c1"}, {"attachmentId", id}}));
  EXPECT_EQ(endpoints->files[id], bytes);
}

TEST_F(AssistantRepositoryTest, AnyTwoHundredPutIsSuccessAndOthersFailBeforeTheCompletion) {
  struct Case {
    int status;
    bool succeeds;
  };
  // 299 and 300 mark the upper edge of success; a redirect status counts as a failure.
  const Case cases[] = {{200, true}, {201, true}, {204, true}, {299, true}, {300, false}, {403, false}, {500, false}};
  auto repository = newRepository();
  for (const auto& c : cases) {
    endpoints->putStatus = c.status;
    // Clears the requests of the previous case, so the completion count below belongs to this
    // status alone.
    cloud.http().clearRequests();
    bool failed = false;
    try {
      runTask(repository->upload(QStringLiteral("c1"), QStringLiteral("a.png"), QStringLiteral("image/png"), "png"));
    } catch (const AssistantException&) {
      failed = true;
    }
    EXPECT_EQ(failed, !c.succeeds) << c.status;
    EXPECT_EQ(requestsTo("/gptChatAttachmentComplete").size(), c.succeeds ? 1 : 0) << c.status;
  }
}

TEST_F(AssistantRepositoryTest, AnUploadAddressThatIsNotHttpsWritesNothingAndSendsNoCompletion) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("written-by-upload.txt"));
  // The file address points into the empty temporary folder, where a network layer that accepts
  // file addresses for a PUT would leave a trace. The last address has the right scheme but no
  // host, so checking the scheme alone is not enough.
  const QString addresses[] = {QUrl::fromLocalFile(target).toString(),
                               QStringLiteral("http://") + storage.host() + QStringLiteral("/assistant-upload"),
                               QStringLiteral("ftp://127.0.0.1/x"), QStringLiteral("https:///no-host")};
  auto repository = newRepository();
  for (const QString& address : addresses) {
    endpoints->uploadUrlOverride = address;
    EXPECT_THROW(runTask(repository->upload(QStringLiteral("c1"), QStringLiteral("a.pdf"),
                                            QStringLiteral("application/pdf"), "%PDF-1.4")),
                 AssistantException)
        << address.toStdString();
  }
  EXPECT_FALSE(QFile::exists(target));
  // Looks at the whole folder as well, to catch a partial or temporary file under another name.
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
  EXPECT_TRUE(storage.http().requests().isEmpty());
  EXPECT_TRUE(requestsTo("/gptChatAttachmentComplete").isEmpty());
}

TEST_F(AssistantRepositoryTest, DownloadsAreSharedPerAttachmentAndAFailureIsNotKept) {
  endpoints->attachments["a1"] = Json{{"id", "a1"}, {"name", "p.png"}, {"contentType", "image/png"}};
  endpoints->files["a1"] = QByteArray("\x89PNG bytes");
  auto repository = newRepository();
  QByteArray first;
  QByteArray second;
  bool done1 = false;
  bool done2 = false;
  const auto t1Body = [&]() -> QCoro::Task<void> {
    first = co_await repository->file(QStringLiteral("c1"), QStringLiteral("a1"));
    done1 = true;
  };
  // A QCoro task runs at once up to its first suspension, so both calls are under way before the
  // event loop can bring an answer. The second therefore has to join the first download instead of
  // finding a finished one.
  auto t1 = t1Body();
  const auto t2Body = [&]() -> QCoro::Task<void> {
    second = co_await repository->file(QStringLiteral("c1"), QStringLiteral("a1"));
    done2 = true;
  };
  auto t2 = t2Body();
  ASSERT_TRUE(settle([&]() { return done1 && done2; }));
  EXPECT_EQ(first, QByteArray("\x89PNG bytes"));
  EXPECT_EQ(second, first);
  EXPECT_EQ(requestsTo("/gptChatFile").size(), 1);
  runTask(repository->file(QStringLiteral("c1"), QStringLiteral("a1")));
  EXPECT_EQ(requestsTo("/gptChatFile").size(), 1);  // from the cache
  EXPECT_EQ(requestsTo("/gptChatFile")[0].url.query(QUrl::FullyEncoded), "targetCloudPrefix=zm1&chatId=c1&attachmentId=a1");

  // A missing file fails, and the next call asks again.
  EXPECT_THROW(runTask(repository->file(QStringLiteral("c1"), QStringLiteral("a2"))), AssistantException);
  endpoints->files["a2"] = "late";
  EXPECT_EQ(runTask(repository->file(QStringLiteral("c1"), QStringLiteral("a2"))), QByteArray("late"));
  // One download of "a1", the failed one of "a2" and its repetition make three. Had the failure
  // been remembered, the late file would not have been fetched.
  EXPECT_EQ(requestsTo("/gptChatFile").size(), 3);
}

TEST_F(AssistantRepositoryTest, AnAnswerStreamedInAwkwardPiecesDeliversItsEvents) {
  const std::vector<Json> events{Json{{"type", "started"}, {"messageId", "m-a"}, {"userId", "m-u"}},
                                 Json{{"type", "delta"}, {"text", "Откройте "}},
                                 Json{{"type", "delta"}, {"text", "смену 🙂"}}, Json{{"type", "done"}}};
  // Only the blank-line ends turn into CRLF pairs, and the comment line gets its own CRLF.
  QByteArray raw = ": hello\r\n" + AssistantEndpoints::sse(events);
  raw.replace("\n\n", "\r\n\r\n");
  // Cut inside "О" (2 bytes), inside the emoji (4 bytes) and between CR and LF.
  const int inCyrillic = int(raw.indexOf("Откройте")) + 1;
  const int inEmoji = int(raw.indexOf("🙂")) + 2;
  const int betweenCrLf = int(raw.indexOf("\r\n\r\n")) + 1;
  AssistantEndpoints::Answer script;
  script.events = events;
  script.raw = raw;
  // The cuts are listed in stream order: behind the first event, in the second and in the third.
  script.cuts = {betweenCrLf, inCyrillic, inEmoji};
  // Without a pause the sockets could merge neighbouring pieces, and the cuts would not reach the
  // reader as separate reads.
  script.pauseMs = 30;
  script.storesQuestion = false;
  endpoints->queueAnswer(script);
  auto repository = newRepository();
  const auto got = answer(*repository);
  EXPECT_EQ(got, events);
  EXPECT_FALSE(repository->answerInProgress());
  ASSERT_EQ(endpoints->streamEnds().size(), 1u);
  EXPECT_EQ(endpoints->streamEnds()[0].written, 4);

  const auto request = requestsTo("/gptQuestion").at(0);
  // An empty attachment list is sent as [], whereas "retryOf" is absent when the answer is not a
  // retry.
  EXPECT_EQ(request.body,
            R"({"chatId":"c1","question":"Как открыть смену?","requestId":"r-1","stream":true,"attachmentIds":[]})");
  EXPECT_EQ(request.header("Authorization"), "Bearer terminal-token-1");
}

TEST_F(AssistantRepositoryTest, ARetryNamesTheAnswerItRepeats) {
  auto repository = newRepository();
  answer(*repository, QStringLiteral("m-7"), Json::array({Json{{"id", "a1"}}}));
  EXPECT_EQ(requestsTo("/gptQuestion").at(0).body,
            R"({"chatId":"c1","question":"Как открыть смену?","requestId":"r-1","stream":true,"attachmentIds":["a1"],"retryOf":"m-7"})");
}

TEST_F(AssistantRepositoryTest, AnswersThatFail) {
  struct Case {
    const char* name;
    AssistantEndpoints::Answer script;
    bool assistantError;
    std::optional<QString> text;
    // Counts what the listener received before the failure. The error event itself is not handed
    // to it: the coded script has two events and delivers one, the uncoded one has three and
    // delivers two.
    size_t eventsBefore;
  };
  AssistantEndpoints::Answer refused;
  refused.status = 403;
  refused.refusal = Json{{"error", "CHAT_FORBIDDEN"}};
  AssistantEndpoints::Answer coded;
  coded.events = {Json{{"type", "started"}}, Json{{"type", "error"}, {"code", "LIMIT_REACHED"}}};
  AssistantEndpoints::Answer uncoded;
  uncoded.events = {Json{{"type", "started"}}, Json{{"type", "delta"}, {"text", "a"}}, Json{{"type", "error"}}};
  AssistantEndpoints::Answer dropped;
  dropped.events = {Json{{"type", "started"}}, Json{{"type", "delta"}, {"text", "a"}}};
  dropped.end = StreamedBody::End::drop;
  AssistantEndpoints::Answer malformed;
  // C3 announces a two-byte character, but 28 is a plain "(" and cannot continue it, so the event
  // fails before it is delivered.
  malformed.raw = QByteArray("data: {\"type\":\"delta\",\"text\":\"\xC3\x28\"}\n\n");
  const Case cases[] = {
      {"403 before the stream", refused, true, QStringLiteral("CHAT_FORBIDDEN"), 0},
      {"error event with code", coded, true, QStringLiteral("LIMIT_REACHED"), 1},
      {"error event without code", uncoded, true, QStringLiteral("CHAT_UNAVAILABLE"), 2},
      {"link dropped mid-stream", dropped, false, std::nullopt, 2},
      {"malformed UTF-8", malformed, false, std::nullopt, 0},
  };
  // One repository serves the cases in turn, so an answer that failed must leave it ready for the
  // next.
  auto repository = newRepository();
  for (const auto& c : cases) {
    endpoints->queueAnswer(c.script);
    std::vector<Json> events;
    auto listener = std::make_shared<AnswerListener>([&events](const Json& e) { events.push_back(e); });
    bool assistantError = false;
    std::optional<QString> text;
    bool failed = false;
    try {
      runVoidTask(repository->answer(QStringLiteral("c1"), QStringLiteral("q"), QStringLiteral("r"), Json::array(),
                                     std::nullopt, listener));
    } catch (const AssistantException& e) {
      failed = assistantError = true;
      text = e.text();
    } catch (...) {
      failed = true;
    }
    EXPECT_TRUE(failed) << c.name;
    EXPECT_EQ(assistantError, c.assistantError) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_EQ(events.size(), c.eventsBefore) << c.name;
    EXPECT_FALSE(repository->answerInProgress()) << c.name;
  }
}

TEST_F(AssistantRepositoryTest, SixtySecondsOfSilenceFailTheAnswer) {
  AssistantEndpoints::Answer script;
  script.events = {Json{{"type", "started"}}, Json{{"type", "delta"}, {"text", "a"}}};
  script.end = StreamedBody::End::silence;
  endpoints->queueAnswer(script);
  auto repository = newRepository();
  std::vector<Json> events;
  auto listener = std::make_shared<AnswerListener>([&events](const Json& e) { events.push_back(e); });
  bool ended = false;
  bool timedOut = false;
  const auto taskBody = [&]() -> QCoro::Task<void> {
    try {
      co_await repository->answer(QStringLiteral("c1"), QStringLiteral("q"), QStringLiteral("r"), Json::array(),
                                  std::nullopt, listener);
    } catch (const cloud::TimeoutException&) {
      timedOut = true;
    } catch (...) {
    }
    ended = true;
  };
  auto task = taskBody();
  // Both events have to be in before the clock moves; one arriving during the advance would shift
  // the start of the silence, and 59800 ms would no longer measure it.
  ASSERT_TRUE(settle([&]() { return events.size() == 2; }));
  advance(59800);
  EXPECT_FALSE(ended);
  // 59800 + 400 = 60200 ms, just past the limit of 60 seconds.
  advance(400);
  ASSERT_TRUE(settle([&]() { return ended; }));
  EXPECT_TRUE(timedOut);
  ASSERT_TRUE(settle([&]() { return endpoints->streamEnds().size() == 1; }));
  // The timeout must also close the connection, not merely end the task. The server notices this
  // on a real socket, hence the wait before it.
  EXPECT_TRUE(endpoints->streamEnds()[0].peerClosed);
}

TEST_F(AssistantRepositoryTest, StopAndACancelledListenerEndTheReadingAtOnce) {
  for (const bool byStop : {true, false}) {
    AssistantEndpoints::Answer script;
    script.events = {Json{{"type", "started"}}, Json{{"type", "delta"}, {"text", "a"}},
                     Json{{"type", "delta"}, {"text", "b"}}, Json{{"type", "done"}}};
    script.pauseMs = 200;
    endpoints->queueAnswer(script);
    auto repository = newRepository();
    // This early stop must not carry over either: the answer started below still has to deliver
    // its first event.
    repository->stop();  // nothing running: nothing happens
    std::vector<Json> events;
    // Declared before it is assigned because the callback refers to it. Capturing it by reference
    // also keeps the listener from owning itself through its own callback.
    std::shared_ptr<AnswerListener> listener;
    listener = std::make_shared<AnswerListener>([&](const Json& e) {
      events.push_back(e);
      // The reading is ended from inside the delivery of "started", so the repository has to cope
      // with being stopped while it is calling the listener.
      if (events.size() == 1) {
        if (byStop) {
          repository->stop();
        } else {
          listener->cancel();
        }
      }
    });
    bool ended = false;
    const auto taskBody = [&]() -> QCoro::Task<void> {
      // Whether an ended answer returns or throws is left open here; what counts is that the task
      // finishes.
      try {
        co_await repository->answer(QStringLiteral("c1"), QStringLiteral("q"), QStringLiteral("r"), Json::array(),
                                    std::nullopt, listener);
      } catch (...) {
      }
      ended = true;
    };
    auto task = taskBody();
    ASSERT_TRUE(settle([&]() { return ended; }));
    EXPECT_EQ(events.size(), 1u) << byStop;
    EXPECT_FALSE(repository->answerInProgress());
    // The endpoints outlive both turns of the loop and their list of stream ends grows, so the
    // stop case is entry 0 and the cancel case entry 1.
    const size_t index = byStop ? 0 : 1;
    ASSERT_TRUE(settle([&]() { return endpoints->streamEnds().size() == index + 1; }));
    EXPECT_TRUE(endpoints->streamEnds()[index].peerClosed) << byStop;
    // The script has four events, and the 200 ms pauses leave time for the close to reach the
    // server before the last is written.
    EXPECT_LT(endpoints->streamEnds()[index].written, 4) << byStop;
  }
}

}  // namespace
}  // namespace zelmora::assistant::testing
