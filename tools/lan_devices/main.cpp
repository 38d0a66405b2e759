// A small park of LAN devices for the devices page, on the /24 of the
// terminal's own address (ZELMORA_LOCAL_IP, a loopback one; 127.0.0.1 when
// unset): .11 a Sber terminal, .12 an InPas terminal, .13 a PBF terminal
// answering on 12346 and 12348, .14 a receipt printer on 9100 whose page names
// its model and MAC, .15 one on 6001 without a page, .16 and .17 plain
// listeners on 5555 and 7778. Never anything beyond loopback.

#include "common/loopback_local_ip.h"
#include "lan_devices/lan_device_park.h"

#include <QCoreApplication>

#include <cstdio>

using namespace zelmora::standin;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  keepDiscoveryOnLoopback();
  const QString local = qEnvironmentVariable("ZELMORA_LOCAL_IP").trimmed();
  const QString subnet = local.left(local.lastIndexOf(u'.'));
  auto at = [&subnet](int n) { return QHostAddress(subnet + u'.' + QString::number(n)); };
  LanDevicePark park;
  struct Step {
    const char* what;
    bool ok;
  };
  const Step steps[] = {
      {"Sber terminal on .11:8888", park.addSber(at(11))},
      {"InPas terminal on .12:27015", park.addInPas(at(12))},
      {"PBF terminal on .13:12346", park.addPbf(at(13), 12346)},
      {"PBF terminal on .13:12348", park.addPbf(at(13), 12348)},
      {"printer on .14:9100", park.addPrinter(at(14), 9100, LanDevicePark::Page::modelAndMac, QStringLiteral("XP-80C"),
                                              QStringLiteral("00 1A 2B 3C 4D 5E"))},
      {"printer on .15:6001", park.addPrinter(at(15), 6001, LanDevicePark::Page::none)},
      {"listener on .16:5555", park.addListener(at(16), 5555)},
      {"listener on .17:7778", park.addListener(at(17), 7778)},
  };
  bool all = true;
  for (const Step& s : steps) {
    if (!s.ok) {
      std::fprintf(stderr, "standin_lan_devices: could not start the %s of %s\n", s.what, qPrintable(subnet));
      all = false;
    }
  }
  if (!all) return 1;
  std::printf("standin_lan_devices: the park on %s.11 to .17, printer pages on port %d\n", qPrintable(subnet),
              LanDevicePark::pagePort());
  std::fflush(stdout);
  return app.exec();
}
