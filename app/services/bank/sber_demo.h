#pragma once
// The Sber card terminal of the demo cloud, inside the app: a loopback TCP
// server per demo device that answers TTK2 frames as a real terminal does,
// charging nothing. What it answers depends on the amount (approval, decline,
// a long wait, a dropped link, an outage, no final answer, a refused
// reversal), so every outcome can be rehearsed. Its records live in
// cloudInformationBox under "sberDemo_<organization>_<device>_".
//
//   auto connecting = connectSberTerminal(device);       // the demo for the demo device
//   std::unique_ptr<QTcpSocket> socket = co_await std::move(connecting);

#include "records/sales_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace zelmora::bank {

class BankTerminalService;

// The demo device's address: a name under ".invalid", which never resolves
// and no real terminal can carry.
inline constexpr auto sberDemoHost = "sber-demo.zelmora.invalid";
inline constexpr auto sberDemoMacAddress = "ZM2-SBER-DEMO";
inline constexpr auto sberDemoCloudPrefix = "zm2";
inline constexpr auto sberDemoRestrictedText = "Test Sber is restricted to zm2";

class SberDemo final : public QObject {
  Q_OBJECT

 public:
  static SberDemo& shared();

  // The demo device on the demo cloud, else none.
  static std::shared_ptr<sales::PrinterDevice> discover(const QString& cloudPrefix, const QString& organizationId);
  // The device is the demo device of the demo cloud, and the signed-in
  // session is on the demo cloud too: a device record alone, which any
  // cloud's registry can carry, never opens a terminal that charges nothing.
  static bool enabled(const sales::PrinterDevice& device);
  // The device claims to be the demo device (its connections go to the demo, which may refuse them).
  static bool marked(const sales::PrinterDevice& device);
  static QString storePrefix(const sales::PrinterDevice& device);

  // The client end of a loopback connection to the device's demo server.
  // Fails with TerminalSocketError "Test Sber is restricted to zm2" for a device that is not enabled.
  QCoro::Task<std::unique_ptr<QTcpSocket>> connect(const sales::PrinterDevice& device);

  // The port of a prefix's server, when it runs (tests).
  std::optional<quint16> serverPort(const QString& prefix) const;

 private:
  struct Connection;
  SberDemo();
  ~SberDemo() override;

  void _serve(QTcpSocket* socket, const QString& prefix);
  void _onData(const std::shared_ptr<Connection>& connection);
  QCoro::Task<void> _serve_handle(std::shared_ptr<Connection> connection, QByteArray frame);
  QCoro::Task<void> _serve_close(std::shared_ptr<Connection> connection);
  QCoro::Task<void> _purchase(std::shared_ptr<Connection> connection, QString op, QString ern, quint32 id,
                              qint64 amount);
  QCoro::Task<void> _reversal(std::shared_ptr<Connection> connection, QString op, QString ern, quint32 id,
                              qint64 amount, QString rrn, QString tag17, QString tag5F65);
  QByteArray _response(const QString& operation, const QString& ern, std::optional<quint32> requestId,
                       std::optional<QString> error = std::nullopt, const Json* row = nullptr,
                       std::optional<QString> text = std::nullopt) const;
  QByteArray _frame(const QByteArray& tlvs) const;
  QCoro::Task<void> _save(QString prefix, Json record);
  std::optional<Json> _load(const QString& prefix, quint32 id) const;
  void _send(const std::shared_ptr<Connection>& connection, const QByteArray& frame);

  std::unique_ptr<BankTerminalService> _service;
  std::map<QString, QTcpServer*> _servers;  // per store prefix, for the life of the app
  std::map<const QTcpSocket*, std::shared_ptr<Connection>> _connections;
};

// Opens the connection of a direct Sber exchange: the demo for a marked
// device, else TCP to the device's address and port within `timeoutMs`.
// Fails with TerminalSocketError.
QCoro::Task<std::unique_ptr<QTcpSocket>> connectSberTerminal(const sales::PrinterDevice& device,
                                                             qint64 timeoutMs = 15000);

}  // namespace zelmora::bank
