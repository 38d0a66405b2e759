/*
 * Follows a finished kitchen record through its label job: the key that identifies it, the stored
 * record, and the copies sent to each printer. prepare creates the job under the job lock and
 * gives its key, printPending sends what is still owed, and read and pending show what was stored.
 * Each target keeps its own completed count, submitted flag and error, and the tests script the
 * printers' answers to see how these steer the next run. Closing and reopening the data box stands
 * in for a program restart.
 */
#include "label_jobs_fixture.h"

#include "screens/labels/state_label_jobs.h"
#include "services/labels/product_labels.h"
#include "services/labels/sticker_texts.h"
#include "services/store/store.h"
#include "utils/async_lock.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace zelmora;
using labels::ProductLabels;
using Answer = standin::TsplPrinter::Answer;
using zelmora::testing::runVoidTask;

namespace {

class LabelJobsTest : public zelmora::testing::LabelVenueTest {
 protected:
  // An empty result means that no job was made. A task that ran out of fake time gives the same
  // value, but drive has then already recorded a test failure.
  std::optional<QString> prepare(std::shared_ptr<sales::Check> check, std::size_t record = 0) {
    const ui::StateLabelJobs jobs(*state);
    auto line = check->productsDateTimes.at(record);
    // The values are passed as parameters and not captured, because a coroutine keeps its
    // parameters in its own frame while captures die with the temporary lambda. The reference to
    // jobs is good because that local outlives the drive call.
    auto task = [](const labels::LabelJobsState& jobs, std::shared_ptr<sales::Check> check,
                   std::shared_ptr<sales::ProductDateTimesObject> line) -> QCoro::Task<std::optional<QString>> {
      // The guard lives in the coroutine's frame, so the lock is held until the awaited
      // preparation has ended.
      auto guard = co_await ProductLabels::_jobs().lock();
      auto preparing = ProductLabels::prepare(jobs, check, line);
      co_return co_await std::move(preparing);
    }(jobs, check, line);
    auto result = drive(std::move(task));
    // There are two levels of optional here: the outer one says whether the task ended, the inner
    // one whether a job was made.
    return result ? *result : std::nullopt;
  }

  QStringList printPending(const QString& key) {
    QStringList progress;
    driveVoid(ProductLabels::printPending(key, [&progress](const QString& text) { progress << text; }));
    return progress;
  }

  // Counts confirmed copies only. A copy that was sent but not yet confirmed is marked by the
  // target's submitted flag instead.
  static qint64 completed(const Json& record, int target) {
    return record["targets"][target]["completed"].get<qint64>();
  }
};

TEST_F(LabelJobsTest, KeyIsTheUuidOfTheTenValuesWithThePrintedTimeInUtc) {
  auto check = checkWithSalad(1);
  auto& record = *check->productsDateTimes[0];
  // Without modifiers the tenth value of the name is the fixed text m:0, which keeps the expected
  // string short.
  record.modifiers.clear();
  // Held in local time while the expected name is in UTC, so a missing conversion shows up on a
  // machine in another time zone.
  record.productPrintedDateTime = DateTime::utc(2024, 5, 1, 12, 30, 0).toLocal();  // held in local time
  const ui::StateLabelJobs jobs(*state);
  EXPECT_EQ(ProductLabels::keyName(jobs, *check, record).toStdString(),
            R"(["demo","org1","demo_4f1c_1700000000000","ptd1","p1",null,1,1,"2024-05-01T12:30:00.000Z","m:0"])");
  // Pins the exact identifier. If the order, spelling or number format of the name changed, jobs
  // already stored would no longer be found under their keys, and the same line could be printed
  // twice.
  EXPECT_EQ(ProductLabels::key(jobs, *check, record), QStringLiteral("productLabels:1164cab1-3da8-567e-9d5e-1842e72f3396"));

  // Each value tells lines apart, a real serving number from a whole one too.
  const QString base = ProductLabels::key(jobs, *check, record);
  struct Case {
    const char* what;
    std::function<void(sales::ProductDateTimesObject&)> change;
  };
  // The first case changes only the number's type, from 1 to 1.0. The microsecond case shows that
  // the three decimals in the name above are not the limit of its precision: a time with
  // microseconds must still give another key.
  const Case cases[] = {
      {"real serving number", [](auto& r) { r.servingNumber = sales::Number(1.0); }},
      {"guest", [](auto& r) { r.tablePersonNumber = sales::Number(2); }},
      {"constructor", [](auto& r) { r.constructorId = QStringLiteral("c1"); }},
      {"printed a microsecond later", [](auto& r) { r.productPrintedDateTime = r.productPrintedDateTime->addMicroseconds(1); }},
      {"never printed", [](auto& r) { r.productPrintedDateTime.reset(); }},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so the changes do not add up and a passing case proves
    // that its own value matters.
    auto copy = record.makeCopy();
    c.change(*copy);
    EXPECT_NE(ProductLabels::key(jobs, *check, *copy), base) << c.what;
  }
}

TEST_F(LabelJobsTest, CopiesOfALine) {
  struct Case {
    double remaining;
    bool byWeight;
    int copies;
  };
  // A part of a portion still needs a label of its own, so 2.5 gives 3 copies. Goods sold by
  // weight get one label whatever the amount, and nothing remaining, or less than nothing, gives
  // none.
  const Case cases[] = {{3, false, 3}, {2.5, false, 3}, {0, false, 0}, {-1, false, 0}, {0.35, true, 1}, {0, true, 0}};
  for (const Case& c : cases) {
    sales::Product product;
    product.sellByWeight = c.byWeight;
    EXPECT_EQ(ProductLabels::copies(product, c.remaining), c.copies) << c.remaining << " " << c.byWeight;
  }
}

TEST_F(LabelJobsTest, AFinishedLineOfThreePrintsThreeLabelsOnEachPrinter) {
  // Both devices serve the salad's cooking place, so the job gets two targets. Its copies value
  // stays 3 and applies to each of them, which makes six labels in total.
  auto& first = addPrinter(QStringLiteral("Холодный цех"));
  auto& second = addPrinter(QStringLiteral("Раздача"));
  auto check = checkWithSalad(3);

  const auto key = prepare(check);
  ASSERT_TRUE(key);
  EXPECT_TRUE(key->startsWith(QStringLiteral("productLabels:")));
  EXPECT_TRUE(ProductLabels::pending(*key));
  const Json made = *ProductLabels::read(*key);
  EXPECT_EQ(made["copies"], 3);
  EXPECT_EQ(made["name"], "Салат");
  // The label describes one portion, so it says 1 and 250 g although three were ordered. The time
  // of making is the finish at 11:55, not the earlier printed time of 11:40.
  const QStringList expectedLines = {
      QStringLiteral("Салат, 1 шт. (250 г)"),
      QStringLiteral("Изготовлено: 11:55, 05.03.24"),
      QStringLiteral("Годен до: 11:55, 06.03.24"),
      QStringLiteral("Усл. хранения: ") + labels::storageConditionText(QStringLiteral("cold")),
      QStringLiteral("ООО Кухня"),
      QStringLiteral("ул. Садовая, 5"),
      QStringLiteral("Состав блюд и КБЖУ указаны на фиск. чеке"),
  };
  QStringList lines;
  for (const Json& line : made["lines"]) lines << QString::fromStdString(line.get<std::string>());
  EXPECT_EQ(lines, expectedLines);
  ASSERT_EQ(made["targets"].size(), 2u);

  const QStringList progress = printPending(*key);
  EXPECT_EQ(first.labels().size(), 3);
  EXPECT_EQ(second.labels().size(), 3);
  // Comparing the received bitmap with a rendering of the expected lines ties the stored text to
  // what really reached the printer.
  EXPECT_EQ(first.labels()[0].bitmap, ProductLabels::render(expectedLines));
  const Json done = *ProductLabels::read(*key);
  for (int target : {0, 1}) {
    // Three confirmed copies, no copy awaiting confirmation and no error: this is how a target
    // looks once it owes nothing.
    EXPECT_EQ(completed(done, target), 3);
    EXPECT_EQ(done["targets"][target]["submitted"], false);
    EXPECT_TRUE(done["targets"][target]["error"].is_null());
  }
  // The printers are served one after the other, in the order of the targets, with one text for
  // each confirmed copy.
  EXPECT_EQ(progress, (QStringList{QStringLiteral("Холодный цех: 1/3"), QStringLiteral("Холодный цех: 2/3"), QStringLiteral("Холодный цех: 3/3"),
                                   QStringLiteral("Раздача: 1/3"), QStringLiteral("Раздача: 2/3"), QStringLiteral("Раздача: 3/3")}));
  EXPECT_FALSE(ProductLabels::pending(*key));

  // The stored record is on disk, not only in memory.
  runVoidTask(store->closeBox(QString::fromLatin1(store::boxes::dataBox)));
  runVoidTask([this]() -> QCoro::Task<void> {
    co_await store->openBox(QString::fromLatin1(store::boxes::dataBox));
  }());
  EXPECT_EQ(completed(*ProductLabels::read(*key), 1), 3);

  // A second finish of the same line makes nothing and prints nothing.
  EXPECT_FALSE(prepare(check));
  // The finished record stays in the box. It is what makes the repeated prepare return nothing,
  // and running the key again finds no copies owed.
  printPending(*key);
  EXPECT_EQ(first.labels().size(), 3);
}

TEST_F(LabelJobsTest, LinesThatGetNoJob) {
  addPrinter(QStringLiteral("Холодный цех"));
  struct Case {
    const char* what;
    std::function<void(sales::Check&, sales::Product&)> change;
  };
  // Each case breaks one condition of an otherwise printable line. Cancelling 3 of 3, for example,
  // leaves 0 remaining and so no copies.
  const Case cases[] = {
      {"no option asking for labels",
       [](sales::Check& c, sales::Product&) { c.productsDateTimes[0]->modifiers[0]->options[0]->appliedQuantity = sales::Number(0); }},
      {"everything cancelled",
       [](sales::Check& c, sales::Product&) { c.productsDateTimes[0]->cancelledQuantity = sales::Number(3); }},
      {"no printer on its cooking place",
       [](sales::Check&, sales::Product& salad) { salad.cookingPlaces = {QStringLiteral("cp2")}; }},
      {"neither ordered nor in the catalog",
       [](sales::Check& c, sales::Product&) { c.productsDateTimes[0]->realId = QStringLiteral("gone"); }},
  };
  for (const Case& c : cases) {
    auto check = checkWithSalad(3);
    // The salad object is shared with the state's catalog, so the change of cooking place would
    // leak into the next case unless it is put back.
    const auto cookingPlaces = salad->cookingPlaces;
    c.change(*check, *salad);
    EXPECT_FALSE(prepare(check)) << c.what;
    // The key is computed after the change because the record's realId is part of it. Finding
    // nothing under it shows that no half-made job was left in the box.
    EXPECT_FALSE(ProductLabels::read(ProductLabels::key(ui::StateLabelJobs(*state), *check, *check->productsDateTimes[0])))
        << c.what;
    salad->cookingPlaces = cookingPlaces;
  }
}

TEST_F(LabelJobsTest, AWeighedLineGetsOneLabelWithItsWeight) {
  addPrinter(QStringLiteral("Холодный цех"));
  // Set before the check is built, since the ordered line copies the salad at that point.
  salad->sellByWeight = true;
  auto check = checkWithSalad(0.35);
  const auto key = prepare(check);
  ASSERT_TRUE(key);
  const Json made = *ProductLabels::read(*key);
  EXPECT_EQ(made["copies"], 1);
  EXPECT_EQ(made["lines"][0], "Салат, 0.35 г");
}

TEST_F(LabelJobsTest, ACopySentBeforeARestartIsOnlyConfirmed) {
  auto& printer = addPrinter(QStringLiteral("Холодный цех"));
  // Idle before the first copy, then silence after it was printed.
  printer.setStatusScript({Answer::status(0x00), Answer::silence()});
  auto check = checkWithSalad(3);
  const auto key = prepare(check);
  ASSERT_TRUE(key);

  printPending(*key);
  EXPECT_EQ(printer.labels().size(), 1);
  Json stopped = *ProductLabels::read(*key);
  // The label came out but nobody confirmed it, so the count stays at 0 while submitted is true.
  // That pair tells the next run to ask about the copy before sending another; without it the
  // first label would be printed twice.
  EXPECT_EQ(completed(stopped, 0), 0);
  EXPECT_EQ(stopped["targets"][0]["submitted"], true);
  EXPECT_EQ(stopped["targets"][0]["error"], "Exception: Принтер не отвечает");

  // The program starts again over the same box.
  runVoidTask(store->closeBox(QString::fromLatin1(store::boxes::dataBox)));
  runVoidTask([this]() -> QCoro::Task<void> {
    co_await store->openBox(QString::fromLatin1(store::boxes::dataBox));
  }());
  EXPECT_EQ(ProductLabels::read(*key).value()["targets"][0]["submitted"], true);

  // Connections are numbered from 1, so the first one of the next run has this count plus 1.
  const int connectionsBefore = printer.connections();
  printPending(*key);
  // One label from before the restart and two new ones. A fourth would mean that the unconfirmed
  // copy had been sent again.
  EXPECT_EQ(printer.labels().size(), 3);
  // The first connection after the restart only asked for the status.
  for (const auto& label : printer.labels()) EXPECT_NE(label.connection, connectionsBefore + 1);
  const Json done = *ProductLabels::read(*key);
  EXPECT_EQ(completed(done, 0), 3);
  EXPECT_EQ(done["targets"][0]["submitted"], false);
  EXPECT_TRUE(done["targets"][0]["error"].is_null());
}

TEST_F(LabelJobsTest, AFailedPrinterDoesNotStopTheOtherAndIsRetriedWhereItStopped) {
  auto& empty = addPrinter(QStringLiteral("Холодный цех"));
  auto& second = addPrinter(QStringLiteral("Раздача"));
  // The first copy prints, then the printer runs out of labels before the second.
  empty.setStatusScript({Answer::status(0x00), Answer::status(0x00), Answer::status(0x04)});
  auto check = checkWithSalad(3);
  const auto key = prepare(check);
  ASSERT_TRUE(key);

  printPending(*key);
  EXPECT_EQ(empty.labels().size(), 1);
  EXPECT_EQ(second.labels().size(), 3);
  Json record = *ProductLabels::read(*key);
  EXPECT_EQ(completed(record, 0), 1);
  EXPECT_EQ(record["targets"][0]["error"], "Exception: Закончились этикетки");
  EXPECT_TRUE(ProductLabels::pending(*key));

  // The retry resumes at the second copy and leaves out the printer that was finished, so no
  // progress text of that printer appears.
  const QStringList progress = printPending(*key);
  EXPECT_EQ(progress, (QStringList{QStringLiteral("Холодный цех: 2/3"), QStringLiteral("Холодный цех: 3/3")}));
  EXPECT_EQ(empty.labels().size(), 3);
  EXPECT_EQ(second.labels().size(), 3);
  EXPECT_FALSE(ProductLabels::pending(*key));
}

TEST_F(LabelJobsTest, ADeviceWithoutANameShowsItsAddressAndAJobWithoutTargetsIsNotPending) {
  addPrinter(QStringLiteral("x"));
  auto devices = state->devices();
  // The vector holds shared pointers, so this changes the device in the state without setting the
  // list again.
  devices[0]->name.reset();
  auto check = checkWithSalad(2);
  const auto key = prepare(check);
  ASSERT_TRUE(key);
  // value(0) gives an empty string when nothing was printed, so the check fails cleanly instead of
  // reading past the end.
  EXPECT_EQ(printPending(*key).value(0), QStringLiteral("127.0.0.1: 1/2"));

  // Written by hand because prepare makes no job when no printer matches. One copy is asked for
  // but there is no target that could owe it.
  runVoidTask([this]() -> QCoro::Task<void> {
    store::Box* box = store->box(QString::fromLatin1(store::boxes::dataBox));
    Json empty = Json::object();
    empty["name"] = "x";
    empty["copies"] = 1;
    empty["targets"] = Json::array();
    auto writing = box->putJson(QStringLiteral("productLabels:empty"), empty);
    co_await std::move(writing);
  }());
  // A record without targets and a key without a record both count as nothing to print.
  EXPECT_FALSE(ProductLabels::pending(QStringLiteral("productLabels:empty")));
  EXPECT_FALSE(ProductLabels::pending(QStringLiteral("productLabels:none")));
}

}  // namespace
