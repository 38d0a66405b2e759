/*
 * Shows one shift as a card that a tap expands into totals, a payment table and a cash result. All
 * visible children come from build(), which discards the old content and recreates it from the
 * shift, the expanded and loading flags, the fetched information and the model. Code that changes
 * one of these must end in build(), directly or through repaint(), which first compares a snapshot
 * of the inputs. Tapping an open shift also starts a coroutine that fetches its information and
 * rebuilds when it ends. The background is painted apart from the children, in paintEvent.
 */
#include "components/shifts_list/shift_list_item.h"

#include "components/account_currency.h"
#include "components/device_mode.h"
#include "components/elided_label.h"
#include "components/icons.h"
#include "components/loading_widget.h"
#include "components/theme.h"
#include "l10n/app_localizations.h"
#include "l10n/default_names.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/organization.h"
#include "records/payment_method.h"
#include "records/shift.h"
#include "services/shifts/shifts_repository.h"
#include "state/app_state_model.h"
#include "utils/date_time.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <qcoro/qcorotask.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {

const QColor openPurple = theme::purple;
const QColor shiftGrey = theme::systemGrey;
const QColor cardDark = theme::cardDark;

// The state badge: a clock for an open shift, a check mark in a circle for a closed one.
class ShiftStateBadge final : public QWidget {
 public:
  ShiftStateBadge(bool open, int side, QWidget* parent) : QWidget(parent), _open(open) {
    setFixedSize(side, side);
    setObjectName(open ? QStringLiteral("shiftOpenBadge") : QStringLiteral("shiftClosedBadge"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = _open ? openPurple : theme::green;
    QColor back = colour;
    back.setAlpha(40);
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(rect(), 8, 8);
    // A fifth is cut from each side, so a badge of 40 leaves a box of 24 starting at 8.
    const QRectF box = QRectF(rect()).adjusted(width() * 0.2, height() * 0.2, -width() * 0.2, -height() * 0.2);
    if (!_open) {
      paintIcon(p, Icon::CheckCircle, box, colour);
      return;
    }
    p.setPen(QPen(colour, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(box);
    const QPointF c = box.center();
    // The clock hands: in a box of 24 the upright one is 24 * 0.28 = 6.72 long, the level one 24 *
    // 0.22 = 5.28.
    p.drawLine(c, QPointF(c.x(), box.top() + box.height() * 0.22));
    p.drawLine(c, QPointF(c.x() + box.width() * 0.22, c.y()));
  }

 private:
  bool _open;
};

class RedDot final : public QWidget {
 public:
  explicit RedDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(10, 10);
    setObjectName(QStringLiteral("shiftDifferenceDot"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::red);
    p.drawEllipse(rect());
  }
};

QLabel* makeLabel(const QString& text, int size, QFont::Weight weight, const QColor& colour, QWidget* parent,
                  const QString& name = {}) {
  auto* label = new QLabel(text, parent);
  label->setFont(theme::font(size, weight));
  // A palette, not a style sheet: the cards are many and made while the list scrolls.
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  if (!name.isEmpty()) label->setObjectName(name);
  return label;
}

}  // namespace

// The shift must not be null, since build() dereferences it right here. The column layout has to
// exist before build(), which puts the content into it.
ShiftListItem::ShiftListItem(AppStateModel& model, std::shared_ptr<sales::Shift> shift, QWidget* parent)
    : QFrame(parent), _model(model), _shift(std::move(shift)),
      _shiftsRepository(std::make_shared<shifts::ShiftsRepository>()) {
  setObjectName(QStringLiteral("shiftListItem"));
  setAttribute(Qt::WA_StyledBackground, false);
  _column = new QVBoxLayout(this);
  _column->setContentsMargins(14, 12, 14, 12);
  build();
}

ShiftListItem::~ShiftListItem() = default;

// The expanded state is left alone, so a card the user has opened stays open when its shift is
// refreshed.
void ShiftListItem::setShift(std::shared_ptr<sales::Shift> shift) {
  _shift = std::move(shift);
  repaint();
}

// Hides QWidget::repaint() and rebuilds only if something shown has changed, which makes it cheap
// to call often. It can only notice what shown() records: a new input to build() must be added
// there too, or the card will go stale.
void ShiftListItem::repaint() {
  if (shown() != _shown) build();
}

ShiftListItem::Shown ShiftListItem::shown() const {
  Shown s;
  s.shift = _shift->toJson();
  s.organization = _model.getOrganizationNameById(_shift->organizationId);
  s.currency = accountCurrencyCode(_model);
  s.dark = theme::isDarkMode();
  s.phone = windowDeviceMode(*this) == u"phonePortrait";
  s.rightToLeft = isRightToLeft();
  // The address of the text table stands for the language, so a change to another table counts as
  // a difference without comparing any texts.
  s.texts = &l10n::l10n(this);
  s.expanded = _expanded;
  s.loading = _isLoading;
  s.information = _shiftInformation;
  // These values matter only to the expanded body. Skipping them when collapsed saves the
  // calculation and avoids rebuilds for changes nobody can see.
  if (_expanded) {
    const auto organization = _model.getOrganizationById(_shift->organizationId);
    s.bankIntegration = organization && organization->bankTerminalsIntegration.value_or(false);
    s.paymentRows = figures().paymentRows;
    // Names are looked up in the model and can change while the shift itself does not, so they are
    // compared separately.
    for (const auto& row : s.paymentRows) s.methodNames.push_back(_model.getPaymentMethodHumanName(row.technicalName));
  }
  return s;
}

// Converts to local time first, then pads each part to two digits: five past nine on 3 April gives
// "09:05, 03.04". The year is not shown.
QString ShiftListItem::timeText(const DateTime& instant) {
  const DateTime local = instant.toLocal();
  return QStringLiteral("%1:%2, %3.%4")
      .arg(local.hour(), 2, 10, QLatin1Char('0'))
      .arg(local.minute(), 2, 10, QLatin1Char('0'))
      .arg(local.day(), 2, 10, QLatin1Char('0'))
      .arg(local.month(), 2, 10, QLatin1Char('0'));
}

QString ShiftListItem::money(double amount) const { return ruMoneyText(amount, accountCurrencyCode(_model)); }

// Calculated afresh on each call from the current shift, model and fetched information. The local
// `organization` keeps the object alive while its raw pointer is in use; the pointer is null if
// the model has no such organization.
sales_reports::ShiftCardFigures ShiftListItem::figures() const {
  const auto organization = _model.getOrganizationById(_shift->organizationId);
  return sales_reports::shiftCardFigures(*_shift, organization.get(), _shiftInformation, _model.getPaymentMethods());
}

// Toggles the card and redraws at once, so the tap answers before any network work. Collapsing, or
// expanding a closed shift, ends there; only an open shift goes on to fetch. Collapsing during a
// fetch does not stop it: the result is still stored, and the last build() simply draws the
// collapsed card.
QCoro::Task<void> ShiftListItem::onTap() {
  _expanded = !_expanded;
  build();
  if (_shift->closedDateTime || !_expanded) co_return;
  // The card can be deleted while the coroutine is suspended, for example when its list is
  // rebuilt. This pointer then turns null.
  QPointer<ShiftListItem> alive(this);
  _isLoading = true;
  build();
  // This copy and the two strings live in the coroutine's frame, so the request keeps what it
  // needs even if the card is gone.
  std::shared_ptr<shifts::ShiftsRepository> repository = _shiftsRepository;
  const QString host = _model.mobileApiHost();
  const QString name = _shift->shiftTechnicalName;
  std::optional<Json> information;
  try {
    QCoro::Task<std::optional<Json>> fetching = repository->fetchShiftInformation(host, name);
    information = co_await std::move(fetching);
  } catch (...) {
    // A failure is logged and not passed on. `information` stays empty and the code below still
    // runs, so the loading indicator is removed in that case too.
    debugLog(u"Could not read the shift information: " + errorText(std::current_exception()));
  }
  // Must come before any member is touched after the wait.
  if (!alive) co_return;
  // Both fields have to be set before build(), which reads them to choose between the indicator
  // and the payment table.
  _shiftInformation = std::move(information);
  _isLoading = false;
  build();
}

// Accepting the press keeps it from reaching the parent and makes this card the one that gets the
// release.
void ShiftListItem::mousePressEvent(QMouseEvent* event) {
  _pressed = event->button() == Qt::LeftButton;
  event->accept();
}

void ShiftListItem::mouseReleaseEvent(QMouseEvent* event) {
  // A tap needs a left press on the card and a release inside it; dragging off before letting go
  // cancels it.
  const bool tapped = _pressed && rect().contains(event->position().toPoint());
  _pressed = false;
  event->accept();
  if (tapped) onTap();
}

void ShiftListItem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool open = !_shift->closedDateTime;
  // Uses the mode stored by the last build() and not the current one, so the background always
  // matches the text colours chosen then.
  QColor back = _isDark ? cardDark : theme::white;
  p.setPen(Qt::NoPen);
  p.setBrush(back);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
  // An open shift gets a translucent second layer over the opaque one: alpha 60 of 255 is about
  // 24% on dark, 28 about 11% on light.
  if (open) {
    QColor tint = openPurple;
    tint.setAlpha(_isDark ? 60 : 28);
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
  }
}

void ShiftListItem::build() {
  // Recorded first, so that the next repaint() compares against exactly the inputs this build
  // starts from.
  _shown = shown();
  ++_builds;
  _isDark = theme::isDarkMode();
  if (_content) {
    _column->removeWidget(_content);
    // Deleting the content takes its labels and layouts with it, as all of them are created under
    // it. No pointer to a child may therefore be kept from one build to the next.
    delete _content;
  }
  _content = new QWidget(this);
  _content->setObjectName(QStringLiteral("shiftCardContent"));
  _column->addWidget(_content);
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  const auto& t = l10n::l10n(this);
  const sales::Shift& s = *_shift;
  // A missing closing time is what makes a shift open; the badge, the colours, the "actual" column
  // and the closing lines all depend on it.
  const bool open = !s.closedDateTime;
  const bool phone = windowDeviceMode(*this) == u"phonePortrait";
  const int text = phone ? 13 : 15;
  const int small = phone ? 11 : 12;
  const QColor ink = _isDark ? theme::white : theme::black;
  const QColor stateColour = open ? openPurple : theme::green;

  // The header.
  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  header->addWidget(new ShiftStateBadge(open, phone ? 34 : 40, _content), 0, Qt::AlignVCenter);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(0);
  auto* title = new ElidedLabel(s.shiftNumber ? t.terminal3420a5d3e6(s.shiftNumber->toString())  // "Смена №{0}"
                                              : t.terminald5ff8affff(),                          // "Смена"
                                _content);
  title->setObjectName(QStringLiteral("shiftTitle"));
  title->setFont(theme::font(text + 2, QFont::Bold));
  QPalette titlePalette = title->palette();
  titlePalette.setColor(QPalette::WindowText, ink);
  title->setPalette(titlePalette);
  titles->addWidget(title);
  titles->addWidget(makeLabel(open ? t.terminal87c42edbac()    // "Открыта"
                                   : t.terminal6d2717e150(),   // "Закрыта"
                              small + 1, QFont::Medium, stateColour, _content, QStringLiteral("shiftStateLabel")));
  header->addLayout(titles, 1);
  // Shown on the collapsed card as well, so a cash difference at opening is noticed without
  // expanding. An unknown difference and a zero one both leave the dot out.
  if (s.openCloseDifference && s.openCloseDifference->toDouble() != 0)
    header->addWidget(new RedDot(_content), 0, Qt::AlignVCenter);
  column->addLayout(header);

  // Only the parts that exist are collected, so the join leaves no stray separator for a missing
  // name or time.
  QStringList parts;
  const QString organization = _model.getOrganizationNameById(s.organizationId).trimmed();
  if (!organization.isEmpty()) parts << organization;
  if (s.startedDateTime) parts << t.terminal41a8f9ca0e(timeText(*s.startedDateTime));  // "Открыта {0}"
  if (s.closedDateTime) parts << t.terminal00c90a4e2e(timeText(*s.closedDateTime));    // "Закрыта {0}"
  auto* line = new ElidedLabel(parts.join(QStringLiteral("  \u2022  ")), _content);
  line->setObjectName(QStringLiteral("shiftHeaderLine"));
  line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  line->setFont(theme::font(small));
  QPalette linePalette = line->palette();
  linePalette.setColor(QPalette::WindowText, shiftGrey);
  line->setPalette(linePalette);
  column->addWidget(line);

  if (!_expanded) {
    update();
    return;
  }

  // Calculated once for the whole expanded body, so the totals, the table and the result agree
  // with one another.
  const sales_reports::ShiftCardFigures f = figures();
  // Both grids below share these stretches and the same spacing so that their columns line up. On
  // a phone 4:3:3 gives the labels about 40% of the width, otherwise 5:3:3 gives about 45%.
  const int labelColumnStretch = phone ? 4 : 5;
  auto* totals = new QGridLayout;
  totals->setHorizontalSpacing(phone ? 6 : 12);
  totals->setVerticalSpacing(4);
  totals->setColumnStretch(0, labelColumnStretch);
  totals->setColumnStretch(1, 3);
  totals->setColumnStretch(2, 3);
  int row = 0;
  auto addTotal = [&](const QString& label, double amount, const QString& name) {
    totals->addWidget(makeLabel(label, text, QFont::Normal, ink, _content), row, 0);
    auto* value = makeLabel(money(amount), text, QFont::DemiBold, ink, _content, name);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The amount spans both number columns, because a total has no separate planned and actual
    // value.
    totals->addWidget(value, row, 1, 1, 2);
    ++row;
  };
  addTotal(t.terminal84a44d4451(), f.revenue, QStringLiteral("shiftRevenue"));       // "Выручка"
  addTotal(t.terminaldc1978fa86(), f.nonFiscal, QStringLiteral("shiftNonFiscal"));   // "Нефискальная выручка"
  const struct {
    const char* label;
    double amount;
    const char* name;
  } prepaymentRows[] = {{"Внесено предоплат", f.prepayments, "shiftPrepayments"},
                        {"Возвращено предоплат", f.prepaymentRefunds, "shiftPrepaymentRefunds"},
                        {"Зачтено предоплат", f.appliedPrepayment, "shiftAppliedPrepayment"}};
  // Prepayment rows appear only when their amount is not zero. The Russian label is the key handed
  // to the translation.
  for (const auto& p : prepaymentRows)
    if (p.amount != 0)
      addTotal(l10n::localizeTerminalMessage(this, QString::fromUtf8(p.label)), p.amount, QString::fromLatin1(p.name));
  // These headings belong to the payment table but sit in the last row of the totals grid, so they
  // are already visible while the table is loading.
  auto* planHead = makeLabel(t.terminal2aa6bf87ed(), small, QFont::DemiBold, shiftGrey, _content);  // "План ДДС"
  auto* factHead = makeLabel(t.terminal8243ce4306(), small, QFont::DemiBold, shiftGrey, _content);  // "Факт ДДС"
  planHead->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  factHead->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  totals->addWidget(planHead, row, 1);
  totals->addWidget(factHead, row, 2);
  ++row;
  column->addLayout(totals);

  // The rows below depend on the information being fetched, so the build stops here and onTap()
  // builds again when the fetch ends.
  if (_isLoading) {
    auto* loading = new LoadingWidget(28, 8, theme::green, _content);
    loading->setObjectName(QStringLiteral("shiftInformationLoading"));
    column->addWidget(loading, 0, Qt::AlignHCenter);
    update();
    return;
  }

  // The payment table.
  auto* table = new QGridLayout;
  table->setHorizontalSpacing(phone ? 6 : 12);
  table->setVerticalSpacing(4);
  table->setColumnStretch(0, labelColumnStretch);
  table->setColumnStretch(1, 3);
  table->setColumnStretch(2, 3);
  int tableRow = 0;
  // The key ends up in the object names, for example "paymentPlanned_sum", so each cell can be
  // found by name. AlignAbsolute on the label stops Qt from mirroring the chosen side a second
  // time in a right-to-left layout.
  auto addRow = [&](const QString& label, const QString& planned, const QString& actual, const QString& key,
                    bool bold = false) {
    const QFont::Weight weight = bold ? QFont::DemiBold : QFont::Normal;
    auto* name = makeLabel(label, text, weight, ink, _content, QStringLiteral("paymentLabel_") + key);
    // A method's name may be written left to right in a right-to-left interface: it keeps to the leading edge.
    name->setAlignment((isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    auto* plan = makeLabel(planned, text, weight, ink, _content, QStringLiteral("paymentPlanned_") + key);
    auto* fact = makeLabel(actual, text, weight, ink, _content, QStringLiteral("paymentActual_") + key);
    plan->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fact->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table->addWidget(name, tableRow, 0);
    table->addWidget(plan, tableRow, 1);
    table->addWidget(fact, tableRow, 2);
    ++tableRow;
  };
  // Stands in the "actual" column of every row while the shift is open, and for an unknown person
  // in the lines further down.
  const QString dash = QStringLiteral("-");
  addRow(t.amountLabel(), money(f.plannedFlow), open ? dash : money(f.actualFlow), QStringLiteral("sum"), true);  // "Сумма"
  for (const auto& r : f.paymentRows) {
    const QString label =
        l10n::localizeDefaultName(t, _model.getPaymentMethodHumanName(r.technicalName), u"paymentMethod");
    const QString planned = r.notCounted ? t.terminal862b2b1fad(money(r.planned)) : money(r.planned);  // "{0} (не уч.)"
    // The open test comes first, so an open shift shows a plain dash even for a method that is not
    // counted.
    const QString actual = open ? dash : r.notCounted ? t.terminal862b2b1fad(money(r.actual)) : money(r.actual);
    addRow(label, planned, actual, r.technicalName);
  }
  // Deposits and withdrawals have a single figure each, so a closed shift shows the same amount in
  // both columns.
  addRow(l10n::localizeTerminalMessage(this, QStringLiteral("Внесения")), money(f.deposits), open ? dash : money(f.deposits),
         QStringLiteral("deposits"));
  addRow(l10n::localizeTerminalMessage(this, QStringLiteral("Изъятия")), money(f.withdrawals),
         open ? dash : money(f.withdrawals), QStringLiteral("withdrawals"));
  column->addLayout(table);

  // The result.
  auto* separator = new QFrame(_content);
  separator->setFrameShape(QFrame::HLine);
  QPalette separatorPalette = separator->palette();
  separatorPalette.setColor(QPalette::WindowText, theme::divider);
  separator->setPalette(separatorPalette);
  column->addWidget(separator);
  // The text is read as rich text, so whatever goes in must already be escaped. The helpers
  // `coloured` and `bold` escape their own argument; plain text needs toHtmlEscaped() at the call.
  auto addLine = [&](const QString& html, const QString& name) {
    auto* label = new QLabel(html, _content);
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setFont(theme::font(text));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ink);
    label->setPalette(palette);
    column->addWidget(label);
    return label;
  };
  auto coloured = [](const QString& textPart, const QColor& colour, bool bold) {
    // The three values go into one arg() call, which replaces them in a single pass, so a percent
    // sign followed by a digit in the text is not taken for a placeholder.
    return QStringLiteral("<span style=\"color:%1;%2\">%3</span>")
        .arg(colour.name(), bold ? QStringLiteral("font-weight:600;") : QString(), textPart.toHtmlEscaped());
  };
  auto bold = [](const QString& textPart) { return QStringLiteral("<b>%1</b>").arg(textPart.toHtmlEscaped()); };
  if (s.startedDateTime)
    addLine(t.terminal784dfd50fc(s.startedBy.value_or(dash), timeText(*s.startedDateTime)).toHtmlEscaped(),  // "Открытие: {0} в {1}"
            QStringLiteral("shiftOpenedLine"));
  if (!open)
    addLine(t.terminal566e14bfd7(s.closedBy.value_or(dash), timeText(*s.closedDateTime)).toHtmlEscaped(),  // "Закрытие: {0} в {1}"
            QStringLiteral("shiftClosedLine"));
  if (s.openCloseDifference) {
    const double d = s.openCloseDifference->toDouble();
    // Only a positive difference gets the "+ " prefix: 150 is green with a plus, 0 is green
    // without one, and -20 is red.
    const QString amount = l10n::localizeTerminalMessage(this, (d > 0 ? QStringLiteral("+ ") : QString()) + money(d));
    addLine(coloured(t.terminal69fa683011() + amount, d >= 0 ? theme::green : theme::red, true),  // "Разница наличными на открытии: "
            QStringLiteral("shiftOpeningDifference"));
  }
  if (open) {
    addLine(bold(t.terminalcf781dc44b() + money(f.expectedCash)), QStringLiteral("shiftExpectedCash"));  // "Наличные в кассе (расчётно): "
  } else {
    // The arrow between opening and closing cash is raw markup, hence its escaped "greater than"
    // sign.
    addLine(t.terminal766aa3d137().toHtmlEscaped() + bold(money(sales::valueOr0(s.startedCash))) +  // "Наличные в кассе: "
                QStringLiteral(" -&gt; ") + bold(money(sales::valueOr0(s.closedCash))),
            QStringLiteral("shiftCashInTill"));
    // The rounded value decides whether there is anything to report, so a remainder that rounds to
    // zero reads as no shortage. The sign and the amount then come from the unrounded value: below
    // zero cash is missing, shown in red, and above zero there is too much, shown in orange.
    if (f.roundedShortage == 0) {
      addLine(coloured(t.terminal3d1ae4c2fa(), theme::green, true), QStringLiteral("shiftShortage"));  // "Недостачи нет."
    } else {
      const bool missing = f.shortage < 0;
      addLine(coloured((missing ? t.terminal328dcadd71()     // "Недостача: "
                                : t.terminal5744989993()) +  // "Перестача: "
                           money(f.shortage),
                       missing ? theme::red : theme::orange, true),
              QStringLiteral("shiftShortage"));
    }
    addLine(t.terminal26b8a1d17e().toHtmlEscaped() + coloured(money(f.deposits), theme::green, true) +  // "Внесения: "
                QStringLiteral("&nbsp;&nbsp;&nbsp;") + t.terminal8f361dde5a().toHtmlEscaped() +    // "Изъятия: "
                coloured(money(f.withdrawals), theme::red, true),
            QStringLiteral("shiftMovements"));
  }
  // The rounded background is drawn by the card itself, so it needs its own repaint besides the
  // new children.
  update();
}

}  // namespace zelmora::ui
