// The relay box stand-in program: the box's local HTTP interface on loopback.
//   standin_relay_box   (on relayBoxPort, the port the demo venue's relay-box row gives,
//                        at ZELMORA_STANDIN_ADDRESS or 127.0.0.1)
// GET /standIn/registerJournal lists the fiscal documents its registers
// printed and the X and Z reports they ran; POST /standIn/receiptScript sets
// how the next receipt command ends (printed late, silence, a refusal).

#include "common/relay_box_port.h"
#include "common/stand_in_address.h"
#include "cloud/demo_venue.h"
#include "relay_box/register_endpoints.h"
#include "relay_box/reservation_endpoints.h"
#include "relay_box/relay_box_stand_in.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const quint16 port = zelmora::standin::relayBoxPort;
  zelmora::standin::RelayBoxStandIn box;
  if (!box.start(port, zelmora::standin::standInAddress())) {
    std::fprintf(stderr, "standin_relay_box: could not listen on %s:%u\n",
                 qPrintable(zelmora::standin::standInAddress().toString()), port);
    return 1;
  }
  // The demo venue's registers, one ATOL per business unit, printing every receipt, an
  // unbound SHTRIKH that the device search finds, and when the venue accepts its online
  // orders automatically the kitchen's ATOL.
  auto& registers = zelmora::standin::relayBoxRegisters(box);
  registers.add(QStringLiteral("00106512345678"), QStringLiteral("ATOL"));
  registers.add(QStringLiteral("00106512345679"), QStringLiteral("ATOL"));
  registers.add(QStringLiteral("0012345678901234"), QStringLiteral("SHTRIKH"));
  if (qEnvironmentVariable("ZELMORA_ACCEPT_ORDERS_AUTOMATICALLY") == u"1")
    registers.add(QStringLiteral("00106512345680"), QStringLiteral("ATOL"));
  registers.printsReceipts = true;
  zelmora::standin::holdDemoVenueReservations(box);
  std::printf("standin_relay_box: %s\n", box.baseUrl().toStdString().c_str());
  std::fflush(stdout);
  return app.exec();
}
