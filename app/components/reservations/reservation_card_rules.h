#pragma once
// What a reservation card shows, worked out from the record and what the card
// reads of the app at each repaint; no widgets, so tests read the texts
// directly. Times are written from the values given: the card hands in the
// venue's wall clock for the period and the device's local time for the last
// status change.

#include "records/sales_fwd.h"
#include "utils/date_time.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace zelmora::l10n {
class AppLocalizations;
}

namespace zelmora::ui::reservation_card {

// What the card knows of the app besides the record.
struct CardInputs {
  bool due = false;                               // AppStateModel::reservationIsDue
  bool hasTerminalToken = false;
  std::optional<QString> terminalOrganization;
  bool canEditAllOrganizations = false;           // terminalCanEditAvailabilityForAllOrganizations
};

// System orange when due; grey for "confirmed", "cancelled" and "no_show";
// orange for "draft"; the accent green otherwise.
QColor cardColour(const sales::Reservation& reservation, bool due);
// The frame's pending tint: a draft that is not due.
bool pendingFrame(const sales::Reservation& reservation, bool due);
// A draft or confirmed reservation of this terminal's venue (any venue without a terminal).
bool isManageable(const sales::Reservation& reservation, const CardInputs& inputs);
// Manageable, or a draft or confirmed one while the terminal may edit every venue.
bool isEditable(const sales::Reservation& reservation, const CardInputs& inputs);
// Cancel and no-show need the record's id; a card without one offers neither.
bool offersStatusButtons(const sales::Reservation& reservation, const CardInputs& inputs);

QString statusName(const l10n::AppLocalizations& t, const sales::Reservation& reservation);
// "№ 15 · Черновик · Пора посадить гостей".
QString subtitle(const l10n::AppLocalizations& t, const sales::Reservation& reservation, bool due);
// "05.03.24 · 19:00–21:00", the end with its date when on another day.
// `start` and `end` are wall-clock values (their fields are read as they are).
QString title(const DateTime& start, const std::optional<DateTime>& end);

enum class FactIcon { phone, guests, venue, check, prepayment, statusChange };
struct Fact {
  FactIcon icon;
  QString text;
  bool operator==(const Fact&) const = default;
};
// The facts row in its order. `statusChangedLocal`: the status-change time in
// the device's local time.
std::vector<Fact> facts(const l10n::AppLocalizations& t, const sales::Reservation& reservation,
                        const QString& currencySign, const std::optional<DateTime>& statusChangedLocal);

// The cancel question in the catalog's language, with the sentence about the
// prepayment when the reservation holds any prepayment record. Built from the
// catalog: the message translation leaves a sentence added to a translated
// template in Russian.
QString cancelQuestion(const l10n::AppLocalizations& t, const sales::Reservation& reservation);
// The Russian question of the no-show confirmation.
QString noShowQuestion();
// The Russian text shown for a refused or unanswered status change.
QString statusChangeFailure(const std::optional<QString>& answerError);
QString statusChangeFallback();

}  // namespace zelmora::ui::reservation_card
