// The operation queue screen over the real queue: labels, order, counts and
// the two empty states.

#include "app_fixture.h"

#include "components/app_bar.h"
#include "components/icons.h"
#include "components/theme.h"
#include "records/pending_operation.h"
#include "screens/pending_operations/pending_operations_queue.h"
#include "support/fake_clock_drive.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QPushButton>

#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {
namespace {

using zelmora::testing::saveScreenshot;

class QueueScreenTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    put("terminalId", "demo-terminal-1");
    screen = showInWindow<PendingOperationsQueue>({1280, 800}, [&](QWidget* w) { return new PendingOperationsQueue(*state, w); });
  }
  void enqueue(const QString& type, const char* data, const std::optional<QString>& checkNumber = std::nullopt) {
    auto op = checkNumber ? PendingOperation::generateNewPendingOperationV3(checkNumber, std::nullopt,
                                                                            QStringLiteral("check-1"),
                                                                            Json::parse(data),
                                                                            QStringLiteral("demo-terminal-1"), type)
                          : PendingOperation::generateNewPendingOperation(Json::parse(data), std::nullopt,
                                                                          QStringLiteral("demo-terminal-1"), type);
    zelmora::testing::runVoidTask(state->addToPendingOperationsDurable(op));
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(60'000);
  }
  QStringList typeLabels() {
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
  state->notify();
  zelmora::testing::pumpEvents();
  EXPECT_EQ(screen->messageLabel()->text(),
            QStringLiteral("Устройство не подключено к сети Интернет. Пока нет операций для синхронизации."));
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
  enqueue(QStringLiteral("UPDATE_CHECK_DISCOUNT"), R"({"check":{},"afterTransfer":true})", QStringLiteral("42"));
  enqueue(QStringLiteral("EXECUTE_TRANSACTION"), R"({"transaction":{"type":"out","amount":200}})");
  const QStringList labels = typeLabels();
  ASSERT_EQ(labels.size(), 3);
  EXPECT_EQ(labels[0], QStringLiteral("Выплата 200₽ из кассы"));
  EXPECT_EQ(labels[1], QStringLiteral("Пересчёт чека №42 после переноса товаров"));
  EXPECT_EQ(labels[2], QStringLiteral("Отдача позиции Борщ"));
}

}  // namespace
}  // namespace zelmora::ui::testing
