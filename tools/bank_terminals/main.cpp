// The demo venue's bank terminals on loopback: Sber, InPas and PBF card
// terminals and the kiosk, on the ports the demo venue's device rows give, at
// ZELMORA_STANDIN_ADDRESS (a loopback address) or 127.0.0.1. On the control
// port, GET /standIn/operations lists the operations the Sber terminal ran
// (with the PBF transactions, the InPas requests and the kiosk's refund
// starts it took); POST /standIn/interimHeads makes the PBF terminal or the
// kiosk send interim heads before its answers.

#include "bank_terminals/bank_terminal_ports.h"
#include "bank_terminals/inpas_terminal_stand_in.h"
#include "bank_terminals/kiosk_stand_in.h"
#include "bank_terminals/pbf_terminal_stand_in.h"
#include "bank_terminals/sber_terminal_stand_in.h"
#include "common/stand_in_address.h"

#include <nlohmann/json.hpp>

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
  // The demo venue's InPas terminal answers with the id the registry holds for it.
  inPas.setTerminalId(QStringLiteral("10000001"));

  // What the terminals did, for a test or a person: GET /standIn/operations.
  using Json = nlohmann::ordered_json;
  HttpStandIn control;
  control.on("GET", QStringLiteral("/standIn/operations"), [&](const HttpRequest&) {
    Json sberOperations = Json::array();
    for (const auto& op : sber.operations())
      sberOperations.push_back(Json{{"requestId", op.requestId}, {"operation", op.operation.toStdString()},
                                    {"ern", op.ern.toStdString()}, {"amountKopecks", op.amountKopecks},
                                    {"approved", op.approved}, {"cancelled", op.cancelled},
                                    {"rrn", op.rrn.toStdString()}, {"authCode", op.authCode.toStdString()},
                                    {"originalRrn", op.originalRrn.toStdString()}});
    Json pbfTransactions = Json::array();
    for (const auto& request : pbf.transactions())
      pbfTransactions.push_back(Json::parse(request.body.toStdString(), nullptr, false));
    Json inPasRequests = Json::array();
    for (const auto& request : inPas.requests()) {
      Json fields = Json::object();
      for (const auto& [id, value] : request.fields) fields[std::to_string(id)] = QString::fromUtf8(value).toStdString();
      inPasRequests.push_back(fields);
    }
    Json kioskRefundStarts = Json::array();
    for (const auto& request : kiosk.refundStarts())
      kioskRefundStarts.push_back(Json::parse(request.body.toStdString(), nullptr, false));
    return jsonAnswer(Json{{"sber", sberOperations},
                           {"pbf", pbfTransactions},
                           {"inPas", inPasRequests},
                           {"kioskRefundStarts", kioskRefundStarts}});
  });
  // Interim heads (100 Continue, 102 Processing) before the answers of a PBF operation or of every kiosk answer:
  // {"device": "pbf", "operation": "sale", "codes": [100]} or {"device": "kiosk", "codes": [100, 102]}.
  control.on("POST", QStringLiteral("/standIn/interimHeads"), [&](const HttpRequest& r) {
    const Json body = Json::parse(r.body.toStdString(), nullptr, false);
    if (!body.is_object() || !body.contains("device") || !body["device"].is_string())
      return jsonAnswer(Json{{"error", "BAD_SCRIPT"}}, 400);
    const QList<int> codes = integersOf(body, "codes");
    const std::string device = body["device"].get<std::string>();
    if (device == "kiosk") {
      kiosk.setInterimHeads(codes);
    } else if (device == "pbf" && body.contains("operation") && body["operation"].is_string()) {
      PbfTerminalStandIn::Script script;
      script.interim = codes;
      pbf.setScript(QString::fromStdString(body["operation"].get<std::string>()), script);
    } else {
      return jsonAnswer(Json{{"error", "BAD_SCRIPT"}}, 400);
    }
    return jsonAnswer(Json{{"result", "success"}});
  });

  const QHostAddress address = standInAddress();
  const QByteArray host = address.toString().toLatin1();
  struct Listen {
    const char* name;
    bool ok;
    quint16 port;
  };
  const Listen all[] = {
      {"Sber terminal", sber.listen(address, sberTerminalPort) != 0, sberTerminalPort},
      {"InPas terminal", inPas.listen(address, inPasTerminalPort) != 0, inPasTerminalPort},
      {"PBF terminal", pbf.start(pbfTerminalPort, address) != 0, pbfTerminalPort},
      {"kiosk", kiosk.start(kioskPort, address) != 0, kioskPort},
      {"control port", control.start(bankControlPort, address) != 0, bankControlPort},
  };
  for (const Listen& l : all) {
    if (!l.ok) {
      std::fprintf(stderr, "standin_bank_terminals: cannot listen for the %s on %s:%u\n", l.name, host.constData(),
                   unsigned(l.port));
      return 1;
    }
  }
  std::printf("Sber terminal on %s:%u, InPas on %u, PBF on %u, kiosk on %u, control on %u\n", host.constData(),
              unsigned(sberTerminalPort), unsigned(inPasTerminalPort), unsigned(pbfTerminalPort), unsigned(kioskPort),
              unsigned(bankControlPort));
  std::fflush(stdout);
  return app.exec();
}
