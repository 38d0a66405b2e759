#pragma once
// What the editor's prepayment section shows of a reservation's prepayments,
// without a widget: the blocks, their state labels, method rows, refund rows
// and which action each offers. The section draws it.

#include "records/reservation.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmora::ui {

struct PrepaymentSectionInputs {
  std::shared_ptr<const sales::Reservation> reservation;  // none: no reservation yet
  bool prepaymentsOnly = false;
  bool terminalMatch = false;  // a terminal token and the form's organization is the terminal's
  bool canEdit = false;        // canEditReservation
  bool idle = true;            // neither saving nor seating
  bool pendingReservation = false;
  std::optional<QString> terminalId;  // this terminal's id
};

enum class PrepaymentStateLabel { paid, notFinished, awaitingReceipt };  // "Внесено", "Не завершено", "Ожидает чека"
enum class PrepaymentMainAction { none, continuePayment, printReceipt };  // "ПРОДОЛЖИТЬ", "НАПЕЧАТАТЬ ЧЕК"

struct PrepaymentMethodRow {
  QString technicalName;
  qint64 cents = 0;
  bool confirmed = false;
};

struct PrepaymentRefundRow {
  QString requestId;
  qint64 cents = 0;            // what it paid out when cancelled, else its amount
  bool awaitingReceipt = false;  // "ожидает чека", else "не завершён"
  bool button = false;           // on its own terminal: print its receipt or continue it
};

struct PrepaymentBlock {
  sales::ReservationPrepaymentPtr prepayment;
  PrepaymentStateLabel state = PrepaymentStateLabel::notFinished;
  std::vector<PrepaymentMethodRow> methods;
  std::optional<QString> fiscalNumber;
  PrepaymentMainAction mainAction = PrepaymentMainAction::none;
  bool continueHint = false;  // "Продолжите на терминале, где была начата предоплата."
  bool amountsLine = false;   // refunded / applied / remaining
  qint64 remainingCents = 0;
  std::vector<PrepaymentRefundRow> refunds;
  bool refundButton = false;  // "ВЕРНУТЬ ПРЕДОПЛАТУ"
  bool refundHint = false;    // "Возврат доступен на терминале, где была внесена предоплата."
};

struct PrepaymentSection {
  bool visible = false;
  bool mayAdd = false;
  bool addEnabled = false;
  bool actionsEnabled = false;  // every other button: while idle
  std::vector<PrepaymentBlock> blocks;
  bool summary = false;  // the three-line summary under "Внесено: …"
  qint64 receivedCents = 0;
  qint64 refundedCents = 0;
  qint64 appliedCents = 0;
  qint64 availableCents = 0;
};

PrepaymentSection prepaymentSection(const PrepaymentSectionInputs& in);

}  // namespace zelmora::ui
