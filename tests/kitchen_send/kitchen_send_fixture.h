#pragma once
// A signed-in terminal with a waiter, one cooking place and registers behind
// a relay box stand-in whose kitchen endpoints answer as each test scripts
// them; sends run on the fake clock, which moves on only once the device
// before has answered.

#include "records/check.h"
#include "records/cooking_place.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "records/serving.h"
#include "records/staff_member.h"
#include "relay_box/relay_box_stand_in.h"
#include "services/kitchen/kitchen_send.h"
#include "services/store/hive_write_protector.h"
#include "services/store/store.h"
#include "state/app_state_model.h"
#include "state/kitchen/state_kitchen_send_host.h"
#include "support/app_state_fixture.h"
#include "support/fake_clock_drive.h"
#include "support/named_check.h"
#include "support/run_task.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <map>
#include <vector>

namespace zelmora::testing {

inline const QString kKitchenOrg = QStringLiteral("org1");
inline const QString kKitchenPlace = QStringLiteral("cp1");

// How the relay box answers a register's kitchen command.
enum class RelayKitchenAnswer { printed, errorString, status500, silence, notJson, nullErrorString };

class KitchenSendFixture : public AppStateFixture {
 protected:
  struct Received {
    QString path;
    QString deviceType;
    Json body;
    qint64 atMs = 0;  // fake clock
  };

  void SetUp() override {
    AppStateFixture::SetUp();
    ASSERT_NE(relay.start(), 0);
    // After the start: these answers replace the box's own register endpoints.
    relay.http().on("POST", QStringLiteral("/printKitchenCheck"),
                    [this](const standin::HttpRequest& r) { return answer(r); });
    relay.http().on("POST", QStringLiteral("/printKitchenNotification"),
                    [this](const standin::HttpRequest& r) { return answer(r); });
    signIn();
  }

  // The queue deliveries the sends started end first (they pause on the fake clock).
  void TearDown() override {
    for (int i = 0; i < 4; ++i) {
      pumpEvents(std::chrono::milliseconds(20));
      zelmora::testing::awaitCallsBeforeFakeStep();
      clock.advanceMs(1000);
    }
    pumpEvents(std::chrono::milliseconds(20));
    AppStateFixture::TearDown();
  }

  void signIn() {
    store::Box& info = box(store::boxes::cloudInformationBox);
    runVoidTask(info.safePut(QStringLiteral("terminalToken"), store::Value("tt")));
    storeTerminalIdentity(QStringLiteral("T1"), kKitchenOrg, QStringLiteral("demo"));
    auto waiter = std::make_shared<sales::StaffMember>();
    waiter->id = QStringLiteral("w1");
    waiter->name = QStringLiteral("Анна Петрова");
    state->setAuthenticatedStaffMember(waiter);
    auto place = std::make_shared<sales::CookingPlace>();
    place->id = kKitchenPlace;
    place->name = QStringLiteral("Горячий цех");
    place->printChecks = true;
    state->setCookingPlaces({place});
    state->setDevices(devices);
    state->setKitchenErrorTeller([this](QString text) -> QCoro::Task<void> {
      told.push_back(text);
      co_return;
    });
  }

  // A fresh state object over the same store, as after a restart.
  void restartState() {
    for (int i = 0; i < 4; ++i) {
      pumpEvents(std::chrono::milliseconds(20));
      zelmora::testing::awaitCallsBeforeFakeStep();
      clock.advanceMs(1000);
    }
    state.reset();
    state = std::make_unique<AppStateModel>();
    AppStateModel::setInstance(state.get());
    signIn();
  }

  // A device of that type on a loopback port.
  static std::shared_ptr<sales::PrinterDevice> loopbackDevice(const char* type, const QString& name, quint16 port,
                                                              const QString& org = kKitchenOrg) {
    auto d = std::make_shared<sales::PrinterDevice>();
    d->type = QString::fromLatin1(type);
    d->name = name;
    d->ipAddress = QStringLiteral("127.0.0.1");
    d->port = port;
    d->organizationId = org;
    return d;
  }
  std::shared_ptr<sales::PrinterDevice> relayBoxDevice(const QString& org = kKitchenOrg) {
    return loopbackDevice("TRELLION", QStringLiteral("Trellion"), relay.port(), org);
  }
  // A receipt printer on the network that prints in CP866 and is bound to this terminal.
  static std::shared_ptr<sales::PrinterDevice> boundReceiptPrinter(const QString& name, quint16 port) {
    auto d = loopbackDevice("POS_PRINTER", name, port);
    d->deviceEncoding = QStringLiteral("CP866");
    d->bindedZelmoraTerminals = std::make_shared<Json>(Json::array({Json{{"terminalId", "T1"}}}));
    return d;
  }
  // A register on the relay box (neither network nor Bluetooth address).
  static std::shared_ptr<sales::PrinterDevice> registerDevice(const QString& serial, const QString& type = "ATOL") {
    auto d = std::make_shared<sales::PrinterDevice>();
    d->type = type;
    d->name = QStringLiteral("Касса ") + serial;
    d->macAddress = serial;
    d->organizationId = kKitchenOrg;
    d->cookingPlaces = {kKitchenPlace};
    return d;
  }
  void useDevices(std::vector<std::shared_ptr<sales::PrinterDevice>> list) {
    devices = std::move(list);
    state->setDevices(devices);
  }

  // Serving 1 sent with line a, servings 2 (line b) and 3 (line c) not yet, at that table.
  std::shared_ptr<sales::Check> threeServings(const QString& name, const QString& table) {
    auto c = makeKitchenCheck(name);
    c->tableName = table;
    c->servings = {serving(1, true), serving(2, false), serving(3, false)};
    auto first = kitchenLine(QStringLiteral("a"), 1, 1);
    first->sentToKitchen = true;
    c->productsOrdered = {first, kitchenLine(QStringLiteral("b"), 2, 2), kitchenLine(QStringLiteral("c"), 1, 3)};
    return c;
  }

  std::shared_ptr<sales::Check> makeKitchenCheck(const QString& name) {
    auto c = zelmora::testing::namedCheck(name, QStringLiteral("demo"), kKitchenOrg);
    c->openedById = QStringLiteral("w1");
    return c;
  }
  static std::shared_ptr<sales::Product> kitchenLine(const QString& id, double quantity = 1,
                                                     std::optional<qint64> serving = {}, qint64 person = 1) {
    auto p = std::make_shared<sales::Product>();
    p->id = id;
    p->name = QStringLiteral("Блюдо ") + id;
    p->realId = id;
    p->uniqueIdInCheck = QStringLiteral("u-") + id;
    p->cookingPlaces = {kKitchenPlace};
    p->setQuantity(sales::quantityNumber(quantity));
    if (serving) {
      p->servingNumber = sales::Number(*serving);
      p->tablePersonNumber = sales::Number(person);
    }
    return p;
  }
  static std::shared_ptr<sales::Serving> serving(qint64 number, bool sent, std::vector<qint64> persons = {1}) {
    auto s = std::make_shared<sales::Serving>();
    s->servingNumber = sales::Number(number);
    s->sentToKitchen = sent;
    for (qint64 p : persons) s->tablePersonsNumbers->push_back(sales::Number(p));
    return s;
  }

  // Runs a send; the fake clock moves 2 s at a time once the device before has
  // answered and the pause after it has begun (or after a while without an
  // answer and without a store write on its way: a silent box).
  template <typename T>
  std::optional<T> runOnClock(QCoro::Task<T> task) {
    auto st = std::make_shared<detail::TaskState<T>>();
    auto* driver = new QCoro::Task<void>(detail::drive<T>(std::move(task), st));
    int answeredBefore = answered;
    QDeadlineTimer overall(std::chrono::seconds(60));
    while (!st->done && !overall.hasExpired()) {
      QDeadlineTimer idle(std::chrono::milliseconds(300));
      // The while without an answer counts from the send's last store write (the check saved between
      // servings): the next device is called only once it has landed.
      QDeadlineTimer writing(std::chrono::seconds(30));
      while (!st->done && answered == answeredBefore && !idle.hasExpired()) {
        pumpEvents(std::chrono::milliseconds(2));
        if (storeWriteOnItsWay() && !writing.hasExpired()) idle.setRemainingTime(300);
      }
      if (st->done) break;
      if (answered != answeredBefore) {
        // The pause is a new timer on the fake clock.
        QDeadlineTimer pause(std::chrono::seconds(2));
        while (!st->done && clock.pendingTimers() <= timersAtAnswer && !pause.hasExpired())
          pumpEvents(std::chrono::milliseconds(2));
        if (st->done) break;
      }
      answeredBefore = answered;
      zelmora::testing::awaitCallsBeforeFakeStep();
      clock.advanceMs(2000);
    }
    if (!st->done) {
      ADD_FAILURE() << "the send did not finish";
      return std::nullopt;
    }
    delete driver;
    if (st->error) std::rethrow_exception(st->error);
    return std::move(st->result);
  }
  void send(const std::shared_ptr<sales::Check>& check) {
    std::unique_ptr<kitchen::KitchenSend> s = state->makeKitchenSend(check);
    runOnClock(wrap(s->sendToKitchen()));
  }
  static QCoro::Task<int> wrap(QCoro::Task<void> task) {
    co_await std::move(task);
    co_return 0;
  }

  // A safe write of the send's (its check, its queued operation, a serving's snapshot) not yet landed.
  bool storeWriteOnItsWay() const {
    for (const char* name : {store::boxes::dataBox, store::boxes::currentChecksBox, store::boxes::allLocalChecksBox,
                             store::boxes::pendingOperationsBox, store::boxes::longtermChecksBox}) {
      const store::Box* b = store->box(QString::fromLatin1(name));
      if (b && store::HiveWriteProtector::busyLockCount(*b) != 0) return true;
    }
    return false;
  }
  // A device answered: the send's pause comes next.
  void noteAnswer() {
    ++answered;
    timersAtAnswer = clock.pendingTimers();
  }

  std::vector<Received> receivedTo(const QString& path) const {
    std::vector<Received> out;
    for (const auto& r : received)
      if (r.path == path) out.push_back(r);
    return out;
  }
  static Json linesOf(const Received& r) { return Json::parse(r.body.at("productsOrdered").get<std::string>()); }

  standin::RelayBoxStandIn relay;
  std::vector<std::shared_ptr<sales::PrinterDevice>> devices;
  std::map<QString, RelayKitchenAnswer> script;  // by register serial; absent: printed
  std::vector<Received> received;
  std::vector<QString> told;
  int answered = 0;
  int timersAtAnswer = 0;

 private:
  standin::HttpAnswer answer(const standin::HttpRequest& r) {
    Received got;
    got.path = r.path;
    got.deviceType = r.query.queryItemValue(QStringLiteral("deviceType"));
    got.body = Json::parse(r.body.toStdString(), nullptr, false);
    got.atMs = clock.monotonicMs();
    received.push_back(got);
    noteAnswer();
    const QString serial = got.body.is_object() && got.body.value("serialNumber", Json()).is_string()
                               ? QString::fromStdString(got.body["serialNumber"].get<std::string>())
                               : QString();
    const auto it = script.find(serial);
    const RelayKitchenAnswer kind = it == script.end() ? RelayKitchenAnswer::printed : it->second;
    switch (kind) {
      case RelayKitchenAnswer::printed:
        return standin::jsonAnswer(Json{{"success", true}});
      case RelayKitchenAnswer::errorString:
        return standin::jsonAnswer(Json{{"success", false}, {"errorString", "Нет бумаги"}});
      case RelayKitchenAnswer::nullErrorString:
        return standin::jsonAnswer(Json{{"success", true}, {"errorString", nullptr}});
      case RelayKitchenAnswer::status500:
        return standin::jsonAnswer(Json{{"success", false}}, 500);
      case RelayKitchenAnswer::notJson:
        return standin::HttpAnswer::text("[1, 2]");
      case RelayKitchenAnswer::silence: {
        standin::HttpAnswer silent;
        silent.neverAnswer = true;
        return silent;
      }
    }
    return standin::jsonAnswer(Json{{"success", true}});
  }
};

}  // namespace zelmora::testing
