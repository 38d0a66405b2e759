/*
 * Shows today's reservations as a scrolling column of cards, ordered by start time. Reloading does
 * not hand data to the page: the model loads, then notifies, and the page as its listener rebuilds
 * from what the model holds. A rebuild reuses cards by reservation id, so a card survives as long
 * as its reservation stays in the list. The code also fills the hooks through which cards open a
 * product page and the editor obtains its seat button.
 */
#include "screens/reservations/reservation_cards_page.h"

#include "components/app_bar.h"
#include "components/leading_logo.h"
#include "components/navigator.h"
#include "components/reservations/reservation_card_hooks.h"
#include "components/reservations/reservation_list_item.h"
#include "components/reservations/reservation_seat_button.h"
#include "components/theme.h"
#include "components/trailing_buttons.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/reservation.h"
#include "records/staff_member.h"
#include "screens/order_menu/product_page.h"
#include "screens/reservation_add/reservation_add_page.h"
#include "services/reservations/reservations_repository.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace zelmora::ui {

namespace {

// Runs once during static initialization, when there may be no model or navigator yet. The hooks
// therefore look both up when they are called, not here.
const bool reservationCardHooksFilled = [] {
  ReservationCardHooks::instance().openProductPage = [](QWidget* context, AppStateModel& model,
                                                        std::shared_ptr<sales::Product> product) {
    // A null context, or one outside any navigator, falls back to the root navigator.
    Navigator* navigator = context ? Navigator::of(context) : nullptr;
    ProductPage::open(navigator ? navigator : Navigator::root(), model, std::move(product));
  };
  // The editor's seat control is the card's.
  reservationSeatButtonMaker() = [](ReservationSeatButtonInputs in) -> QWidget* {
    AppStateModel* model = AppStateModel::instance();
    // A null result means there is no seat button to place. The reservation is examined here,
    // before the moves below empty the inputs.
    if (!model || !in.reservation || !ReservationSeatButton::shownFor(*model, *in.reservation)) return nullptr;
    ReservationSeatButton::Options o;
    o.reservation = std::move(in.reservation);
    o.repository = std::move(in.repository);
    o.disabled = in.disabled;
    o.preCheck = std::move(in.beforeSeating);
    o.onBusy = std::move(in.onBusy);
    o.onDone = std::move(in.onSeated);
    return new ReservationSeatButton(*model, std::move(o));
  };
  return true;
}();

// Takes only the model, not the page, so a page destroyed during the load does no harm. A failed
// load is logged and still ends in notify(), so listeners redraw from whatever the model has.
QCoro::Task<void> reloadTodaysReservations(AppStateModel& model) {
  try {
    auto loading = model.loadTableReservations();
    co_await std::move(loading);
  } catch (...) {
    debugLog(u"Could not load today's reservations: " + errorText(std::current_exception()));
  }
  model.notify();
}

}  // namespace

// Returns a reference to one shared function, so assigning to it replaces the way cards open the
// editor. The default passes on just the reservation's id and does nothing when no navigator is
// found.
ReservationCardsPage::OpenEditor& ReservationCardsPage::openReservationEditor() {
  static OpenEditor open = [](QWidget* context, AppStateModel& model, std::shared_ptr<sales::Reservation> reservation,
                               std::function<void()> changed) {
    Navigator* nav = context ? Navigator::of(context) : nullptr;
    if (!nav) nav = Navigator::root();
    if (!nav) return;
    ReservationAddInputs inputs;
    inputs.onChanged = std::move(changed);
    inputs.reservationId = reservation->id;
    ReservationAddPage::open(nav, model, std::move(inputs));
  };
  return open;
}

ReservationCardsPage::ReservationCardsPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent)
    : TabPage(rebuildEvents, parent), _model(model), _frame(this), _repository(model.getReservationsRepository()) {
  (void)reservationCardHooksFilled;
  setObjectName(QStringLiteral("reservationCardsPage"));
  _frame.appBar()->setLeading(new LeadingLogo);
  _frame.appBar()->setActions(new TrailingButtons(rebuildEvents));
  _scroll = new QScrollArea;
  _scroll->setObjectName(QStringLiteral("reservationCardsScroll"));
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _listBox = new QWidget;
  _listBox->setAutoFillBackground(false);
  _list = new QVBoxLayout(_listBox);
  _list->setContentsMargins(12, 12, 12, 12);
  _list->setSpacing(10);
  _empty = new QLabel;
  _empty->setObjectName(QStringLiteral("reservationCardsEmpty"));
  _empty->setAlignment(Qt::AlignCenter);
  _empty->setFont(theme::font(16));
  _empty->setStyleSheet(QStringLiteral("color: %1;").arg(theme::grey.name()));
  // The empty label stays in the layout permanently and the stretch stays last; rebuild() inserts
  // cards in front of both, which keeps them at the top.
  _list->addWidget(_empty);
  _list->addStretch(1);
  _scroll->setWidget(_listBox);
  _scroll->viewport()->setAutoFillBackground(false);
  _frame.setBody(_scroll);
  listenTo(model);
  // Captures the shared pointer and not the page, so closing the repository does not depend on the
  // page's members still being there.
  state().onRelease([repository = _repository] {
    if (repository) repository->close();
  });
  // Shows what the model already holds; loading is left to onTabSelected().
  rebuild();
}

ReservationCardsPage::~ReservationCardsPage() { dispose(); }

void ReservationCardsPage::onTabSelected() { reload(); }

// Returns before the load has finished. The new list arrives through the model's notification, so
// callers must not expect fresh cards right after the call.
void ReservationCardsPage::reload() {
  ++_reloads;
  reloadTodaysReservations(_model);
}

ReservationListItem* ReservationCardsPage::card(const QString& reservationId) const {
  const auto it = _cards.find(reservationId);
  return it == _cards.end() ? nullptr : it->second;
}

void ReservationCardsPage::rebuild() {
  const auto& staff = _model.getAuthenticatedStaffMember();
  _frame.appBar()->setTitle(staff ? staff->name : QString());
  auto list = _model.tableReservations();
  // The stable sort keeps the model's order for equal start times, so such cards do not trade
  // places because of the sorting.
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return a->startDateTime < b->startDateTime; });
  std::map<QString, ReservationListItem*> kept;
  QPointer<ReservationCardsPage> self(this);
  int index = 0;
  for (const auto& reservation : list) {
    if (!reservation || !reservation->id) continue;
    const QString id = *reservation->id;
    ReservationListItem* item = card(id);
    if (item) {
      item->setReservation(reservation);
      // Taking reused cards out of _cards leaves only those whose reservation has gone. With cards
      // A and B and a new list of B and C, B is updated, C is created and A is left over for
      // deletion.
      _cards.erase(id);
    } else {
      item = new ReservationListItem(
          _model, reservation,
          [self, id] {
            if (!self) return;
            // The card is looked up by id at the click, so the editor gets the reservation the
            // card holds now, not the one it was created with.
            if (ReservationListItem* c = self->card(id))
              openReservationEditor()(c, self->_model, c->reservation(), [self] {
                if (self) self->reload();
              });
          },
          [self] {
            if (self) self->reload();
          },
          _repository, _listBox);
    }
    // Inserting a widget the layout already contains moves it, so reused cards follow the new
    // order without being removed first.
    _list->insertWidget(index++, item);
    kept[id] = item;
  }
  for (auto& [id, old] : _cards) delete old;
  _cards = std::move(kept);
  // Put back right behind the last card and before the stretch: with three cards it sits at index
  // 3.
  _list->removeWidget(_empty);
  _list->insertWidget(index, _empty);
  _empty->setVisible(_cards.empty());
  _empty->setText(l10n::localizeTerminalMessage(this, QStringLiteral("На выбранные даты бронирований нет! 🤓")));
}

}  // namespace zelmora::ui
