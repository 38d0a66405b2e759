/*
 * Shows one reservation as a card and runs the cancel and no-show changes started from it. build()
 * throws away the card's contents and creates them anew from the record, the app model and the
 * expanded flag; setReservation, refresh, setExpanded and a change of dark mode lead there. The
 * busy flags live in the card and not in its buttons, so updateBusy() can put them onto freshly
 * built ones. Status changes are coroutines that may outlast the card, hence the QPointer checks.
 * A successful change does not edit the record here: the changed callback tells the owner.
 */
#include "components/reservations/reservation_list_item.h"

#include "components/account_currency.h"
#include "components/device_mode.h"
#include "components/dialog_manager.h"
#include "components/elided_label.h"
#include "components/loading_widget.h"
#include "components/reservations/reservation_glyphs.h"
#include "components/reservations/reservation_preorder.h"
#include "components/reservations/reservation_seat_button.h"
#include "components/flow_layout.h"
#include "components/reservations/reservation_card_header.h"
#include "services/stock/stock_document_costs.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/reservation.h"
#include "services/reservations/reservations_repository.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"
#include "utils/sales_report_time.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace s = zelmora::sales;
namespace rc = reservation_card;

namespace {

// Space around the frame for the shadow drawn in paintEvent. The constructor adds it to the
// margins, so the contents sit 3 + 14 = 17 px from the left and right edges and 3 + 12 = 15 px
// from the top.
constexpr int kCardShadowRoom = 3;
const QColor kCardMuted = theme::systemGrey;

QColor cardText(bool dark) { return dark ? theme::paleText : theme::nearBlack; }

QLabel* cardLabel(const QString& text, int size, QFont::Weight weight, const QColor& color, const char* name,
                  bool elided = false) {
  QLabel* l = elided ? new ElidedLabel(text) : new QLabel(text);
  l->setObjectName(QString::fromLatin1(name));
  l->setFont(theme::font(size, weight));
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, color);
  l->setPalette(pal);
  return l;
}

ReservationGlyph factGlyph(rc::FactIcon icon) {
  switch (icon) {
    case rc::FactIcon::phone: return ReservationGlyph::phone;
    case rc::FactIcon::guests: return ReservationGlyph::guests;
    case rc::FactIcon::venue: return ReservationGlyph::venue;
    case rc::FactIcon::check: return ReservationGlyph::receipt;
    case rc::FactIcon::prepayment: return ReservationGlyph::wallet;
    case rc::FactIcon::statusChange: return ReservationGlyph::history;
  }
  return ReservationGlyph::history;
}

// One action of the card: a filled rounded button with a glyph and a label,
// or a 22 px loading mark instead of the label while its own change runs.
class CardActionButton final : public QAbstractButton {
 public:
  CardActionButton(ReservationGlyph glyph, QString label, QColor fill, int fontSize, QWidget* parent = nullptr)
      : QAbstractButton(parent), _glyph(glyph), _fill(std::move(fill)), _fontSize(fontSize) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFont(theme::font(fontSize, QFont::Bold));
    _spinner = new LoadingWidget(22, std::nullopt, theme::white, this);
    _spinner->hide();
  }
  void setLoading(bool loading) {
    _loading = loading;
    _spinner->setVisible(loading);
    update();
  }
  bool loading() const { return _loading; }
  QSize sizeHint() const override {
    const int w = fontMetrics().horizontalAdvance(text()) + 18 + 6 + 28;
    return {w, 44};
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    const QSize s = _spinner->sizeHint();
    _spinner->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = _fill;
    // A loading button is disabled too, but keeps its full colour and so stands out from the
    // dimmed ones beside it.
    if (!isEnabled() && !_loading) fill.setAlphaF(0.45f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    if (_loading) return;
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const int total = 18 + 6 + textWidth;
    // Centres glyph and label as one group. A 100 px label makes the size hint 152 px and the
    // group 124, so left is (152 - 124) / 2 = 14 and the text starts at 38. In a button too narrow
    // for the group, left stays at 8 and the text runs out of room on the right.
    const int left = std::max(8, (width() - total) / 2);
    paintReservationGlyph(p, _glyph, QRectF(left, (height() - 18) / 2.0, 18, 18), theme::white);
    p.setPen(theme::white);
    p.setFont(font());
    p.drawText(QRect(left + 24, 0, width() - left - 24, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
  }

 private:
  ReservationGlyph _glyph;
  QColor _fill;
  int _fontSize;
  bool _loading = false;
  LoadingWidget* _spinner = nullptr;
};

}  // namespace

// The model is kept by reference and has to outlive the card. The reservation must not be null,
// since build() dereferences it before the constructor returns; the callbacks and the repository
// may be empty and are tested before use.
ReservationListItem::ReservationListItem(AppStateModel& model, ReservationPtr reservation,
                                         std::function<void()> openEditor, std::function<void()> changed,
                                         RepositoryPtr repository, QWidget* parent)
    : QWidget(parent), _model(model), _reservation(std::move(reservation)), _openEditor(std::move(openEditor)),
      _changed(std::move(changed)), _repository(std::move(repository)) {
  setObjectName(QStringLiteral("reservationListItem"));
  _column = new QVBoxLayout(this);
  _column->setContentsMargins(kCardShadowRoom + 14, kCardShadowRoom + 12, kCardShadowRoom + 14, kCardShadowRoom + 14);
  _column->setSpacing(0);
  build();
}

ReservationListItem::~ReservationListItem() = default;

// Null and the pointer already held are ignored, so a record edited in place does not show through
// this call; refresh() is for that. An equal record does not rebuild either, even if
// reservationIsDue() would now answer differently.
void ReservationListItem::setReservation(ReservationPtr reservation) {
  if (!reservation || reservation == _reservation) return;
  // Each load reads new record objects: an unchanged record keeps the card's widgets.
  const bool same = reservation->toJson() == _reservation->toJson();
  _reservation = std::move(reservation);
  if (same) {
    if (_seatButton) _seatButton->setReservation(_reservation);
    return;
  }
  build();
}

void ReservationListItem::refresh() { build(); }

void ReservationListItem::setExpanded(bool expanded) {
  if (_expanded == expanded) return;
  _expanded = expanded;
  build();
}

rc::CardInputs ReservationListItem::inputs() const {
  rc::CardInputs in;
  in.due = _model.reservationIsDue(*_reservation);
  in.hasTerminalToken = _model.getTerminalToken().has_value();
  in.terminalOrganization = _model.getTerminalOrganization();
  in.canEditAllOrganizations = _model.terminalCanEditAvailabilityForAllOrganizations();
  return in;
}

// Rebuilds everything inside the frame. The order matters: the seat button leaves the old content
// before that is deleted, the raw button pointers are cleared because their widgets die with it,
// and updateBusy() comes near the end, once the new buttons exist.
void ReservationListItem::build() {
  ++_builds;
  const auto& t = l10n::l10n(this);
  const s::Reservation& r = *_reservation;
  const rc::CardInputs in = inputs();
  _dark = theme::isDarkMode();
  _due = in.due;
  _colour = rc::cardColour(r, _due);
  _pending = rc::pendingFrame(r, _due);
  const bool phonePortrait = window() != this && windowDeviceMode(*window()) == QLatin1String("phonePortrait");

  // The seat control outlives a rebuild: its flow may be running.
  if (_seatButton) _seatButton->setParent(this);
  // The button now stays a hidden child of the card until buildActions() places it again, which
  // does not happen while the card is collapsed.
  if (_seatButton) _seatButton->hide();
  delete _content;
  _editorButton = _cancelButton = _noShowButton = nullptr;
  _preorder = nullptr;
  _content = new QWidget(this);
  _column->addWidget(_content);
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  // Header: badge, period, status.
  ReservationCardHeader::Content head;
  head.title = rc::title(salesReportTime(r.startDateTime, _model.venueTimeZone(r.organizationId)),
                         r.endDateTime ? std::optional<DateTime>(salesReportTime(*r.endDateTime, _model.venueTimeZone(r.organizationId)))
                                       : std::nullopt);
  head.subtitle = rc::subtitle(t, r, _due);
  const ReservationGlyph badgeGlyph = r.isOrder() ? ReservationGlyph::bag : ReservationGlyph::table;
  head.icon = [badgeGlyph](QPainter& p, const QRectF& box, const QColor& c) { paintReservationGlyph(p, badgeGlyph, box, c); };
  head.badgeText = r.isOrder() ? t.terminalc7b64dd683() : r.tableName.value_or(QString());  // "Заказ"
  head.colour = _colour;
  head.dark = _dark;
  head.expanded = _expanded;
  head.toggleTooltip = _expanded ? t.terminal0f31924c17()   // "Свернуть бронирование"
                                 : t.terminal38f1593291();  // "Подробнее о бронировании"
  QPointer<ReservationListItem> self(this);
  _header = new ReservationCardHeader(std::move(head), [self] {
    if (self) self->setExpanded(!self->_expanded);
  });
  column->addWidget(_header);

  // Body.
  const bool named = r.guestName && !r.guestName->isEmpty();
  column->addWidget(cardLabel(named ? *r.guestName : t.terminal285aa03586(), 20, QFont::Bold, cardText(_dark),  // "Гость не указан"
                              "reservationGuest", true));  // "Гость не указан"
  if (r.comments && !r.comments->isEmpty()) {
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(cardLabel(t.terminal46a4ae568f(), 12, QFont::Normal, kCardMuted, "reservationCommentLabel"));  // "Комментарий:"
    QString oneLine = *r.comments;
    oneLine.replace(u'\n', u' ');
    row->addWidget(cardLabel(oneLine, 13, QFont::Normal, cardText(_dark), "reservationComment", true), 1);
    column->addLayout(row);
  }
  if (r.syncError && !r.syncError->isEmpty()) {
    auto* error = cardLabel(l10n::localizeTerminalMessage(this, *r.syncError), 13, QFont::Medium, theme::red,
                            "reservationSyncError");
    error->setWordWrap(true);
    column->addWidget(error);
  }
  auto* factsBox = new QWidget;
  factsBox->setObjectName(QStringLiteral("reservationFacts"));
  auto* facts = new FlowLayout(factsBox, 14, 6, FlowLayout::ItemHeight::SizeHint);
  const std::optional<DateTime> changedLocal =
      r.statusChangedDateTime ? std::optional<DateTime>(r.statusChangedDateTime->toLocal()) : std::nullopt;
  for (const rc::Fact& fact : rc::facts(t, r, accountCurrencySymbol(_model), changedLocal)) {
    auto* item = new QWidget;
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new ReservationGlyphView(factGlyph(fact.icon), 14, kCardMuted));
    row->addWidget(cardLabel(fact.text, 12, QFont::Normal, kCardMuted, "reservationFact"));
    facts->addWidget(item);
  }
  column->addWidget(factsBox);

  if (_expanded) {
    if (r.preorder && r.preorder->is_object()) {
      // Given _content as parent at once, because its constructor looks at the parent's window to
      // choose the phone layout. With no readable products it hides itself and is left out of the
      // layout, yet preorder() still returns it.
      auto* preorder = new ReservationPreorder(_model, r.preorder, _dark, _content);
      _preorder = preorder;
      if (!preorder->isEmpty()) column->addWidget(preorder);
    }
    column->addSpacing(4);
    column->addWidget(buildActions(_content));
  }
  // A rebuild during a running change produces enabled buttons without a spinner; this puts the
  // card's flags back on them.
  updateBusy();
  update();
  (void)phonePortrait;
}

QWidget* ReservationListItem::buildActions(QWidget* parent) {
  const auto& t = l10n::l10n(this);
  const s::Reservation& r = *_reservation;
  const rc::CardInputs in = inputs();
  const bool phonePortrait = windowDeviceMode(*window()) == QLatin1String("phonePortrait");
  const int fontSize = phonePortrait ? 12 : 14;
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("reservationActions"));
  auto* actions = new FlowLayout(box, 8, 8, FlowLayout::ItemHeight::SizeHint);
  QPointer<ReservationListItem> self(this);

  if (ReservationSeatButton::shownFor(_model, r)) {
    if (!_seatButton) {
      ReservationSeatButton::Options o;
      o.reservation = _reservation;
      o.repository = _repository;
      // Copies the running state into the card, where busy() blocks the other actions. The
      // callbacks hold a QPointer, so a call that comes after the card is gone does nothing.
      o.onBusy = [self](bool running) {
        if (!self) return;
        self->_seating = running;
        self->updateBusy();
      };
      o.onDone = [self] {
        if (self && self->_changed) self->_changed();
      };
      _seatButton = new ReservationSeatButton(_model, std::move(o), box);
    } else {
      _seatButton->setParent(box);
      _seatButton->setReservation(_reservation);
    }
    // Reparenting hides a widget, so a reused button has to be shown again.
    _seatButton->show();
    actions->addWidget(_seatButton);
  } else if (_seatButton && !_seatButton->isBusy()) {
    // A busy seat button is kept instead, hidden under the card, so its flow can finish. Deleting
    // it clears the QPointer, and a later build can then create a new one.
    delete _seatButton;
  }

  const bool editable = rc::isEditable(r, in);
  auto* editor = new CardActionButton(editable ? ReservationGlyph::pencil : ReservationGlyph::magnifier,
                                      editable ? t.terminal9cbc586142()    // "РЕДАКТИРОВАТЬ"
                                               : t.terminal922f36840c(),   // "ПОДРОБНОСТИ"
                                      theme::green, fontSize, box);
  editor->setObjectName(QStringLiteral("reservationEditorButton"));
  connect(editor, &QAbstractButton::clicked, this, [self] {
    if (self && !self->busy() && self->_openEditor) self->_openEditor();
  });
  _editorButton = editor;
  actions->addWidget(editor);

  if (rc::offersStatusButtons(r, in)) {
    auto* cancel = new CardActionButton(ReservationGlyph::cross, t.terminald634739e48(), theme::red, fontSize, box);  // "ОТМЕНИТЬ"
    cancel->setObjectName(QStringLiteral("reservationCancelButton"));
    // The returned task is dropped: a QCoro task starts at once and runs on after its handle is
    // destroyed.
    connect(cancel, &QAbstractButton::clicked, this, [self] {
      if (self) self->onCancelTapped();
    });
    auto* noShow = new CardActionButton(ReservationGlyph::personOff, t.terminal67858bfd7f(), theme::grey, fontSize, box);  // "НЕ ПРИШЛИ"
    noShow->setObjectName(QStringLiteral("reservationNoShowButton"));
    connect(noShow, &QAbstractButton::clicked, this, [self] {
      if (self) self->onNoShowTapped();
    });
    _cancelButton = cancel;
    _noShowButton = noShow;
    actions->addWidget(cancel);
    actions->addWidget(noShow);
  }
  return box;
}

// While cancelling, the cancel button shows the spinner, the editor and no-show buttons are dimmed
// and the seat button is disabled. While seating, the buttons held here are dimmed with no
// spinner, and the seat button is not disabled by the card, since the running flow is its own.
void ReservationListItem::updateBusy() {
  const bool isBusy = busy();
  if (_seatButton) _seatButton->setDisabledByOwner(_cancelling || _noShow);
  if (_editorButton) _editorButton->setEnabled(!isBusy);
  // The static_cast holds because buildActions() is the one place that sets these two pointers,
  // with CardActionButton objects.
  if (auto* b = static_cast<CardActionButton*>(_cancelButton)) {
    b->setEnabled(!isBusy);
    b->setLoading(_cancelling);
  }
  if (auto* b = static_cast<CardActionButton*>(_noShowButton)) {
    b->setEnabled(!isBusy);
    b->setLoading(_noShow);
  }
}

// Asks first, then changes the status. The card may be rebuilt, given another record or destroyed
// while the dialog is open, so self is taken before the wait and tested after it.
QCoro::Task<void> ReservationListItem::onCancelTapped() {
  QPointer<ReservationListItem> self(this);
  if (busy()) co_return;
  // A light haptic pulse belongs here; the terminals have no vibration motor.
  auto asking = DialogManager::showMaterialConfirmationDialog(this, rc::cancelQuestion(l10n::l10n(this), *_reservation), [] {});
  const bool yes = co_await std::move(asking);
  if (!yes || !self) co_return;
  auto changing = self->changeReservationStatus(QStringLiteral("cancelled"));
  co_await std::move(changing);
}

QCoro::Task<void> ReservationListItem::onNoShowTapped() {
  QPointer<ReservationListItem> self(this);
  if (busy()) co_return;
  auto asking = DialogManager::showMaterialConfirmationDialog(this, rc::noShowQuestion(), [] {});
  const bool yes = co_await std::move(asking);
  if (!yes || !self) co_return;
  auto changing = self->changeReservationStatus(QStringLiteral("no_show"));
  co_await std::move(changing);
}

// The status is taken by value because the coroutine may go on after its caller's string is gone.
// Without a repository, or while another action runs, it returns silently.
QCoro::Task<void> ReservationListItem::changeReservationStatus(QString status) {
  QPointer<ReservationListItem> self(this);
  if (busy() || !_repository) co_return;
  // The store finds the record by its id; a card without one changes nothing.
  if (!_reservation->id || _reservation->id->isEmpty()) co_return;
  if (status == QLatin1String("cancelled"))
    _cancelling = true;
  else
    _noShow = true;
  updateBusy();
  // Local copies survive the wait: setReservation() may swap the record meanwhile, and the card
  // may go together with its share of the repository.
  const RepositoryPtr repository = _repository;
  const QString host = _model.getCloudApiUrl();
  const QString id = *_reservation->id;
  std::optional<Json> answer;
  try {
    auto changing = repository->changeReservationStatus(host, id, status);
    answer = co_await std::move(changing);
  } catch (...) {
    // The failure is just logged here, since co_await is not allowed inside a handler; the empty
    // answer then leads to the error dialog below.
    debugLog(u"Could not change the reservation status: " + errorText(std::current_exception()));
  }
  if (!self) co_return;
  _cancelling = false;
  _noShow = false;
  updateBusy();
  // Success is a numeric statusCode of exactly 200: 201, the string "200" and an absent answer all
  // count as failure.
  const bool ok = answer && answer->is_object() && answer->contains("statusCode") &&
                  (*answer)["statusCode"].is_number() && (*answer)["statusCode"].get<double>() == 200;
  if (ok) {
    // The owner may replace this card during the call, so nothing of it is touched afterwards.
    if (_changed) _changed();
    co_return;
  }
  std::optional<QString> error;
  if (answer && answer->is_object()) error = json::optString(*answer, "error");
  auto shown = DialogManager::showErrorDialog(rc::statusChangeFailure(error));
  co_await std::move(shown);
}

// The captions of the action buttons are missing here, as those are not QLabels. isVisibleTo()
// judges visibility relative to the card, so this works before the card itself is on screen.
QStringList ReservationListItem::shownTexts() const {
  QStringList out;
  for (QLabel* l : _content->findChildren<QLabel*>())
    if (l->isVisibleTo(const_cast<ReservationListItem*>(this)) && !l->text().isEmpty()) out << l->text();
  return out;
}

void ReservationListItem::paintEvent(QPaintEvent*) {
  // The stock document cards' frame: fill, one-pixel border, corners and a soft shadow.
  const stock::StockCardFrame frame = stock::stockDocumentDecoration(_dark, _colour, _pending);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Leaves room for the rings below: the outer one reaches 2 px out and is shifted 1 px down, thus
  // to y = 1 at the top and exactly to the bottom edge.
  const QRectF body = QRectF(rect()).adjusted(2, 2, -2, -3);
  p.setPen(Qt::NoPen);
  // The wider, fainter ring goes first. With a shadow alpha of 0.3 the two get 0.1 and 0.15, and
  // they overlap near the card's edge, so the shadow is densest there.
  for (int i = 2; i >= 1; --i) {
    QColor ring = frame.shadow;
    ring.setAlphaF(float(frame.shadow.alphaF() / (i + 1)));
    p.setBrush(ring);
    p.drawRoundedRect(body.translated(0, 1).adjusted(-i, -i, i, i), frame.radius + i, frame.radius + i);
  }
  p.setBrush(frame.fill);
  p.setPen(QPen(frame.border, 1));
  // A 1 px pen is centred on its path; half a pixel of inset keeps the border on whole pixels.
  p.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), frame.radius, frame.radius);
}

void ReservationListItem::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A palette change that leaves the mode as it was does not rebuild; build() updates _dark for
  // the next comparison.
  if (event->type() == QEvent::PaletteChange && theme::isDarkMode() != _dark) build();
}

}  // namespace zelmora::ui
