/*
 * Prepares one small venue and the loop that runs coroutines against a clock the test controls.
 * SetUp ties the records together by id, so the salad leads to its category, business unit and
 * cooking place, and addPrinter puts devices on that same place. checkWithSalad then derives an
 * ordered line and its kitchen record from the salad. A test passes its task to drive or
 * driveVoid, which alternate event-loop time with clock steps until the task ends. The base SetUp
 * must run first, because everything here is written into its state.
 */
#pragma once
// A venue for label tests: a state object over a fresh store, a labelled
// salad on a cooking place, label printer stand-ins of the organization, and
// a fake clock moved on while the loopback traffic runs.

#include "printers/tspl_printer.h"
#include "records/business_unit.h"
#include "records/check.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/organization.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "records/product_category.h"
#include "records/product_date_times_object.h"
#include "components/navigator.h"
#include "components/overlay_host.h"
#include "support/app_state_fixture.h"
#include "support/fake_clock_drive.h"
#include "support/navigator_window_holder.h"

#include <QHostAddress>

#include <list>

namespace zelmora::testing {

class LabelVenueTest : public AppStateFixture, public NavigatorWindowHolder {
 protected:
  void SetUp() override {
    AppStateFixture::SetUp();
    // The values org1 and demo return as the first two parts of a job's key name, so the expected
    // key in the job tests depends on them.
    storeTerminalIdentity(QStringLiteral("t1"), QStringLiteral("org1"), QStringLiteral("demo"));

    auto organization = std::make_shared<sales::Organization>();
    organization->id = QStringLiteral("org1");
    organization->address = QStringLiteral("ул. Садовая, 5");
    state->setOrganizations({organization});
    auto unit = std::make_shared<sales::BusinessUnit>();
    unit->id = QStringLiteral("bu1");
    unit->name = QStringLiteral("ООО Кухня");
    state->setBusinessUnits({unit});

    auto category = std::make_shared<sales::ProductCategory>();
    category->id = QStringLiteral("cat1");
    category->name = QStringLiteral("Салаты");
    category->printProductLabels = true;
    state->setCategories({category});

    // The category above and this option both ask for labels. The category alone is not enough: a
    // line whose option has an applied quantity of 0 gets no job.
    auto group = std::make_shared<sales::Modifier>();
    group->realId = QStringLiteral("m1");
    group->name = QStringLiteral("Упаковка");
    auto option = std::make_shared<sales::ModifierOption>();
    option->name = QStringLiteral("С собой");
    option->printProductLabels = true;
    group->options.push_back(option);
    state->setModifiers({group});

    salad = std::make_shared<sales::Product>();
    salad->realId = QStringLiteral("p1");
    salad->name = QStringLiteral("Салат");
    salad->categories = {QStringLiteral("cat1")};
    salad->cookingPlaces = {QStringLiteral("cp1")};
    // A line finished at 11:55 on 5 March is therefore labelled as good until 11:55 on 6 March.
    salad->consumeUntil = sales::Number(24);
    salad->holdingTemperature = QStringLiteral("cold");
    salad->businessUnitId = QStringLiteral("bu1");
    salad->weight = sales::Number(250);
    state->setProducts({salad});
  }

  void TearDown() override {
    // The window goes first, while the state and printers its pages work with still exist, and the
    // pumped events let deferred deletions run. The navigator pointer is static, so it must be
    // cleared or the next test would see it.
    window.reset();
    pumpEvents(std::chrono::milliseconds(20));
    ui::Navigator::setRootNavigator(nullptr);
    printers.clear();
    AppStateFixture::TearDown();
  }

  // A label printer stand-in of the organization on cooking place cp1.
  standin::TsplPrinter& addPrinter(const QString& name) {
    auto& printer = printers.emplace_back();
    const quint16 port = printer.listen(QHostAddress::LocalHost, 0);
    EXPECT_NE(port, 0);
    auto device = std::make_shared<sales::PrinterDevice>();
    device->id = QStringLiteral("dev-") + name;
    device->type = QStringLiteral("STICKER_PRINTER");
    device->name = name;
    device->ipAddress = QStringLiteral("127.0.0.1");
    device->port = port;
    device->organizationId = QStringLiteral("org1");
    device->cookingPlaces = {QStringLiteral("cp1")};
    // The new device is appended to those already set, so the order of the addPrinter calls is the
    // order of the targets in a job.
    auto devices = state->devices();
    devices.push_back(device);
    state->setDevices(devices);
    return printer;
  }

  // A check with one salad line "to go" of `quantity` and its kitchen record.
  std::shared_ptr<sales::Check> checkWithSalad(double quantity, bool labelled = true) {
    auto check = std::make_shared<sales::Check>();
    check->checkTechnicalName = QStringLiteral("demo_4f1c_1700000000000");
    // The line is a copy, so changes meant for it, such as sellByWeight, must be made on the salad
    // before this call.
    auto line = salad->makeCopy();
    line->setQuantity(sales::quantityNumber(quantity));
    line->servingNumber = sales::Number(1);
    line->tablePersonNumber = sales::Number(1);
    auto group = std::make_shared<sales::Modifier>();
    group->realId = QStringLiteral("m1");
    auto option = std::make_shared<sales::ModifierOption>();
    option->name = QStringLiteral("С собой");
    option->appliedQuantity = sales::Number(labelled ? 1 : 0);
    group->options.push_back(option);
    line->modifiers = {group};
    check->productsOrdered = {line};

    auto record = std::make_shared<sales::ProductDateTimesObject>();
    record->uniqueId = QStringLiteral("ptd1");
    record->name = line->name;
    record->realId = line->realId;
    record->quantity = sales::quantityNumber(quantity);
    record->servingNumber = sales::Number(1);
    record->tablePersonNumber = sales::Number(1);
    // The two times differ on purpose: 11:40 goes into the job's key, 11:55 is shown on the label
    // as the time of making.
    record->productPrintedDateTime = DateTime::local(2024, 3, 5, 11, 40, 0);
    record->productFinishedDateTime = DateTime::local(2024, 3, 5, 11, 55, 0);
    record->modifiers = {group->makeCopy()};
    check->productsDateTimes = {record};
    return check;
  }

  // Runs `task` to its end, moving the fake clock 50 ms for every 5 ms of
  // event-loop time; rethrows its failure.
  template <typename T>
  std::optional<T> drive(QCoro::Task<T> task, qint64 fakeLimitMs = 300000) {
    auto taskState = std::make_shared<detail::TaskState<T>>();
    if (!driveToEnd<T>(std::move(task), taskState, fakeLimitMs)) return std::nullopt;
    return std::move(taskState->result);
  }
  void driveVoid(QCoro::Task<void> task, qint64 fakeLimitMs = 300000) {
    driveToEnd<void>(std::move(task), std::make_shared<detail::TaskState<void>>(), fakeLimitMs);
  }
  template <typename T>
  bool driveToEnd(QCoro::Task<T> task, const std::shared_ptr<detail::TaskState<T>>& taskState, qint64 fakeLimitMs) {
    auto* driver = new QCoro::Task<void>(detail::drive<T>(std::move(task), taskState));
    const qint64 start = clock.monotonicMs();
    // With the default limit of 300000 and steps of 50, a stuck task ends the loop after about
    // 6000 passes, roughly 30 seconds of real waiting.
    while (!taskState->done && clock.monotonicMs() - start <= fakeLimitMs) {
      pumpEvents(std::chrono::milliseconds(5));
      // Checked again after the pump, so that the clock does not move past the moment the task
      // finished.
      if (!taskState->done) {
        zelmora::testing::awaitCallsBeforeFakeStep();
        clock.advanceMs(50);
      }
    }
    if (!taskState->done) {
      ADD_FAILURE() << "task did not finish within " << fakeLimitMs << " fake ms";
      return false;
    }
    // Must come before the rethrow, which leaves the function at once.
    delete driver;
    if (taskState->error) std::rethrow_exception(taskState->error);
    return true;
  }

  // A window with an overlay host and the root navigator, for the sheets.
  void openWindow(int width = 800, int height = 600) { NavigatorWindowHolder::openWindow(QSize(width, height)); }

  std::shared_ptr<sales::Product> salad;
  // A list keeps its elements in place as it grows, so references returned by earlier addPrinter
  // calls stay valid. A vector could move them.
  std::list<standin::TsplPrinter> printers;
};

}  // namespace zelmora::testing
