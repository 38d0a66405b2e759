#pragma once
// The order sources' side of the cloud stand-in's control path, over HTTPS
// on loopback, trusting the stand-in's own certificate. Each request carries
// an id of its own, so a request sent again (a dropped link) changes nothing
// at the stand-in.

#include <nlohmann/json.hpp>

#include <QObject>
#include <QString>

#include <functional>
#include <string>

class QNetworkAccessManager;

namespace zelmora::standin {

class OrderSourcesClient final : public QObject {
 public:
  using Json = nlohmann::ordered_json;
  // The HTTP status and the decoded answer; status 0 when no answer came.
  using Done = std::function<void(int status, const Json& answer)>;

  // `host` is "127.0.0.1:PORT" (the mobile API); any other than a loopback address is refused.
  explicit OrderSourcesClient(QString host, QObject* parent = nullptr);
  bool hostAccepted() const { return _accepted; }

  void placeOrder(const Json& order, Done done);
  void cancelOrder(const std::string& orderTechnicalName, Done done);
  // Every order the cloud holds (its control path).
  void listOrders(Done done);
  // POST /order as a phone signed in with `staffToken` sends it: the body
  // carries its own `orderRequestId`, so a resend changes nothing.
  void updateOrder(const Json& body, const QByteArray& staffToken, Done done);

 private:
  void _post(const QString& path, Json body, Done done);
  void _send(const QString& method, const QString& path, const QByteArray& body, const QByteArray& authorization, Done done);

  QString _host;
  bool _accepted = false;
  QNetworkAccessManager* _network = nullptr;
};

}  // namespace zelmora::standin
