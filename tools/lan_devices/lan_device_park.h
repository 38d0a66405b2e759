#pragma once
// Devices of a venue's network on loopback addresses (127.0.N.x), each on the
// port the device search probes: Sber (8888), InPas (27015) and PBF
// (12346/12348) bank terminals, receipt printers (9100, 6001) with or without
// a web page on port 80 (ZELMORA_PRINTER_PAGE_PORT when set), and plain
// listeners that take a connection and say nothing (a register's 5555 or
// 7778). Every add answers false when its port cannot be bound.

#include "bank_terminals/inpas_terminal_stand_in.h"
#include "bank_terminals/pbf_terminal_stand_in.h"
#include "bank_terminals/sber_terminal_stand_in.h"
#include "common/http_stand_in.h"
#include "printers/escpos_printer.h"

#include <QHostAddress>
#include <QTcpServer>

#include <memory>
#include <vector>

namespace zelmora::standin {

class LanDevicePark {
 public:
  // What a printer's web page shows.
  enum class Page {
    none,          // nothing listens on the page port
    modelAndMac,   // the model header and the MAC cell
    withoutThem,   // a page, but not the printer's tables
    notFound,      // 404
  };

  LanDevicePark();
  ~LanDevicePark();
  LanDevicePark(const LanDevicePark&) = delete;
  LanDevicePark& operator=(const LanDevicePark&) = delete;

  static int pagePort();  // 80, or ZELMORA_PRINTER_PAGE_PORT

  bool addSber(const QHostAddress& address, quint16 port = 8888);
  bool addInPas(const QHostAddress& address, quint16 port = 27015);
  bool addPbf(const QHostAddress& address, quint16 port = 12346);
  // A receipt printer; its page (model header "<model> Settings" and MAC cell) on the page port.
  bool addPrinter(const QHostAddress& address, quint16 port, Page page, const QString& model = QString(),
                  const QString& mac = QString());
  // Takes every connection and closes it at once.
  bool addListener(const QHostAddress& address, quint16 port);

  // The page a printer shows: the model header ("XP-80C Settings") and the MAC cell ("00 1A 2B …").
  static QByteArray printerPage(const QString& header, const QString& macCell);

  const std::vector<std::unique_ptr<EscPosPrinter>>& printers() const { return _printers; }
  const std::vector<std::unique_ptr<SberTerminalStandIn>>& sberTerminals() const { return _sber; }
  // Connections each plain listener took.
  int listenerConnections() const { return _listenerConnections; }

 private:
  std::vector<std::unique_ptr<SberTerminalStandIn>> _sber;
  std::vector<std::unique_ptr<InPasTerminalStandIn>> _inPas;
  std::vector<std::unique_ptr<PbfTerminalStandIn>> _pbf;
  std::vector<std::unique_ptr<EscPosPrinter>> _printers;
  std::vector<std::unique_ptr<HttpStandIn>> _pages;
  std::vector<std::unique_ptr<QTcpServer>> _listeners;
  int _listenerConnections = 0;
};

}  // namespace zelmora::standin
