/*
 * Answers what a register command is called and how it is sent from a single constant table,
 * indexed by the command's enum value. One half of a row describes the request to the relay box,
 * the other the method on the printing channel, where the register's type may still change the
 * name. The connection-failure texts are kept apart from the table and chosen by the mark that a
 * row carries.
 */
#include "services/fiscal_registers/register_commands.h"

#include <array>

namespace zelmora::fiscal_registers {

namespace {

using F = OnConnectionFailure;
using B = RelayBody;

// Rows are filled by position, so the order of fields here and in RelayOperation matters; the two
// neighbouring query flags could be swapped without a compile error. The first row reads: POST to
// /printFiscalCheck, device type in the query but no serial number, the payload as body, 25000 ms,
// then textA if the box cannot be reached. Names are spelled out because they do not follow from
// each other: the test check is /printTestCheck at the box but "printFiscalTestCheck" on the
// channel.
struct CommandNames {
  RelayOperation relay;
  const char* channelBase;
  // False in the last two rows, openDrawer and printKktParameters, whose base name then serves
  // every register type.
  bool hasStrikhTwin;
};

// In the order of RegisterCommand.
const std::array<CommandNames, registerCommandCount> commandTable{{
    {{"printFiscalCheckUSB", "POST", "/printFiscalCheck", true, false, B::payload, 25000, F::textA},
     "printFiscalCheck", true},
    {{"printFiscalReturnUSB", "POST", "/printFiscalReturn", true, false, B::payload, 25000, F::none},
     "printFiscalReturn", true},
    {{"printFiscalCorrectionUSB", "POST", "/printFiscalCorrection", true, false, B::payload, 25000, F::raised},
     "printFiscalCorrection", true},
    {{"printPrecheckUSB", "POST", "/printPrecheck", true, false, B::payload, 15000, F::textA}, "printPrecheck", true},
    {{"printKitchenCheckUSB", "POST", "/printKitchenCheck", true, false, B::payload, 10000, F::textA},
     "printKitchenCheck", true},
    {{"printKitchenNotificationUSB", "POST", "/printKitchenNotification", true, false, B::payload, 10000, F::textA},
     "printKitchenNotification", true},
    {{"openShiftUSB", "POST", "/openShift", true, false, B::payload, 16000, F::textB}, "openShift", true},
    {{"closeShiftUSB", "POST", "/closeShift", true, false, B::payload, 26000, F::textB}, "closeShift", true},
    {{"printDiscountReportUSB", "POST", "/printDiscountReport", true, false, B::payload, 30000, F::textC},
     "printDiscountReport", true},
    {{"makeFiscalIncomeUSB", "POST", "/makeFiscalIncome", true, false, B::income, 10000, F::textB},
     "makeFiscalIncome", true},
    {{"makeFiscalPayoutUSB", "POST", "/makeFiscalPayout", true, false, B::payout, 10000, F::textB},
     "makeFiscalPayout", true},
    {{"checkKmCodeUSB", "POST", "/checkKmCode", true, false, B::kmCode, 10000, F::none}, "checkKmCode", true},
    {{"checkIfFiscalPrinterHasPaperAndIsClosedUSB", "GET", "/doesPrinterHavePaperAndIsClosed", true, true, B::none,
      10000, F::none},
     "doesPrinterHavePaperAndIsClosed", true},
    {{"getCashInDrawerUSB", "GET", "/getCashInDrawer", true, true, B::none, 10000, F::none}, "getCashInDrawer", true},
    {{"printXReportUsb", "GET", "/printXReport", true, true, B::none, 10000, F::textB}, "printXReport", true},
    {{"printFiscalTestCheckUSB", "GET", "/printTestCheck", true, true, B::none, 10000, F::textB},
     "printFiscalTestCheck", true},
    {{"connectRegistratorAndGetInformationUSB", "GET", "/connectRegistratorAndGetInformation", true, false, B::none,
      20000, F::none},
     "connectRegistratorAndGetInformation", true},
    {{"openDrawerUSB", "POST", "/openDrawer", false, true, B::empty, 5000, F::textB}, "openDrawer", false},
    {{"printKktParametersUSB", "GET", "/printKktParameters", false, true, B::none, 10000, F::textB},
     "printKktParameters", false},
}};

// The index is not checked, so `command` must be a declared enumerator. A new command needs its
// row at the same place as in the enum and a higher `registerCommandCount`; a misplaced row still
// compiles and answers for another command.
const CommandNames& namesOf(RegisterCommand command) { return commandTable[static_cast<std::size_t>(command)]; }

}  // namespace

const RelayOperation& relayOperation(RegisterCommand command) { return namesOf(command).relay; }

// For closeShift, "ATOL" gives "closeShift" and "SHTRIKH" gives "closeShiftStrikh". The comparison
// is exact, so "Atol" gives an empty name, which sendRegisterCommand turns into no reply.
QString channelMethod(RegisterCommand command, const QString& registerType) {
  const CommandNames& names = namesOf(command);
  const QString base = QString::fromLatin1(names.channelBase);
  if (!names.hasStrikhTwin) return base;
  if (registerType == u"ATOL") return base;
  if (registerType == u"SHTRIKH") return base + QStringLiteral("Strikh");
  return {};
}

QString relayBoxFailureText(OnConnectionFailure mark) {
  const QString plain = QStringLiteral("Нет связи с Trellion. Проверьте, что он включен и подключен к сети.");
  switch (mark) {
    case OnConnectionFailure::textA:
      return plain + QStringLiteral(" Можно продолжить работу и допечатать чеки позже.");
    case OnConnectionFailure::textB:
      return plain;
    case OnConnectionFailure::textC:
      return plain + QStringLiteral(" Проверьте бумагу перед повторной печатью отчета.");
    // Neither mark has a text, so the result is empty. Naming them instead of using a default lets
    // the compiler warn when a new mark is not handled.
    case OnConnectionFailure::none:
    case OnConnectionFailure::raised:
      break;
  }
  return {};
}

}  // namespace zelmora::fiscal_registers
