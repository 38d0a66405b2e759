// The relay box's register commands: the receipts, shifts, reports, cash
// operations and checks of the registers attached to it, answered as
// {"success": true, ...} with the keys the terminal reads, or with an
// "errorString" the way the box reports a refusal.

#include "relay_box/register_endpoints.h"

#include <map>
#include <memory>

namespace zelmora::standin {

namespace {

using Json = RelayBoxRegisters::Json;

std::map<RelayBoxStandIn*, std::shared_ptr<RelayBoxRegisters>>& registerStores() {
  static std::map<RelayBoxStandIn*, std::shared_ptr<RelayBoxRegisters>> all;
  return all;
}

std::optional<QString> queryValue(const HttpRequest& r, const char* name) {
  const QString key = QString::fromLatin1(name);
  if (!r.query.hasQueryItem(key)) return std::nullopt;
  return r.query.queryItemValue(key, QUrl::FullyDecoded);
}

std::optional<QString> bodyText(const Json& body, const char* key) {
  if (!body.is_object() || !body.contains(key) || !body[key].is_string()) return std::nullopt;
  return QString::fromStdString(body[key].get<std::string>());
}

HttpAnswer refusal(const QString& text) {
  return jsonAnswer(Json{{"success", false}, {"errorString", text.toStdString()}});
}

HttpAnswer unknownRegister(const std::optional<QString>& serialNumber) {
  return refusal(QStringLiteral("Касса с заводским номером ") + serialNumber.value_or(QStringLiteral("(нет)")) +
                 QStringLiteral(" не подключена к Trellion."));
}

enum class Kind { fiscalDocument, print, income, payout, kmCode, paper, cash, drawer, information };

struct RegisterPath {
  const char* method;
  const char* path;
  Kind kind;
  bool serialInQuery;
  bool typed;  // the request names the register's type
};

const RegisterPath registerPaths[] = {
    {"POST", "/printFiscalCheck", Kind::fiscalDocument, false, true},
    {"POST", "/printFiscalReturn", Kind::fiscalDocument, false, true},
    {"POST", "/printFiscalCorrection", Kind::fiscalDocument, false, true},
    {"POST", "/printPrecheck", Kind::print, false, true},
    {"POST", "/printKitchenCheck", Kind::print, false, true},
    {"POST", "/printKitchenNotification", Kind::print, false, true},
    {"POST", "/openShift", Kind::fiscalDocument, false, true},
    {"POST", "/closeShift", Kind::fiscalDocument, false, true},
    {"POST", "/printDiscountReport", Kind::print, false, true},
    {"POST", "/makeFiscalIncome", Kind::income, false, true},
    {"POST", "/makeFiscalPayout", Kind::payout, false, true},
    {"POST", "/checkKmCode", Kind::kmCode, false, true},
    {"POST", "/openDrawer", Kind::drawer, true, false},
    {"GET", "/doesPrinterHavePaperAndIsClosed", Kind::paper, true, true},
    {"GET", "/getCashInDrawer", Kind::cash, true, true},
    {"GET", "/printXReport", Kind::print, true, true},
    {"GET", "/printKktParameters", Kind::print, true, false},
    {"GET", "/printTestCheck", Kind::fiscalDocument, true, true},
    {"GET", "/connectRegistratorAndGetInformation", Kind::information, false, true},
};

HttpAnswer answerCommand(RelayBoxRegisters& store, const RegisterPath& route, const HttpRequest& r) {
  RelayBoxRegisters::Command command;
  command.method = r.method;
  command.path = r.path;
  command.query = r.url.query(QUrl::FullyEncoded);
  command.deviceType = queryValue(r, "deviceType");
  if (r.method == "POST") {
    command.body = Json::parse(r.body.toStdString(), nullptr, false);
    if (!command.body.is_object()) return jsonAnswer(Json{{"error", "BAD_REQUEST"}}, 400);
  }
  command.serialNumber = route.serialInQuery ? queryValue(r, "serialNumber") : bodyText(command.body, "serialNumber");
  store.commands.push_back(command);
  const Json& body = command.body;

  if (route.kind == Kind::information) {
    for (const auto& reg : store.registers) {
      if (reg.type == command.deviceType) {
        return jsonAnswer(Json{{"success", true},
                               {"serialNumber", reg.serialNumber.toStdString()},
                               {"model", reg.type == u"ATOL" ? "ATOL 30F" : "ШТРИХ-М-01Ф"}});
      }
    }
    return refusal(QStringLiteral("Касса не найдена."));
  }

  RelayBoxRegisters::Register* reg =
      command.serialNumber && !command.serialNumber->isEmpty() ? store.find(*command.serialNumber) : nullptr;
  if (!reg || (route.typed && command.deviceType != reg->type)) return unknownRegister(command.serialNumber);

  auto amountOf = [&body](const char* key) -> std::optional<double> {
    if (!body.contains(key) || !body[key].is_number()) return std::nullopt;
    return body[key].get<double>();
  };
  switch (route.kind) {
    case Kind::fiscalDocument:
      return jsonAnswer(Json{{"success", true}, {"fiscalDocumentNumber", ++store.lastFiscalDocumentNumber}});
    case Kind::print:
      return jsonAnswer(Json{{"success", true}});
    case Kind::income: {
      const std::optional<double> amount = amountOf("incomeAmount");
      if (!amount || *amount <= 0) return refusal(QStringLiteral("Неверная сумма внесения."));
      reg->cash += *amount;
      return jsonAnswer(Json{{"success", true},
                             {"fiscalDocumentNumber", ++store.lastFiscalDocumentNumber},
                             {"cash", reg->cash}});
    }
    case Kind::payout: {
      const std::optional<double> amount = amountOf("payoutAmount");
      if (!amount || *amount <= 0) return refusal(QStringLiteral("Неверная сумма выплаты."));
      if (*amount > reg->cash) return refusal(QStringLiteral("Недостаточно наличных в денежном ящике."));
      reg->cash -= *amount;
      return jsonAnswer(Json{{"success", true},
                             {"fiscalDocumentNumber", ++store.lastFiscalDocumentNumber},
                             {"cash", reg->cash}});
    }
    case Kind::kmCode:
      return jsonAnswer(Json{{"success", true}, {"validationResult", store.validationResult}});
    case Kind::paper:
      return jsonAnswer(Json{{"success", reg->hasPaper && reg->coverClosed},
                             {"hasPaper", reg->hasPaper},
                             {"isClosed", reg->coverClosed}});
    case Kind::cash:
      return jsonAnswer(Json{{"success", true}, {"cash", reg->cash}});
    case Kind::drawer:
      return jsonAnswer(Json{{"success", true}});
    case Kind::information:
      break;
  }
  return jsonAnswer(Json{{"success", true}});
}

void installRegisterEndpoints(RelayBoxStandIn& box) {
  auto store = std::make_shared<RelayBoxRegisters>();
  registerStores()[&box] = store;
  for (const RegisterPath& route : registerPaths) {
    box.http().on(QByteArray(route.method), QString::fromLatin1(route.path),
                  [store, &route](const HttpRequest& r) { return answerCommand(*store, route, r); });
  }
}

const RelayBoxRegistration registersRegistration("registers", &installRegisterEndpoints);

}  // namespace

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

std::vector<RelayBoxRegisters::Command> RelayBoxRegisters::commandsTo(const QString& path) const {
  std::vector<Command> out;
  for (const auto& c : commands) {
    if (c.path == path) out.push_back(c);
  }
  return out;
}

RelayBoxRegisters& relayBoxRegisters(RelayBoxStandIn& box) {
  auto& stores = registerStores();
  auto it = stores.find(&box);
  if (it == stores.end()) it = stores.emplace(&box, std::make_shared<RelayBoxRegisters>()).first;
  return *it->second;
}

}  // namespace zelmora::standin
