#pragma once
// The commands a fiscal register takes, with the names each road knows them
// by: the relay box's path, query, deadline and failure outcome, and the
// printing channel's method names.

#include <QString>

namespace zelmora::fiscal_registers {

enum class RegisterCommand {
  printFiscalCheck,
  printFiscalReturn,
  printFiscalCorrection,
  printPrecheck,
  printKitchenCheck,
  printKitchenNotification,
  openShift,
  closeShift,
  printDiscountReport,
  makeFiscalIncome,
  makeFiscalPayout,
  checkKmCode,
  doesPrinterHavePaperAndIsClosed,
  getCashInDrawer,
  printXReport,
  printFiscalTestCheck,
  connectRegistratorAndGetInformation,
  openDrawer,
  printKktParameters,
};
inline constexpr int registerCommandCount = 19;

// What a relay-box operation gives when the box cannot be reached at all.
enum class OnConnectionFailure {
  textA,   // "… Можно продолжить работу и допечатать чеки позже."
  textB,   // the plain "no connection" text
  textC,   // "… Проверьте бумагу перед повторной печатью отчета."
  none,    // no reply
  raised,  // the failure goes on to the issuer
};

// What the relay box sends in the body.
enum class RelayBody {
  payload,  // the issuer's JSON object as it is
  income,   // {"incomeAmount", "serialNumber"}
  payout,   // {"payoutAmount", "serialNumber"}
  kmCode,   // {"kmCode", "serialNumber"}
  empty,    // {}
  none,     // a GET
};

struct RelayOperation {
  const char* name;  // the repository's member, e.g. "printFiscalCheckUSB"
  const char* method;
  const char* path;
  bool deviceTypeInQuery;
  bool serialNumberInQuery;
  RelayBody body;
  int deadlineMs;
  OnConnectionFailure onConnectionFailure;
};

const RelayOperation& relayOperation(RegisterCommand command);

// The channel method for a register of `registerType`: the base name for
// "ATOL", the "Strikh" twin for "SHTRIKH" (the cash drawer and the
// registration parameters go under the ATOL name for every type); empty for
// any other type, which the channel does not serve.
QString channelMethod(RegisterCommand command, const QString& registerType);

// The relay box's connection-failure texts.
QString relayBoxFailureText(OnConnectionFailure mark);

}  // namespace zelmora::fiscal_registers
