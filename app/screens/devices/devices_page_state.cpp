/*
 * Searches for devices and repairs the addresses of bound ones, in coroutines that keep the state
 * alive while they wait. A full discovery first asks the relay boxes for registers and then scans
 * the network; a manual search and an auto-repair go straight to the scan. The scan runs its
 * phases one after another: a phase collects hosts, hands them to a check that may append to
 * foundDevices, and clears its own flag. The flags together make up busy, and the page hears of
 * changes through rebuild. An exception that reaches scanNetwork ends the scan there, with all the
 * flags cleared.
 */
#include "screens/devices/devices_page_state.h"

#include "services/bank/sber_demo.h"
#include "services/cloud/local_http.h"
#include "services/discovery/network_analyzer.h"
#include "services/discovery/printer_page.h"
#include "services/fiscal_registers/printing_channel.h"
#include "services/printing/pos_printer_connection.h"
#include "services/references/devices_repository.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"
#include "utils/loopback_only.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <algorithm>

namespace zelmora::ui {

namespace {

using sales::PrinterDevice;
using DevicePtr = DevicesPageState::DevicePtr;

// A missing key, a null and a value of another type all come back as absent.
std::optional<QString> textOf(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

// A value as text, the way a SHTRIKH box's values are taken: absent and null stay absent.
std::optional<QString> asText(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (it->is_string()) return QString::fromStdString(it->get<std::string>());
  // Other values are taken as their JSON text: the number 12 gives "12" and true gives "true".
  return QString::fromStdString(it->dump());
}

// Empty text counts as absent, so two devices with blank addresses are not taken for the same one.
bool nonEmpty(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// ESC @: what the printer connection sends first; nothing is printed.
const QByteArray escposInitialise("\x1b\x40", 2);

}  // namespace

// An unset variable, a text that is no whole number and a value outside 1 to 65535 all give 80: "
// 8080 " is trimmed and accepted, "0" and "70000" are not.
int DevicesPageState::printerPagePort() {
  bool ok = false;
  const int port = qEnvironmentVariable("ZELMORA_PRINTER_PAGE_PORT").trimmed().toInt(&ok);
  return ok && port > 0 && port <= 65535 ? port : 80;
}

// The state has to be owned by a shared_ptr, because its coroutines call shared_from_this, which
// throws without such an owner.
std::shared_ptr<DevicesPageState> DevicesPageState::create(AppStateModel& model) {
  return std::shared_ptr<DevicesPageState>(new DevicesPageState(model));
}

DevicesPageState::DevicesPageState(AppStateModel& model)
    : _model(model), _repository(std::make_unique<references::DevicesRepository>()) {}

DevicesPageState::~DevicesPageState() = default;

// One raised flag is enough. The page disables its buttons by this and its start methods refuse to
// run.
bool DevicesPageState::busy() const {
  return sberSearching || inpasSearching || pbfSearching || atolSearching || strikhSearching || printersSearching;
}

void DevicesPageState::rebuild() {
  // Does nothing once the page is gone, so the coroutines may call it freely after an await.
  if (mounted && onRebuild) onRebuild();
}

void DevicesPageState::setAllFlags(bool on) {
  sberSearching = inpasSearching = pbfSearching = atolSearching = strikhSearching = printersSearching = on;
}

// Leaves out a found device when a bound one has the same MAC or the same IP address. One match is
// enough, so a printer found without a MAC is still recognized by its address.
DevicesPageState::DeviceList DevicesPageState::getFilteredDevices() const {
  DeviceList out;
  const auto& bound = _model.devices();
  for (const DevicePtr& found : foundDevices) {
    const bool taken = std::any_of(bound.begin(), bound.end(), [&found](const DevicePtr& b) {
      return (nonEmpty(b->macAddress) && nonEmpty(found->macAddress) && *b->macAddress == *found->macAddress) ||
             (nonEmpty(b->ipAddress) && nonEmpty(found->ipAddress) && *b->ipAddress == *found->ipAddress);
    });
    // The order of finding is kept; the page compares the last entry with the device just bound.
    if (!taken) out.push_back(found);
  }
  return out;
}

// ---- The network search ----

QCoro::Task<void> DevicesPageState::scanNetwork() {
  // Keeps the object alive across the awaits, even when the page drops its pointer meanwhile.
  std::shared_ptr<DevicesPageState> self = shared_from_this();
  // Read once, so the whole run keeps to one mode even if manualMode changes while it waits.
  const bool automatic = !manualMode;
  if (mounted) {
    setAllFlags(true);
    for (auto* list : {&sberCandidates, &inpasCandidates, &pbfCandidates, &atolCandidates, &strikhCandidates,
                       &printerCandidates})
      list->clear();
    // Registers behind relay boxes come from their own scans, so their last results are carried
    // over into the new list. They stay the same objects, which lets the page keep their cards.
    DeviceList fresh = usbAtolDevices;
    fresh.insert(fresh.end(), usbStrikhDevices.begin(), usbStrikhDevices.end());
    if (automatic) {
      const QString prefix = _model.getCloudPrefix().value_or(QString());
      const QString organization = _model.getTerminalOrganization().value_or(QString());
      // Offered in automatic mode only; a null result adds nothing.
      if (DevicePtr demo = bank::SberDemo::discover(prefix, organization)) fresh.push_back(demo);
    }
    foundDevices = std::move(fresh);
    lastEarlyEnd.clear();
    rebuild();
  }
  // What the scan or one of its phases throws lands in the single handler below. The phases that
  // were still to come are then skipped.
  try {
    std::optional<QString> address;
    // A typed address is used as it is; a blank one, or automatic mode, takes the terminal's own
    // address to learn the subnet.
    if (!automatic && !addressText.trimmed().isEmpty()) {
      address = addressText.trimmed();
    } else {
      QCoro::Task<std::optional<QString>> ask = discovery::NetworkAnalyzer::getLocalIp();
      address = co_await ask;
    }
    // Without an address there is no subnet to scan. This is an ordinary end: the flags are
    // cleared and lastEarlyEnd stays empty.
    if (!address) {
      if (mounted) {
        setAllFlags(false);
        rebuild();
      }
      co_return;
    }
    // The subnet is what stands before the last dot: "a.b.c.7" gives "a.b.c". A text without a
    // dot, such as "printer", ends the scan.
    const qsizetype dot = address->lastIndexOf(u'.');
    if (dot < 0) throw ScanEndedEarly(QStringLiteral("the address ") + *address + QStringLiteral(" has no \".\""));
    const QString subnet = address->left(dot);

    if (!automatic) {
      bool ok = false;
      // An empty port or one like "9100.5" does not convert and ends the scan; "9100" passes.
      const int port = portText.toInt(&ok);
      if (!ok) throw ScanEndedEarly(QStringLiteral("the port \"") + portText + QStringLiteral("\" is not a whole number"));
      QString typed = addressText;
      typed.remove(u' ');
      // With an address typed that one host is asked, otherwise the subnet is searched at the
      // given port.
      discovery::NetworkAddressStream stream =
          !typed.isEmpty() ? discovery::NetworkAnalyzer::discoverOne(addressText, port, connector)
                           : discovery::NetworkAnalyzer::discover(subnet, port, connector);
      // Stays null when no type, or no protocol for a bank terminal, is chosen. The hosts are then
      // read from the stream but not kept, and no check runs on them.
      std::vector<ScanCandidate>* list = nullptr;
      if (deviceType == u"BANK_TERMINAL") {
        if (bankProtocol == u"sber") list = &sberCandidates;
        if (bankProtocol == u"inpas") list = &inpasCandidates;
        if (bankProtocol == u"pbf") list = &pbfCandidates;
      } else if (deviceType == u"ATOL") {
        list = &atolCandidates;
      } else if (deviceType == u"SHTRIKH") {
        list = &strikhCandidates;
      } else if (deviceType == u"POS_PRINTER") {
        list = &printerCandidates;
      }
      for (;;) {
        QCoro::Task<std::optional<discovery::NetworkAddress>> next = stream.next();
        const std::optional<discovery::NetworkAddress> host = co_await next;
        // An empty result marks the end of the stream, not a host that failed to answer; that case
        // is told by exists.
        if (!host) break;
        if (host->exists && list) list->push_back({host->ip, port});
      }
    }

    // Ties a protocol to the check, since runPhase passes on only an address and a port. Copies of
    // self and the protocol are held by the function, so they last as long as it does.
    auto bankTerminal = [self](QString protocol) {
      return [self, protocol](QString ip, int port) { return self->checkAndAddBankTerminal(protocol, ip, port); };
    };
    // The phases are awaited in turn and each lowers only its own flag, so busy stays true until
    // the printer phase is over. In manual mode just the list filled above has entries; the phases
    // with empty lists only clear their flags.
    QCoro::Task<void> sber = runPhase(&DevicesPageState::sberSearching, &DevicesPageState::sberCandidates, {sberPort},
                                      false, subnet, automatic, bankTerminal(QStringLiteral("sber")));
    co_await sber;
    QCoro::Task<void> inpas = runPhase(&DevicesPageState::inpasSearching, &DevicesPageState::inpasCandidates,
                                       {inpasPort}, true, subnet, automatic, bankTerminal(QStringLiteral("inpas")));
    co_await inpas;
    QCoro::Task<void> pbf = runPhase(&DevicesPageState::pbfSearching, &DevicesPageState::pbfCandidates,
                                     {pbfPorts[0], pbfPorts[1]}, true, subnet, automatic, bankTerminal(QStringLiteral("pbf")));
    co_await pbf;
    QCoro::Task<void> atol = runPhase(&DevicesPageState::atolSearching, &DevicesPageState::atolCandidates, {atolPort},
                                      false, subnet, automatic, [self](QString ip, int port) {
                                        return self->checkAndAddFiscalRegistrator(ip, port);
                                      });
    co_await atol;
    QCoro::Task<void> strikh = runPhase(&DevicesPageState::strikhSearching, &DevicesPageState::strikhCandidates,
                                        {strikhPort}, false, subnet, automatic, [self](QString ip, int port) {
                                          return self->checkAndAddFiscalRegistratorStrikh(ip, port);
                                        });
    co_await strikh;
    QCoro::Task<void> printers = runPhase(&DevicesPageState::printersSearching, &DevicesPageState::printerCandidates,
                                          {printerPorts[0], printerPorts[1]}, true, subnet, automatic,
                                          [self](QString ip, int port) { return self->checkAndAddPrinterDevice(ip, port); });
    co_await printers;
  } catch (const std::exception& e) {
    // Whatever stopped it, the page leaves its busy state.
    const QString why = QString::fromUtf8(e.what());
    debugLog(QStringLiteral("The device search ended early: ") + why);
    if (mounted) {
      // Stays readable until the next scan starts, which clears it.
      lastEarlyEnd = why;
      setAllFlags(false);
      rebuild();
    }
  }
}

// Member pointers let one function serve all the phases. In automatic mode it fills the list
// itself, in manual mode it works on what scanNetwork put there. The parameters are taken by value
// because a reference could dangle after the first suspension.
QCoro::Task<void> DevicesPageState::runPhase(bool DevicesPageState::*flag, std::vector<ScanCandidate> DevicesPageState::*list,
                                             std::vector<int> ports, bool uniqueHosts, QString subnet, bool automatic,
                                             std::function<QCoro::Task<void>(QString, int)> identify) {
  std::shared_ptr<DevicesPageState> self = shared_from_this();
  // Candidates are kept here too: a page that is gone keeps none.
  std::vector<ScanCandidate>& candidates = this->*list;
  if (automatic) {
    for (const int port : ports) {
      discovery::NetworkAddressStream stream = discovery::NetworkAnalyzer::discover(subnet, port, connector);
      for (;;) {
        QCoro::Task<std::optional<discovery::NetworkAddress>> next = stream.next();
        const std::optional<discovery::NetworkAddress> host = co_await next;
        if (!host) break;
        if (!host->exists) continue;
        // With uniqueHosts a host that answers on both ports of a phase is entered once, with the
        // port tried first. Without it the host would be checked and listed once per port.
        const bool known = uniqueHosts && std::any_of(candidates.begin(), candidates.end(),
                                                      [&host](const ScanCandidate& c) { return c.ip == host->ip; });
        if (!known) candidates.push_back({host->ip, port});
      }
    }
  }
  // The checks suspend, and the member list may change meanwhile. A copy keeps the loop valid.
  const std::vector<ScanCandidate> snapshot = candidates;
  for (const ScanCandidate& candidate : snapshot) {
    // The checks run one at a time, so devices appear in the order of their candidates.
    QCoro::Task<void> check = identify(candidate.ip, candidate.port);
    co_await check;
  }
  // A check that throws skips this step; the handler in scanNetwork then clears the flag with the
  // others.
  if (mounted) {
    this->*flag = false;
    rebuild();
  }
}

// Does not contact the terminal: a host that answered on the port is listed under the given
// protocol. It does not suspend and is a coroutine only to fit the signature that runPhase
// expects.
QCoro::Task<void> DevicesPageState::checkAndAddBankTerminal(QString protocol, QString ip, int port) {
  if (mounted) {
    auto device = std::make_shared<PrinterDevice>();
    device->type = QStringLiteral("BANK_TERMINAL");
    device->bankTerminalProtocol = protocol;
    device->ipAddress = ip;
    device->port = port;
    device->model = QStringLiteral("Банковский терминал");
    foundDevices.push_back(std::move(device));
    rebuild();
  }
  co_return;
}

// The two register checks differ only in the channel method and the device type; registerOnNetwork
// does the rest for both.
QCoro::Task<void> DevicesPageState::checkAndAddFiscalRegistrator(QString ip, int port) {
  QCoro::Task<void> run = registerOnNetwork(QStringLiteral("connectRegistratorAndGetInformation"), QStringLiteral("ATOL"), ip, port);
  co_await run;
}

QCoro::Task<void> DevicesPageState::checkAndAddFiscalRegistratorStrikh(QString ip, int port) {
  QCoro::Task<void> run =
      registerOnNetwork(QStringLiteral("connectRegistratorAndGetInformationStrikh"), QStringLiteral("SHTRIKH"), ip, port);
  co_await run;
}

// Asks the register through the printing channel. No answer, FAIL or a reported error skips this
// host quietly. A reply that cannot be read throws and so ends the whole scan. Otherwise one
// device is added, with the address and port that the register itself reported rather than the
// scanned ones.
QCoro::Task<void> DevicesPageState::registerOnNetwork(QString method, QString type, QString ip, int port) {
  std::shared_ptr<DevicesPageState> self = shared_from_this();
  std::optional<QString> answer;
  // Covers the call alone, so a failure here costs just this host. The throws further down lie
  // outside it and reach scanNetwork.
  try {
    const fiscal_registers::PrintingChannel channel(printingMessenger);
    engine::EncodableMap arguments;
    arguments.emplace_back(engine::EncodableValue("fiscalIp"), engine::EncodableValue(ip.toStdString()));
    arguments.emplace_back(engine::EncodableValue("fiscalPort"), engine::EncodableValue(int64_t(port)));
    QCoro::Task<std::optional<QString>> call = channel.call(method, std::move(arguments));
    answer = co_await call;
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("The register at ") + ip + u':' + QString::number(port) +
             QStringLiteral(" did not answer over the printing channel: ") + QString::fromUtf8(e.what()));
    co_return;
  }
  if (!answer || *answer == u"FAIL") co_return;
  const std::optional<Json> reply = tryParseJson(answer->toStdString());
  if (!reply || !reply->is_object()) throw ScanEndedEarly(QStringLiteral("a register's reply is not a JSON object"));
  // All values must be texts, and only errorString may be null: "port": "5" passes, "port": 5 ends
  // the scan.
  for (const auto& [key, value] : reply->items()) {
    if (!value.is_string() && !(key == "errorString" && value.is_null()))
      throw ScanEndedEarly(QStringLiteral("a register's reply holds a value that is not a text: ") + QString::fromStdString(key));
  }
  // A null errorString reads as absent and goes on. A text, even an empty one, counts as an error.
  if (textOf(*reply, "errorString")) co_return;
  const std::optional<QString> address = textOf(*reply, "ipAddress");
  // This local hides the member of the same name, which holds the port typed on the page.
  const std::optional<QString> portText = textOf(*reply, "port");
  if (!address || !portText) throw ScanEndedEarly(QStringLiteral("a register's reply lacks its address or port"));
  bool ok = false;
  const qint64 replyPort = portText->toLongLong(&ok);
  if (!ok) throw ScanEndedEarly(QStringLiteral("a register's port is not a whole number: ") + *portText);
  // The page may have closed during the call; nothing is added to the list from here on in that
  // case.
  if (!mounted) co_return;
  auto device = std::make_shared<PrinterDevice>();
  device->type = type;
  device->ipAddress = address;
  device->port = replyPort;
  device->model = textOf(*reply, "model");
  device->macAddress = textOf(*reply, "macAddress");
  device->inn = textOf(*reply, "inn");
  device->organizationName = textOf(*reply, "organizationName");
  // Wrapped as a JSON string holding the text as it came; it is not parsed.
  if (const auto taxation = textOf(*reply, "taxationTypes")) device->taxationTypes = std::make_shared<Json>(taxation->toStdString());
  device->address = textOf(*reply, "address");
  device->ofdName = textOf(*reply, "ofdName");
  foundDevices.push_back(std::move(device));
  rebuild();
}

QCoro::Task<void> DevicesPageState::checkAndAddPrinterDevice(QString ip, int port) {
  std::shared_ptr<DevicesPageState> self = shared_from_this();
  if (loopbackRefusal(ip)) co_return;  // never dialled beyond loopback while the setting keeps to it
  // A host is listed as a printer only if this connection succeeds. The page read afterwards just
  // adds the model and MAC.
  auto connection = std::make_shared<printing::PosPrinterConnection>();
  QCoro::Task<bool> connecting = connection->connectTo(ip, quint16(port));
  const bool connected = co_await connecting;
  if (!connected) co_return;
  QCoro::Task<bool> init = connection->writeAndFlush(escposInitialise);
  co_await init;

  discovery::PrinterPageInfo page;
  try {
    const QUrl url = cloud::local_http::deviceUrl(ip, printerPagePort(), QStringLiteral("/index1.html"));
    QCoro::Task<cloud::HttpResponse> get = cloud::local_http::get(url, printerPageDeadlineMs);
    const cloud::HttpResponse response = co_await get;
    // Another status leaves page at its defaults, the same as a failed request.
    if (response.statusCode == 200) page = discovery::readPrinterPage(response.body);
  } catch (const std::exception&) {
    // No page: the printer is still added, without model and MAC.
  }
  if (mounted) {
    auto device = std::make_shared<PrinterDevice>();
    device->type = QStringLiteral("POS_PRINTER");
    device->subType = QStringLiteral("POS_PRINTER");
    device->ipAddress = ip;
    device->port = port;
    device->model = page.model.isEmpty() ? QStringLiteral("Принтер (неизвестная модель)") : QStringLiteral("Принтер ") + page.model;
    // The MAC may be empty here. getFilteredDevices and autoFix pass over empty ones, so such a
    // printer is matched by its IP address alone.
    device->macAddress = page.macAddress;
    foundDevices.push_back(std::move(device));
    rebuild();
  }
  // Outside the mounted check, so the connection is closed even when the page went away in the
  // meantime.
  QCoro::Task<bool> closing = connection->close();
  const bool closed = co_await closing;
  if (!closed) debugLog(QStringLiteral("Printer discovery disconnect failed for ") + ip + QStringLiteral(": the connection did not close"));
}

// ---- Registers behind relay boxes ----

QCoro::Task<void> DevicesPageState::scanForUsbFiscals() {
  std::shared_ptr<DevicesPageState> self = shared_from_this();
  if (mounted) {
    atolSearching = true;
    // Emptied at the start, so registers of a box that no longer answers do not stay in the list.
    usbAtolDevices.clear();
    rebuild();
  }
  const auto boxes = _model.getDevicesOfType({QStringLiteral("TRELLION")});
  for (const DevicePtr& box : boxes) {
    QCoro::Task<std::optional<QString>> ask =
        references::DevicesRepository::connectRegistratorAndGetInformationUSB(QStringLiteral("ATOL"), box->port, box->ipAddress);
    const std::optional<QString> answer = co_await ask;
    if (!answer) continue;
    const std::optional<Json> reply = tryParseJson(answer->toStdString());
    // Not JSON, or registrars that are not objects of texts: that box is skipped.
    if (!reply || !reply->is_object()) continue;
    if (const auto error = reply->find("errorString"); error != reply->end() && !error->is_null()) continue;
    // Only the JSON value true will do. A missing key, 1 or the text "true" skips the box.
    if (const auto success = reply->find("success"); success == reply->end() || *success != Json(true)) continue;
    // Missing or null registrars count as an empty list, which adds nothing but is not an error.
    Json registrars = Json::array();
    if (const auto it = reply->find("registrars"); it != reply->end() && !it->is_null()) registrars = *it;
    if (!registrars.is_array()) continue;
    // Collected per box first: one unreadable registrar drops everything from its box, while the
    // devices of earlier boxes stay.
    DeviceList fromBox;
    bool readable = true;
    for (const Json& registrar : registrars) {
      if (!registrar.is_object()) {
        readable = false;
        break;
      }
      // These may be missing, null or text. A number, such as "inn": 77, makes the box unreadable.
      for (const char* key : {"model", "macAddress", "inn", "organizationName", "address", "ofdName"}) {
        const auto value = registrar.find(key);
        if (value != registrar.end() && !value->is_null() && !value->is_string()) readable = false;
      }
      if (!readable) break;
      // No IP address or port is set, so such a register can be matched to a bound one by its MAC
      // only.
      auto device = std::make_shared<PrinterDevice>();
      device->type = QStringLiteral("ATOL");
      device->model = textOf(registrar, "model");
      device->macAddress = textOf(registrar, "macAddress");
      device->inn = textOf(registrar, "inn");
      device->organizationName = textOf(registrar, "organizationName");
      if (const auto taxation = registrar.find("taxationTypes"); taxation != registrar.end() && !taxation->is_null())
        device->taxationTypes = std::make_shared<Json>(*taxation);
      device->address = textOf(registrar, "address");
      device->ofdName = textOf(registrar, "ofdName");
      fromBox.push_back(std::move(device));
    }
    if (!readable) {
      debugLog(QStringLiteral("ATOL discovery skipped a relay box whose registrars cannot be read"));
      continue;
    }
    if (mounted) {
      // Only the list kept for relay boxes grows here. The devices reach foundDevices when
      // scanNetwork next copies that list.
      usbAtolDevices.insert(usbAtolDevices.end(), fromBox.begin(), fromBox.end());
      rebuild();
    }
  }
  if (mounted) {
    atolSearching = false;
    rebuild();
  }
}

QCoro::Task<void> DevicesPageState::scanForUsbFiscalsStrikh() {
  std::shared_ptr<DevicesPageState> self = shared_from_this();
  if (mounted) {
    atolSearching = true;
    usbStrikhDevices.clear();
    rebuild();
  }
  // An exception ends this scan but not fullDiscovery: it is logged, the flag is cleared below and
  // the network scan still follows.
  try {
    const auto boxes = _model.getDevicesOfType({QStringLiteral("TRELLION")});
    for (const DevicePtr& box : boxes) {
      QCoro::Task<std::optional<QString>> ask = references::DevicesRepository::connectRegistratorAndGetInformationUSB(
          QStringLiteral("SHTRIKH"), box->port, box->ipAddress);
      const std::optional<QString> answer = co_await ask;
      if (!answer) continue;
      const std::optional<Json> reply = tryParseJson(answer->toStdString());
      if (!reply || !reply->is_object()) continue;
      if (const auto error = reply->find("errorString"); error != reply->end() && !error->is_null()) {
        debugLog(QStringLiteral("STRIKH discovery failed: ") + QString::fromStdString(error->is_string() ? error->get<std::string>() : error->dump()));
        continue;
      } else if (error != reply->end()) {
        const auto errors = reply->find("errors");
        debugLog(QStringLiteral("STRIKH discovery failed: ") + QString::fromStdString(errors != reply->end() ? errors->dump() : "null"));
      }
      const auto list = reply->find("registrars");
      DeviceList fromBox;
      if (list != reply->end() && list->is_array()) {
        for (const Json& registrar : *list) {
          // An entry that is not an object is skipped alone; the others of the same box still
          // count.
          if (!registrar.is_object()) continue;
          // The serial number is preferred and the MAC is the fallback; an entry with neither is
          // skipped. The result is stored as macAddress, so it is what bound devices are compared
          // with: serial number 123 is kept as "123" even if a MAC is there too.
          std::optional<QString> identifier = asText(registrar, "serialNumber");
          if (!nonEmpty(identifier)) identifier = asText(registrar, "macAddress");
          if (!nonEmpty(identifier)) continue;
          auto device = std::make_shared<PrinterDevice>();
          device->type = QStringLiteral("SHTRIKH");
          device->model = asText(registrar, "model");
          device->macAddress = identifier;
          device->inn = asText(registrar, "inn");
          device->organizationName = asText(registrar, "organizationName");
          // Ends up as a JSON string whatever came in: the array [1,2] is stored as the text
          // "[1,2]".
          if (const auto taxation = asText(registrar, "taxationTypes"))
            device->taxationTypes = std::make_shared<Json>(taxation->toStdString());
          device->address = asText(registrar, "address");
          device->ofdName = asText(registrar, "ofdName");
          fromBox.push_back(std::move(device));
        }
      }
      if (mounted && !fromBox.empty()) {
        usbStrikhDevices.insert(usbStrikhDevices.end(), fromBox.begin(), fromBox.end());
        rebuild();
      }
    }
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("STRIKH USB discovery failed: ") + QString::fromUtf8(e.what()));
  }
  if (mounted) {
    atolSearching = false;
    rebuild();
  }
}

// ---- Auto-repair ----

QCoro::Task<void> DevicesPageState::autoFix(DeviceList found) {
  std::shared_ptr<DevicesPageState> self = shared_from_this();
  // A copy of the pointers: the model may replace its list during a save, but these objects stay
  // alive and the loop stays valid.
  const DeviceList bound = _model.devices();
  const QString host = _model.getCloudApiUrl();
  for (const DevicePtr& f : found) {
    for (const DevicePtr& b : bound) {
      if (!nonEmpty(b->macAddress) || !nonEmpty(b->ipAddress) || !nonEmpty(f->macAddress)) continue;
      // The same MAC at another address means that the device has moved. With an equal address
      // there is nothing to save.
      if (*b->macAddress != *f->macAddress || b->ipAddress == f->ipAddress) continue;
      references::DeviceUpsertOptions options;
      options.newIpAddress = f->ipAddress;
      QCoro::Task<Json> save = _repository->upsertDeviceByTerminalToken(host, *b, options);
      const Json reply = co_await save;
      // Anything but an object counts as not saved. The bound device then keeps its old address
      // and the next pair is tried.
      if (!reply.is_object() || !mounted) continue;
      // Changed after the save, so a later find with the same MAC is compared with the new
      // address.
      b->ipAddress = f->ipAddress;
      // The Z is added so that the time is read as UTC.
      if (const auto updated = textOf(reply, "updatedDate")) b->bindedDateTime = DateTime::tryParse(*updated + u'Z');
      rebuild();
    }
  }
  // Runs once after all pairs, even if none was repaired, so the list ends up as the cloud has it.
  if (loadDevices && mounted) {
    QCoro::Task<void> reload = loadDevices();
    co_await reload;
  }
}

// ---- Flows ----

QCoro::Task<void> DevicesPageState::fullDiscovery() {
  std::shared_ptr<DevicesPageState> self = shared_from_this();
  // The order matters: scanNetwork copies the relay-box lists into foundDevices at its start, so
  // both of those scans have to be finished by then.
  QCoro::Task<void> atol = scanForUsbFiscals();
  co_await atol;
  QCoro::Task<void> strikh = scanForUsbFiscalsStrikh();
  co_await strikh;
  QCoro::Task<void> network = scanNetwork();  // the button is only offered in automatic mode
  co_await network;
}

QCoro::Task<void> DevicesPageState::manualSearch() {
  std::shared_ptr<DevicesPageState> self = shared_from_this();
  // Set before the scan, which reads it to decide on the typed address and port. It stays set
  // afterwards, so the page goes on showing the form.
  manualMode = true;
  QCoro::Task<void> network = scanNetwork();
  co_await network;
}

QCoro::Task<void> DevicesPageState::autoRepair() {
  std::shared_ptr<DevicesPageState> self = shared_from_this();
  // Scans in whichever mode the page is in, so in manual mode the repair covers just what the
  // typed search finds.
  QCoro::Task<void> network = scanNetwork();
  co_await network;
  // The repair works on this search's devices; a new search gets a new list.
  DeviceList found = foundDevices;
  // Has no captures on purpose: parameters are copied into the coroutine, while captures would be
  // gone with the lambda when this function returns, with the repair still running.
  auto repair = [](std::shared_ptr<DevicesPageState> state, DeviceList devices) -> QCoro::Task<void> {
    QCoro::Task<void> fix = state->autoFix(std::move(devices));
    co_await fix;
  };
  repair(self, std::move(found));  // not awaited: the button is free again at once
}

}  // namespace zelmora::ui
