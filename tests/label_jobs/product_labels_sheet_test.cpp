#include "label_jobs_fixture.h"

#include "l10n/localization.h"
#include "screens/labels/finished_line_labels.h"
#include "screens/labels/product_labels_sheet.h"
#include "screens/labels/state_label_jobs.h"
#include "services/labels/product_labels.h"
#include "support/fake_clock_drive.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace zelmora;
using labels::ProductLabels;
using ui::ProductLabelsSheet;
using zelmora::testing::pumpEvents;
using Answer = standin::TsplPrinter::Answer;

namespace {

class LabelSheetTest : public zelmora::testing::LabelVenueTest {
 protected:
  void SetUp() override {
    LabelVenueTest::SetUp();
    openWindow(800, 600);
  }

  // Starts a coroutine that the test watches through `done`.
  std::shared_ptr<bool> start(QCoro::Task<void> task) {
    // The flag is set only after the task has returned normally, so a task that throws leaves it
    // false and the waiting runUntil reports a timeout.
    auto done = std::make_shared<bool>(false);
    // Task and flag are parameters, so they live in the coroutine's frame after the lambda itself
    // is gone.
    auto* holder = new QCoro::Task<void>([](QCoro::Task<void> t, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
      co_await std::move(t);
      *flag = true;
    }(std::move(task), done));
    // Kept until TearDown, because the test goes on while the coroutine is still waiting for its
    // sheet.
    _running.emplace_back(holder);
    return done;
  }

  // Moves the fake clock on until `ready` holds.
  void runUntil(const std::function<bool()>& ready, qint64 fakeLimitMs = 120000) {
    const qint64 start = clock.monotonicMs();
    // The condition is tested before the first step, so one that already holds costs no fake time.
    while (!ready() && clock.monotonicMs() - start <= fakeLimitMs) {
      pumpEvents(std::chrono::milliseconds(5));
      zelmora::testing::awaitCallsBeforeFakeStep();
      clock.advanceMs(50);
    }
    // A last turn of the event loop lets closing sheets and deferred deletions finish. The
    // condition must still hold after it.
    pumpEvents(std::chrono::milliseconds(10));
    EXPECT_TRUE(ready()) << "not reached within " << fakeLimitMs << " fake ms";
  }

  ProductLabelsSheet* openSheet() const {
    // Gives the sheet of the first route that contains one, or null. The route's content owns the
    // sheet, so the pointer is good only while that sheet is open.
    for (ui::Route* route : nav->routes())
      if (route->content())
        if (auto* sheet = route->content()->findChild<ProductLabelsSheet*>()) return sheet;
    return nullptr;
  }

  int openSheets() const {
    int count = 0;
    for (ui::Route* route : nav->routes())
      if (route->content() && route->content()->findChild<ProductLabelsSheet*>()) ++count;
    return count;
  }

  QStringList failureTexts(ProductLabelsSheet* sheet) const {
    QStringList out;
    for (auto* label : sheet->findChildren<QLabel*>(QStringLiteral("labelsFailure"))) out << label->text();
    return out;
  }

  // A finished line of the salad with its own kitchen record.
  std::shared_ptr<sales::Check> finishedLine(const char* recordId, double quantity) {
    auto check = checkWithSalad(quantity);
    // The record id is part of the job key, so two lines that are otherwise equal get separate
    // jobs.
    check->productsDateTimes[0]->uniqueId = QString::fromLatin1(recordId);
    return check;
  }

  void TearDown() override {
    // Destroying the window ends the sheets, and the short pump gives coroutines waiting on them a
    // chance to finish before their tasks are destroyed. runUntil does not move the clock here,
    // since its condition holds at once.
    window.reset();
    runUntil([] { return true; });
    _running.clear();
    LabelVenueTest::TearDown();
  }

 private:
  std::vector<std::unique_ptr<QCoro::Task<void>>> _running;
};

TEST_F(LabelSheetTest, ClosesByItselfWhenBothPrintersSucceeded) {
  auto& first = addPrinter(QStringLiteral("Холодный цех"));
  auto& second = addPrinter(QStringLiteral("Раздача"));
  auto check = finishedLine("ptd1", 3);
  auto done = start(ui::printLabelsForFinishedLine(window.get(), *state, check, check->productsDateTimes[0]));
  // Stops on either outcome, so a flow that ends without a sheet fails at the next assertion and
  // not after the full time limit.
  runUntil([&] { return openSheet() != nullptr || *done; });
  ASSERT_NE(openSheet(), nullptr);
  EXPECT_TRUE(openSheet()->printing());
  EXPECT_EQ(openSheet()->height(), ProductLabelsSheet::kHeight);

  runUntil([&] { return *done; });
  EXPECT_EQ(first.labels().size(), 3);
  EXPECT_EQ(second.labels().size(), 3);
  EXPECT_EQ(openSheets(), 0);
  EXPECT_FALSE(labelJobPending(*state, *check, *check->productsDateTimes[0]));

  // Keys whose jobs are done open nothing and are free again.
  const QString key = ui::labelJobKey(*state, *check, *check->productsDateTimes[0]);
  // The jobs exist but owe nothing, so show returns without opening a sheet.
  auto again = start(ProductLabelsSheet::show(window.get(), {key}));
  runUntil([&] { return *again; });
  EXPECT_EQ(openSheets(), 0);
  // A key that stayed scheduled would make later calls with it be ignored, and the line could not
  // be printed again.
  EXPECT_FALSE(ProductLabelsSheet::isScheduled(key));
}

TEST_F(LabelSheetTest, APrinterOutOfLabelsKeepsTheSheetOpenWithTheTranslatedFailure) {
  addPrinter(QStringLiteral("Холодный цех"));
  auto& empty = addPrinter(QStringLiteral("Раздача"));
  // Unlike a script, this answer does not run out: the printer stays without labels until the test
  // changes it.
  empty.setAnswerAfterScript(Answer::status(0x04));
  // Owned by the window. The stored error stays in Russian and is translated only for display,
  // which is why errors() and the visible text differ below.
  auto* scope = new l10n::LocalizationScope(window.get());
  scope->setLocale(l10n::Locale(QStringLiteral("en"), QStringLiteral("GB")));

  auto check = finishedLine("ptd1", 2);
  auto done = start(ui::printLabelsForFinishedLine(window.get(), *state, check, check->productsDateTimes[0]));
  // The flow is still waiting at this point, so the test looks for a sheet that has stopped
  // printing, not for the done flag.
  runUntil([&] { return openSheet() && !openSheet()->printing(); });
  ProductLabelsSheet* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_FALSE(*done);
  // The first printer succeeded, so only the second one is listed, under the product's and the
  // device's name.
  ASSERT_EQ(sheet->errors().size(), 1u);
  EXPECT_EQ(sheet->errors()[0].label, QStringLiteral("Салат — Раздача"));
  EXPECT_EQ(sheet->errors()[0].error, QStringLiteral("Закончились этикетки"));
  EXPECT_EQ(failureTexts(sheet), QStringList{QStringLiteral("Салат — Раздача\nOut of labels")});
  auto* close = sheet->findChild<QPushButton*>(QStringLiteral("labelsClose"));
  auto* retry = sheet->findChild<QPushButton*>(QStringLiteral("labelsRetry"));
  ASSERT_TRUE(close && retry);
  EXPECT_TRUE(close->isVisible() && retry->isVisible());
  EXPECT_EQ(close->text(), QStringLiteral("CLOSE"));
  EXPECT_EQ(retry->text(), QStringLiteral("RETRY"));
  zelmora::testing::saveScreenshot(window.get(), QStringLiteral("product_labels_sheet_failure_en"));

  // Back is refused only while printing; the retry prints what is still owed.
  empty.setAnswerAfterScript(Answer::status(0x00));
  // The click switches the sheet to printing before it returns, so the next two checks need no
  // event loop in between.
  retry->click();
  EXPECT_TRUE(sheet->printing());
  EXPECT_FALSE(nav->maybePop());
  runUntil([&] { return *done; });
  // Nothing came out in the first run, so both copies are owed. When they are done the sheet
  // closes without another click.
  EXPECT_EQ(empty.labels().size(), 2);
  EXPECT_EQ(openSheets(), 0);
}

TEST_F(LabelSheetTest, ASecondShowOpensOnlyAfterTheFirstSheetClosed) {
  auto& printer = addPrinter(QStringLiteral("Раздача"));
  // The failure keeps the first sheet open, which is what makes the second one wait.
  printer.setAnswerAfterScript(Answer::status(0x04));
  auto firstLine = finishedLine("ptd1", 1);
  auto secondLine = finishedLine("ptd2", 1);
  auto firstDone =
      start(ui::printLabelsForFinishedLine(window.get(), *state, firstLine, firstLine->productsDateTimes[0]));
  runUntil([&] { return openSheet() && !openSheet()->printing(); });
  ProductLabelsSheet* first = openSheet();
  ASSERT_NE(first, nullptr);

  auto secondDone =
      start(ui::printLabelsForFinishedLine(window.get(), *state, secondLine, secondLine->productsDateTimes[0]));
  // The same key handed again while it is scheduled is ignored.
  const QString firstKey = ui::labelJobKey(*state, *firstLine, *firstLine->productsDateTimes[0]);
  // This call ends while the first sheet is still open, so the repeated key was dropped and not
  // put in the queue.
  auto repeated = start(ProductLabelsSheet::show(window.get(), {firstKey}));
  runUntil([&] { return *repeated; });
  // Gives the waiting sheet 40 steps of 50 ms, 2 fake seconds, in which it would show up if it did
  // not wait.
  for (int i = 0; i < 40; ++i) {
    pumpEvents(std::chrono::milliseconds(5));
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(50);
  }
  EXPECT_EQ(openSheets(), 1);
  EXPECT_EQ(openSheet(), first);
  EXPECT_FALSE(*secondDone);

  // The printer recovers before the first sheet closes, so a hidden retry of the first job would
  // also succeed and raise the label count to 2.
  printer.setAnswerAfterScript(Answer::status(0x00));
  first->findChild<QPushButton*>(QStringLiteral("labelsClose"))->click();
  runUntil([&] { return *firstDone; });
  runUntil([&] { return *secondDone; });
  // Only the second job printed: the first was closed with its failure.
  EXPECT_EQ(printer.labels().size(), 1);
  // Closing the sheet gives up the attempt, not the job: its copy stays owed and can be printed
  // later.
  EXPECT_TRUE(ProductLabels::pending(firstKey));
  EXPECT_FALSE(labelJobPending(*state, *secondLine, *secondLine->productsDateTimes[0]));
}

TEST_F(LabelSheetTest, ALabelThatDoesNotFitIsAFailureWithoutALabel) {
  addPrinter(QStringLiteral("Раздача"));
  // 400 wide letters are more than a label can hold, so the failure comes from laying out the text
  // and not from a printer.
  salad->name = QString(400, QChar(u'Ж'));
  auto check = finishedLine("ptd1", 1);
  check->productsOrdered[0]->name = salad->name;
  auto done = start(ui::printLabelsForFinishedLine(window.get(), *state, check, check->productsDateTimes[0]));
  runUntil([&] { return openSheet() && !openSheet()->printing(); });
  ProductLabelsSheet* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->errors().size(), 1u);
  // The failure belongs to no printer, so there is no product and device name to put in front of
  // it.
  EXPECT_TRUE(sheet->errors()[0].label.isEmpty());
  EXPECT_EQ(sheet->errors()[0].error, QStringLiteral("Текст маркировки не помещается на этикетке"));
  sheet->findChild<QPushButton*>(QStringLiteral("labelsClose"))->click();
  runUntil([&] { return *done; });
}

// Needs no venue, since cleanError works on the text alone.
TEST(LabelSheetErrors, OnlyTheLeadingKindIsStripped) {
  struct Case {
    const char* stored;
    const char* shown;
  };
  // The first two kinds are removed because the rest is a message for the user. SocketException
  // stays, and a kind further inside the text is not touched.
  const Case cases[] = {
      {"Exception: Закончились этикетки", "Закончились этикетки"},
      {"TimeoutException: Принтер не завершил печать", "Принтер не завершил печать"},
      {"SocketException: Connection refused", "SocketException: Connection refused"},
      {"Ошибка: Exception: x", "Ошибка: Exception: x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProductLabelsSheet::cleanError(QString::fromUtf8(c.stored)), QString::fromUtf8(c.shown)) << c.stored;
}

}  // namespace
