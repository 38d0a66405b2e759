/*
 * Loads delivery statistics for the period and organization chosen in the bars and shows them as a
 * card of six figures. Loads store their reply in the model, and the card is drawn from there, so
 * the figures outlive the page. A shared counter lets the newest load win when several overlap.
 * rebuild() compares a snapshot of everything the card depends on and replaces the card when it
 * differs. Loads started by the date bar or the organization menu hide the card behind a spinner;
 * pulls and tab selection keep it in view.
 */
#include "screens/online_orders/delivery_stats_page.h"

#include "components/account_currency.h"
#include "components/app_bar.h"
#include "components/elided_label.h"
#include "components/loading_widget.h"
#include "components/menu_bottom_liquid.h"
#include "components/menu_top.h"
#include "components/simple_glass.h"
#include "components/theme.h"
#include "components/trailing_buttons.h"
#include "components/pull_to_refresh.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/organization.h"
#include "records/staff_member.h"
#include "services/checks/checks_repository.h"
#include "services/orders/order_details_rules.h"
#include "state/app_state_model.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

const QColor kChangeUp = theme::green;
const QColor kChangeDown = theme::red;
constexpr int kStatsCardMaxWidth = 760;

QLabel* statsLabel(const QString& text, int size, QFont::Weight weight, const QColor& color, const QString& name) {
  auto* l = new QLabel(text);
  l->setObjectName(name);
  l->setFont(theme::font(size, weight));
  l->setAlignment(Qt::AlignCenter);
  l->setWordWrap(true);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, color);
  l->setPalette(pal);
  return l;
}

}  // namespace

DeliveryStatsPage::DeliveryStatsPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent)
    : ListTabPage(model, rebuildEvents, parent),
      _checksRepository(std::make_shared<checks::ChecksRepository>()),
      _loadGeneration(std::make_shared<quint64>(0)) {
  setObjectName(QStringLiteral("deliveryStatsPage"));
  _frame.appBar()->setActions(new TrailingButtons(rebuildEvents));

  _scroll = new QScrollArea(_body);
  _scroll->setObjectName(QStringLiteral("deliveryStatsScroll"));
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
  _scroll->viewport()->setAutoFillBackground(false);
  QPointer<DeliveryStatsPage> self(this);
  // A pull reloads without the progress indicator; the pull's own stays until the load ends.
  _refresher = new PullToRefresh(_scroll, [self]() -> QCoro::Task<void> {
    if (!self) co_return;
    // The pull awaits the same load that the other triggers use, so its indicator ends when that
    // load ends, including when a newer one has overtaken it.
    auto loading = self->loadDeliveryStatistics(false);
    co_await std::move(loading);
  });
  _loading = new LoadingWidget(40);
  _loading->setObjectName(QStringLiteral("deliveryStatsLoading"));
  // The spinner belongs to the body and not to the scroll area, because the scroll area is hidden
  // while busy and would hide it too.
  _loading->setParent(_body);
  addDateBar([self] {
    if (self) self->loadDeliveryStatistics(true);
  });
  // The figures, the period, the names and the language (session); the currency and organizations (references, sync).
  listenTo(model, area::session | area::references | area::sync);
  rebuild();
  onTabSelected();
}

DeliveryStatsPage::~DeliveryStatsPage() = default;

// Reads the app bar title, which rebuild() sets to the signed-in staff member's name, or to an
// empty string when there is none.
QString DeliveryStatsPage::staffName() const { return _frame.appBar()->title(); }

// The load starts from the event loop, after the caller has finished; the constructor calls this
// as well. With the page as the timer's context, the call is dropped if the page is destroyed
// first.
void DeliveryStatsPage::onTabSelected() {
  QTimer::singleShot(0, this, [this] {
    if (!isDisposed()) loadDeliveryStatistics(false);
  });
}

// With reloadNeeded the spinner replaces the card for the duration; without it the old figures
// stay visible until the reply. The model, repository and counter are taken into locals because
// the page may be gone after the await.
QCoro::Task<void> DeliveryStatsPage::loadDeliveryStatistics(bool reloadNeeded) {
  QPointer<DeliveryStatsPage> self(this);
  AppStateModel& model = _model;
  const auto repository = _checksRepository;
  const auto generation = _loadGeneration;
  // Each load takes the next number. If load 1 is still waiting when load 2 starts, the counter
  // stands at 2, so the reply to load 1 finds 2 instead of 1 and is discarded, whichever reply
  // comes first.
  const quint64 mine = ++*generation;
  if (reloadNeeded) {
    _busy = true;
    rebuild();
  }
  // With all organizations chosen the request names none.
  const auto organization = model.getSelectedOrganization(true);
  std::optional<QString> organizationId;
  if (organization) organizationId = organization->id;
  auto loading = repository->loadDeliveryStatisticsByToken(model.mobileApiHost(), model.getTopMenuSelectedDateTimeEnd(),
                                                           organizationId, model.getTopMenuSelectedDateTimeBegin());
  const Json reply = co_await std::move(loading);
  // A newer load answers for the page.
  if (*generation != mine) co_return;
  // A reply that is not an object leaves the earlier figures in place. The store comes before the
  // page check, so a reply that arrives after the page was closed still updates the model.
  if (reply.is_object()) model.setDeliveryStatistics(reply);
  if (!self) co_return;
  // The newest load lowers the flag even if an overtaken one raised it, since the overtaken load
  // returns before this point.
  _busy = false;
  rebuild();
}

void DeliveryStatsPage::rebuild() {
  // _dark is refreshed first because both the snapshot and the card's colours read it.
  _dark = theme::isDarkMode();
  const auto& staff = _model.getAuthenticatedStaffMember();
  _frame.appBar()->setTitle(staff ? staff->name : QString());
  QPointer<DeliveryStatsPage> self(this);
  // The bars are set before the snapshot is taken, since their heights are part of it.
  setBottomBar([self](MenuBottomLiquidOptions& options, bool) {
    options.showOrganization = true;
    options.allowAllOrganizations = true;
    options.onOrganizationChanged = [self] {
      if (self) self->loadDeliveryStatistics(true);
    };
  });
  _menuTop->setLoading(_busy);
  _loading->setVisible(_busy);
  _scroll->setVisible(!_busy);
  // While busy the hidden card is left alone; the first rebuild after the load decides whether it
  // has to change.
  if (!_busy) {
    // A notice that changes no figure keeps the card, and the scroll where it is.
    CardShown shown = _cardShown();
    if (!_card || shown != _shownCard) {
      _shownCard = std::move(shown);
      _card = _buildStatsBlock();
      // QScrollArea deletes its previous widget when it is given a new one, so the old card needs
      // no separate delete.
      _scroll->setWidget(_card);
    }
  }
  layoutBody();
}

// Holds each input that _buildStatsBlock() and its helpers draw from. A new input to the card has
// to be added here as well, or its change would not redraw the card.
DeliveryStatsPage::CardShown DeliveryStatsPage::_cardShown() const {
  CardShown s;
  s.stats = _model.deliveryStatistics();
  s.begin = _model.getTopMenuSelectedDateTimeBegin();
  s.end = _model.getTopMenuSelectedDateTimeEnd();
  s.symbol = accountCurrencySymbol(_model);
  s.language = l10n::l10n(this).localeName();
  s.dark = _dark;
  // The bar heights count because the card's page turns them into margins. A missing bar is
  // recorded as -1, which differs from a bar of height 0.
  s.top = _menuTop ? _menuTop->sizeHint().height() : -1;
  s.bottom = menuBottom() ? menuBottom()->sizeHint().height() : -1;
  return s;
}

void DeliveryStatsPage::layoutBody() {
  layoutBars(_scroll);
  const QRect r = _body->rect();
  const QSize s = _loading->sizeHint().expandedTo(QSize(40, 40));
  // Centres the spinner in the body. In a body of 800 by 600 the centre is 399, 299, so a 40 pixel
  // spinner lands at 379, 279.
  _loading->setGeometry(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height());
  _loading->raise();
}

QWidget* DeliveryStatsPage::_buildDayOfWeekRow() {
  const QString line = orders::deliveryPeriodLine(_model.getTopMenuSelectedDateTimeBegin(),
                                                  _model.getTopMenuSelectedDateTimeEnd(), l10n::l10n(this).localeName());
  return statsLabel(line, 17, QFont::Bold, _dark ? theme::white : theme::black, QStringLiteral("deliveryStatsPeriod"));
}

// The texts passed in are message keys as well as wording: they are looked up at run time. Each
// label's object name is the row's name with its index, such as deliveryStatsHeader1_0 for the
// first.
QWidget* DeliveryStatsPage::_buildHeaderTripleRow(const char* a, const char* b, const char* c, const char* name) {
  auto* row = new QWidget;
  row->setObjectName(QString::fromLatin1(name));
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(8);
  int i = 0;
  for (const char* text : {a, b, c}) {
    h->addWidget(statsLabel(l10n::localizeTerminalMessage(this, QString::fromUtf8(text)), 14, QFont::Medium,
                            theme::secondaryText, QString::fromLatin1(name) + QString::number(i++)),
                 1);
  }
  return row;
}

QWidget* DeliveryStatsPage::_buildNumbersTripleRow(QWidget* a, QWidget* b, QWidget* c, const char* name) {
  auto* row = new QWidget;
  row->setObjectName(QString::fromLatin1(name));
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(8);
  // Equal stretches and the same spacing of 8 as in the heading row keep each figure under its
  // heading.
  for (QWidget* w : {a, b, c}) h->addWidget(w, 1);
  return row;
}

QWidget* DeliveryStatsPage::_buildStatsBlock() {
  const Json& stats = _model.deliveryStatistics();
  const QColor text = _dark ? theme::white : theme::black;
  const QString symbol = accountCurrencySymbol(_model);
  auto figure = [&](const QString& shown, const char* name) {
    return statsLabel(shown, 26, QFont::Bold, text, QString::fromLatin1(name));
  };

  // The deliveries with their change mark.
  auto* deliveries = new QWidget;
  auto* dh = new QHBoxLayout(deliveries);
  dh->setContentsMargins(0, 0, 0, 0);
  dh->setSpacing(0);
  // Stretches on both sides keep the total and its change mark together in the middle of the cell.
  dh->addStretch(1);
  QLabel* total = figure(orders::deliveryFigureText(stats, "totalDeliveryOrdersToday"), "deliveryStatsTotal");
  // Wrapping is turned off so that a long number is not broken beside the mark.
  total->setWordWrap(false);
  dh->addWidget(total);
  // The mark is optional; without it the total stands alone and centred.
  if (const auto mark = orders::deliveryChangeMark(stats)) {
    QLabel* change = statsLabel(mark->text, 16, QFont::DemiBold, mark->up ? kChangeUp : kChangeDown,
                                QStringLiteral("deliveryStatsChange"));
    change->setWordWrap(false);
    dh->addWidget(change, 0, Qt::AlignBottom);
  }
  dh->addStretch(1);

  auto* content = new QWidget;
  auto* v = new QVBoxLayout(content);
  v->setContentsMargins(18, 18, 18, 18);
  v->setSpacing(12);
  v->addWidget(_buildDayOfWeekRow());
  v->addWidget(_buildHeaderTripleRow("Доставок", "В пути", "Доставлено", "deliveryStatsHeader1_"));
  v->addWidget(_buildNumbersTripleRow(
      deliveries, figure(orders::deliveryFigureText(stats, "ordersInDelivery"), "deliveryStatsInDelivery"),
      figure(orders::deliveryFigureText(stats, "deliveredOrders"), "deliveryStatsDelivered"), "deliveryStatsNumbers1"));
  v->addWidget(_buildHeaderTripleRow("Моих", "Максимум за заказ", "Заработок", "deliveryStatsHeader2_"));
  v->addWidget(_buildNumbersTripleRow(
      figure(orders::deliveryFigureText(stats, "myOrders"), "deliveryStatsMine"),
      figure(orders::deliveryMoneyText(stats, "highestIncomeForOneOrder", symbol), "deliveryStatsHighest"),
      figure(orders::deliveryMoneyText(stats, "totalCourierIncome", symbol), "deliveryStatsIncome"),
      "deliveryStatsNumbers2"));
  auto* card = new SimpleGlass(content, 18, _dark);
  card->setObjectName(QStringLiteral("deliveryStatsCard"));
  card->setMaximumWidth(kStatsCardMaxWidth);

  auto* page = new QWidget;
  page->setAutoFillBackground(false);
  auto* outer = new QVBoxLayout(page);
  // The page leaves room for the bars, plus a gap of 12. A top bar 56 high gives a margin of 68,
  // and no bar gives 12.
  const int top = _menuTop ? _menuTop->sizeHint().height() + 12 : 12;
  const int bottom = menuBottom() ? menuBottom()->sizeHint().height() + 12 : 12;
  outer->setContentsMargins(16, top, 16, bottom);
  auto* centred = new QHBoxLayout;
  centred->addStretch(1);
  // The card takes nearly the full width until its maximum. In a 1200 pixel viewport 1168 remain
  // inside the margins, so the card is 760 wide with about 204 on either side.
  centred->addWidget(card, 100);
  centred->addStretch(1);
  outer->addLayout(centred);
  outer->addStretch(1);
  return page;
}

}  // namespace zelmora::ui
