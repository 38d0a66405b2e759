// The cash-transactions list and its cards: amount texts, the type label and
// colour, the category chip and the details line, the open-shifts filter,
// and pulls and shown reloads that start one refresh at a time.

#include "current_shift/current_shift_fixture.h"

#include "components/elided_label.h"
#include "components/pull_to_refresh.h"
#include "components/transactions_list/transactions_list_with_refresher.h"

#include <QVBoxLayout>

#include <gmock/gmock.h>

namespace zelmora::testing {
namespace {

using ui::TransactionListItem;
using ui::TransactionsListWithRefresher;

class TransactionsListTest : public CurrentShiftFixture {
 protected:
  TransactionsListWithRefresher* showList(TransactionsListWithRefresher::Options options) {
    window = std::make_unique<QWidget>();
    window->resize(700, 700);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* list = new TransactionsListWithRefresher(*state, std::move(options), window.get());
    layout->addWidget(list);
    window->show();
    settle();
    return list;
  }
  std::shared_ptr<sales::Transaction> stored(const char* name, double amount, const char* type, const char* shift,
                                             std::optional<QString> category = std::nullopt,
                                             std::optional<QString> comments = std::nullopt) {
    auto t = std::make_shared<sales::Transaction>();
    t->cloudPrefix = QStringLiteral("demo");
    t->transactionTechnicalName = QString::fromLatin1(name);
    t->amount = sales::quantityNumber(amount);
    t->type = QString::fromLatin1(type);
    t->comments = std::move(comments);
    t->createdDateTime = DateTime::local(2024, 3, 5, 9, 15);
    t->shiftTechnicalName = QString::fromLatin1(shift);
    t->organizationId = kShiftsOrg;
    t->businessUnitId = kShiftUnit;
    t->transactionCategoryId = std::move(category);
    state->addToLocalTransactions(t);
    pumpEvents(std::chrono::milliseconds(10));
    return t;
  }
  QStringList texts(QWidget* card, const char* name) {
    QStringList out;
    for (auto* l : card->findChildren<QLabel*>(QString::fromLatin1(name))) out << l->text();
    return out;
  }
};

TEST(TransactionCardTexts, TheAmountIsWholeWithItsSign) {
  struct Case {
    double amount;
    bool income;
    const char* text;
  } const cases[] = {{250, true, "250 ₽"}, {99.5, false, "-100 ₽"}, {1500.40, false, "-1500 ₽"}, {0.49, true, "0 ₽"}};
  for (const auto& c : cases)
    EXPECT_EQ(TransactionListItem::amountText(c.amount, c.income, QStringLiteral("₽")), QString::fromUtf8(c.text))
        << c.amount;
}

TEST_F(TransactionsListTest, CardsOfTheOpenShiftsOnly) {
  openShift("shift-1");
  stored("t-1", 250, "in", "shift-1", QStringLiteral("tc-1"), QStringLiteral("Размен на утро"));
  stored("t-2", 99.5, "payout", "shift-1");  // any type but "in" is a withdrawal
  stored("t-3", 70, "out", "closed-shift");
  TransactionsListWithRefresher* list = showList({.organizationId = kShiftsOrg, .onlyOpenShifts = true});
  ASSERT_EQ(list->shown().size(), 2u);
  const auto cards = list->findChildren<TransactionListItem*>();
  ASSERT_EQ(cards.size(), 2);
  TransactionListItem* deposit = cards[0]->transaction()->type == u"in" ? cards[0] : cards[1];
  TransactionListItem* withdrawal = deposit == cards[0] ? cards[1] : cards[0];
  EXPECT_EQ(texts(deposit, "transactionAmount"), QStringList{QStringLiteral("250 ₽")});
  EXPECT_EQ(texts(deposit, "transactionType"), QStringList{QStringLiteral("Внесение")});
  EXPECT_EQ(deposit->_transactionTypeColor(), QColor::fromRgba(0xFF24AC5C));
  EXPECT_EQ(texts(deposit, "transactionCategoryChip"), QStringList{QStringLiteral("Размен")});
  EXPECT_EQ(texts(deposit, "transactionComment"), QStringList{QStringLiteral("Размен на утро")});
  EXPECT_EQ(texts(withdrawal, "transactionAmount"), QStringList{QStringLiteral("-100 ₽")});
  EXPECT_EQ(texts(withdrawal, "transactionType"), QStringList{QStringLiteral("Изъятие")});
  EXPECT_EQ(withdrawal->_transactionTypeColor(), QColor::fromRgba(0xFFFF3B30));
  EXPECT_TRUE(texts(withdrawal, "transactionCategoryChip").isEmpty());
  EXPECT_TRUE(texts(withdrawal, "transactionComment").isEmpty());
  const QString details = texts(withdrawal, "transactionDetails").value(0);
  EXPECT_TRUE(details.endsWith(QStringLiteral("ООО «Демо-кафе»  \u2022  05.03, 09:15"))) << details.toStdString();
  shot("transactions_list");

  // A pull of the open-shifts list loads nothing and only closes the indicator.
  list->refresher()->show();
  settle(1);
  EXPECT_FALSE(list->refresher()->isRefreshing());
  EXPECT_EQ(list->refresher()->refreshCount(), 1);

  // Without the filter every transaction of the organization shows.
  list->setOptions({.organizationId = kShiftsOrg});
  settle(1);
  EXPECT_EQ(list->shown().size(), 3u);
  list->setOptions({.organizationId = QStringLiteral("other-org")});
  settle(1);
  EXPECT_TRUE(list->shown().empty());
  EXPECT_TRUE(visibleIn<QLabel>(list, "noTransactions"));
}

TEST_F(TransactionsListTest, AShownReloadTwiceStartsOneRefresh) {
  TransactionsListWithRefresher* list = showList({.organizationId = kShiftsOrg});
  EXPECT_TRUE(visibleIn<QLabel>(list, "noTransactions"));
  QCoro::Task<void> first = list->loadTransactions(true);
  QCoro::Task<void> second = list->loadTransactions(true);
  EXPECT_EQ(list->refresher()->refreshCount(), 1);
  ASSERT_TRUE(waitUntil([&] { return !list->refresher()->isRefreshing(); }));
  // A pull past the threshold from the top runs it once more.
  QWidget* viewport = list->findChild<QScrollArea*>()->viewport();
  QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(100, 20));
  QTest::mouseMove(viewport, QPoint(100, 140));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(100, 140));
  EXPECT_EQ(list->refresher()->refreshCount(), 2);
  ASSERT_TRUE(waitUntil([&] { return !list->refresher()->isRefreshing(); }));
}

}  // namespace
}  // namespace zelmora::testing
