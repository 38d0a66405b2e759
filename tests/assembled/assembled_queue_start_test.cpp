// The assembled terminal started over a long queue: signed in by touch in one
// life; with the program stopped and the relay box holding every operation, a
// thousand queued operations of 50-line checks (a fifth of a megabyte each)
// put in its store; then started again: the PIN page and the home come, the
// floor plan answers a tap; the relay box back for a few operations takes each
// once, oldest first, and the queue keeps the rest. The longest pause of the
// UI thread from the start to the home is printed (a figure to read, not a
// bound: the benchmark `bench_queue_tick` times the reads).

#include "assembled/assembled_terminal.h"
#include "assembled/stock_form_terminal.h"

#include "records/check.h"
#include "records/modifier.h"
#include "records/pending_operation.h"
#include "records/product.h"
#include "support/kill_worker_runs.h"
#include "support/ui_stall_watch.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>

namespace zelmora::testing {
namespace {

Json fiftyLineCheck(int n) {
  auto check = std::make_shared<sales::Check>();
  check->checkHumanName = QString::number(5000 + n);
  check->checkTechnicalName = QStringLiteral("queued-start-%1").arg(n, 5, 10, QChar(u'0'));
  check->cloudPrefix = QStringLiteral("demo");
  for (int line = 0; line < 50; ++line) {
    auto p = std::make_shared<sales::Product>();
    p->id = QStringLiteral("doc-%1").arg(line);
    p->name = QStringLiteral("Блюдо номер %1").arg(line);
    p->realId = QStringLiteral("prod-%1").arg(line % 40);
    p->uniqueIdInCheck = QStringLiteral("line-%1-%2").arg(n).arg(line);
    p->price = sales::Number(350);
    p->setQuantity(sales::Number(2));
    for (int g = 0; g < 2; ++g) {
      auto group = std::make_shared<sales::Modifier>();
      group->id = QStringLiteral("mg-%1").arg(g);
      group->name = QStringLiteral("Группа %1").arg(g);
      for (int o = 0; o < 3; ++o) {
        auto option = std::make_shared<sales::ModifierOption>();
        option->name = QStringLiteral("Опция %1").arg(o);
        option->addPrice = sales::Number(25.5);
        group->options.push_back(option);
      }
      p->modifiers.push_back(group);
    }
    check->productsOrdered.push_back(p);
  }
  Json data = Json::object();
  data["check"] = check->toJson();
  data["checkTechnicalName"] = u8(check->checkTechnicalName);
  return data;
}

// ZELMORA_QUEUE_START_COUNT sets another length (0 gives the start's own pauses, to compare).
const int queued = qEnvironmentVariableIsSet("ZELMORA_QUEUE_START_COUNT") ? qEnvironmentVariableIntValue("ZELMORA_QUEUE_START_COUNT") : 1000;

// How many operations the relay box takes when it is back for a moment.
constexpr int sentWhenBack = 3;

// The first life: signed in, the home shown.
TEST_F(TouchTerminal, DISABLED_SignsInBeforeALongQueue) {
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(_window->isVisible());
}

// The life over the queue: the UI thread's pauses watched from before the program starts.
class QueueStartTerminal : public TouchTerminal {
 protected:
  void SetUp() override {
    // ZELMORA_STALL_STACKS=<ms> prints the UI thread's stack during every pause longer than that.
    _watch = std::make_unique<UiStallWatch>(qEnvironmentVariableIntValue("ZELMORA_STALL_STACKS"));
    TouchTerminal::SetUp();
  }
  std::unique_ptr<UiStallWatch> _watch;
};

TEST_F(QueueStartTerminal, DISABLED_StartsOverAThousandQueuedChecks) {
  ASSERT_TRUE(signIn()) << screen();
  pumpEvents(std::chrono::milliseconds(3000));  // the first passes over the queue
  _watch->stop();
  std::cout << "longest UI stall from the start to the home over " << queued
            << " queued checks: " << _watch->longestMs() << " ms" << std::endl;
  shot(QStringLiteral("home-over-a-long-queue"));
  ASSERT_TRUE(tapTab(QStringLiteral("Касса"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("guestTable_demo-table-1"), 20)) << screen();
  ASSERT_TRUE(_window->isVisible());
  // The relay box back for a few operations, then away again: what went out
  // is taken off the queue, the rest stays.
  if (queued < sentWhenBack) return;
  _standIns->relayBoxPost(QStringLiteral("/standIn/operationHold"), Json{{"hold", false}});
  const auto received = [&] { return _standIns->relayBoxJson(QStringLiteral("/operation/log"))["received"].size(); };
  const std::size_t receivedBefore = received();
  const std::size_t wanted = receivedBefore + std::size_t(sentWhenBack);
  ASSERT_TRUE(waitUntil([&] { return received() >= wanted; }, std::chrono::seconds(120)));
  _standIns->relayBoxPost(QStringLiteral("/standIn/operationHold"), Json{{"hold", true}});
  AppStateModel* model = AppStateModel::instance();
  ASSERT_NE(model, nullptr);
  ASSERT_TRUE(waitUntil([&] { return !model->uploadRunning(); }, std::chrono::seconds(60)));
  ASSERT_TRUE(_window->isVisible());
}

// Two lives on one set of stand-ins and documents; between them, with the program stopped and the
// relay box holding every operation, the queue is filled in its store.
void runQueueStart(const char* language, const char* locale, const char* address) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  StandInPrograms standIns(QString::fromLatin1(address), folder.filePath(QStringLiteral("prints")));
  ASSERT_TRUE(standIns.start());
  const QString screenConfig = writeScreenConfig(folder);
  ASSERT_FALSE(screenConfig.isEmpty());
  const QString documents = folder.filePath(QStringLiteral("documents"));
  ASSERT_TRUE(liveInChild(standIns, documents, screenConfig, QStringLiteral("TouchTerminal.DISABLED_SignsInBeforeALongQueue"),
                          nullptr, {}, language, locale));
  standIns.relayBoxPost(QStringLiteral("/standIn/operationHold"), Json{{"hold", true}});
  const auto queueLength = [&] {
    std::unique_ptr<store::Store> store;
    std::unique_ptr<AppStateModel> state;
    reopenTerminalWithChecks(store, state, documents);
    const std::size_t length = state->pendingOperationKeysOldestFirst().size();
    closeTerminalStore(state, store);
    return length;
  };
  const std::size_t before = queueLength();
  const auto receivedLog = [&] { return standIns.relayBoxJson(QStringLiteral("/operation/log")); };
  const std::size_t receivedBefore = receivedLog()["received"].size();
  {
    std::unique_ptr<store::Store> store;
    std::unique_ptr<AppStateModel> state;
    reopenTerminalWithChecks(store, state, documents);
    const QString terminalId = state->storedTerminalId();
    ASSERT_FALSE(terminalId.isEmpty());
    std::vector<PendingOperation> ops;
    for (int i = 0; i < queued; ++i) {
      const Json data = fiftyLineCheck(i);
      ops.push_back(PendingOperation::generateNewPendingOperationV3(
          QString::number(5000 + i), sales::Number(1), qs(data["checkTechnicalName"].get<std::string>()), data,
          terminalId, QStringLiteral("ADD_PRODUCT_TO_CHECK")));
    }
    state->addMultiplePendingOps(ops);
    auto flushing = [](store::Box* box) -> QCoro::Task<void> { co_await box->flush(); };
    ASSERT_TRUE(runVoidTask(flushing(store->box(QString::fromLatin1(store::boxes::pendingOperationsBox)))));
    closeTerminalStore(state, store);
  }
  ASSERT_TRUE(liveInChild(standIns, documents, screenConfig,
                          QStringLiteral("QueueStartTerminal.DISABLED_StartsOverAThousandQueuedChecks"), nullptr, {},
                          language, locale))
      << "the life over the queue";
  // Nothing lost, nothing sent twice, oldest first.
  const Json log = receivedLog();
  EXPECT_EQ(log["duplicates"], 0);
  const std::size_t sent = log["received"].size() - receivedBefore;
  if (queued >= sentWhenBack) {
    EXPECT_GE(sent, std::size_t(sentWhenBack));
  }
  EXPECT_EQ(queueLength() + sent, before + std::size_t(queued)) << "the queue is whole";
  std::vector<std::string> sentChecks;
  for (std::size_t i = receivedBefore; i < log["received"].size(); ++i) {
    const Json& name = log["received"][i]["checkTechnicalName"];
    if (name.is_string() && name.get<std::string>().rfind("queued-start-", 0) == 0) sentChecks.push_back(name.get<std::string>());
  }
  EXPECT_TRUE(std::is_sorted(sentChecks.begin(), sentChecks.end()));
  standIns.relayBoxPost(QStringLiteral("/standIn/operationHold"), Json{{"hold", false}});
}

}  // namespace

TEST(AssembledTerminal, StartOverALongQueueInRussian) { runQueueStart("ru", "ru_RU.UTF-8", "127.0.0.161"); }

}  // namespace zelmora::testing
