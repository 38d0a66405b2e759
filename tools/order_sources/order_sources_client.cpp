/*
 * Sends placements, cancellations, updates and list requests as JSON and hands each outcome to a
 * callback. Placing and cancelling pass through _post, which adds the request id; listing and
 * updating call _send directly. _send builds the request and turns the reply into a status and a
 * JSON value, but only if the constructor accepted the host.
 */
#include "order_sources/order_sources_client.h"

#include "cloud/cloud_stand_in.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>
#include <QUuid>

#include <utility>

namespace zelmora::standin {

OrderSourcesClient::OrderSourcesClient(QString host, QObject* parent)
    : QObject(parent), _host(std::move(host)), _network(new QNetworkAccessManager(this)) {
  const QUrl url(QStringLiteral("https://") + _host);
  QHostAddress address;
  _accepted = url.isValid() && address.setAddress(url.host()) && address.isLoopback() && url.port() > 0;
}

void OrderSourcesClient::placeOrder(const Json& order, Done done) {
  _post(QStringLiteral("/standIn/placeOrder"), Json{{"order", order}}, std::move(done));
}

void OrderSourcesClient::cancelOrder(const std::string& orderTechnicalName, Done done) {
  _post(QStringLiteral("/standIn/cancelOrder"), Json{{"orderTechnicalName", orderTechnicalName}}, std::move(done));
}

void OrderSourcesClient::listOrders(Done done) { _send("GET", QStringLiteral("/standIn/orders"), {}, {}, std::move(done)); }

void OrderSourcesClient::updateOrder(const Json& body, const QByteArray& staffToken, Done done) {
  _send("POST", QStringLiteral("/order"), QByteArray::fromStdString(body.dump()), "Bearer " + staffToken, std::move(done));
}

void OrderSourcesClient::_post(const QString& path, Json body, Done done) {
  body["requestId"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
  _send("POST", path, QByteArray::fromStdString(body.dump()), {}, std::move(done));
}

void OrderSourcesClient::_send(const QString& method, const QString& path, const QByteArray& body,
                               const QByteArray& authorization, Done done) {
  // For a refused host the callback runs before this call returns, not later from the event loop.
  if (!_accepted) {
    if (done) done(0, Json());
    return;
  }
  QNetworkRequest request(QUrl(QStringLiteral("https://") + _host + path));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  if (!authorization.isEmpty()) request.setRawHeader("Authorization", authorization);
  // A stalled transfer is aborted after five seconds; finished still fires, and the absent status
  // attribute reads as 0.
  request.setTransferTimeout(5000);
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  // This replaces the default authorities for the request, so a certificate from a public
  // authority is not accepted here.
  tls.setCaCertificates(QSslCertificate::fromPath(CloudStandIn::certificatePath()));
  request.setSslConfiguration(tls);
  QNetworkReply* reply = method == u"GET" ? _network->get(request) : _network->post(request, body);
  connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)]() {
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Parsing without exceptions lets an empty or non-JSON body reach the callback as null, with
    // its real HTTP status.
    const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
    if (done) done(status, answer.is_discarded() ? Json() : answer);
  });
}

}  // namespace zelmora::standin
