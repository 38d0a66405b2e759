#include "screens/reservation_add/reservation_prepayments_section.h"

#include "components/account_currency.h"
#include "components/bottom_sheet.h"
#include "components/dialog_manager.h"
#include "components/icons.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "l10n/default_names.h"
#include "l10n/localization.h"
#include "records/business_unit.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/payment_method.h"
#include "screens/payment/payment_page.h"
#include "screens/reservation_add/reservation_add_page_state.h"
#include "screens/reservation_add/reservation_prepayments_rules.h"
#include "services/payment/payment_page_state.h"
#include "services/reservations/reservations_repository.h"
#include "state/app_state_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

// HexArgb keeps the alpha channel in the style sheet; the default colour name would drop it and
// turn a translucent colour opaque. Wrapping is on by default, so callers that put a short text
// beside a stretched label turn it off again.
QLabel* sectionLabel(const QString& text, int size, QFont::Weight weight, const QColor& color, const QString& name = {}) {
  auto* label = new QLabel(text);
  if (!name.isEmpty()) label->setObjectName(name);
  label->setFont(theme::font(size, weight));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
  label->setWordWrap(true);
  return label;
}

// Text-only button whose disabled colour is grey, so a button switched off while the editor is
// busy also looks off. The object name is required here, unlike in sectionLabel.
QPushButton* sectionTextButton(const QString& text, const QColor& color, const QString& name) {
  auto* b = new QPushButton(text);
  b->setObjectName(name);
  b->setCursor(Qt::PointingHandCursor);
  b->setFlat(true);
  b->setFont(theme::font(15, QFont::DemiBold));
  b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 6px 8px; }"
                                  "QPushButton:disabled { color: %2; }")
                       .arg(color.name(), theme::lightGrey.name()));
  return b;
}

// A small card with a stripe, drawn here.
QPixmap sectionCardPixmap(int size, const QColor& color) {
  // Measures are fractions of the box, so the glyph scales with the size. The card is centred: 6%
  // margin on both sides of 88% width, 20% above and below 60% height. The stripe covers the card
  // from 25% to 43% of its height.
  return glyphPixmap(size, 2.0, [color](QPainter& p, const QRectF& box) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card(box.left() + box.width() * 0.06, box.top() + box.height() * 0.2, box.width() * 0.88,
                      box.height() * 0.6);
    p.setPen(QPen(color, box.width() * 0.08));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(card, box.width() * 0.08, box.width() * 0.08);
    p.fillRect(QRectF(card.left(), card.top() + card.height() * 0.25, card.width(), card.height() * 0.18), color);
  });
}

QPixmap sectionClockPixmap(int size, const QColor& color) {
  // The face is inset by a full pen width so the stroke, which spreads half a pen to either side
  // of the outline, stays inside the box. In a box 20 wide the pen is 2 and the face runs from 2
  // to 18 with its centre at 10; one hand goes up to 5.52, the shorter one right to 13.52.
  return glyphPixmap(size, 2.0, [color](QPainter& p, const QRectF& box) {
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = box.width() * 0.1;
    p.setPen(QPen(color, w, Qt::SolidLine, Qt::RoundCap));
    const QRectF face = box.adjusted(w, w, -w, -w);
    p.drawEllipse(face);
    const QPointF c = face.center();
    p.drawLine(c, QPointF(c.x(), face.top() + face.height() * 0.22));
    p.drawLine(c, QPointF(c.x() + face.width() * 0.22, c.y()));
  });
}

// The mark ending a method row: a green check once the method is confirmed, an orange clock until
// then. The object name differs as well, so the two states can be told apart without looking at
// the pixels.
QLabel* sectionMark(bool confirmed) {
  auto* mark = new QLabel;
  mark->setObjectName(confirmed ? QStringLiteral("prepaymentMethodDone") : QStringLiteral("prepaymentMethodWaiting"));
  mark->setFixedSize(20, 20);
  const QPixmap pixmap = confirmed ? iconPixmap(Icon::CheckCircle, 20, theme::green, 2.0) : sectionClockPixmap(20, theme::orange);
  mark->setPixmap(pixmap);
  return mark;
}

}  // namespace

// Leaves the column empty; nothing is drawn until the first rebuild().
ReservationPrepaymentsSection::ReservationPrepaymentsSection(AppStateModel& model, ReservationAddPageState& state,
                                                             QWidget* parent)
    : QWidget(parent), _model(model), _state(state) {
  setObjectName(QStringLiteral("reservationPrepaymentsSection"));
  _column = new QVBoxLayout(this);
  _column->setContentsMargins(0, 0, 0, 0);
}

QColor ReservationPrepaymentsSection::_secondaryTextColor() const {
  return theme::isDarkMode() ? theme::dimGrey : theme::systemGrey;
}

// Amounts stay whole cents throughout the section and become a fraction only here, for display:
// 123450 turns into 1234.5 before formatting.
QString ReservationPrepaymentsSection::_money(qint64 cents) const {
  return ruMoneyText(double(cents) / 100.0, accountCurrencyCode(_model));
}

// For translated texts that take the number and the symbol as separate arguments; with _money()
// the symbol would appear twice. The ending is cut only when it is exactly a space and the symbol,
// so a text formatted otherwise is returned whole.
QString ReservationPrepaymentsSection::_amount(qint64 cents) const {
  QString text = _money(cents);
  const QString sign = QLatin1Char(' ') + accountCurrencySymbol(_model);
  if (text.endsWith(sign)) text.chop(sign.size());
  return text;
}

// Cheap to call repeatedly: the rules are evaluated on each call, but widgets are replaced only
// when the key built below differs from the last one. When it does, the whole card is built anew,
// not patched.
void ReservationPrepaymentsSection::rebuild() {
  const auto& t = l10n::l10n(this);
  const ReservationAddPageState& s = _state;
  PrepaymentSectionInputs in;
  in.reservation = s.reservation;
  in.prepaymentsOnly = s.inputs().prepaymentsOnly;
  // The terminal matches only with a token and a chosen organization equal to its own. The middle
  // test matters because two empty optionals compare equal, so an unset choice could otherwise
  // pass as a match.
  in.terminalMatch = _model.getTerminalToken().has_value() && s.selectedOrganizationId &&
                     s.selectedOrganizationId == _model.getTerminalOrganization();
  in.canEdit = s.canEditReservation();
  // Saving and seating both count as busy. The rules turn this into the enabled flags, so the
  // buttons come back when a later rebuild sees both finished.
  in.idle = !s.isSaving && !s.isSeating;
  in.pendingReservation = s.pendingReservation != nullptr;
  in.terminalId = _model.getTerminalId();
  const PrepaymentSection section = prepaymentSection(in);

  // The same record and flags draw the same card.
  QString key = QString::number(quintptr(s.reservation.get()), 16);
  // One digit per flag in a fixed order after the record's address: a visible section that may
  // add, with both enabled flags set, in light mode gives 11110. If the actions then go off, the
  // fourth digit changes and the card is redrawn.
  for (bool flag : {section.visible, section.mayAdd, section.addEnabled, section.actionsEnabled, theme::isDarkMode()})
    key += flag ? u'1' : u'0';
  // The texts are fixed when the labels are made, so a language change has to produce a new key
  // too.
  key += l10n::l10n(this).localeName();
  if (key == _builtKey) return;
  // Stored before the visibility check, so a hidden section is remembered as well and repeated
  // calls return early.
  _builtKey = key;
  // takeAt() hands over the layout item but not the widget, so the two are freed separately. The
  // widget is deleted later because a rebuild can come from a click on a button inside this very
  // card; it is hidden at once because it remains a child until the event loop removes it.
  while (QLayoutItem* item = _column->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  setVisible(section.visible);
  if (!section.visible) return;

  const QColor ink = theme::isDarkMode() ? theme::white : theme::black;
  const QColor grey = _secondaryTextColor();
  const QString symbol = accountCurrencySymbol(_model);
  auto* card = new QWidget;
  card->setObjectName(QStringLiteral("prepaymentsCard"));
  card->setAttribute(Qt::WA_StyledBackground, true);
  // The id selector confines background and radius to the card; a bare declaration would be
  // inherited by the labels and buttons inside it.
  card->setStyleSheet(QStringLiteral("#prepaymentsCard { background: %1; border-radius: 14px; }")
                          .arg((theme::isDarkMode() ? theme::darkSurface : theme::fieldFill).name()));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(8);
  column->addWidget(sectionLabel(t.terminaladcb55017d(), 18, QFont::DemiBold, ink,  // "Внесённые предоплаты"
                                 QStringLiteral("prepaymentsTitle")));
  if (section.blocks.empty()) {
    column->addWidget(sectionLabel(t.terminalb11ecd8a88(), 15, QFont::Normal, grey,  // "Предоплат пока нет"
                                   QStringLiteral("prepaymentsEmpty")));
  }
  QPointer<ReservationPrepaymentsSection> self(this);
  // Shared click handler. A null prepayment asks for a new advance, the flag chooses refunding
  // over paying, and the id names a refund already begun. The task is not awaited: a QCoro task
  // starts at once and runs on after its handle is dropped.
  auto run = [self](sales::ReservationPrepaymentPtr p, bool back, std::optional<QString> refund) {
    if (!self) return;
    auto opening = self->openPrepayment(std::move(p), back, std::move(refund));
    Q_UNUSED(opening);
  };
  const auto& methods = _model.getPaymentMethods();
  for (const PrepaymentBlock& block : section.blocks) {
    const auto& p = block.prepayment;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("prepayment_") + p->prepaymentTechnicalName);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 6, 0, 6);
    rows->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->addWidget(sectionLabel(_money(p->amountCents), 20, QFont::DemiBold, ink, QStringLiteral("prepaymentAmount")), 1);
    // Any state other than paid or awaiting a receipt reads as unfinished. Colour follows a
    // coarser split: green for paid, orange for the other two.
    const QString stateText = block.state == PrepaymentStateLabel::paid              ? t.terminal21aa6bd025()  // "Внесено"
                              : block.state == PrepaymentStateLabel::awaitingReceipt ? t.terminal4d312a00f1()  // "Ожидает чека"
                                                                                     : t.terminal7557e5b454();  // "Не завершено"
    auto* stateLabel = sectionLabel(stateText, 14, QFont::DemiBold,
                                    block.state == PrepaymentStateLabel::paid ? theme::green : theme::orange,
                                    QStringLiteral("prepaymentState"));
    stateLabel->setWordWrap(false);
    head->addWidget(stateLabel, 0, Qt::AlignRight | Qt::AlignVCenter);
    rows->addLayout(head);

    QStringList meta;
    // The stored instant is converted to the terminal's local time, so terminals in different time
    // zones show different hours for the same advance.
    const QDateTime created = QDateTime::fromMSecsSinceEpoch(p->createdDateTime.millisecondsSinceEpoch());
    meta << QLocale(QLocale::Russian).toString(created, QStringLiteral("dd.MM.yy · HH:mm"));
    if (p->staffName && !p->staffName->isEmpty()) meta << *p->staffName;
    const auto unit = _model.getBusinessUnitById(p->businessUnitId);
    // A unit this model does not know still gets a label: the INN stored on the prepayment itself.
    meta << (unit ? unit->name : p->businessUnitInn);
    rows->addWidget(sectionLabel(meta.join(QStringLiteral(" · ")), 13, QFont::Normal, grey, QStringLiteral("prepaymentMeta")));

    for (const PrepaymentMethodRow& m : block.methods) {
      // The technical name is the fallback: if no configured method carries it, for instance after
      // the method was removed, the row still says something. The first match wins.
      QString name = m.technicalName;
      for (const auto& method : methods) {
        if (method && method->technicalName == m.technicalName) {
          name = method->name;
          break;
        }
      }
      auto* line = new QHBoxLayout;
      line->setSpacing(8);
      // Localized after the lookup, so the configured name, not the technical one, is what gets
      // translated when a match exists. The stretch of 1 pushes amount and mark to the right edge.
      line->addWidget(sectionLabel(l10n::localizeDefaultName(this, name, u"paymentMethod"), 15, QFont::Normal, ink,
                                   QStringLiteral("prepaymentMethod")),
                      1);
      auto* cents = sectionLabel(_money(m.cents), 15, QFont::Normal, ink, QStringLiteral("prepaymentMethodAmount"));
      cents->setWordWrap(false);
      line->addWidget(cents);
      line->addWidget(sectionMark(m.confirmed));
      rows->addLayout(line);
    }
    if (block.fiscalNumber) {
      rows->addWidget(sectionLabel(t.terminal7cc086dfd2(*block.fiscalNumber), 13, QFont::Normal, grey,  // "ФД № {0}"
                                   QStringLiteral("prepaymentFiscalNumber")));
    }
    if (block.mainAction != PrepaymentMainAction::none) {
      const bool print = block.mainAction == PrepaymentMainAction::printReceipt;
      auto* b = sectionTextButton(print ? t.terminal6c2075b091()    // "НАПЕЧАТАТЬ ЧЕК"
                                 : t.terminalc2b4237e96(),   // "ПРОДОЛЖИТЬ"
                           theme::green, print ? QStringLiteral("prepaymentPrint") : QStringLiteral("prepaymentContinue"));
      b->setEnabled(section.actionsEnabled);
      // p refers into the local section, which is gone when rebuild() returns. Capturing it by
      // value copies the pointer, so the click still has its prepayment.
      connect(b, &QPushButton::clicked, this, [run, p] { run(p, false, std::nullopt); });
      rows->addWidget(b, 0, Qt::AlignLeft);
    }
    if (block.continueHint) {
      rows->addWidget(sectionLabel(t.terminal29ff201ccf(), 13, QFont::Normal, grey,  // "Продолжите на терминале, …"
                                   QStringLiteral("prepaymentContinueHint")));
    }
    // Zero refunds and zero applied sums are left out, while the remainder is shown even at zero.
    // With 20000 cents refunded, none applied and 30000 remaining, the line has two parts: 200,00
    // returned and 300,00 left.
    if (block.amountsLine) {
      QStringList parts;
      if (p->refundedCents > 0) parts << t.terminaleece0f4133(_amount(p->refundedCents), symbol);  // "Возвращено: {0} {1}"
      if (p->appliedCents > 0) parts << t.terminal8aad0ae737(_amount(p->appliedCents), symbol);    // "Учтено в чеке: {0} {1}"
      parts << t.terminal4c6e209971(_amount(block.remainingCents), symbol);                        // "Остаток: {0} {1}"
      rows->addWidget(sectionLabel(parts.join(QStringLiteral(" · ")), 13, QFont::Normal, grey,
                                   QStringLiteral("prepaymentAmounts")));
    }
    for (const PrepaymentRefundRow& refund : block.refunds) {
      const QString word = refund.awaitingReceipt ? t.terminalfab6b5991e()    // "ожидает чека"
                                                  : t.terminal3a69bd7dd6();   // "не завершён"
      auto* row = sectionLabel(t.terminal77835d7129(_amount(refund.cents), symbol, word), 14, QFont::Medium,  // "Возврат {0} {1} · {2}"
                               theme::orange, QStringLiteral("prepaymentRefund"));
      row->setAlignment(Qt::AlignCenter);
      rows->addWidget(row);
      // A refund that offers no action here still keeps its status line; only the button is
      // skipped.
      if (!refund.button) continue;
      auto* b = sectionTextButton(refund.awaitingReceipt ? t.terminalf5feb7e7b5()    // "НАПЕЧАТАТЬ ЧЕК ВОЗВРАТА"
                                                  : t.terminala797ec0ab5(),   // "ПРОДОЛЖИТЬ ВОЗВРАТ"
                           theme::red,
                           refund.awaitingReceipt ? QStringLiteral("prepaymentRefundPrint")
                                                  : QStringLiteral("prepaymentRefundContinue"));
      b->setEnabled(section.actionsEnabled);
      // Copied out of the local section for the same reason as p. The id makes the payment page
      // take up this particular refund.
      const QString requestId = refund.requestId;
      connect(b, &QPushButton::clicked, this, [run, p, requestId] { run(p, true, requestId); });
      rows->addWidget(b, 0, Qt::AlignHCenter);
    }
    if (block.refundButton) {
      auto* b = sectionTextButton(t.terminal7d1b5e1561(), theme::red, QStringLiteral("prepaymentRefundStart"));  // "ВЕРНУТЬ ПРЕДОПЛАТУ"
      b->setEnabled(section.actionsEnabled);
      // No request id: this starts a refund, whereas the buttons in the loop above carry on
      // existing ones.
      connect(b, &QPushButton::clicked, this, [run, p] { run(p, true, std::nullopt); });
      rows->addWidget(b, 0, Qt::AlignLeft);
    }
    if (block.refundHint) {
      rows->addWidget(sectionLabel(t.terminal3993851d95(), 13, QFont::Normal, grey,  // "Возврат доступен на терминале, …"
                                   QStringLiteral("prepaymentRefundHint")));
    }
    column->addWidget(box);
    // Follows the last block too, so the line also separates the list from the totals below.
    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setAttribute(Qt::WA_StyledBackground, true);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(theme::divider.name(QColor::HexArgb)));
    column->addWidget(divider);
  }
  // Tied to the blocks and not to the summary flag: an advance with nothing refunded or applied
  // can show its received total alone.
  if (!section.blocks.empty()) {
    auto* received = sectionLabel(t.terminal80a35d0aca(_amount(section.receivedCents), symbol), 16, QFont::DemiBold,  // "Внесено: {0} {1}"
                                  ink, QStringLiteral("prepaymentsReceived"));
    received->setAlignment(Qt::AlignRight);
    column->addWidget(received);
  }
  if (section.summary) {
    auto* summary = sectionLabel(t.terminal14cd06bfeb(_amount(section.refundedCents), symbol,  // "Возвращено: …\nУчтено в чеке: …\nОстаток: …"
                                                      _amount(section.appliedCents), symbol,
                                                      _amount(section.availableCents), symbol),
                                 14, QFont::Normal, grey, QStringLiteral("prepaymentsSummary"));
    summary->setAlignment(Qt::AlignRight);
    column->addWidget(summary);
  }
  if (section.mayAdd) {
    auto* add = new QPushButton(t.terminalf54f814d32());  // "ВНЕСТИ ПРЕДОПЛАТУ"
    add->setObjectName(QStringLiteral("prepaymentAdd"));
    add->setCursor(Qt::PointingHandCursor);
    add->setMinimumHeight(48);
    add->setFont(theme::font(16, QFont::DemiBold));
    add->setIcon(QIcon(sectionCardPixmap(22, theme::white)));
    add->setIconSize(QSize(22, 22));
    // The placeholders are numbered by argument and not by position: %3, the text colour, stands
    // before %2, the disabled background.
    add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %3; border: none; border-radius: 10px; "
                                      "padding: 0 14px; } QPushButton:disabled { background: %2; }")
                           .arg(theme::blue.name(), theme::lightGrey.name(), theme::white.name()));
    add->setEnabled(section.addEnabled);
    // The null prepayment makes openPrepayment() treat this as a new advance.
    connect(add, &QPushButton::clicked, this, [run] { run(nullptr, false, std::nullopt); });
    column->addWidget(add);
  }
  _column->addWidget(card);
}

// Refuses with a dialog, in this order, when there is no reservation, no usable business unit, or
// an unsaved organization change. Otherwise it opens the payment sheet and stays suspended until
// that closes. The widget may be destroyed during any wait, so members and the state are touched
// after one only once self has been checked.
QCoro::Task<void> ReservationPrepaymentsSection::openPrepayment(sales::ReservationPrepaymentPtr prepayment,
                                                               bool returnPrepayment,
                                                               std::optional<QString> refundTechnicalName) {
  QPointer<ReservationPrepaymentsSection> self(this);
  ReservationAddPageState& s = _state;
  // Holds the record across the waits. The payment and the reload then concern the reservation
  // open at the click, even if the editor's state gets another record meanwhile.
  const std::shared_ptr<sales::Reservation> reservation = s.reservation;
  if (!reservation) {
    auto shown = DialogManager::showErrorDialog(QStringLiteral("Создайте бронирование перед внесением предоплаты."));
    co_await std::move(shown);
    co_return;
  }
  std::shared_ptr<sales::BusinessUnit> unit;
  for (const auto& u : _model.getBusinessUnitsForTerminal()) {
    if (!u) continue;
    // A new advance takes the first unit available on this terminal; an existing one must find the
    // very unit it was paid to. With units A and B, an advance of B yields B, a new one yields A,
    // and an advance of C ends in the dialog below.
    if (!prepayment || u->id == prepayment->businessUnitId) {
      unit = u;
      break;
    }
  }
  if (!unit) {
    auto shown = DialogManager::showErrorDialog(QStringLiteral("Юридическое лицо недоступно на этом терминале."));
    co_await std::move(shown);
    co_return;
  }
  // The check takes its organization from the stored record, so an edited but unsaved choice would
  // pay under a different organization than the form shows. An empty choice counts as different
  // too.
  if (s.selectedOrganizationId != std::optional<QString>(reservation->organizationId)) {
    auto shown = DialogManager::showErrorDialog(QStringLiteral("Сначала сохраните изменения бронирования."));
    co_await std::move(shown);
    co_return;
  }

  // The check standing for the advance.
  auto check = std::make_shared<sales::Check>();
  // A missing number and an empty one are treated alike, so the check has a readable title either
  // way.
  check->checkHumanName = reservation->reservationNumber && !reservation->reservationNumber->isEmpty()
                              ? *reservation->reservationNumber
                              : QStringLiteral("Аванс");
  // An existing advance lends the check its own technical name. A new one has none yet and uses
  // the reservation's technical name, then its id, then an empty string.
  check->checkTechnicalName = prepayment ? prepayment->prepaymentTechnicalName
                                         : reservation->reservationTechnicalName.value_or(reservation->id.value_or(QString()));
  check->cloudPrefix = _model.getCloudPrefix().value_or(QString());
  check->organizationId = reservation->organizationId;
  check->appliedGiftCents = 0;
  // The single fiscal group ties the check to the unit chosen above. No amount is put on the check
  // here.
  check->fiscalGroups.push_back(sales::FiscalGroup::generateNewFiscalGroup(unit->id, std::nullopt, std::nullopt,
                                                                          std::nullopt, sales::Number(1), std::nullopt,
                                                                          std::nullopt));
  payment::PaymentPageInputs inputs;
  inputs.check = check;
  inputs.defaultPaymentMethod = QStringLiteral("cash");
  inputs.reservation = reservation;
  // Left unset for a new advance, which is how the inputs differ between starting one and
  // continuing or refunding one.
  if (prepayment) inputs.prepayment = prepayment->toJson();
  inputs.returnPrepayment = returnPrepayment;
  inputs.refundTechnicalName = refundTechnicalName;
  inputs.reservationsRepository = s.reservationsRepositoryPtr();
  Navigator* navigator = Navigator::of(this);
  // Tested before the page and sheet are created, so leaving here has nothing to clean up.
  if (!navigator) co_return;
  auto* page = new PaymentPage(_model, std::move(inputs));
  auto* sheet = new BottomSheet(page, false);
  Route* route = navigator->push(sheet, {.name = QStringLiteral("/reservationPrepayment"),
                                         .kind = RouteKind::Sheet,
                                         .barrierDismissible = false,
                                         .fullHeight = true});
  {
    // Only the closing matters; the route's result is dropped. The reservation is therefore
    // reloaded after a cancelled payment as well, which also picks up an advance that was started
    // but not finished.
    auto closing = route->result();
    co_await std::move(closing);
  }
  if (!self) co_return;
  const QString host = _model.getCloudApiUrl();
  auto loading = s.reservationsRepository().loadReservationById(host, reservation->id.value_or(QString()));
  const std::optional<reservations::ReservationAnswer> answer = co_await std::move(loading);
  // Without a usable answer the editor keeps the record it had, and neither repaint nor onChanged
  // runs.
  if (!self || !answer || !answer->reservation) co_return;
  s.reservation = answer->reservation;
  // The history belongs to the record just replaced, so it must be dropped before the repaint, or
  // the editor could show old history beside the new reservation.
  s.reservationHistory.reset();
  s.repaint();
  // Comes last so that a listener already finds the reloaded record in the state.
  if (s.inputs().onChanged) s.inputs().onChanged();
}

}  // namespace zelmora::ui
