/*
 * Turns a reservation record into the colours, texts and permissions its card shows. Results are
 * worked out afresh from the arguments, with nothing stored between calls. The status string
 * steers most of them, a missing status being read as an empty one, and the due flag overrides or
 * extends what the status says. The permissions build on one another: the status buttons require a
 * manageable reservation, while the edit right also admits other venues.
 */
#include "components/reservations/reservation_card_rules.h"

#include "components/reservations/reservation_price_text.h"
#include "components/theme.h"
#include "l10n/app_localizations.h"
#include "records/reservation.h"

namespace zelmora::ui::reservation_card {

namespace {

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); }
// The year keeps its last two digits: 5 March 2024 becomes "05.03.24".
QString dateOf(const DateTime& t) { return twoDigits(t.day()) + u'.' + twoDigits(t.month()) + u'.' + twoDigits(t.year() % 100); }
QString timeOf(const DateTime& t) { return twoDigits(t.hour()) + u':' + twoDigits(t.minute()); }
bool sameDay(const DateTime& a, const DateTime& b) {
  return a.year() == b.year() && a.month() == b.month() && a.day() == b.day();
}
// A missing value and an empty one count alike, so neither leaves a blank row or a dangling
// separator in the texts.
bool hasText(const std::optional<QString>& v) { return v && !v->isEmpty(); }
QString statusOf(const sales::Reservation& r) { return r.status.value_or(QString()); }
bool awaitingGuests(const sales::Reservation& r) {
  const QString s = statusOf(r);
  return s == QLatin1String("draft") || s == QLatin1String("confirmed");
}

}  // namespace

// Due is tested first and beats the status, so a confirmed reservation turns from grey to orange.
// Seated, completed, unknown and missing statuses fall through to green.
QColor cardColour(const sales::Reservation& reservation, bool due) {
  if (due) return theme::orange;
  const QString s = statusOf(reservation);
  if (s == QLatin1String("confirmed") || s == QLatin1String("cancelled") || s == QLatin1String("no_show"))
    return theme::grey;
  if (s == QLatin1String("draft")) return theme::orange;
  return theme::green;
}

bool pendingFrame(const sales::Reservation& reservation, bool due) {
  return !due && statusOf(reservation) == QLatin1String("draft");
}

bool isManageable(const sales::Reservation& reservation, const CardInputs& inputs) {
  if (!awaitingGuests(reservation)) return false;
  // With a terminal token the venues must match; without one the status alone decides.
  return !inputs.hasTerminalToken || inputs.terminalOrganization == reservation.organizationId;
}

bool isEditable(const sales::Reservation& reservation, const CardInputs& inputs) {
  // The wider right lifts the venue condition only: a seated or completed reservation stays closed
  // to editing even with it.
  return isManageable(reservation, inputs) || (awaitingGuests(reservation) && inputs.canEditAllOrganizations);
}

bool offersStatusButtons(const sales::Reservation& reservation, const CardInputs& inputs) {
  // Built on isManageable() rather than isEditable(), so the right to edit all organizations does
  // not bring the buttons to another venue's card.
  return isManageable(reservation, inputs) && hasText(reservation.id);
}

// An unknown status ends at the same "not specified" text as a missing one. Only the seated status
// reads differently for an order and for a table.
QString statusName(const l10n::AppLocalizations& t, const sales::Reservation& reservation) {
  const QString s = statusOf(reservation);
  if (s == QLatin1String("draft")) return t.terminal39704f311a();      // "Черновик"
  if (s == QLatin1String("confirmed")) return t.terminale28b08112b();  // "Подтверждено"
  if (s == QLatin1String("seated"))
    return reservation.isOrder() ? t.terminal327e10ccb8()   // "Чек открыт"
                                 : t.terminal214b46bf83();  // "Гости за столом"
  if (s == QLatin1String("completed")) return t.terminal016bc923f7();  // "Завершено"
  if (s == QLatin1String("cancelled")) return t.terminal5ebee19fe9();  // "Отменено"
  if (s == QLatin1String("no_show")) return t.terminal104069beaf();    // "Гости не пришли"
  return t.terminalfa06d22ecf();                                       // "Статус не указан"
}

QString subtitle(const l10n::AppLocalizations& t, const sales::Reservation& reservation, bool due) {
  QString text = statusName(t, reservation);
  if (due) {
    const QString dueText = reservation.isOrder() ? t.terminala28726bd0f()   // "Пора открыть чек"
                                                  : t.terminalfafa432960();  // "Пора посадить гостей"
    // A draft keeps its name before the due text, while other statuses give way to it: confirmed,
    // due and numbered 15 reads "№ 15 · Пора посадить гостей" for a table. The number goes on
    // last, so it leads in both cases.
    text = statusOf(reservation) == QLatin1String("draft") ? text + u" · " + dueText : dueText;
  }
  if (hasText(reservation.reservationNumber)) text = u"№ " + *reservation.reservationNumber + u" · " + text;
  return text;
}

QString title(const DateTime& start, const std::optional<DateTime>& end) {
  QString text = dateOf(start) + u" · " + timeOf(start);
  // An end past midnight carries its own date: "05.03.24 · 23:00–06.03.24 01:00". Without an end
  // the text stops at the start time.
  if (end) text += u"–" + (sameDay(start, *end) ? timeOf(*end) : dateOf(*end) + u' ' + timeOf(*end));
  return text;
}

std::vector<Fact> facts(const l10n::AppLocalizations& t, const sales::Reservation& r, const QString& currencySign,
                        const std::optional<DateTime>& statusChangedLocal) {
  std::vector<Fact> out;
  if (hasText(r.guestPhone)) out.push_back({FactIcon::phone, *r.guestPhone});
  // An order has no guests row at all, whereas a table without a count gets a row saying that the
  // count is not given.
  if (!r.isOrder()) {
    out.push_back({FactIcon::guests, r.guestCount ? t.terminal295ea99d75(*r.guestCount)  // "Гостей: {0}"
                                                  : t.terminal6d365b2a56()});            // "Количество гостей не указано"
  }
  out.push_back({FactIcon::venue, hasText(r.organizationName) ? *r.organizationName
                                                              : t.terminalc9586244d3()});  // "Заведение не указано"
  if (r.hasLinkedCheck()) out.push_back({FactIcon::check, t.terminal77ed661fc3(r.checkHumanName.value_or(QString()))});  // "Чек № {0}"
  // The test is for presence, not size, so an available amount of 0 still gets its row. The label
  // speaks of a remainder once some of the prepayment has been applied. Cents become whole units
  // here: 12550 is handed on as 125.5.
  if (const auto available = r.availablePrepaymentCents()) {
    const QString label = r.appliedPrepaymentCents() <= 0 ? t.terminala41e81e221()   // "Внесена предоплата"
                                                          : t.terminaldcd5c5eb24();  // "Остаток предоплаты"
    out.push_back({FactIcon::prepayment,
                   label + u": " + reservation_price::moneyText(double(*available) / 100.0, currencySign)});
  }
  const bool staffKnown = hasText(r.statusChangedStaffName);
  // Either the staff name or the time is enough for the row, and each is added only when known: a
  // cancellation with a time alone reads "Отменено · 05.03.24, 19:30".
  if (staffKnown || statusChangedLocal) {
    const QString s = statusOf(r);
    QString text;
    if (s == QLatin1String("seated")) text = r.isOrder() ? t.terminal327e10ccb8()   // "Чек открыт"
                                                         : t.terminal93caa25c4c();  // "Посадка"
    else if (s == QLatin1String("cancelled")) text = t.terminal5ebee19fe9();       // "Отменено"
    else if (s == QLatin1String("completed")) text = t.terminal016bc923f7();       // "Завершено"
    else if (s == QLatin1String("confirmed")) text = t.terminale28b08112b();       // "Подтверждено"
    else text = t.terminalfd7f7e76fd();                                            // "Неявка"
    if (staffKnown) text += u": " + *r.statusChangedStaffName;
    if (statusChangedLocal) text += u" · " + dateOf(*statusChangedLocal) + u", " + timeOf(*statusChangedLocal);
    out.push_back({FactIcon::statusChange, text});
  }
  return out;
}

QString cancelQuestion(const l10n::AppLocalizations& t, const sales::Reservation& reservation) {
  // A missing list and an empty one both mean no prepayment, and the template's slot is then
  // filled with an empty string.
  const bool prepaid = reservation.prepayments && !reservation.prepayments->empty();
  // "Отменить бронирование? Оно будет перенесено в архив.{0}", " Предоплата сохранится. Вернуть её можно в подробностях бронирования."
  return t.terminald185331568(prepaid ? t.terminal6043a34344() : QString());
}

QString noShowQuestion() {
  return QStringLiteral("Отметить, что гости не пришли? Бронирование будет перенесено в архив.");
}

QString statusChangeFallback() {
  return QStringLiteral("Не удалось изменить статус бронирования. Попробуйте ещё раз.");
}

QString statusChangeFailure(const std::optional<QString>& answerError) {
  // The answer's own error text is shown unchanged; the fallback steps in when it is missing or
  // empty, so the message is not blank.
  return hasText(answerError) ? *answerError : statusChangeFallback();
}

}  // namespace zelmora::ui::reservation_card
