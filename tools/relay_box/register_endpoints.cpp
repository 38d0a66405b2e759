// The relay box's register commands: the receipts, shifts, reports, cash
// operations and checks of the registers attached to it, answered as
// {"success": true, ...} with the keys the terminal reads, or with an
// "errorString" the way the box reports a registerRefusal; a link dropped
// after the command when a test asks for it.

#include "relay_box/register_endpoints.h"

#include "common/stand_in_data.h"

#include <map>
#include <memory>

namespace zelmora::standin {

namespace {

using Json = RelayBoxRegisters::Json;

// Keeps an absent parameter (nullopt) apart from one that is present but empty. The value comes
// back with its percent escapes decoded.
std::optional<QString> registerQueryValue(const HttpRequest& r, const char* name) {
  const QString key = QString::fromLatin1(name);
  if (!r.query.hasQueryItem(key)) return std::nullopt;
  return r.query.queryItemValue(key, QUrl::FullyDecoded);
}

// Accepts a body that is not an object, such as the null body of a GET command, and gives nullopt
// for it, so callers need no check of their own.
std::optional<QString> registerBodyText(const Json& body, const char* key) {
  if (!body.is_object() || !body.contains(key) || !body[key].is_string()) return std::nullopt;
  return QString::fromStdString(body[key].get<std::string>());
}

HttpAnswer registerRefusal(const QString& text) {
  return jsonAnswer(Json{{"success", false}, {"errorString", text.toStdString()}});
}

// Also the answer when the serial number is known but the register's type differs from the one
// asked for.
HttpAnswer unknownRegisterAnswer(const std::optional<QString>& serialNumber) {
  return registerRefusal(QStringLiteral("Касса с заводским номером ") + serialNumber.value_or(QStringLiteral("(нет)")) +
                 QStringLiteral(" не подключена к Trellion."));
}

// Selects the branch of answerRegisterCommand. Paths with the same effect share a kind, and the
// branch compares the path where one of them does more.
enum class RegisterCommandKind { fiscalDocument, print, income, payout, kmCode, paper, cash, drawer, information };

// serialInQuery says whether the serial number is read from the query or from the JSON body. The
// type is taken from the query in both cases.
struct RegisterPath {
  const char* method;
  const char* path;
  RegisterCommandKind kind;
  bool serialInQuery;
  bool typed;  // the request names the register's type
};

// The installed handlers hold references to these rows, so the table has to live as long as the
// program. The information row names no single register and is answered before its serial number
// would matter.
const RegisterPath registerPaths[] = {
    {"POST", "/printFiscalCheck", RegisterCommandKind::fiscalDocument, false, true},
    {"POST", "/printFiscalReturn", RegisterCommandKind::fiscalDocument, false, true},
    {"POST", "/printFiscalCorrection", RegisterCommandKind::fiscalDocument, false, true},
    {"POST", "/printPrecheck", RegisterCommandKind::print, false, true},
    {"POST", "/printKitchenCheck", RegisterCommandKind::print, false, true},
    {"POST", "/printKitchenNotification", RegisterCommandKind::print, false, true},
    {"POST", "/openShift", RegisterCommandKind::fiscalDocument, false, true},
    {"POST", "/closeShift", RegisterCommandKind::fiscalDocument, false, true},
    {"POST", "/printDiscountReport", RegisterCommandKind::print, false, true},
    {"POST", "/makeFiscalIncome", RegisterCommandKind::income, false, true},
    {"POST", "/makeFiscalPayout", RegisterCommandKind::payout, false, true},
    {"POST", "/checkKmCode", RegisterCommandKind::kmCode, false, true},
    {"POST", "/openDrawer", RegisterCommandKind::drawer, true, false},
    {"GET", "/doesPrinterHavePaperAndIsClosed", RegisterCommandKind::paper, true, true},
    {"GET", "/getCashInDrawer", RegisterCommandKind::cash, true, true},
    {"GET", "/printXReport", RegisterCommandKind::print, true, true},
    {"GET", "/printKktParameters", RegisterCommandKind::print, true, false},
    {"GET", "/printTestCheck", RegisterCommandKind::fiscalDocument, true, true},
    {"GET", "/connectRegistratorAndGetInformation", RegisterCommandKind::information, false, true},
};

// A printed receipt's tenders in the register's shift figures and drawer.
void countReceiptInShift(RelayBoxRegisters::Register& reg, const RelayBoxRegisters::Command& command) {
  // A return subtracts, a sale adds, and a correction gives 0 and leaves the figures alone. A
  // return with 100 in cash lowers both the cash sales and the drawer by 100.
  const double sign = command.path == u"/printFiscalReturn" ? -1.0 : command.path == u"/printFiscalCheck" ? 1.0 : 0.0;
  const Json& body = command.body;
  if (sign == 0.0 || !body.contains("paymentMethods") || !body["paymentMethods"].is_object()) return;
  for (auto it = body["paymentMethods"].begin(); it != body["paymentMethods"].end(); ++it) {
    // A tender whose amount is not a number is skipped; the others still count.
    if (!it.value().is_number()) continue;
    const double amount = sign * it.value().get<double>();
    reg.shiftSales[QString::fromStdString(it.key())] += amount;
    // Only the "cash" tender moves the drawer. For 300 in cash and 200 under another key, both
    // enter shiftSales but the drawer rises by 300.
    if (it.key() == "cash") reg.cash += amount;
  }
}

// Takes the sales and drawer cash as they stand at the call, for both X and Z reports. journal()
// does not list these entries; it reads `reports`.
void recordShiftReport(RelayBoxRegisters& store, const QString& path, const RelayBoxRegisters::Register& reg) {
  store.shiftReports.push_back({path, reg.serialNumber, reg.shiftSales, reg.cash});
}

// ---- Fiscal receipts: journal and scripts ----
HttpAnswer answerFiscalReceipt(RelayBoxRegisters& store, const RelayBoxRegisters::Command& command,
                               RelayBoxRegisters::Register& reg) {
  // Each receipt uses up one queued script, in order. With an empty queue the default-constructed
  // script applies.
  RelayBoxRegisters::ReceiptScript script;
  if (!store.receiptScripts.empty()) {
    script = store.receiptScripts.front();
    store.receiptScripts.pop_front();
  }
  using Outcome = RelayBoxRegisters::ReceiptOutcome;
  // Printing and answering are separate: with printsAnyway a receipt is journalled and counted
  // although the caller gets an error, "FAIL" or silence.
  const bool prints = script.outcome == Outcome::printed || script.printsAnyway;
  Json receipt;
  if (prints) {
    RelayBoxRegisters::PrintedReceipt printed;
    printed.path = command.path;
    printed.checkTechnicalName = registerBodyText(command.body, "checkTechnicalName").value_or(QString());
    printed.serialNumber = reg.serialNumber;
    // Both counters advance even when the script sets its own values below. With the last number
    // at 10 and a scripted "500", the receipt is 500, the counter stands at 11 and the next
    // unscripted document is 12.
    printed.documentNumber = ++store.lastFiscalDocumentNumber;
    // Padded on the left to ten characters: 42 becomes "0000000042".
    printed.fiscalSign = QString::number(++store.lastFiscalSign).rightJustified(10, QLatin1Char('0'));
    // Text that does not parse as a number gives document number 0.
    if (script.documentNumber) printed.documentNumber = script.documentNumber->toLongLong();
    if (script.fiscalSign) printed.fiscalSign = *script.fiscalSign;
    printed.body = command.body;
    store.printedReceipts.push_back(printed);
    countReceiptInShift(reg, command);
    // The receipt also joins the list of all numbered documents, where shift and cash documents
    // stand too, so that list shows the overall order.
    store.fiscalDocuments.push_back({printed.path, printed.serialNumber, printed.documentNumber, printed.checkTechnicalName});
    // The document number is text here, whereas the documents numbered in answerRegisterCommand
    // return it as a JSON number.
    receipt = Json{{"documentNumber", QString::number(printed.documentNumber).toStdString()},
                   {"fiscalSign", printed.fiscalSign.toStdString()},
                   {"kktSerialNumber", reg.serialNumber.toStdString()},
                   {"fnSerialNumber", "9999078900012345"},
                   {"ofdInn", "7704211201"}};
  }
  HttpAnswer answer;
  switch (script.outcome) {
    case Outcome::printed:
      // `receipt` is always filled here, since this outcome implies printing. It is sent as JSON
      // text inside a string, so the reader has to parse it a second time.
      answer = jsonAnswer(Json{{"success", true},
                               {"fiscalDocumentNumber", receipt["documentNumber"]},
                               {"lastPrintedCheckJsonString", receipt.dump()}});
      break;
    case Outcome::errorString:
      answer = jsonAnswer(Json{{"success", false}, {"errorString", script.errorString.toStdString()}});
      break;
    case Outcome::fail:
      answer = HttpAnswer::text("FAIL");
      break;
    case Outcome::silence:
      // A receipt printed through printsAnyway is already in the journal at this point, although
      // the caller hears nothing.
      answer.neverAnswer = true;
      break;
  }
  answer.delayMs = script.delayMs;
  return answer;
}

// Parses the request, records it, finds the register, then acts by kind. A refusal is returned
// before any register state changes or a document number is used.
HttpAnswer answerRegisterCommand(RelayBoxRegisters& store, const RegisterPath& route, const HttpRequest& r) {
  RelayBoxRegisters::Command command;
  command.method = r.method;
  command.path = r.path;
  // Kept in encoded form, so a test can compare the escapes; the single values are decoded
  // separately.
  command.query = r.url.query(QUrl::FullyEncoded);
  command.deviceType = registerQueryValue(r, "deviceType");
  if (r.method == "POST") {
    command.body = Json::parse(r.body.toStdString(), nullptr, false);
    // Returned before the command is recorded, so a malformed body leaves no trace in `commands`.
    // This applies to /openDrawer as well, although its serial number is in the query.
    if (!command.body.is_object()) return jsonAnswer(Json{{"error", "BAD_REQUEST"}}, 400);
  }
  command.serialNumber = route.serialInQuery ? registerQueryValue(r, "serialNumber") : registerBodyText(command.body, "serialNumber");
  // Recorded before the register lookup, so commands that are then refused can still be found with
  // commandsTo.
  store.commands.push_back(command);
  const Json& body = command.body;
  // Numbers a document of `reg` that is not a journalled receipt.
  auto numbered = [&store, &command](const RelayBoxRegisters::Register& reg) {
    const qint64 number = ++store.lastFiscalDocumentNumber;
    store.fiscalDocuments.push_back(
        {command.path, reg.serialNumber, number, registerBodyText(command.body, "checkTechnicalName").value_or(QString())});
    return number;
  };

  // Has to come before the lookup below, which would refuse a request that carries no serial
  // number.
  if (route.kind == RegisterCommandKind::information) {
    // Every register of the asked type, as the box lists them; errors are queued answers.
    Json registrars = Json::array();
    for (const auto& reg : store.registers) {
      // Without a deviceType no register matches, and the reply is a success with an empty list.
      if (reg.type != command.deviceType) continue;
      const bool atol = reg.type == u"ATOL";
      Json entry{{"serialNumber", reg.serialNumber.toStdString()},
                 {"model", atol ? "ATOL 30F" : "ШТРИХ-М-01Ф"},
                 {"inn", atol ? "7700000001" : "7700000002"},
                 {"organizationName", atol ? "ООО «Демо»" : "ООО «Демо-Штрих»"},
                 {"taxationTypes", atol ? "OSN" : "USN"},
                 {"address", "Москва, ул. Примерная, 1"},
                 {"ofdName", "ОФД Демо"},
                 {"macAddress", reg.serialNumber.toStdString()}};
      // The register's own information overrides the defaults above. An entry "-inn" with null
      // removes the key inn, while "inn" with null keeps the key and sends null.
      for (const auto& [key, value] : reg.information.items()) {
        if (value.is_null() && key.front() == '-') {
          entry.erase(key.substr(1));
        } else {
          entry[key] = value;
        }
      }
      registrars.push_back(std::move(entry));
    }
    return jsonAnswer(Json{{"success", true}, {"errorString", nullptr}, {"registrars", registrars}});
  }

  RelayBoxRegisters::Register* reg =
      command.serialNumber && !command.serialNumber->isEmpty() ? store.find(*command.serialNumber) : nullptr;
  // An empty serial number counts as none. Untyped routes such as /openDrawer skip the type
  // comparison, so they work without a deviceType.
  if (!reg || (route.typed && command.deviceType != reg->type)) return unknownRegisterAnswer(command.serialNumber);

  // An amount sent as text counts as missing, and the cash commands then refuse it.
  auto amountOf = [&body](const char* key) -> std::optional<double> {
    if (!body.contains(key) || !body[key].is_number()) return std::nullopt;
    return body[key].get<double>();
  };
  switch (route.kind) {
    // Covers receipts, shifts and the test check. While printsReceipts is off, a receipt only gets
    // a document number: no script is used, no PrintedReceipt is kept and the shift figures do not
    // move.
    case RegisterCommandKind::fiscalDocument:
      // Returns are journalled and scripted like checks and corrections.
      if (store.printsReceipts && (command.path == u"/printFiscalCheck" || command.path == u"/printFiscalCorrection" ||
                                   command.path == u"/printFiscalReturn"))
        return answerFiscalReceipt(store, command, *reg);
      // Shift state: the register keeps one fiscal shift open at a time.
      if (command.path == u"/openShift") {
        reg->shiftOpen = true;
        // Only the sales start again from nothing; the cash in the drawer carries over from the
        // previous shift.
        reg->shiftSales.clear();
      }
      if (command.path == u"/closeShift") {
        // Closing leaves shiftSales in place, so the figures stay readable until the next
        // /openShift clears them.
        recordShiftReport(store, command.path, *reg);
        reg->shiftOpen = false;
      }
      {
        const qint64 number = numbered(*reg);
        // The Z report carries the number of the closing document, which is why the number is
        // drawn first.
        if (command.path == u"/closeShift") store.reports.push_back({QStringLiteral("Z"), reg->serialNumber, number});
        return jsonAnswer(Json{{"success", true}, {"fiscalDocumentNumber", number}});
      }
    case RegisterCommandKind::print:
      if (command.path == u"/printXReport") {
        recordShiftReport(store, command.path, *reg);
        // An X report is not a fiscal document: it uses no number, and the 0 makes journal() leave
        // the key out. The shift goes on with its figures unchanged.
        store.reports.push_back({QStringLiteral("X"), reg->serialNumber, 0});
      }
      return jsonAnswer(Json{{"success", true}});
    case RegisterCommandKind::income: {
      const std::optional<double> amount = amountOf("incomeAmount");
      if (!amount || *amount <= 0) return registerRefusal(QStringLiteral("Неверная сумма внесения."));
      // The reply gives the balance after the change: 500 in the drawer and an income of 200
      // answer 700.
      reg->cash += *amount;
      return jsonAnswer(Json{{"success", true},
                             {"fiscalDocumentNumber", numbered(*reg)},
                             {"cash", reg->cash}});
    }
    case RegisterCommandKind::payout: {
      const std::optional<double> amount = amountOf("payoutAmount");
      if (!amount || *amount <= 0) return registerRefusal(QStringLiteral("Неверная сумма выплаты."));
      // The whole balance may be paid out: with 500 in the drawer, 500 passes and leaves 0, while
      // 501 is refused.
      if (*amount > reg->cash) return registerRefusal(QStringLiteral("Недостаточно наличных в денежном ящике."));
      reg->cash -= *amount;
      return jsonAnswer(Json{{"success", true},
                             {"fiscalDocumentNumber", numbered(*reg)},
                             {"cash", reg->cash}});
    }
    case RegisterCommandKind::kmCode: {
      const std::optional<QString> kmCode = registerBodyText(body, "kmCode");
      // A result scripted for this very code wins. A missing or unlisted code falls back to the
      // store's general validationResult.
      const auto scripted = kmCode ? store.validationResultByCode.find(*kmCode) : store.validationResultByCode.end();
      const qint64 result = scripted != store.validationResultByCode.end() ? scripted->second : store.validationResult;
      return jsonAnswer(Json{{"success", true}, {"validationResult", result}});
    }
    case RegisterCommandKind::paper:
      // Success needs both paper and a closed cover; the two flags tell the caller which one
      // failed.
      return jsonAnswer(Json{{"success", reg->hasPaper && reg->coverClosed},
                             {"hasPaper", reg->hasPaper},
                             {"isClosed", reg->coverClosed}});
    case RegisterCommandKind::cash:
      return jsonAnswer(Json{{"success", true}, {"cash", reg->cash}});
    case RegisterCommandKind::drawer:
      return jsonAnswer(Json{{"success", true}});
    // Answered before the register lookup, so control does not get here; the case keeps the switch
    // complete.
    case RegisterCommandKind::information:
      break;
  }
  return jsonAnswer(Json{{"success", true}});
}

void installRegisterEndpoints(RelayBoxStandIn& box) {
  auto store = std::make_shared<RelayBoxRegisters>();
  standInDataSlot<RelayBoxRegisters>(box) = store;
  // `route` refers to an element of the static table, not to a loop copy, so the handler may keep
  // the reference after the loop ends.
  for (const RegisterPath& route : registerPaths) {
    box.http().on(QByteArray(route.method), QString::fromLatin1(route.path),
                  [store, &route](const HttpRequest& r) {
                    // The command takes full effect before the link can be dropped. A caller may
                    // thus lose the answer to a receipt that was printed and must find that out
                    // afterwards.
                    HttpAnswer answer = answerRegisterCommand(*store, route, r);
                    if (auto interim = store->interimHeads.find(r.path); interim != store->interimHeads.end()) {
                      answer.interim = interim->second;
                    }
                    auto drops = store->linkDropsAfterCommand.find(r.path);
                    // The counter is per path and falls by one with each drop: at 1, the next
                    // answer is cut off and the one after it goes through.
                    if (drops != store->linkDropsAfterCommand.end() && drops->second > 0) {
                      --drops->second;
                      // Lets the drop take the place of a scripted silence, so the two are not
                      // both set on one answer.
                      answer.neverAnswer = false;
                      answer.dropConnection = true;
                    }
                    return answer;
                  });
  }
  box.http().on("GET", QStringLiteral("/standIn/registerJournal"),
                [store](const HttpRequest&) { return jsonAnswer(store->journal()); });
  // Interim heads before every answer to a path, for a test of the program: {"path": "/printFiscalCheck",
  // "codes": [100, 102]}; no codes: none.
  box.http().on("POST", QStringLiteral("/standIn/interimHeads"), [store](const HttpRequest& r) {
    const Json body = Json::parse(r.body.toStdString(), nullptr, false);
    if (!body.is_object() || !body.contains("path") || !body["path"].is_string())
      return jsonAnswer(Json{{"error", "BAD_SCRIPT"}}, 400);
    // Replaces the list set earlier for this path. It stays in force for later answers, whereas a
    // receipt script is used once.
    store->interimHeads[QString::fromStdString(body["path"].get<std::string>())] = integersOf(body, "codes");
    return jsonAnswer(Json{{"result", "success"}});
  });
  // The next receipt command's outcome, for a test of the program: {"outcome": "printed", "errorString",
  // "fail" or "silence", "delayMs", "printsAnyway", "errorString" text}.
  box.http().on("POST", QStringLiteral("/standIn/receiptScript"), [store](const HttpRequest& r) {
    const Json body = Json::parse(r.body.toStdString(), nullptr, false);
    if (!body.is_object()) return jsonAnswer(Json{{"error", "BAD_SCRIPT"}}, 400);
    RelayBoxRegisters::ReceiptScript script;
    const std::string outcome = body.value("outcome", std::string("printed"));
    using Outcome = RelayBoxRegisters::ReceiptOutcome;
    // An unknown outcome counts as printed, as does a missing one.
    script.outcome = outcome == "errorString" ? Outcome::errorString
                     : outcome == "fail"      ? Outcome::fail
                     : outcome == "silence"   ? Outcome::silence
                                              : Outcome::printed;
    script.delayMs = body.value("delayMs", 0);
    script.printsAnyway = body.value("printsAnyway", false);
    script.errorString = QString::fromStdString(body.value("errorString", std::string()));
    // Scripts queue up behind those already waiting, and the reply gives the new length. A
    // scripted document number or fiscal sign cannot be set here, only in the store itself.
    store->receiptScripts.push_back(script);
    return jsonAnswer(Json{{"queued", store->receiptScripts.size()}});
  });
}

const RelayBoxRegistration registersRegistration("registers", &installRegisterEndpoints);

}  // namespace

// Serial numbers are not checked for duplicates. find returns the first match, so a second
// register with the same number would appear in the information list but receive no commands.
RelayBoxRegisters::Register& RelayBoxRegisters::add(const QString& serialNumber, const QString& type, double cash) {
  Register reg;
  reg.serialNumber = serialNumber;
  reg.type = type;
  reg.cash = cash;
  registers.push_back(reg);
  return registers.back();
}

RelayBoxRegisters::Register* RelayBoxRegisters::find(const QString& serialNumber) {
  for (auto& reg : registers) {
    if (reg.serialNumber == serialNumber) return &reg;
  }
  return nullptr;
}

// Returns copies in order of arrival, matched on the exact path without the query.
std::vector<RelayBoxRegisters::Command> RelayBoxRegisters::commandsTo(const QString& path) const {
  std::vector<Command> out;
  for (const auto& c : commands) {
    if (c.path == path) out.push_back(c);
  }
  return out;
}

// Can hold several entries for one check, such as a sale and its return, or a receipt printed
// again after a lost answer.
std::vector<RelayBoxRegisters::PrintedReceipt> RelayBoxRegisters::receiptsOf(const QString& checkTechnicalName) const {
  std::vector<PrintedReceipt> out;
  for (const auto& receipt : printedReceipts) {
    if (receipt.checkTechnicalName == checkTechnicalName) out.push_back(receipt);
  }
  return out;
}

RelayBoxRegisters::Json RelayBoxRegisters::journal() const {
  Json documents = Json::array();
  for (const auto& d : fiscalDocuments) {
    Json row{{"documentNumber", d.documentNumber}, {"path", d.path.toStdString()},
             {"serialNumber", d.serialNumber.toStdString()}};
    // Documents without a check, such as shift openings, leave the key out instead of sending an
    // empty name.
    if (!d.checkTechnicalName.isEmpty()) row["checkTechnicalName"] = d.checkTechnicalName.toStdString();
    documents.push_back(row);
  }
  Json receipts = Json::array();
  for (const auto& r : printedReceipts)
    receipts.push_back(Json{{"documentNumber", r.documentNumber}, {"path", r.path.toStdString()},
                            {"serialNumber", r.serialNumber.toStdString()},
                            {"checkTechnicalName", r.checkTechnicalName.toStdString()},
                            {"fiscalSign", r.fiscalSign.toStdString()}, {"body", r.body}});
  Json reportRows = Json::array();
  for (const auto& r : reports) {
    Json row{{"kind", r.kind.toStdString()}, {"serialNumber", r.serialNumber.toStdString()}};
    // 0 marks a report without a document of its own, as X reports are stored.
    if (r.documentNumber != 0) row["documentNumber"] = r.documentNumber;
    reportRows.push_back(row);
  }
  // The kitchen tickets the registers printed (their serving numbers), in order.
  Json kitchenTickets = Json::array();
  // Tickets are not stored separately but picked from the recorded commands; a missing
  // servingNumber is listed as null.
  for (const auto& c : commandsTo(QStringLiteral("/printKitchenCheck")))
    kitchenTickets.push_back(Json{{"serialNumber", c.serialNumber.value_or(QString()).toStdString()},
                                  {"deviceType", c.deviceType.value_or(QString()).toStdString()},
                                  {"servingNumber", c.body.is_object() ? c.body.value("servingNumber", Json()) : Json()}});
  return Json{{"fiscalDocuments", documents}, {"receipts", receipts}, {"reports", reportRows},
              {"kitchenTickets", kitchenTickets}};
}

RelayBoxRegisters& relayBoxRegisters(RelayBoxStandIn& box) {
  return standInData<RelayBoxRegisters>(box);
}

}  // namespace zelmora::standin
