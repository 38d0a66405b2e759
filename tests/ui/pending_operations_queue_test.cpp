// The operation queue screen over the real queue: labels, order, counts, the
// two empty states, and notices that change no row leaving the rows, the
// scroll and a press on the button as they were.

#include "app_fixture.h"

#include "components/app_bar.h"
#include "components/icons.h"
#include "components/theme.h"
#include "records/pending_operation.h"
#include "screens/pending_operations/pending_operations_queue.h"
#include "state/app_state_areas.h"
#include "support/fake_clock_drive.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {
namespace {

using zelmora::testing::saveScreenshot;

// Puts the queue screen in a window over the app state of the base fixture. Operations go in
// through the state's own durable path rather than into the screen, so the tests also cover the
// notice that makes the list refresh.
class QueueScreenTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Stored before the screen is built, and equal to the terminal id that enqueue gives its
    // operations.
    put("terminalId", "demo-terminal-1");
    screen = showInWindow<PendingOperationsQueue>({1280, 800}, [&](QWidget* w) { return new PendingOperationsQueue(*state, w); });
  }
  // Adds one operation and waits until it is stored. A check number selects the V3 generator,
  // which also takes a check id; without one the plain generator is used.
  void enqueue(const QString& type, const char* data, const std::optional<QString>& checkNumber = std::nullopt) {
    auto op = checkNumber ? PendingOperation::generateNewPendingOperationV3(checkNumber, std::nullopt,
                                                                            QStringLiteral("check-1"),
                                                                            Json::parse(data),
                                                                            QStringLiteral("demo-terminal-1"), type)
                          : PendingOperation::generateNewPendingOperation(Json::parse(data), std::nullopt,
                                                                          QStringLiteral("demo-terminal-1"), type);
    zelmora::testing::runVoidTask(state->addToPendingOperationsDurable(op));
    // Calls still under way settle before the clock moves, so that they do not see the later time.
    zelmora::testing::awaitCallsBeforeFakeStep();
    // The minute passes after the operation is made, so the first one carries the starting time
    // and each later one a time one minute further on. That gives the newest-first order distinct
    // times to sort by.
    clock.advanceMs(60'000);
  }
  QStringList typeLabels() {
    // The list is rebuilt on a later turn of the event loop; without pumping, the labels read here
    // could be the old ones.
    zelmora::testing::pumpEvents();
    QStringList out;
    for (auto* item : screen->items()) out << item->typeLabel()->text();
    return out;
  }

  PendingOperationsQueue* screen = nullptr;
};

TEST_F(QueueScreenTest, EmptyQueueShowsTheStateOfTheConnection) {
  EXPECT_EQ(screen->appBar()->title(), QStringLiteral("Синхронизация операций"));
  ASSERT_NE(screen->messageLabel(), nullptr);
  EXPECT_EQ(screen->messageLabel()->text(), QStringLiteral("Все данные актуальны, соединение стабильно."));
  EXPECT_NE(screen->counterLabel()->text().indexOf(QStringLiteral("операций загрузки данных")), -1);
  auto* icon = screen->findChild<IconView*>(QStringLiteral("queueStateIcon"));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->icon(), Icon::CheckCircle);

  state->setCloudConnectionAlive(false);
  // Setting the flag is followed by an explicit notify, which is what the screen listens to.
  state->notify();
  zelmora::testing::pumpEvents();
  EXPECT_EQ(screen->messageLabel()->text(),
            QStringLiteral("Устройство не подключено к сети Интернет. Пока нет операций для синхронизации."));
  // Looked up again because the message and its icon may have been rebuilt, which would leave the
  // earlier pointer dangling.
  icon = screen->findChild<IconView*>(QStringLiteral("queueStateIcon"));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->icon(), Icon::WifiOff);
  EXPECT_NE(screen->resetButton(), nullptr);
}

TEST_F(QueueScreenTest, OperationsAreListedNewestFirstWithTheirLabels) {
  enqueue(QStringLiteral("EXECUTE_TRANSACTION"), R"({"transaction":{"type":"in","amount":1500}})");
  enqueue(QStringLiteral("CHECK_PAY"), R"({"partialPayment":true})", QStringLiteral("1234567"));
  enqueue(QStringLiteral("SOMETHING_NEW"), "{}", QStringLiteral("7"));
  const QStringList labels = typeLabels();
  ASSERT_EQ(labels.size(), 3);
  // An unknown type is still listed, with an empty label, so an operation that the labels do not
  // know is not hidden from the count of 3.
  EXPECT_EQ(labels[0], QString());
  EXPECT_EQ(labels[1], QStringLiteral("Частичная оплата чека №1234567"));
  EXPECT_EQ(labels[2], QStringLiteral("Внесение 1500₽ в кассу"));
  EXPECT_EQ(screen->appBar()->title(), QStringLiteral("Ожидают синхронизацию: 3 🔄"));
  const auto items = screen->items();
  EXPECT_EQ(items[0]->statusLabel()->text(), QStringLiteral("ОЖИДАЕТ СОЕДИНЕНИЯ"));
  EXPECT_TRUE(items[0]->statusLabel()->styleSheet().contains(theme::red.name()));
  EXPECT_FALSE(items[0]->idLabel()->text().isEmpty());
  // Made a minute apart from 12:00 Moscow time (09:00 UTC): shown in local time.
  EXPECT_EQ(items[0]->timeLabel()->text(), QStringLiteral("05.03, 12:02"));
  // The oldest of the three is last. It was made before any minute passed, and two advances
  // separate it from the newest at 12:02.
  EXPECT_EQ(items[2]->timeLabel()->text(), QStringLiteral("05.03, 12:00"));
  // The counter is green while the cloud answers, grey once it does not.
  EXPECT_TRUE(screen->counterLabel()->styleSheet().contains(theme::green.name()));
  state->setCloudConnectionAlive(false);
  state->notify();
  zelmora::testing::pumpEvents();
  EXPECT_TRUE(screen->counterLabel()->styleSheet().contains(theme::grey.name()));
  saveScreenshot(window.get(), QStringLiteral("operation_queue"));
}

TEST_F(QueueScreenTest, LabelsThatReadTheOperationsCheckData) {
  // The list reads only a few marks of each operation's data; these need them.
  enqueue(QStringLiteral("MARK_PRODUCT_FINISHED"),
          R"({"check":{"productsOrdered":[{"name":"Другое"}]},"product":{"name":"Борщ","price":350}})");
  // The check number comes from the operation itself, as the check in its data is empty;
  // afterTransfer then selects the recalculation text instead of the discount one.
  enqueue(QStringLiteral("UPDATE_CHECK_DISCOUNT"), R"({"check":{},"afterTransfer":true})", QStringLiteral("42"));
  enqueue(QStringLiteral("EXECUTE_TRANSACTION"), R"({"transaction":{"type":"out","amount":200}})");
  const QStringList labels = typeLabels();
  ASSERT_EQ(labels.size(), 3);
  EXPECT_EQ(labels[0], QStringLiteral("Выплата 200₽ из кассы"));
  EXPECT_EQ(labels[1], QStringLiteral("Пересчёт чека №42 после переноса товаров"));
  EXPECT_EQ(labels[2], QStringLiteral("Отдача позиции Борщ"));
}


// A new row builds the list again where it was scrolled, and places it once more when the new list
// has its height; a finger that scrolled in between keeps where it went.
TEST_F(QueueScreenTest, AScrollRightAfterANewRowStaysWhereTheFingerTookIt) {
  for (int i = 0; i < 30; ++i)
    enqueue(QStringLiteral("EXECUTE_TRANSACTION"),
            qPrintable(QStringLiteral(R"({"transaction":{"type":"in","amount":%1}})").arg(100 + i)));
  ASSERT_EQ(typeLabels().size(), 30);
  // Lets the placing of the scroll that follows the last build run out, so that only the one
  // caused by the next row can interfere.
  zelmora::testing::pumpEvents(std::chrono::milliseconds(50));
  auto op = PendingOperation::generateNewPendingOperation(Json::parse(R"({"transaction":{"type":"in","amount":99}})"),
                                                          std::nullopt, QStringLiteral("demo-terminal-1"),
                                                          QStringLiteral("EXECUTE_TRANSACTION"));
  // The task is kept and not awaited yet: waiting for it would run further turns of the event loop
  // and miss the moment right after the new build.
  QCoro::Task<void> adding = state->addToPendingOperationsDurable(op);
  // The turn of the list's new build: the finger scrolls before anything else runs.
  const QDeadlineTimer deadline(std::chrono::seconds(20));
  // Processes events in short rounds and stops as soon as the 31st row exists. The deadline keeps
  // a list that does not grow from hanging the run; the assertion below then reports it.
  while (screen->items().size() != 31 && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  ASSERT_EQ(screen->items().size(), 31);
  QScrollBar* bar = screen->findChild<QScrollArea*>()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 300);
  // Stands in for the finger. The delayed placing still lies ahead and must notice that the
  // position has changed since the build.
  bar->setValue(300);
  zelmora::testing::pumpEvents(std::chrono::milliseconds(50));
  EXPECT_EQ(bar->value(), 300);
  // Finishes the addition before the fixture is torn down, as the task still works on the state.
  zelmora::testing::runVoidTask(std::move(adding));
}

TEST_F(QueueScreenTest, NoticesThatChangeNoRowLeaveTheRowsTheScrollAndAHeldPressAsTheyWere) {
  for (int i = 0; i < 30; ++i)
    enqueue(QStringLiteral("EXECUTE_TRANSACTION"),
            qPrintable(QStringLiteral(R"({"transaction":{"type":"in","amount":%1}})").arg(100 + i)));
  ASSERT_EQ(typeLabels().size(), 30);
  auto* scroll = screen->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  QScrollBar* bar = scroll->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 300);
  bar->setValue(300);
  zelmora::testing::pumpEvents();
  // QPointers turn null if a row is deleted, so a row rebuilt at the same address cannot pass for
  // the old one.
  std::vector<QPointer<PendingOperationItem>> rows;
  for (auto* item : screen->items()) rows.emplace_back(item);
  const QPointer<QPushButton> reset = screen->resetButton();
  const QPointer<QLabel> counter = screen->counterLabel();
  // Taken after the list has settled; the same number at the end proves that no notice built the
  // body again, even where the result would look alike.
  const int builds = screen->bodyBuildCount();

  // One notice for each of four areas, one for all of them, then the connection lost and regained.
  // It ends online so that the counter is green again for the check after the loop.
  const struct {
    const char* name;
    NoticeAreas areas;
    bool online;
  } notices[] = {
      {"queue", area::queue, true},        {"sync", area::sync, true},       {"session", area::session, true},
      {"catalog", area::catalog, true},    {"every area", NoticeAreas::all(), true},
      {"offline", area::sync, false},      {"online again", area::sync, true},
  };
  for (const auto& n : notices) {
    state->setCloudConnectionAlive(n.online);
    state->notify(n.areas);
    zelmora::testing::pumpEvents();
    const QList<PendingOperationItem*> now = screen->items();
    ASSERT_EQ(now.size(), qsizetype(rows.size())) << n.name;
    int kept = 0;
    // Counts a row when its widget still exists and is among those shown now; 30 means that all of
    // them were kept.
    for (const auto& row : rows) kept += row && now.contains(row.data());
    EXPECT_EQ(kept, 30) << n.name << ": every row the same object";
    EXPECT_EQ(screen->resetButton(), reset.data()) << n.name;
    EXPECT_EQ(screen->counterLabel(), counter.data()) << n.name;
    EXPECT_EQ(bar->value(), 300) << n.name;
  }
  EXPECT_EQ(screen->bodyBuildCount(), builds);
  EXPECT_TRUE(counter->styleSheet().contains(theme::green.name())) << "the counter follows the connection in place";

  // A press on the button held while the connection drops (the counter turns grey) acts on release:
  // the synchronisation restarts and calls the connection alive again.
  ASSERT_NE(reset, nullptr);
  // The press goes to a point of the window, so the button has to be scrolled into view first.
  bar->setValue(0);  // the button heads the list
  zelmora::testing::pumpEvents();
  int clicks = 0;
  QObject::connect(reset, &QPushButton::clicked, [&clicks] { ++clicks; });
  QWindow* window = reset->window()->windowHandle();
  ASSERT_NE(window, nullptr);
  const QPoint at = reset->mapTo(reset->window(), reset->rect().center());
  // Press and release are sent separately, with the notice between them. A button rebuilt in that
  // gap would not receive the release as part of a click.
  QTest::mousePress(window, Qt::LeftButton, {}, at);
  state->setCloudConnectionAlive(false);
  state->notify(area::sync);
  zelmora::testing::pumpEvents();
  EXPECT_TRUE(counter->styleSheet().contains(theme::grey.name()));
  QTest::mouseRelease(window, Qt::LeftButton, {}, at);
  EXPECT_EQ(clicks, 1);
  // The restart runs on the fake clock, so time is moved on until the state reports the connection
  // alive.
  EXPECT_TRUE(zelmora::testing::advanceFakeClockUntil(clock, [&] { return state->cloudConnectionAlive(); }, 50));

  // A new operation: the rows are laid out again, the scroll stays where it was.
  bar->setValue(300);
  zelmora::testing::pumpEvents();
  enqueue(QStringLiteral("EXECUTE_TRANSACTION"), R"({"transaction":{"type":"out","amount":5}})");
  ASSERT_EQ(typeLabels().size(), 31);
  zelmora::testing::pumpEvents();
  // The scroll area is looked up afresh, since a new row may have replaced the one that bar
  // belongs to.
  EXPECT_EQ(screen->findChild<QScrollArea*>()->verticalScrollBar()->value(), 300);
}

}  // namespace
}  // namespace zelmora::ui::testing
