// The order sources program: guests placing online orders in the cloud
// stand-in through its loopback control path.
//   standin_order_sources
//       places a few orders of every source, then a guest-app order every
//       ZELMORA_ORDER_SOURCES_INTERVAL_S seconds (default 120; 0: none)
//   standin_order_sources place <source> [tomorrow|later|undated] [hall|takeaway|delivery]
//       places one order and prints its technical name; sources: guestApp,
//       guestAppPaid, webPage, assistant, kiosk, marketplaceYE, marketplaceDC,
//       marketplaceYENative, marketplaceDCNative, thirdPartyApi
//   standin_order_sources cancel <orderTechnicalName>
//       the guest cancels that order
//   standin_order_sources courier <take|leave|deliver> <orderTechnicalName>
//       the demo courier's phone takes that delivery, leaves with it or marks it delivered
// The cloud is ZELMORA_ORDER_SOURCES_CLOUD (default 127.0.0.1:18443), a loopback address only.

#include "order_sources/order_sources.h"
#include "order_sources/order_sources_client.h"
#include "cloud/demo_venue.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUuid>

#include <cstdio>
#include <deque>
#include <functional>
#include <memory>

using zelmora::standin::OrderDetails;
using zelmora::standin::OrderSources;
using zelmora::standin::OrderSourcesClient;
using Json = OrderSources::Json;

namespace {

void printOrder(const char* what, const Json& order) {
  const std::string due = order.value("makeUntilDateTime", Json()).is_string()
                              ? order["makeUntilDateTime"].get<std::string>()
                              : std::string("no due time");
  std::printf("standin_order_sources: %s order %d (%s, %s), due %s: %s\n", what,
              order.value("orderNumber", 0), order.value("orderState", std::string()).c_str(),
              order.value("clientName", std::string()).c_str(), due.c_str(),
              order.value("orderTechnicalName", std::string()).c_str());
  std::fflush(stdout);
}

OrderDetails detailsFrom(const QStringList& words) {
  OrderDetails d;
  const QDateTime now = QDateTime::currentDateTime();
  for (const QString& w : words) {
    if (w == u"tomorrow") d.makeUntil = QDateTime(now.date().addDays(1), QTime(13, 0));
    if (w == u"later") d.makeUntil = QDateTime(now.date().addDays(3), QTime(18, 0));
    if (w == u"undated") d.undated = true;
    if (w == u"hall") d.takeaway = 0;
    if (w == u"takeaway") d.takeaway = 1;
    if (w == u"delivery") d.takeaway = 2;
  }
  return d;
}

// Places the orders one after the other; the first is retried while the
// cloud does not listen yet (the stand-ins start side by side).
class Placer {
 public:
  explicit Placer(OrderSourcesClient& client) : _client(client) {}
  void push(const char* what, Json order, std::function<void(const Json&)> then = {}) {
    _queue.push_back({what, std::move(order), std::move(then)});
    if (_queue.size() == 1) _next();
  }
  int failures = 0;

 private:
  struct Item {
    const char* what;
    Json order;
    std::function<void(const Json&)> then;
  };
  void _next() {
    if (_queue.empty()) return;
    _client.placeOrder(_queue.front().order, [this](int status, const Json& answer) {
      if (status == 0 && _waits++ < 120) {
        QTimer::singleShot(500, [this] { _next(); });
        return;
      }
      Item item = std::move(_queue.front());
      _queue.pop_front();
      if (status == 200 && answer.contains("order")) {
        printOrder(item.what, answer["order"]);
        if (item.then) item.then(answer["order"]);
      } else {
        ++failures;
        std::fprintf(stderr, "standin_order_sources: the cloud refused the %s order (status %d)\n", item.what, status);
      }
      _next();
    });
  }
  OrderSourcesClient& _client;
  std::deque<Item> _queue;
  int _waits = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  QString host = qEnvironmentVariable("ZELMORA_ORDER_SOURCES_CLOUD");
  if (host.isEmpty()) host = QStringLiteral("127.0.0.1:18443");
  OrderSourcesClient client(host);
  if (!client.hostAccepted()) {
    std::fprintf(stderr, "standin_order_sources: %s is not a loopback address with a port\n", qPrintable(host));
    return 2;
  }
  OrderSources sources({}, 0);  // the cloud numbers the orders

  if (!args.isEmpty() && args[0] == u"place") {
    const std::string name = args.value(1).toStdString();
    Json order = sources.byName(name, detailsFrom(args.mid(2)));
    if (order.is_null()) {
      std::fprintf(stderr, "standin_order_sources: no order source %s\n", name.c_str());
      return 2;
    }
    client.placeOrder(order, [](int status, const Json& answer) {
      if (status == 200 && answer.contains("order")) printOrder("placed", answer["order"]);
      else std::fprintf(stderr, "standin_order_sources: the cloud did not take the order (status %d)\n", status);
      QCoreApplication::exit(status == 200 ? 0 : 1);
    });
    return app.exec();
  }
  if (!args.isEmpty() && args[0] == u"cancel") {
    client.cancelOrder(args.value(1).toStdString(), [](int status, const Json& answer) {
      if (status == 200 && answer.contains("order")) printOrder("cancelled by the guest:", answer["order"]);
      else std::fprintf(stderr, "standin_order_sources: no such order (status %d)\n", status);
      QCoreApplication::exit(status == 200 ? 0 : 1);
    });
    return app.exec();
  }
  if (!args.isEmpty() && args[0] == u"courier") {
    const auto step = zelmora::standin::courierStepNamed(args.value(1).toStdString());
    const std::string name = args.value(2).toStdString();
    if (!step || name.empty()) {
      std::fprintf(stderr, "standin_order_sources: courier take|leave|deliver <orderTechnicalName>\n");
      return 2;
    }
    OrderSourcesClient* c = &client;
    client.listOrders([c, step, name](int status, const Json& answer) {
      const Json* order = nullptr;
      if (status == 200 && answer.value("orders", Json()).is_array())
        for (const Json& o : answer["orders"])
          if (o.value("orderTechnicalName", std::string()) == name) order = &o;
      if (!order) {
        std::fprintf(stderr, "standin_order_sources: no such order (status %d)\n", status);
        QCoreApplication::exit(1);
        return;
      }
      namespace demo = zelmora::standin::demo;
      const Json body = zelmora::standin::courierStepBody(*order, *step, demo::courier.id, demo::courier.name,
                                                          QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString());
      c->updateOrder(body, demo::courierStaffToken, [](int s, const Json& reply) {
        const bool taken = s == 200 && reply.value("statusCode", 0) == 200 && reply.contains("order");
        if (taken) printOrder("updated by the courier's phone:", reply["order"]);
        else std::fprintf(stderr, "standin_order_sources: the cloud did not take the courier's step (status %d)\n", s);
        QCoreApplication::exit(taken ? 0 : 1);
      });
    });
    return app.exec();
  }
  if (!args.isEmpty()) {
    std::fprintf(stderr, "usage: standin_order_sources [place <source> [tomorrow|later|undated] [hall|takeaway|delivery] "
                         "| cancel <orderTechnicalName> | courier take|leave|deliver <orderTechnicalName>]\n");
    return 2;
  }

  // The start: one order of each kind of peer, due today, tomorrow and later,
  // and one the guest cancels again.
  auto placer = std::make_unique<Placer>(client);
  const QDateTime now = QDateTime::currentDateTime();
  OrderDetails hall;
  hall.takeaway = 0;
  OrderDetails tomorrow;
  tomorrow.makeUntil = QDateTime(now.date().addDays(1), QTime(12, 30));
  OrderDetails later;
  later.makeUntil = QDateTime(now.date().addDays(3), QTime(19, 0));
  placer->push("guest-app (paid)", sources.guestApp(true));
  placer->push("web-page", sources.webPage(hall));
  placer->push("kiosk", sources.kiosk());
  placer->push("marketplace", sources.marketplace("YE", "marketplace"));
  placer->push("marketplace", sources.marketplace("DC", "native"));
  placer->push("assistant", sources.assistant(tomorrow));
  placer->push("third-party API", sources.thirdPartyApi(later));
  OrderSourcesClient* c = &client;
  placer->push("guest-app", sources.guestApp(false), [c](const Json& order) {
    c->cancelOrder(order.value("orderTechnicalName", std::string()), [](int status, const Json& answer) {
      if (status == 200 && answer.contains("order")) printOrder("cancelled by the guest:", answer["order"]);
    });
  });

  bool ok = false;
  const int intervalS = qEnvironmentVariableIntValue("ZELMORA_ORDER_SOURCES_INTERVAL_S", &ok);
  const int every = ok ? intervalS : 120;
  QTimer timer;
  if (every > 0) {
    std::printf("standin_order_sources: a guest-app order every %d s\n", every);
    std::fflush(stdout);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      static int n = 0;
      placer->push("guest-app", sources.guestApp(++n % 2 == 0));
    });
    timer.start(every * 1000);
  }
  return app.exec();
}
