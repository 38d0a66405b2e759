#pragma once
// The kitchen side of the online-order automation: the kitchen fixture's
// terminal with automatic acceptance on, two bound receipt printers, an ATOL
// register behind the relay box and an error dialog that stays open until a
// test closes it.

#include "kitchen_send/kitchen_send_fixture.h"

#include "printers/escpos_printer.h"
#include "printers/escpos_reading.h"
#include "records/organization.h"
#include "records/pending_operation.h"
#include "state/orders/online_order_automation.h"
#include "support/fake_clock_drive.h"

#include <QHostAddress>

#include <functional>
#include <set>

namespace zelmora::testing {

class AutomationKitchenFixture : public KitchenSendFixture {
 protected:
  void SetUp() override {
    KitchenSendFixture::SetUp();
    auto org = std::make_shared<sales::Organization>();
    org->id = kKitchenOrg;
    org->acceptOrdersAutomatically = true;
    state->setOrganizations({org});
    for (auto* printer : {&hot, &bar}) {
      ASSERT_NE(printer->listen(), 0);
      QObject::connect(printer, &standin::EscPosPrinter::jobFinished, [this](int) { noteAnswer(); });
    }
  }
  void TearDown() override {
    automation.reset();
    KitchenSendFixture::TearDown();
  }

  std::shared_ptr<sales::PrinterDevice> printerDevice(const QString& id, standin::EscPosPrinter& printer) {
    auto d = boundReceiptPrinter(id, printer.port());
    d->id = id;
    d->cookingPlaces = {kKitchenPlace};
    return d;
  }

  // An online-order check among the local checks, servings 1 and 2 unsent.
  std::shared_ptr<sales::Check> onlineCheck(const QString& name = QStringLiteral("O-1")) {
    auto c = makeKitchenCheck(name);
    c->onlineOrderId = QStringLiteral("order-") + name;
    c->online = true;
    c->tableName = QStringLiteral("ОНЛАЙН СТОЛ");
    c->onlineOrderNumber = sales::Number(501);
    c->clientPhone = QStringLiteral("79991112233");
    c->clientName = QStringLiteral("Ирина");
    c->servings = {serving(1, false), serving(2, false)};
    c->productsOrdered = {kitchenLine(QStringLiteral("a"), 1, 1), kitchenLine(QStringLiteral("b"), 2, 2)};
    return c;
  }
  void addLocal(const std::shared_ptr<sales::Check>& check) {
    ASSERT_TRUE(runVoidTask(state->updateInLocalChecks(check)));
  }

  OnlineOrderAutomation& makeAutomation(bool accept = false, bool send = true) {
    automation = std::make_shared<OnlineOrderAutomation>(*state, accept, send);
    automation->done = [this] { ++closed; };
    automation->showErrorDialog = [this](QString text) -> QCoro::Task<void> {
      dialogs.push_back(text);
      auto gate = std::make_shared<bool>(false);
      openDialogs.push_back(gate);
      while (!*gate) co_await delay(100);
    };
    return *automation;
  }
  void closeDialogs() {
    for (auto& gate : openDialogs) *gate = true;
    openDialogs.clear();
    for (int i = 0; i < 3; ++i) {
      zelmora::testing::awaitCallsBeforeFakeStep();
      clock.advanceMs(100);
      pumpEvents(std::chrono::milliseconds(10));
    }
  }

  // Operations of `type` queued, by their identity: one still pending while its delivery is on the way (a slow
  // machine), or delivered again after a timeout, counts once.
  int queued(const QString& type) {
    pumpEvents(std::chrono::milliseconds(30));
    std::set<std::string> names;
    for (const auto& op : state->getPendingOperations())
      if (op.type == type) names.insert(op.operationTechnicalName.toStdString());
    for (const auto& r : relay.http().requestsTo(QStringLiteral("/operation"))) {
      const std::function<void(const Json&)> visit = [&](const Json& j) {
        if (j.is_object() && j.value("type", Json()) == Json(type.toStdString()))
          names.insert(j.value("operationTechnicalName", std::string()));
        if (j.is_object() || j.is_array())
          for (const auto& v : j) visit(v);
      };
      visit(Json::parse(r.body.toStdString(), nullptr, false));
    }
    return int(names.size());
  }
  std::optional<Json> queuedData(const QString& type) {
    for (const auto& op : state->getPendingOperations())
      if (op.type == type && op.operationData) return *op.operationData;
    for (const auto& r : relay.http().requestsTo(QStringLiteral("/operation"))) {
      const Json body = Json::parse(r.body.toStdString(), nullptr, false);
      std::optional<Json> found;
      // The operation itself, or a list of them, or one under a key.
      const std::function<void(const Json&)> visit = [&](const Json& j) {
        if (found) return;
        if (j.is_object() && j.value("type", Json()) == Json(type.toStdString()) && j.contains("operationData")) {
          found = j["operationData"].is_string() ? Json::parse(j["operationData"].get<std::string>(), nullptr, false)
                                                 : j["operationData"];
          return;
        }
        if (j.is_object() || j.is_array())
          for (const auto& v : j) visit(v);
      };
      visit(body);
      if (found) return found;
    }
    return std::nullopt;
  }

  // The texts of a printer's jobs, as it reads them.
  static QStringList jobTexts(const QByteArray& job) {
    QStringList out;
    for (const auto& t : standin::readEscPos(job).texts) out << t.text;
    return out;
  }

  standin::EscPosPrinter hot;
  standin::EscPosPrinter bar;
  std::shared_ptr<OnlineOrderAutomation> automation;
  int closed = 0;
  std::vector<QString> dialogs;
  std::vector<std::shared_ptr<bool>> openDialogs;
};

}  // namespace zelmora::testing
