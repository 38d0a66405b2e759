#include "lan_devices/lan_device_park.h"

#include <QTcpSocket>

namespace zelmora::standin {

LanDevicePark::LanDevicePark() = default;
LanDevicePark::~LanDevicePark() = default;

int LanDevicePark::pagePort() {
  bool ok = false;
  const int port = qEnvironmentVariable("ZELMORA_PRINTER_PAGE_PORT").trimmed().toInt(&ok);
  // Unset, non-numeric and out-of-range settings all fall back: "8080" gives 8080, while "",
  // "abc", "0" and "70000" give 80.
  return ok && port > 0 && port <= 65535 ? port : 80;
}

bool LanDevicePark::addSber(const QHostAddress& address, quint16 port) {
  auto terminal = std::make_unique<SberTerminalStandIn>();
  if (!terminal->listen(address, port)) return false;
  _sber.push_back(std::move(terminal));
  return true;
}

bool LanDevicePark::addInPas(const QHostAddress& address, quint16 port) {
  auto terminal = std::make_unique<InPasTerminalStandIn>();
  if (!terminal->listen(address, port)) return false;
  _inPas.push_back(std::move(terminal));
  return true;
}

bool LanDevicePark::addPbf(const QHostAddress& address, quint16 port) {
  auto terminal = std::make_unique<PbfTerminalStandIn>();
  // This start takes the port before the address, the reverse of the listen calls above.
  if (!terminal->start(port, address)) return false;
  _pbf.push_back(std::move(terminal));
  return true;
}

// Both texts are escaped so that characters such as < or & cannot break the tables. The
// two-argument arg fills both places in one pass, so a "%2" inside the header stays as it is.
QByteArray LanDevicePark::printerPage(const QString& header, const QString& macCell) {
  return QStringLiteral(
             "<!DOCTYPE html><html><head><title>Printer</title></head><body>"
             "<div class=\"menu\"><h3>Menu</h3></div>"
             "<table class=\"maintable\" width=\"100%\">"
             "<tr><td class=\"header\"><h3>%1</h3></td></tr>"
             "<tr><td><table class=\"subsection\"><tr><td>IP</td><td>—</td></tr>"
             "<tr><td>MAC Address</td><td>%2</td></tr></table></td></tr>"
             "</table></body></html>")
      .arg(header.toHtmlEscaped(), macCell.toHtmlEscaped())
      .toUtf8();
}

bool LanDevicePark::addPrinter(const QHostAddress& address, quint16 port, Page page, const QString& model,
                               const QString& mac) {
  auto printer = std::make_unique<EscPosPrinter>();
  if (!printer->listen(address, port)) return false;
  // The printer is kept from here on, so it goes on running even when the page port cannot be
  // bound and the call answers false.
  _printers.push_back(std::move(printer));
  if (page == Page::none) return true;
  auto site = std::make_unique<HttpStandIn>();
  QByteArray html;
  int status = 200;
  switch (page) {
    case Page::modelAndMac:
      html = printerPage(model + QStringLiteral(" Settings"), mac);
      break;
    case Page::withoutThem:
      html = "<html><body><p>Welcome</p><table><tr><td>nothing here</td></tr></table></body></html>";
      break;
    case Page::notFound:
      html = "<html><body>404</body></html>";
      status = 404;
      break;
    // Already returned above; the case only completes the switch.
    case Page::none:
      break;
  }
  HttpAnswer answer;
  answer.status = status;
  answer.body = html;
  answer.headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/html; charset=utf-8")}};
  site->on("GET", QStringLiteral("/index1.html"), answer);
  // All pages use the same port, so printers with a page need different addresses.
  if (!site->start(quint16(pagePort()), address)) return false;
  _pages.push_back(std::move(site));
  return true;
}

bool LanDevicePark::addListener(const QHostAddress& address, quint16 port) {
  auto server = std::make_unique<QTcpServer>();
  if (!server->listen(address, port)) return false;
  QTcpServer* raw = server.get();
  // The server is also the context object, so the handler goes away with it. One signal may stand
  // for several waiting connections, hence the loop until none is left.
  QObject::connect(raw, &QTcpServer::newConnection, raw, [this, raw] {
    while (QTcpSocket* socket = raw->nextPendingConnection()) {
      ++_listenerConnections;
      socket->disconnectFromHost();
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
  _listeners.push_back(std::move(server));
  return true;
}

}  // namespace zelmora::standin
