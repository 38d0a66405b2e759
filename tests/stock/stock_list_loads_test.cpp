/*
 * Exercises the slot that holds one list load at a time: a newer load cancels the pending one,
 * whose caller gets the empty value at once. HeldRequest plays the slow cloud, held() turns it
 * into a coroutine parked on its gate, and awaitInto() puts the result or the exception into an
 * Outcome that the test polls with waitUntil. The same replacement is then checked through the
 * state object's own loads. A separate table test covers status labels and colours.
 */
#include "support/app_state_fixture.h"

#include "records/staff_member.h"
#include "state/list_load_slot_task.h"
#include "stock/stock_json.h"

#include <qcoro/qcorotask.h>

#include <QTimer>

#include <functional>
#include <memory>

namespace zelmora::testing {
namespace {

using StockListLoadsTest = AppStateFixture;

// A request that answers when told (or fails), like a slow cloud.
struct HeldRequest {
  // The request stays suspended until the test opens this gate. answer and fail are read only
  // after that, so they can still be set while it waits.
  cloud::Gate gate;
  Json answer = Json::array();
  bool fail = false;
  // Set once the gate is passed and before fail is looked at, so it is true for a failed request
  // too. It tells "the caller was answered" apart from "the request ran".
  bool answered = false;
};

// The shared pointer is taken by value, so the coroutine frame keeps the request alive while it is
// suspended.
QCoro::Task<Json> held(std::shared_ptr<HeldRequest> request) {
  co_await request->gate.wait();
  request->answered = true;
  if (request->fail) throw std::runtime_error("request failed");
  // Copied, not moved out, because a test may compare the result with the request's answer
  // afterwards.
  Json answer = request->answer;
  co_return answer;
}

// Both members are empty while the load runs, and exactly one is set when it ends. A test can
// therefore poll for either and check that the other stayed empty.
template <typename T>
struct Outcome {
  std::optional<ListLoad<T>> load;
  std::exception_ptr error;
};

// The load and the outcome are held by value in the coroutine frame, so both last until the load
// ends. An exception is stored instead of passed on, since the tests poll the outcome and do not
// await this wrapper task.
template <typename T>
QCoro::Task<void> awaitInto(QCoro::Task<ListLoad<T>> load, std::shared_ptr<Outcome<T>> out) {
  try {
    out->load = co_await std::move(load);
  } catch (...) {
    out->error = std::current_exception();
  }
}

TEST_F(StockListLoadsTest, TheSlotAnswersASupersededLoadAtOnceAndDropsItsLateAnswer) {
  ListLoadSlot slot;
  EXPECT_FALSE(slot.operation());
  auto first = std::make_shared<HeldRequest>();
  first->answer = Json::array({"old"});
  auto second = std::make_shared<HeldRequest>();
  second->answer = Json::array({"new"});

  auto firstOut = std::make_shared<Outcome<Json>>();
  // QCoro tasks start running when they are created, so the load already occupies the slot when
  // the next line reads its operation.
  QCoro::Task<void> a = awaitInto(runInListLoadSlot(slot, held(first), Json::array()), firstOut);
  const std::shared_ptr<ListLoadOperation> firstOperation = slot.operation();
  ASSERT_TRUE(firstOperation);
  auto secondOut = std::make_shared<Outcome<Json>>();
  QCoro::Task<void> b = awaitInto(runInListLoadSlot(slot, held(second), Json::array()), secondOut);
  ASSERT_TRUE(waitUntil([&] { return firstOut->load.has_value(); }));
  EXPECT_TRUE(firstOut->load->cancelled) << "answered at once, before its request";
  // The superseded caller gets the empty value given to runInListLoadSlot, not ["old"], because
  // its request is still waiting at the gate.
  EXPECT_EQ(firstOut->load->value, Json::array());
  EXPECT_FALSE(first->answered);
  EXPECT_TRUE(firstOperation->isCancelled());
  EXPECT_NE(slot.operation(), firstOperation);

  first->gate.open();  // its late answer goes nowhere
  second->gate.open();
  ASSERT_TRUE(waitUntil([&] { return secondOut->load.has_value(); }));
  EXPECT_FALSE(secondOut->load->cancelled);
  EXPECT_EQ(secondOut->load->value, Json::array({"new"}));
  // Cancelling does not abort the request coroutine: it still ran to its end, and only its answer
  // was dropped.
  EXPECT_TRUE(first->answered);
  EXPECT_TRUE(slot.operation()->isCompleted()) << "a completed operation stays in the slot";

  // Cancelling a completed operation changes nothing.
  slot.operation()->cancel();
  EXPECT_TRUE(slot.operation()->isCompleted());
  EXPECT_FALSE(slot.operation()->isCancelled());

  // An error passes on to the caller.
  auto failing = std::make_shared<HeldRequest>();
  failing->fail = true;
  auto failedOut = std::make_shared<Outcome<Json>>();
  QCoro::Task<void> c = awaitInto(runInListLoadSlot(slot, held(failing), Json::array()), failedOut);
  failing->gate.open();
  ASSERT_TRUE(waitUntil([&] { return failedOut->error != nullptr; }));
  // A failure does not turn into the empty value: the caller sees the exception and no load at
  // all.
  EXPECT_FALSE(failedOut->load);
}

TEST_F(StockListLoadsTest, TwoLoadsOneAfterTheOtherAndTheShipmentsRight) {
  auto first = std::make_shared<HeldRequest>();
  first->answer = Json::array({Json{{"_id", "c1"}}});
  auto second = std::make_shared<HeldRequest>();
  second->answer = Json::array({Json{{"_id", "c2"}}});
  // The seam takes requests from the front, so the queue must hold one for each expected call;
  // front() on an empty vector is undefined. The lambda captures queue and hosts by reference and
  // may be called only while this test body runs.
  std::vector<std::shared_ptr<HeldRequest>> queue{first, second};
  std::vector<QString> hosts;
  state->recognitionSeam().loadRecognitionOperationsByToken = [&queue, &hosts](QString host) {
    hosts.push_back(host);
    auto next = queue.front();
    queue.erase(queue.begin());
    return held(next);
  };
  auto firstOut = std::make_shared<Outcome<Json>>();
  QCoro::Task<void> a = awaitInto(state->loadRecognitionOperations(), firstOut);
  const auto pending = state->listLoadOperation();

  // Without the "shipments" right nothing touches the slot: the pending load runs on.
  ASSERT_FALSE(state->staffHasAccessToShipments());
  std::optional<ListLoad<stock::ShipmentList>> shipments = runTask(state->loadShipments());
  ASSERT_TRUE(shipments);
  // A missing right looks like a finished load with an empty list, not like a cancelled one.
  EXPECT_FALSE(shipments->cancelled);
  EXPECT_TRUE(shipments->value.empty());
  EXPECT_EQ(state->listLoadOperation(), pending);
  EXPECT_FALSE(pending->isCancelled());
  EXPECT_FALSE(firstOut->load);

  auto secondOut = std::make_shared<Outcome<Json>>();
  QCoro::Task<void> b = awaitInto(state->loadRecognitionOperations(), secondOut);
  ASSERT_TRUE(waitUntil([&] { return firstOut->load.has_value(); }));
  EXPECT_TRUE(firstOut->load->cancelled);
  // The superseded request is released first, so its answer c1 would be the first to arrive if it
  // were not dropped. The second caller must still get c2.
  first->gate.open();
  second->gate.open();
  ASSERT_TRUE(waitUntil([&] { return secondOut->load.has_value(); }));
  EXPECT_FALSE(secondOut->load->cancelled);
  EXPECT_EQ(secondOut->load->value, second->answer);
  // Both loads reached the seam, so a load that is cancelled later has still sent its request.
  EXPECT_EQ(hosts.size(), 2u);
}

TEST_F(StockListLoadsTest, EachLoadAsksItsOwnersCallWithThePeriodOrAnswersTheEmptyResult) {
  // Unset seams: the empty results.
  struct Case {
    const char* name;
    // Held as a function so that the load starts inside the loop, under its own trace, and not
    // while the table is built.
    std::function<QCoro::Task<ListLoad<Json>>()> load;
    Json empty;
  };
  const Case unset[] = {
      {"production", [this] { return state->loadProductionList(); }, Json::array()},
  };
  for (const Case& c : unset) {
    SCOPED_TRACE(c.name);
    std::optional<ListLoad<Json>> load = runTask(c.load());
    ASSERT_TRUE(load);
    EXPECT_FALSE(load->cancelled);
    EXPECT_EQ(load->value, c.empty);
  }
}

// A plain TEST is enough because the label and colour functions are static and need no state
// object.
TEST(StockStatusLabels, LabelsAndColoursOfEveryStatus) {
  struct Case {
    const char* status;
    const char* checklist;
    std::uint32_t checklistLight;
    std::uint32_t checklistDark;
  };
  // Matching is case-sensitive: "Created" gets the empty label and the grey pair, just as a
  // missing status does. "obsolete" has the same greys, so only its label sets it apart from an
  // unknown status.
  const Case checklists[] = {
      {"created", "Ожидает", 0xFFFF3B30, 0xFFFF453A},     {"pending", "В процессе", 0xFFFF9500, 0xFFFF9F0A},
      {"done", "Пройден", 0xFF24AC5C, 0xFF24AC5C},        {"obsolete", "Не пройден", 0xFF999999, 0xFF757575},
      {"Created", "", 0xFF999999, 0xFF757575},            {nullptr, "", 0xFF999999, 0xFF757575},
  };
  auto opt = [](const char* s) { return s ? std::optional<QString>(QString::fromLatin1(s)) : std::nullopt; };
  for (const Case& c : checklists) {
    SCOPED_TRACE(c.status ? c.status : "none");
    EXPECT_EQ(AppStateModel::getChecklistHumanStatus(opt(c.status)), QString::fromUtf8(c.checklist));
    EXPECT_EQ(AppStateModel::getChecklistStatusColor(opt(c.status)), c.checklistLight);
    EXPECT_EQ(AppStateModel::getChecklistStatusColor(opt(c.status), true), c.checklistDark);
  }
  struct Egais {
    const char* status;
    const char* waybill;
    const char* writeoff;
  };
  // The two labels differ in grammatical gender, so one status needs two texts. Here the
  // capitalised spelling is the known one and "created" gets an empty label, the reverse of the
  // checklist statuses.
  const Egais egais[] = {{"Created", "Оформлена", "Оформлено"},   {"Accepted", "Принята", "Принято"},
                         {"Pending", "Ожидает", "Ожидает"},        {"Pending_EGAIS", "Ждёт ЕГАИС", "Ждёт ЕГАИС"},
                         {"Rejected", "Отклонена", "Отклонено"},   {"created", "", ""},
                         {"Pending_Supplier", "", ""}};
  for (const Egais& c : egais) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(AppStateModel::getEgaisTTNHumanStatus(opt(c.status)), QString::fromUtf8(c.waybill));
    EXPECT_EQ(AppStateModel::getEgaisWriteoffHumanStatus(opt(c.status)), QString::fromUtf8(c.writeoff));
  }
  struct Recognition {
    const char* status;
    const char* label;
    std::uint32_t light;
    std::uint32_t dark;
  };
  // The three statuses from ocr_pdf_pending to ocr_pending share one orange pair, so only the
  // label tells these stages apart.
  const Recognition recognition[] = {
      {"ocr_request_creation", "Создание запроса", 0xFF007AFF, 0xFF0A84FF},
      {"ocr_request_received", "Запрос получен", 0xFF007AFF, 0xFF0A84FF},
      {"ocr_pdf_pending", "Готовится PDF", 0xFFFF9500, 0xFFFF9F0A},
      {"ready_for_ocr", "PDF готов", 0xFFFF9500, 0xFFFF9F0A},
      {"ocr_pending", "Распознаётся", 0xFFFF9500, 0xFFFF9F0A},
      {"ocr_ok", "Распознан", 0xFF24AC5C, 0xFF24AC5C},
      {"ocr_fail", "Не распознан", 0xFFFF3B30, 0xFFFF453A},
      {"ocr_finished", "Поставка сохранена", 0xFF999999, 0xFF757575},  // grey, but with a label
      {"OCR_OK", "", 0xFF999999, 0xFF757575},
  };
  for (const Recognition& c : recognition) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(AppStateModel::getRecognitionOperationHumanStatus(opt(c.status)), QString::fromUtf8(c.label));
    EXPECT_EQ(AppStateModel::getRecognitionOperationStatusColor(opt(c.status)), c.light);
    EXPECT_EQ(AppStateModel::getRecognitionOperationStatusColor(opt(c.status), true), c.dark);
  }
}

}  // namespace
}  // namespace zelmora::testing
