#pragma once
// Register commands whose content and reading are the terminal's own: the
// paper and cover check, the marking-code check, cash deposits and
// withdrawals, the cash in the drawer, the cash drawer, and the two reports
// the shift screen prints over the printing channel.
//
// `fiscalization` is the caller's switch (as a rule the business unit's
// fiscalization setting): off, the register takes no part.

#include "services/fiscal_registers/register_router.h"

namespace zelmora::fiscal_registers {

// The answer when the register should take part but there is none.
inline constexpr const char* noRegisterText = "Фискальный регистратор для юр. лица не найден.";

// False only when the register says so; an unknown state counts as ready.
// A reply whose `success` is not a truth value fails the call.
QCoro::Task<bool> checkIfFiscalPrinterHasPaperAndIsClosed(RegisterRoute route,
                                                         std::shared_ptr<sales::PrinterDevice> device);

// The register's `validationResult`; 1 when no check applies, 0 when the
// check failed or gave no answer. A `validationResult` that is not an
// integer fails the call.
QCoro::Task<qint64> checkKmCode(RegisterRoute route, std::shared_ptr<sales::PrinterDevice> device, QString kmCode,
                                bool fiscalization);

// A cash deposit ("in") or withdrawal ("out"): the register's reply object,
// {"success": true} with the switch off, {"errorString": noRegisterText}
// with the switch on and no register, or none when nothing usable came back.
QCoro::Task<std::optional<Json>> executeFiscalTransaction(double amount, RegisterRoute route,
                                                          std::shared_ptr<sales::PrinterDevice> device,
                                                          bool fiscalization, QString direction);

// The cash the register holds; 0.0 with the switch off; none with the switch
// on and no register, and on every failure.
QCoro::Task<std::optional<double>> getCashInDrawer(RegisterRoute route, std::shared_ptr<sales::PrinterDevice> device,
                                                   bool fiscalization);

// Opens the cash drawer; the answers as for executeFiscalTransaction.
QCoro::Task<std::optional<Json>> openDrawer(RegisterRoute route, std::shared_ptr<sales::PrinterDevice> device,
                                            bool fiscalization);

// Channel road only (the relay form is printXReportUsb / printKktParametersUSB):
// the channel's reply as it came, none for another type or a failed call.
QCoro::Task<std::optional<QString>> printXReport(std::shared_ptr<sales::PrinterDevice> device,
                                                 const PrintingChannel* channel = nullptr);
QCoro::Task<std::optional<QString>> printKktParameters(std::shared_ptr<sales::PrinterDevice> device,
                                                       const PrintingChannel* channel = nullptr);

}  // namespace zelmora::fiscal_registers
