/*
 * Exercises the message path between two connected messengers, then the engine that starts an app
 * entry, and last the charset plugin. A call is encoded on one side, handled on the other, and its
 * reply comes back through the event loop, so the tests pump or wait before they look at a result.
 * The engine tests put a plain function in place of the app library and watch what it receives and
 * what its return value leads to.
 */
#include "engine/engine.h"
#include "engine/method_channel.h"
#include "engine/plugins/charset_converter_plugin.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace zelmora::engine {
namespace {

using zelmora::testing::pumpEvents;
using zelmora::testing::waitUntil;

// Both messengers live in one object and are joined in the constructor, so a test cannot use one
// side before it has its peer.
struct Sides {
  BinaryMessenger host;
  BinaryMessenger app;
  Sides() { BinaryMessenger::connectSides(host, app); }
};

TEST(MethodChannel, CallsReachTheOtherSideAndRepliesComeBackLater) {
  Sides sides;
  MethodChannel hostChannel(&sides.host, QStringLiteral("c"));
  MethodChannel appChannel(&sides.app, QStringLiteral("c"));
  hostChannel.setMethodCallHandler([](const MethodCall& call, MethodResult result) {
    if (call.method == QLatin1String("echo")) {
      result.success(call.arguments);
    } else if (call.method == QLatin1String("fail")) {
      result.error("bad", std::string("Bad thing"), EncodableList{1});
      result.success(1);  // a second answer is ignored
    } else if (call.method == QLatin1String("silent")) {
      // never answered: the caller gets the not-implemented reply
    } else {
      result.notImplemented();
    }
  });
  std::vector<MethodResponse> replies;
  // All five calls share one collector, so the indexes checked below also require the replies to
  // arrive in the order of the calls.
  const auto keep = [&replies](const MethodResponse& r) { replies.push_back(r); };
  appChannel.invokeMethod(QStringLiteral("echo"), EncodableMap{{"a", 1}}, keep);
  appChannel.invokeMethod(QStringLiteral("fail"), {}, keep);
  appChannel.invokeMethod(QStringLiteral("silent"), {}, keep);
  appChannel.invokeMethod(QStringLiteral("other"), {}, keep);
  // No handler was ever set for this channel name; the caller must still hear back, or it would
  // wait forever.
  MethodChannel(&sides.app, QStringLiteral("nobody")).invokeMethod(QStringLiteral("x"), {}, keep);
  EXPECT_TRUE(replies.empty());  // never inside the caller's own call
  ASSERT_TRUE(waitUntil([&] { return replies.size() == 5; }));
  EXPECT_TRUE(replies[0].isSuccess());
  EXPECT_EQ(replies[0].value, EncodableValue(EncodableMap{{"a", 1}}));
  EXPECT_TRUE(replies[1].isError());
  EXPECT_EQ(replies[1].errorCode, "bad");
  EXPECT_EQ(replies[1].errorDetails, EncodableValue(EncodableList{1}));
  EXPECT_TRUE(replies[2].isNotImplemented());
  EXPECT_TRUE(replies[3].isNotImplemented());
  EXPECT_TRUE(replies[4].isNotImplemented());
}

TEST(MethodChannel, ASideDoesNotHearItsOwnCallsAndRemovedHandlersStopAnswering) {
  Sides sides;
  int heard = 0;
  MethodChannel hostChannel(&sides.host, QStringLiteral("c"));
  hostChannel.setMethodCallHandler([&heard](const MethodCall&, MethodResult result) {
    ++heard;
    result.success();
  });
  hostChannel.invokeMethod(QStringLiteral("x"));  // goes to the app's side, which has no handler
  // Nothing is expected to happen, so there is no condition to wait for: a short pump gives a
  // wrongly routed call time to show up.
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_EQ(heard, 0);

  MethodChannel appChannel(&sides.app, QStringLiteral("c"));
  bool answered = false;
  appChannel.invokeMethod(QStringLiteral("x"), {}, [&](const MethodResponse& r) { answered = r.isSuccess(); });
  ASSERT_TRUE(waitUntil([&] { return answered; }));
  EXPECT_EQ(heard, 1);

  // An empty handler takes the earlier one away. The next call is then answered as not
  // implemented, and the count stays at 1.
  hostChannel.setMethodCallHandler({});
  std::optional<MethodResponse> last;
  appChannel.invokeMethod(QStringLiteral("x"), {}, [&](const MethodResponse& r) { last = r; });
  ASSERT_TRUE(waitUntil([&] { return last.has_value(); }));
  EXPECT_TRUE(last->isNotImplemented());
  EXPECT_EQ(heard, 1);
}

TEST(MethodChannel, AMalformedCallIsAnsweredWithAnError) {
  Sides sides;
  MethodChannel(&sides.host, QStringLiteral("c")).setMethodCallHandler([](const MethodCall&, MethodResult r) {
    r.success();
  });
  std::optional<MethodResponse> reply;
  // Raw bytes go past the channel's own encoding. A lone 0x63 decodes to no call, so the handler's
  // success must not be what comes back; the error is made before the handler has a say.
  sides.app.send(QStringLiteral("c"), QByteArray::fromHex("63"),
                 [&](const QByteArray& bytes) { reply = StandardMethodCodec::decodeResponse(bytes); });
  ASSERT_TRUE(waitUntil([&] { return reply.has_value(); }));
  EXPECT_EQ(reply->errorCode, "malformed_call");
}

// The root is set before the non-zero return, so the failure reported below follows from the
// return value and not from a missing view.
int failingEntry(AppContext* context, int, const char* const*) {
  context->setRootView(new QLabel(QStringLiteral("root")));
  return 3;
}

std::vector<std::string> seenArguments;
int recordingEntry(AppContext* context, int argc, const char* const* argv) {
  // The strings are copied because the entry does not own argv. The slot after the last argument
  // must be null, as it is for main.
  seenArguments.assign(argv, argv + argc);
  EXPECT_EQ(argv[argc], nullptr);
  context->setRootView(new QLabel(QStringLiteral("root")));
  return 0;
}

TEST(Engine, RunsTheEntryWithUtf8ArgumentsAndProducesAFrameOnceARootExists) {
  EngineProject project;
  project.entryArguments = {QStringLiteral("--demo"), QStringLiteral("Касса 1")};
  project.version = QStringLiteral("17.7.2+581");
  project.entryOverride = &recordingEntry;
  auto engine = Engine::create(project, nullptr);
  ASSERT_TRUE(engine);
  bool frame = false;
  // The callback has to be in place before run, since the frame is produced from the event loop
  // once the entry has set its root.
  engine->setNextFrameCallback([&frame] { frame = true; });
  engine->forceRedraw();
  engine->run();
  pumpEvents(std::chrono::milliseconds(5));
  ASSERT_TRUE(waitUntil([&] { return frame; }));
  // The first project argument is argv[0]: no program name comes before it. The space inside the
  // second one does not split it.
  EXPECT_EQ(seenArguments, (std::vector<std::string>{"--demo", "Касса 1"}));
  EXPECT_EQ(engine->appContext()->version(), QStringLiteral("17.7.2+581"));
  EXPECT_TRUE(qobject_cast<QLabel*>(engine->view()->rootView()));
  EXPECT_FALSE(engine->startupFailed());
}

TEST(Engine, AFailingEntryIsReported) {
  EngineProject project;
  project.entryOverride = &failingEntry;
  auto engine = Engine::create(project, nullptr);
  ASSERT_TRUE(engine);
  QString failure;
  QObject::connect(engine.get(), &Engine::startupFailedWith, [&failure](const QString& m) { failure = m; });
  engine->run();
  ASSERT_TRUE(waitUntil([&] { return !failure.isEmpty(); }));
  EXPECT_TRUE(engine->startupFailed());
}

TEST(Engine, AMissingAppLibraryIsAnErrorNotACrash) {
  EngineProject project;
  // With no entry override the engine has to load the library, and this directory has none.
  // Creation then gives null and fills the error text.
  project.dataDirectory = QStringLiteral("/nonexistent/data");
  QString error;
  EXPECT_EQ(Engine::create(project, &error), nullptr);
  EXPECT_TRUE(error.startsWith(QStringLiteral("Could not load the app library"))) << error.toStdString();
}

TEST(CharsetConverterPlugin, EncodesAndDecodesTheTerminalsCodePages) {
  CharsetConverterPlugin plugin;
  // The two code pages give the same letters different bytes: "Ч" is 97 in cp866 and D7 in
  // windows-1251, so mixing them up shows at once.
  EXPECT_EQ(plugin.encode(QStringLiteral("Чек"), QStringLiteral("cp866")), QByteArray("\x97\xa5\xaa"));
  EXPECT_EQ(plugin.encode(QStringLiteral("Чек"), QStringLiteral("windows-1251")), QByteArray("\xd7\xe5\xea"));
  EXPECT_EQ(plugin.decode(QByteArray("\xd7\xe5\xea"), QStringLiteral("windows-1251")), QStringLiteral("Чек"));
  EXPECT_FALSE(plugin.encode(QStringLiteral("x"), QStringLiteral("no-such-charset")).has_value());
}

}  // namespace
}  // namespace zelmora::engine
