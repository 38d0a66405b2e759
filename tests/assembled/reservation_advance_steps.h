#pragma once
// The steps of a reservation's advance that a cashier takes by touch: the due
// reservation's editor from its mark on the plan, its prepayment section's
// buttons, the advance's sheet until it closes, and what the peers (the relay
// box's reservation book and operations, the register, the bank) tell.

#include "assembled/assembled_terminal.h"

#include "components/checks_list/checks_list_with_refresher.h"
#include "components/reservations/reservation_list_item.h"
#include "records/check.h"
#include "screens/orders/guest_table_widget.h"
#include "screens/reservation_add/reservation_add_page.h"
#include "screens/reservation_add/reservation_prepayments_section.h"
#include "screens/reservations/reservations_list.h"
#include "screens/reservations/reservations_page.h"
#include "screens/settings/settings_item.h"
#include "screens/settings/settings_page.h"
#include "state/app_state_model.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QWheelEvent>

namespace zelmora::testing {

class ReservationAdvanceSteps : public TouchTerminal {
 protected:
  inline static const QString kReservation = QStringLiteral("demo-res-due");
  static qint64 cents(double amount) { return qRound64(amount * 100); }

  Json relayBox(const QString& path) const {
    return _standIns->relayBoxJson(path);
  }
  // The relay box's record of the due reservation, as its book keeps it.
  Json bookedReservation() const {
    const Json page = relayBox(QStringLiteral("/reservationsSync?cloudPrefix=demo&organizationId=demo-org-1"));
    for (const Json& r : page.value("reservations", Json::array()))
      if (r.value("_id", std::string()) == kReservation.toStdString()) return r;
    return Json();
  }
  int operationsOfType(const char* type) const {
    int n = 0;
    for (const Json& op : relayBox(QStringLiteral("/operation/log")).value("received", Json::array()))
      if (op.value("type", std::string()) == type) ++n;
    return n;
  }
  std::vector<Json> receiptsAt(const char* path) const {
    std::vector<Json> out;
    for (const Json& r : _standIns->registerJournal().value("receipts", Json::array()))
      if (r.value("path", std::string()) == path) out.push_back(r);
    return out;
  }
  std::vector<Json> sberOperations(const char* operation) const {
    std::vector<Json> out;
    for (const Json& op : _standIns->bankOperations().value("sber", Json::array()))
      if (op.value("operation", std::string()) == operation && op.value("approved", false)) out.push_back(op);
    return out;
  }

  ui::ReservationAddPage* editor() const {
    return qobject_cast<ui::ReservationAddPage*>(_finger->byName(QStringLiteral("reservationAddPage")));
  }
  // The visible texts of the editor's prepayment section.
  QString sectionText() const {
    ui::ReservationAddPage* page = editor();
    if (!page || !page->prepaymentsSection()) return QString();
    QStringList texts;
    for (auto* label : page->prepaymentsSection()->findChildren<QLabel*>())
      if (label->isVisible()) texts << label->text();
    return texts.join(u'|');
  }
  bool sectionShows(const QString& russian) const {
    const QString shown = sectionText();
    for (const QString& text : tr(russian))
      if (shown.contains(text)) return true;
    return false;
  }

  // Turns the scroll area under `target` by the wheel, a notch at a time, until the control stands in its view.
  bool wheelIntoView(const std::function<QWidget*()>& target) {
    for (int notch = 0; notch < 40; ++notch) {
      QWidget* w = target();
      if (!w) return false;
      QScrollArea* scroll = nullptr;
      for (QWidget* p = w->parentWidget(); p && !scroll; p = p->parentWidget()) scroll = qobject_cast<QScrollArea*>(p);
      if (!scroll) return _finger->seen(w);
      const QRect seen = scroll->viewport()->rect().adjusted(0, 20, 0, -20);
      const QRect at(w->mapTo(scroll->viewport(), QPoint()), w->size());
      if (seen.contains(at) && _finger->seen(w)) return true;
      const QPoint middle = seen.center();
      const int delta = at.top() < seen.top() ? 120 : -120;
      QWheelEvent wheel(middle, scroll->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, delta), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(scroll->viewport(), &wheel);
      pumpEvents(std::chrono::milliseconds(120));
    }
    return false;
  }
  // Taps the section's control of that name once it is enabled and in view.
  bool tapInSection(const QString& name, int seconds = 30) {
    const auto control = [&]() -> QWidget* {
      ui::ReservationAddPage* page = editor();
      if (!page || !page->prepaymentsSection()) return nullptr;
      for (auto* w : page->prepaymentsSection()->findChildren<QWidget*>(name))
        if (w->isVisible() && w->isEnabled()) return w;
      return nullptr;
    };
    if (!waitFor([&] { return control() != nullptr; }, seconds)) return false;
    pumpEvents(_still);
    if (!wheelIntoView(control)) return false;
    return tapFound(control);  // once: the section's controls charge or move money
  }

  // The due reservation's mark on table 1 of the plan, tapped until its editor shows the record.
  bool openEditorFromPlan() {
    if (!waitFor([&] {
          auto* tile = qobject_cast<ui::GuestTableWidget*>(_finger->byName(QStringLiteral("guestTable_demo-table-1")));
          return tile && tile->facts().mark.has_value();
        }, 60))
      return false;
    pumpEvents(std::chrono::milliseconds(500));
    if (!waitFor([&] {
          if (editor()) return true;
          auto* tile = qobject_cast<ui::GuestTableWidget*>(_finger->byName(QStringLiteral("guestTable_demo-table-1")));
          if (tile) _finger->tapAt(tile->mapTo(tile->window(), tile->markRect().center().toPoint()));
          pumpEvents(std::chrono::milliseconds(700));
          return editor() != nullptr;
        }, 30))
      return false;
    return waitFor([&] { return editor() && editor()->editorState().reservation != nullptr; }, 30);
  }
  // The reservations tab's card of the due reservation, expanded.
  ui::ReservationListItem* dueCard() const {
    auto* page = qobject_cast<ui::ReservationsPage*>(_finger->byName(QStringLiteral("reservationsArchivePage")));
    if (!page) page = qobject_cast<ui::ReservationsPage*>(_finger->byName(QStringLiteral("reservationsPage")));
    return page ? page->list()->card(kReservation) : nullptr;
  }
  QWidget* inDueCard(const char* name) const {
    ui::ReservationListItem* card = dueCard();
    if (!card) return nullptr;
    for (auto* w : card->findChildren<QWidget*>(QString::fromLatin1(name)))
      if (w->isVisible()) return w;
    return nullptr;
  }
  bool openDueCard() {
    if (!tapTab(QStringLiteral("Брони"))) return false;
    return expandDueCard();
  }
  // A finished reservation is in the archive of the settings.
  bool openDueCardInArchive() {
    if (!openFromSettings(QStringLiteral("АРХИВ БРОНЕЙ"), QStringLiteral("reservationsArchivePage"))) return false;
    return expandDueCard();
  }
  bool expandDueCard() {
    if (!waitFor([&] { return dueCard() != nullptr; }, 60)) return false;
    pumpEvents(std::chrono::milliseconds(800));
    // A tap the list's layout took is made again (it opens, never shuts: the card stays shut meanwhile).
    return tapUntil([&]() -> QWidget* {
      if (!inDueCard("stockDocumentToggle")) return nullptr;
      wheelIntoView([&] { return inDueCard("stockDocumentToggle"); });
      return inDueCard("stockDocumentToggle");
    }, [&] { return inDueCard("reservationEditorButton") != nullptr; }, 30);
  }

  // The technical name of the reservation's check that is not deleted, empty while there is none.
  QString liveCheckName() const {
    AppStateModel* model = AppStateModel::instance();
    if (!model) return QString();
    for (const auto& check : model->getLocalChecks())
      if (check && check->reservationId == kReservation && !check->deleted.value_or(false)) return check->checkTechnicalName;
    return QString();
  }
  // From the due card: the seat sheet, then the reserved table; the till's check editor opens.
  bool seatAtReservedTable() {
    if (!openDueCard()) return false;
    if (!tapFound([&] { return inDueCard("reservationSeatButton"); })) return false;
    if (!waitForText(tr(QStringLiteral("Посадка гостей")), 20)) return false;
    const QString atTable = language() == u"en" ? QStringLiteral("At table ") : QStringLiteral("На стол ");
    const auto reservedTable = [&] { return _finger->find([&](QWidget* w) { return Finger::textOf(w).startsWith(atTable); }); };
    return tapFound(reservedTable, 10) && waitForName(QStringLiteral("checkSelector"), 30) != nullptr;
  }
  // Taps the till's tab until the plan shows.
  bool backToPlan() {
    return waitFor([&] {
      if (_finger->byName(QStringLiteral("tableMode"))) return true;
      tapTab(QStringLiteral("Касса"));
      pumpEvents(std::chrono::milliseconds(700));
      return _finger->byName(QStringLiteral("tableMode")) != nullptr;
    }, 30);
  }
  // The check deleted from its card in the journal ("Чеки"), the deletion confirmed.
  bool deleteCheckInJournal(const QString& checkTechnicalName) {
    if (!backToPlan() || !tapTab(QStringLiteral("Чеки")) || !waitForName(QStringLiteral("checksPage"), 20)) return false;
    // The card opens by its header; a tap its list's rebuild took is made again.
    if (!tapUntil([&] { return inCheckCard(checkTechnicalName, "checkCardHeader"); },
                  [&] { return inCheckCard(checkTechnicalName, "checkActionDelete") != nullptr; }, 40))
      return false;
    if (!tapFound([&] { return inCheckCard(checkTechnicalName, "checkActionDelete"); })) return false;
    if (!waitForName(QStringLiteral("confirmationDialog"), 20) || !tapText(QStringLiteral("Да"))) return false;
    return waitFor([&] { return liveCheckName().isEmpty(); }, 20);
  }

  // The visible control of that name on the journal's card of a check.
  QWidget* inCheckCard(const QString& checkTechnicalName, const char* name) const {
    auto* list = _window->findChild<ui::ChecksListWithRefresher*>();
    auto* card = list ? list->card(checkTechnicalName) : nullptr;
    if (!card) return nullptr;
    for (auto* w : card->findChildren<QWidget*>(QString::fromLatin1(name)))
      if (w->isVisible()) return w;
    return nullptr;
  }

  // The payment screen's pay button tapped once it takes taps.
  bool tapPay() {
    return tapName(QStringLiteral("payButton"), 30);
  }
  // Until the advance's sheet has closed over the editor (an information dialog on the way answered "ОК").
  bool waitForAdvanceToClose(int seconds) {
    return waitFor([&] {
      if (QWidget* alert = _finger->byName(QStringLiteral("infoAlert"))) {
        shot(QStringLiteral("advance-information"));
        for (auto* b : alert->findChildren<QPushButton*>())
          if (b->isVisible()) {
            pumpEvents(_still);
            _finger->tap(b);
            break;
          }
        pumpEvents(std::chrono::milliseconds(500));
        return false;
      }
      return !_finger->byName(QStringLiteral("paymentMethods")) && !_finger->byName(QStringLiteral("bankPaymentSheet")) &&
             editor() != nullptr;
    }, seconds);
  }
  QString errorShown() const {
    QWidget* error = _finger->byName(QStringLiteral("errorDialog"));
    if (!error) return QString();
    QStringList texts;
    for (auto* label : error->findChildren<QLabel*>())
      if (label->isVisible()) texts << label->text();
    return texts.join(u' ');
  }
};

}  // namespace zelmora::testing
