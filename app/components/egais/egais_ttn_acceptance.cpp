/*
 * Lets the user enter how much of each waybill position is received, shows what falls short, and
 * passes scanning, rejection and acceptance on through callbacks. `_rows`, keyed by position
 * number, ties a position to its text controller and its widgets; the controllers hold the typed
 * amounts and outlive the widgets, which build() may discard and make again. An accepted edit ends
 * in refresh(), which recomputes the acceptance from those texts and updates labels, buttons and
 * spacer. submit() computes it afresh and marks the form as submitting until the callback's task
 * is done.
 */
#include "components/egais/egais_ttn_acceptance.h"

#include "components/egais/egais_action_button.h"
#include "components/egais/egais_bottles.h"
#include "components/egais/egais_document_card.h"
#include "components/flow_layout.h"
#include "components/loading_widget.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/localization.h"
#include "state/app_state_model.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace zelmora::ui {

namespace {

QLabel* egaisSheetLabel(const QString& text, int size, QFont::Weight weight, const QColor& color, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setFont(theme::font(size, weight));
  l->setWordWrap(true);
  l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(color.name()));
  return l;
}

// The unit of the amount being received: litres for unpacked goods, pieces otherwise. The
// waybill's own quantity uses a different unit for unpacked goods, see egaisQuantityLine().
QString egaisUnitOf(const QObject* context, const egais::EgaisTTNPosition& p) {
  const auto& t = l10n::l10n(context);
  return p.isUnpacked() ? t.egaisLitres() : t.egaisPieces();  // "л" / "шт."
}

}  // namespace

// The full name wins whenever it is present, even if it is an empty text; the dash stands only for
// a position with neither name.
QString egaisPositionName(const egais::EgaisTTNPosition& p) {
  if (p.fullName) return *p.fullName;
  if (p.shortName) return *p.shortName;
  return QStringLiteral("—");
}

// The quantity is shown as the text the waybill carries, without parsing or rounding, and in
// decalitres for unpacked goods.
QString egaisQuantityLine(const QObject* context, const egais::EgaisTTNPosition& p) {
  const auto& t = l10n::l10n(context);
  return p.quantity.value_or(QStringLiteral("—")) + u' ' + (p.isUnpacked() ? t.egaisDal() : t.egaisPieces());  // "дал" / "шт."
}

// With strength "40" and capacity "0.5" this gives "40% · 0.5 л". With neither it gives an empty
// text, which EgaisDocumentItem leaves out.
QString egaisPositionNote(const QObject* context, const egais::EgaisTTNPosition& p) {
  QStringList parts;
  if (p.alcVolume) parts << *p.alcVolume + u'%';
  if (p.capacity) parts << *p.capacity + u' ' + l10n::l10n(context).egaisLitres();  // "л"
  return parts.join(QStringLiteral(" · "));
}

// `ttn` must not be null, as it is read right away. The controllers are made before build(), which
// hands them to the fields. Positions that repeat a number share one row, and the first of them
// sets its initial text.
EgaisTtnAcceptance::EgaisTtnAcceptance(AppStateModel& model, egais::EgaisTTNPtr ttn, Callbacks callbacks,
                                       QWidget* parent)
    : QWidget(parent), _model(model), _ttn(std::move(ttn)), _callbacks(std::move(callbacks)) {
  setObjectName(QStringLiteral("egaisTtnAcceptance"));
  _note = new keyboard::KeyboardTextController(_ttn->acceptanceNote.value_or(QString()), this);
  for (const egais::EgaisTTNPosition& p : _ttn->positions) {
    if (_rows.count(p.positionNumber)) continue;
    _rows[p.positionNumber].controller = new keyboard::KeyboardTextController(egais::egaisInitialReceivedText(p), this);
  }
  build();
}

EgaisTtnAcceptance::~EgaisTtnAcceptance() = default;

// Known positions keep their controllers, so a waybill that arrives while someone is typing does
// not wipe the amounts entered. Only a position number not seen before calls for a full rebuild;
// otherwise the existing widgets are updated in place, which also leaves the field being edited
// alone.
void EgaisTtnAcceptance::setTtn(egais::EgaisTTNPtr ttn) {
  _ttn = std::move(ttn);
  bool changed = false;
  for (const egais::EgaisTTNPosition& p : _ttn->positions) {
    if (_rows.count(p.positionNumber)) continue;
    _rows[p.positionNumber].controller = new keyboard::KeyboardTextController(egais::egaisInitialReceivedText(p), this);
    changed = true;
  }
  if (changed) build();
  else refresh();
}

void EgaisTtnAcceptance::setCardBusy(bool busy) {
  if (_cardBusy == busy) return;
  _cardBusy = busy;
  refresh();
}

// Null for a number that has no row.
keyboard::KeyboardTextController* EgaisTtnAcceptance::receivedController(const QString& positionNumber) const {
  const auto it = _rows.find(positionNumber);
  return it == _rows.end() ? nullptr : it->second.controller.data();
}

// Null also for a position that has marks, since build() makes this label only for positions
// counted by typing.
QLabel* EgaisTtnAcceptance::notReceivingLabel(const QString& positionNumber) const {
  const auto it = _rows.find(positionNumber);
  return it == _rows.end() ? nullptr : it->second.notReceiving.data();
}

// Takes the text of every row that has a controller, including positions with marks, whose text
// has no field and so stays as it was first set.
egais::EgaisReceivedTexts EgaisTtnAcceptance::receivedTexts() const {
  egais::EgaisReceivedTexts texts;
  for (const auto& [number, row] : _rows)
    if (row.controller) texts.insert(number, row.controller->text());
  return texts;
}

// Computed anew at each call from the current waybill and texts, so there is no cached result to
// invalidate after an edit.
egais::EgaisAcceptance EgaisTtnAcceptance::values() const { return egais::egaisAcceptance(*_ttn, receivedTexts()); }

int EgaisTtnAcceptance::heightForWidth(int width) const {
  return layout() ? layout()->totalHeightForWidth(width) : sizeHint().height();
}

// Makes either the comment field (`note` true, no position) or the amount field of one position.
// The callbacks hold guarded pointers, because the keyboard may still report to them after the
// form or the controller is gone.
keyboard::VirtualKeyboardTextField* EgaisTtnAcceptance::makeField(keyboard::KeyboardTextController* controller,
                                                                  bool note, const egais::EgaisTTNPosition* position) {
  QPointer<EgaisTtnAcceptance> self(this);
  keyboard::VirtualKeyboardTextFieldOptions o;
  o.controller = controller;
  QPointer<keyboard::KeyboardTextController> c(controller);
  // The position is copied into the callback: the pointer leads into the waybill's list, and
  // setTtn() may replace that waybill while the field lives on.
  const std::optional<egais::EgaisTTNPosition> filterFor =
      position ? std::optional<egais::EgaisTTNPosition>(*position) : std::nullopt;
  o.onChanged = [self, c, filterFor](const QString& text, const keyboard::TextValue& value) {
    if (!self || !c) return;
    // Letters, signs and a decimal too many never reach the field.
    if (filterFor && !egais::egaisReceivedTextAllowed(*filterFor, text)) return;
    // The controller is written only if the text or the selection differs from what it already
    // holds, which avoids setting the same value again on each report.
    const keyboard::TextValue& now = c->value();
    if (now.text != value.text || now.selectionBase != value.selectionBase || now.selectionExtent != value.selectionExtent)
      c->setValue(value);
    self->refresh();
  };
  o.onClear = [self, c] {
    if (!self || !c) return;
    c->clear();
    self->refresh();
  };
  o.onKeyboardShown = [self] {
    if (!self) return;
    // The flag is kept only for refresh(), which makes the bottom spacer taller while the keyboard
    // is open.
    self->_keyboardOpen = true;
    self->refresh();
  };
  o.onKeyboardHidden = [self] {
    if (!self) return;
    self->_keyboardOpen = false;
    self->refresh();
  };
  o.readOnly = false;
  o.enabled = !busy();
  o.fontSize = 16;
  if (note) {
    o.minLines = 2;
    o.maxLines = 4;
  } else if (position) {
    // Unpacked goods allow a point or comma and up to three decimals: "1,250" passes and "1,2505"
    // does not. Pieces allow digits only. Both patterns accept an empty text, so the field can be
    // cleared.
    o.numberInputRegex = position->isUnpacked() ? QStringLiteral("^\\d*[.,]?\\d{0,3}$") : QStringLiteral("^\\d*$");
    auto* suffix = new QLabel(egaisUnitOf(this, *position));
    suffix->setFont(theme::font(14));
    suffix->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(theme::grey.name()));
    o.suffix = suffix;
  }
  auto* field = new keyboard::VirtualKeyboardTextField(std::move(o), this);
  if (position) field->setObjectName(QStringLiteral("received-") + position->positionNumber);
  else field->setObjectName(QStringLiteral("egaisAcceptanceNote"));
  return field;
}

// Makes the whole form from the current waybill, after taking down an earlier one. Controllers are
// left untouched, so the new fields show the amounts already typed.
void EgaisTtnAcceptance::build() {
  if (QLayout* old = layout()) {
    while (QLayoutItem* item = old->takeAt(0)) {
      if (QWidget* w = item->widget()) {
        // Deletion waits for the event loop, so the old widgets are hidden first; otherwise they
        // would stay visible under the new form until then.
        w->hide();
        w->deleteLater();
      }
      delete item;
    }
    // The old layout has to go before the new one is made, as a QWidget does not accept a second
    // layout while it has one.
    delete old;
  }
  for (auto& [number, row] : _rows) {
    // The old widgets still exist until their deferred deletion, so the row must let go of them
    // here; a row that gets no field this time would otherwise go on updating a discarded one.
    row.notReceiving = nullptr;
    row.bottles = nullptr;
    row.field = nullptr;
  }
  const auto& t = l10n::l10n(this);
  const bool dark = theme::isDarkMode();
  const QColor text = dark ? theme::white : stockTextColor(false);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  for (const egais::EgaisTTNPosition& p : _ttn->positions) {
    Row& row = _rows[p.positionNumber];
    const std::optional<double> price = egais::egaisNumber(p.price);
    // An unreadable or missing price or quantity counts as zero in the total: 250 times 12 gives
    // 3000, while a missing price shows "—" as the price and 0,00 as the total.
    const double total = price.value_or(0) * egais::egaisNumber(p.quantity).value_or(0);
    auto* bottles = new EgaisBottles(p, QStringLiteral("Created"), p.positionNumber, this);
    row.bottles = bottles;
    std::vector<QWidget*> children{bottles};
    // Only positions without marks get an input. For the others the bottles show the progress, and
    // no amount is typed by hand.
    if (p.marks("marks").isEmpty()) {
      auto* inputs = new QWidget(this);
      auto* line = new QHBoxLayout(inputs);
      line->setContentsMargins(0, 4, 0, 0);
      line->setSpacing(16);
      // The expected amount is multiplied by the position's factor to get the unit shown beside
      // the input. refresh() uses the same product for the shortfall, so the two must change
      // together.
      const double limit = egais::egaisExpected(p) * egais::egaisFactor(p);
      line->addWidget(new EgaisFact(t.egaisTtnExpected(), egais::egaisRuNumber(limit) + u' ' + egaisUnitOf(this, p), inputs),  // "По ТТН"
                      0, Qt::AlignTop);
      auto* receiving = new QVBoxLayout;
      receiving->setSpacing(2);
      auto* caption = egaisSheetLabel(t.egaisTtnReceiving() + QStringLiteral(" <span style=\"color:%1\">*</span>").arg(theme::red.name()),  // "Принимаем"
                                 11, QFont::Normal, stockMutedColor(dark), inputs);
      // The caption carries a span for the red asterisk, so the format is set to rich text and not
      // left to detection.
      caption->setTextFormat(Qt::RichText);
      receiving->addWidget(caption);
      row.field = makeField(row.controller, false, &p);
      row.field->setParent(inputs);
      row.field->setMinimumWidth(140);
      receiving->addWidget(row.field);
      line->addLayout(receiving, 1);
      children.push_back(inputs);
      // Made empty and without a parent; the document item below takes it over with the other
      // children, and refresh() gives it text and decides whether it shows.
      auto* missing = egaisSheetLabel(QString(), 13, QFont::Medium, theme::red, nullptr);
      missing->setObjectName(QStringLiteral("egaisNotReceiving"));
      row.notReceiving = missing;
      children.push_back(missing);
    }
    column->addWidget(new EgaisDocumentItem(_model,
                                            {.name = egaisPositionName(p),
                                             .quantity = egaisQuantityLine(this, p),
                                             .note = egaisPositionNote(this, p),
                                             .price = price,
                                             .total = total,
                                             .children = std::move(children)},
                                            this));
    column->addWidget(makeStockDivider(dark, this));
  }
  column->addWidget(egaisSheetLabel(t.egaisTtnComment(), 12, QFont::Normal, stockMutedColor(dark), this));  // "Комментарий (необязательно)"
  column->addWidget(makeField(_note, true, nullptr));
  _error = egaisSheetLabel(t.egaisTtnQuantityError(), 13, QFont::Medium, theme::red, this);
  _error->setObjectName(QStringLiteral("egaisQuantityError"));
  column->addWidget(_error);
  auto* actions = new QWidget(this);
  auto* flow = new FlowLayout(actions, 10, 8, FlowLayout::ItemHeight::ForWidth);
  _scanButton = new EgaisActionButton(t.terminal34f29f8613(), EgaisButtonIcon::BarcodeReader, theme::green, actions);  // "СКАНИРОВАТЬ МАРКИ"
  _scanButton->setObjectName(QStringLiteral("egaisScanButton"));
  _rejectButton = new EgaisActionButton(t.terminal8a171ef791(), EgaisButtonIcon::CrossCircle, theme::red, actions);  // "ОТКЛОНИТЬ"
  _rejectButton->setObjectName(QStringLiteral("egaisRejectButton"));
  // The accept button starts without a text because its wording and colour depend on the amounts;
  // refresh() sets both.
  _accept = new EgaisActionButton(QString(), EgaisButtonIcon::TickCircle, theme::green, actions);
  _accept->setObjectName(QStringLiteral("egaisAcceptButton"));
  _loading = new LoadingWidget(22, std::nullopt, std::nullopt, actions);
  flow->addWidget(_scanButton);
  flow->addWidget(_rejectButton);
  flow->addWidget(_accept);
  flow->addWidget(_loading);
  column->addWidget(actions);
  _spacer = new QWidget(this);
  column->addWidget(_spacer);
  (void)text;
  // Must stay last: refresh() uses the error label, the buttons, the loading mark and the spacer
  // without checking them for null.
  refresh();
}

// Brings the existing widgets in line with the waybill, the typed texts and the busy state. It
// creates no widgets, so it can run on every keystroke without disturbing the field in use.
void EgaisTtnAcceptance::refresh() {
  const auto& t = l10n::l10n(this);
  const egais::EgaisAcceptance v = values();
  const egais::EgaisReceivedTexts texts = receivedTexts();
  // Starts true, so a waybill without positions counts as scanned and shows no scan button.
  bool allScanned = true;
  for (const egais::EgaisTTNPosition& p : _ttn->positions) {
    if (!p.fullyScanned()) allScanned = false;
    const auto it = _rows.find(p.positionNumber);
    if (it == _rows.end()) continue;
    Row& row = it->second;
    if (row.bottles) row.bottles->setPosition(p, QStringLiteral("Created"));
    if (row.field) row.field->setEnabled(!busy());
    if (row.notReceiving) {
      const std::optional<double> received = egais::egaisReceived(p, texts.value(p.positionNumber));
      // With 10 expected after the factor and 7 typed, the line reports 3 not received. An amount
      // equal to or above the expected one hides it, and so does a text that gives no number.
      const double missing = received ? egais::egaisExpected(p) * egais::egaisFactor(p) - *received : 0;
      const bool show = received && std::isfinite(*received) && missing > 0;
      row.notReceiving->setVisible(show);
      if (show)
        row.notReceiving->setText(t.egaisTtnNotReceiving() + QStringLiteral(": ") + egais::egaisRuNumber(missing) + u' ' +  // "Не принимаем"
                                  egaisUnitOf(this, p));
    }
  }
  _error->setVisible(!v.valid);
  const bool isBusy = busy();
  QPointer<EgaisTtnAcceptance> self(this);
  _scanButton->setVisible(!allScanned);
  // While busy the button is given an empty function in place of its callback, so a tap then has
  // nothing to run. The reject and accept buttons follow the same pattern.
  _scanButton->setAction(isBusy ? std::function<void()>() : [self] {
    if (self) self->scan();
  });
  _rejectButton->setAction(isBusy ? std::function<void()>() : [self] {
    if (self && self->_callbacks.reject) self->_callbacks.reject();
  });
  // Accepting is offered only once something is received; a waybill of which nothing is taken
  // leaves rejection as the way out.
  _accept->setVisible(!_ttn->positions.empty() && v.hasReceived);
  // `full` picks the wording and colour here and the type sent in submit(), so the button tells
  // which kind of acceptance a tap will send.
  _accept->setText(v.full ? t.terminalc478a28006() : t.egaisTtnDifferences());  // "ПРИНЯТЬ" / "С РАСХОЖДЕНИЯМИ"
  _accept->setColor(v.full ? theme::green : theme::orange);
  _accept->setAction(isBusy || !v.valid ? std::function<void()>() : [self] {
    if (self) self->submit();
  });
  _accept->updateGeometry();
  _loading->setVisible(isBusy);
  int spacer = 24;
  if (_keyboardOpen) {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // With the keyboard open the spacer takes 40% of the screen height, 432 on a screen 1080 high,
    // to leave room below the fields. If no screen is found, 800 is assumed, which gives 320.
    spacer = int((screen ? screen->size().height() : 800) * 0.4);
  }
  _spacer->setFixedHeight(spacer);
  updateGeometry();
}

// The refresh comes after the callback, so anything the callback changed at once is already taken
// into account.
void EgaisTtnAcceptance::scan() {
  if (_callbacks.scan) _callbacks.scan();
  refresh();
}

QCoro::Task<void> EgaisTtnAcceptance::submit() {
  const egais::EgaisAcceptance v = values();
  // The conditions are checked again here and not left to the button, whose action dates from the
  // last refresh. `_submitting` is set before the callback starts, so a second call during sending
  // ends at this line.
  if (!v.valid || _submitting || _cardBusy || !v.hasReceived || !_callbacks.submit) co_return;
  QPointer<EgaisTtnAcceptance> self(this);
  _submitting = true;
  refresh();
  const Json positions = egais::egaisAcceptedPositions(*_ttn, receivedTexts());
  const QString type = v.full ? QStringLiteral("accept") : QStringLiteral("acceptWithDifferences");
  const QString note = _note->text();
  // The callback, positions and note are locals of the coroutine, so they last until sending ends
  // even if the form is destroyed while it waits.
  const SubmitCallback callback = _callbacks.submit;
  QCoro::Task<void> sending = callback(type, positions, note);
  co_await std::move(sending);
  // The form may have been closed during the wait; its members may be touched only after this
  // check.
  if (!self) co_return;
  _submitting = false;
  refresh();
}

}  // namespace zelmora::ui
