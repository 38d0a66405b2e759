/*
 * Puts a recorder in place of the kitchen printing callbacks, so a test can send a check and see
 * which servings went out. SetUp signs in, registers the cooking place "hot", stores one open
 * shift per business unit, then installs the callbacks. They share one recorder with the test and
 * read its failure switches on each call, so a test may change these between sends. The line and
 * check helpers build input whose cooking place id matches the registered one.
 */
#pragma once
// The check-editing venue with a printing cooking place, both business units'
// shifts open, and a recording KitchenPrinting that prints servings in order
// and can be told to fail at one of them.

#include "state/check_editing_fixture.h"

#include "components/dialog_manager.h"
#include "records/cooking_place.h"
#include "records/serving.h"
#include "records/staff_member.h"
#include "screens/check_editor/current_check_widget_state.h"
#include "services/checks/check_guards.h"

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zelmora::testing {

// What the recording printing was asked to print, and how it should fail.
struct RecordingKitchenPrinting {
  std::vector<qint64> printedServings;
  // Recorded before failCalls is read, so a refused call is listed too, whereas printedServings
  // holds successes only.
  std::vector<qint64> calledServings;
  std::optional<qint64> failAtServing;
  bool failQuick = false;
  bool failCalls = false;
  // Counts attempts: a quick send that fails through failQuick is included.
  int quickSends = 0;
};

class EditorViewFixture : public CheckEditingFixture {
 protected:
  void SetUp() override {
    CheckEditingFixture::SetUp();
    signInKassaAdmin(*state, Json{{"kassa", true}, {"kassaAdmin", true}});
    auto hot = std::make_shared<sales::CookingPlace>();
    hot->id = QStringLiteral("hot");
    hot->name = QStringLiteral("Горячий цех");
    hot->printChecks = true;
    state->setCookingPlaces({hot});
    ASSERT_NO_FATAL_FAILURE(storeOpenShift("shift_1", "bu1", 1));
    ASSERT_NO_FATAL_FAILURE(storeOpenShift("shift_2", "bu2", 2));
    installRecordingPrinting();
  }

  void installRecordingPrinting() {
    auto& printing = state->kitchenPrinting();
    AppStateModel* model = state.get();
    // The callbacks keep raw pointers, and a coroutine lambda reads its captures from the closure,
    // so model, recorder and installed callback must all outlive a suspended print.
    RecordingKitchenPrinting* rec = &printer;
    printing.printKitchenChecks = [model, rec](AppStateModel::KitchenTicketsJob job)
        -> QCoro::Task<AppStateModel::KitchenPrintAnswer> {
      const auto check = job.check;
      // A check without servings is sent as a whole. Its snapshot is removed only on success, so a
      // failed send leaves it in place.
      if (check->servings.empty()) {
        ++rec->quickSends;
        if (rec->failQuick) co_return Json{{"printError", true}};
        model->removeQuickKitchenSnapshot(check->checkTechnicalName);
        co_return std::nullopt;
      }
      for (const auto& serving : check->servings) {
        if (serving->sentToKitchen.value_or(false)) continue;
        // A serving without lines is passed over without being marked sent; a line with no serving
        // number belongs to none.
        const bool hasLines = std::any_of(check->productsOrdered.begin(), check->productsOrdered.end(), [&](auto& l) {
          return l->servingNumber && l->servingNumber->toInt() == serving->servingNumber.toInt();
        });
        if (!hasLines) continue;
        // Servings before the failing one stay marked. With 2 and 3 unsent and failAtServing 3,
        // the record is {2}; once the failure is cleared, a repeat adds only 3.
        if (rec->failAtServing == serving->servingNumber.toInt()) co_return Json{{"printError", true}};
        rec->printedServings.push_back(serving->servingNumber.toInt());
        // Marked before the save, so the check handed to setCurrentCheck already carries the flag.
        serving->sentToKitchen = true;
        auto saved = model->setCurrentCheck(check);
        co_await std::move(saved);
      }
      co_return std::nullopt;
    };
    printing.printKitchenNotifications = [rec](std::shared_ptr<sales::Check>, std::shared_ptr<sales::Serving> serving,
                                               int) -> QCoro::Task<AppStateModel::KitchenPrintAnswer> {
      rec->calledServings.push_back(serving->servingNumber.toInt());
      if (rec->failCalls) co_return Json{{"printError", true}};
      co_return std::nullopt;
    };
  }

  // A line named in Russian, on sale in org1's catalog (so its view shows no unavailability mark).
  std::shared_ptr<sales::Product> dish(const char* id, const char* utf8Name, double quantity, double price) {
    auto l = line(id, quantity, price);
    l->name = QString::fromUtf8(utf8Name);
    // The catalog gets a copy, so the availability map stays off the returned line; the name is
    // set first to reach both.
    auto product = l->makeCopy();
    product->availableMap = std::make_shared<Json>(Json{{"org1", true}});
    catalog.push_back(product);
    state->setProducts(catalog);
    return l;
  }

  // A line cooked in the printing place, of serving `serving` (none: a quick check's), guest 1.
  static std::shared_ptr<sales::Product> kitchenLine(const char* id, std::optional<qint64> serving) {
    auto l = line(id, 1, 100);
    l->cookingPlaces = {QStringLiteral("hot")};
    if (serving) {
      l->servingNumber = sales::Number(*serving);
      l->tablePersonNumber = sales::Number(qint64(1));
    }
    return l;
  }

  // Serving 1 sent before, servings 2 and 3 new; one line each.
  std::shared_ptr<sales::Check> tableCheckWithServings() {
    auto check = create();
    check->tableName = QStringLiteral("Стол 1");
    check->hallName = QStringLiteral("Зал");
    check->servings.clear();
    for (qint64 n = 1; n <= 3; ++n) {
      auto s = std::make_shared<sales::Serving>();
      s->servingNumber = sales::Number(n);
      s->sentToKitchen = n == 1;
      s->tablePersonsNumbers->push_back(sales::Number(qint64(1)));
      check->servings.push_back(s);
    }
    auto first = kitchenLine("soup", 1);
    // Agrees with serving 1's flag; the recorder itself looks only at the serving.
    first->sentToKitchen = true;
    check->productsOrdered = {first, kitchenLine("steak", 2), kitchenLine("cake", 3)};
    return check;
  }

  std::vector<PendingOperation> operationsOfType(const char* type) {
    std::vector<PendingOperation> found;
    for (auto& op : queued())
      if (op.type == QLatin1String(type)) found.push_back(op);
    return found;
  }

  // Keeps the object's iteration order, so comparing the result checks key order as well.
  static std::vector<std::string> keysOf(const Json& data) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : data.items()) keys.push_back(key);
    return keys;
  }

  static QCoro::Task<void> waitABit() { co_await QCoro::sleepFor(std::chrono::milliseconds(5)); }

  RecordingKitchenPrinting printer;
  sales::ProductList catalog;
};

}  // namespace zelmora::testing
