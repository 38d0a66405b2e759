#pragma once
// The devices page's search, kept apart from its widgets: the sweep of the
// terminal's /24 on the port of each device kind, the identification of what
// answered (bank terminals by their port, registers through the printing
// channel, receipt printers by their ESC/POS port and their web page), the
// registers behind each relay box, and the repair of bound devices whose MAC
// address turned up at another address. The page reads the lists and flags
// and rebuilds when told; a search that outlives the page changes nothing.

#include "records/printer_device.h"
#include "utils/task_fwd.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora {
class AppStateModel;
}
namespace zelmora::engine {
class BinaryMessenger;
}
namespace zelmora::discovery {
class TcpConnector;
}
namespace zelmora::references {
class DevicesRepository;
}

namespace zelmora::ui {

struct ScanCandidate {
  QString ip;
  int port = 0;
  friend bool operator==(const ScanCandidate&, const ScanCandidate&) = default;
};

class DevicesPageState final : public std::enable_shared_from_this<DevicesPageState> {
 public:
  using DevicePtr = std::shared_ptr<sales::PrinterDevice>;
  using DeviceList = std::vector<DevicePtr>;

  // The ports of the automatic search and the printer page's.
  static constexpr int sberPort = 8888;
  static constexpr int inpasPort = 27015;
  static constexpr int pbfPorts[2] = {12346, 12348};
  static constexpr int atolPort = 5555;
  static constexpr int strikhPort = 7778;
  static constexpr int printerPorts[2] = {9100, 6001};
  static constexpr qint64 printerPageDeadlineMs = 5000;
  // The port of a printer's web page: 80, or ZELMORA_PRINTER_PAGE_PORT when set (stand-ins that
  // may not bind 80).
  static int printerPagePort();

  static std::shared_ptr<DevicesPageState> create(AppStateModel& model);
  ~DevicesPageState();

  // ---- What the page sets ----
  // The page is shown; cleared when it goes, after which nothing here changes.
  bool mounted = true;
  // Runs after each change the page shows (only while mounted).
  std::function<void()> onRebuild;
  // The refreshing list's reload of the bound devices.
  std::function<QCoro::Task<void>()> loadDevices;
  // Manual-search inputs.
  bool manualMode = false;
  std::optional<QString> deviceType;    // POS_PRINTER, ATOL, SHTRIKH, BANK_TERMINAL
  std::optional<QString> bankProtocol;  // sber, inpas, pbf
  QString addressText;
  QString portText;
  // Sockets of the sweeps and probes (real ones by default), the printing channel's messenger
  // (the engine's by default).
  std::shared_ptr<discovery::TcpConnector> connector;
  engine::BinaryMessenger* printingMessenger = nullptr;

  // ---- What the search gives ----
  bool sberSearching = false;
  bool inpasSearching = false;
  bool pbfSearching = false;
  bool atolSearching = false;  // also both relay searches
  bool strikhSearching = false;
  bool printersSearching = false;
  bool busy() const;

  std::vector<ScanCandidate> sberCandidates, inpasCandidates, pbfCandidates, atolCandidates, strikhCandidates,
      printerCandidates;
  DeviceList foundDevices;
  DeviceList usbAtolDevices;
  DeviceList usbStrikhDevices;
  // Why the last search ended early (empty after a whole one).
  QString lastEarlyEnd;

  // The found devices without those that a bound device has at the same MAC or IP address.
  DeviceList getFilteredDevices() const;

  // ---- The search ----
  QCoro::Task<void> scanNetwork();
  QCoro::Task<void> checkAndAddBankTerminal(QString protocol, QString ip, int port);
  // Raise ScanEndedEarly for a reply that ends the search.
  QCoro::Task<void> checkAndAddFiscalRegistrator(QString ip, int port);
  QCoro::Task<void> checkAndAddFiscalRegistratorStrikh(QString ip, int port);
  QCoro::Task<void> checkAndAddPrinterDevice(QString ip, int port);
  QCoro::Task<void> scanForUsbFiscals();
  QCoro::Task<void> scanForUsbFiscalsStrikh();
  // Repairs from `found` against the bound devices as they are now.
  QCoro::Task<void> autoFix(DeviceList found);

  // The three flows of the page's buttons.
  QCoro::Task<void> fullDiscovery();  // relay ATOL, relay SHTRIKH, automatic network search
  QCoro::Task<void> manualSearch();   // the network search in manual mode
  // The network search in the current mode, then the repair, which runs on without being awaited.
  QCoro::Task<void> autoRepair();

  AppStateModel& model() const { return _model; }

 private:
  explicit DevicesPageState(AppStateModel& model);
  void rebuild();
  void setAllFlags(bool on);
  QCoro::Task<void> registerOnNetwork(QString method, QString type, QString ip, int port);
  QCoro::Task<void> runPhase(bool DevicesPageState::*flag, std::vector<ScanCandidate> DevicesPageState::*list,
                             std::vector<int> ports, bool uniqueHosts, QString subnet, bool automatic,
                             std::function<QCoro::Task<void>(QString, int)> identify);

  AppStateModel& _model;
  std::unique_ptr<references::DevicesRepository> _repository;
};

// A reason the network search stops before its remaining phases.
class ScanEndedEarly : public std::runtime_error {
 public:
  explicit ScanEndedEarly(const QString& why) : std::runtime_error(why.toStdString()) {}
};

}  // namespace zelmora::ui
