// The demo venue's bank terminals on loopback: Sber, InPas and PBF card
// terminals and the kiosk, on the ports the demo venue's device rows give.

#include "bank_terminals/bank_terminal_ports.h"
#include "bank_terminals/inpas_terminal_stand_in.h"
#include "bank_terminals/kiosk_stand_in.h"
#include "bank_terminals/pbf_terminal_stand_in.h"
#include "bank_terminals/sber_terminal_stand_in.h"

#include <QCoreApplication>

#include <cstdio>

using namespace zelmora::standin;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  SberTerminalStandIn sber;
  InPasTerminalStandIn inPas;
  PbfTerminalStandIn pbf;
  KioskStandIn kiosk;
  // The demo terminal asks the customer for a moment, as a real one does.
  SberTerminalStandIn::Script sberPurchase;
  sberPurchase.interimMessages = 1;
  sber.setScript(QStringLiteral("PUR"), sberPurchase);
  InPasTerminalStandIn::Script inPasPurchase;
  inPasPurchase.interimMessages = 1;
  inPas.setScript(QStringLiteral("1"), inPasPurchase);

  struct Listen {
    const char* name;
    bool ok;
    quint16 port;
  };
  const Listen all[] = {
      {"Sber terminal", sber.listen(QHostAddress::LocalHost, sberTerminalPort) != 0, sberTerminalPort},
      {"InPas terminal", inPas.listen(QHostAddress::LocalHost, inPasTerminalPort) != 0, inPasTerminalPort},
      {"PBF terminal", pbf.start(pbfTerminalPort) != 0, pbfTerminalPort},
      {"kiosk", kiosk.start(kioskPort) != 0, kioskPort},
  };
  for (const Listen& l : all) {
    if (!l.ok) {
      std::fprintf(stderr, "standin_bank_terminals: cannot listen for the %s on 127.0.0.1:%u\n", l.name,
                   unsigned(l.port));
      return 1;
    }
  }
  std::printf("Sber terminal on 127.0.0.1:%u, InPas on 127.0.0.1:%u, PBF on 127.0.0.1:%u, kiosk on 127.0.0.1:%u\n",
              unsigned(sberTerminalPort), unsigned(inPasTerminalPort), unsigned(pbfTerminalPort), unsigned(kioskPort));
  std::fflush(stdout);
  return app.exec();
}
