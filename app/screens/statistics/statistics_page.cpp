/*
 * Shows the sales dashboard as a scrolling column of coloured blocks, drawn from the statistics
 * map in the app state model. loadStatistics fetches that map for the top menu's period and the
 * selected organization, stores it in the model and calls rebuild, which makes the whole dashboard
 * anew. Tab selection, the bars' callbacks, the pull and the products button lead to it. A
 * generation counter lets only the latest load finish, and two loading flags, read while the
 * blocks are built, decide where placeholders stand.
 */
#include "screens/statistics/statistics_page.h"

#include "components/account_currency.h"
#include "components/app_bar.h"
#include "components/device_mode.h"
#include "components/menu_bottom_liquid.h"
#include "components/menu_top.h"
#include "components/text_placeholder.h"
#include "components/theme.h"
#include "components/trailing_buttons.h"
#include "components/pull_to_refresh.h"
#include "l10n/app_localizations.h"
#include "l10n/formatting_locale.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/organization.h"
#include "records/staff_member.h"
#include "screens/statistics/statistics_formats.h"
#include "screens/statistics/statistics_theme.h"
#include "services/checks/checks_repository.h"
#include "state/app_state_model.h"

#include <qcoro/qcorotask.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {

const QColor periodGrey = theme::darkGreyText;
const QColor onlinePurple = theme::purple;
const QColor comparisonGreen = theme::green;
const QColor paymentsViolet = statistics_theme::paymentsViolet;
const QColor yandexOrange = statistics_theme::yandexOrange;
const QColor indicatorsRed = statistics_theme::indicatorsRed;
const QColor wholesaleGrey = theme::tabLabelGrey;
// Both rooms are margins of the scrolled content and not of the scroll area, so the blocks pass
// through them while scrolling and the first and last can still be brought clear of them.
constexpr int topBarRoom = 76;
constexpr int bottomBarRoom = 96;

// Font sizes for one class of device; typeFor picks the set.
struct Type {
  int label;
  int figure;
  int title;
};

// A block of one colour with rounded corners.
QFrame* makeBlock(const QColor& colour, const QString& name, QWidget* parent) {
  auto* block = new QFrame(parent);
  block->setObjectName(name);
  // The selector carries the object name because QLabel is a QFrame too: a plain QFrame rule would
  // also give the labels inside the block its background and rounded corners.
  block->setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border-radius:16px;}").arg(name, colour.name()));
  return block;
}

QLabel* whiteLabel(const QString& text, int size, QFont::Weight weight, QWidget* parent, const QString& name = {}) {
  auto* label = new QLabel(text, parent);
  label->setFont(theme::font(size, weight));
  // The transparent background lets the colour of the block show behind the text.
  label->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(theme::white.name()));
  if (!name.isEmpty()) label->setObjectName(name);
  return label;
}

}  // namespace

StatisticsPage::StatisticsPage(AppStateModel& model, RebuildEvents* rebuildEvents, bool staffSession, QWidget* parent)
    : ListTabPage(model, rebuildEvents, parent), _staffSession(staffSession),
      _checksRepository(std::make_shared<checks::ChecksRepository>()) {
  setObjectName(QStringLiteral("statisticsPage"));
  _frame.appBar()->setActions(new TrailingButtons(rebuildEvents));
  _scroll = new QScrollArea(_body);
  _scroll->setObjectName(QStringLiteral("statisticsScroll"));
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The refresher keeps its handler for later pulls, so the handler holds a guarded pointer that
  // turns null when the page is destroyed.
  QPointer<StatisticsPage> self(this);
  // The pull: a quiet reload; the indicator stays until it completes.
  _refresher = new PullToRefresh(_scroll, [self]() -> QCoro::Task<void> {
    // The captures belong to the lambda and not to the coroutine it starts, so the pointer is
    // copied into a local before the first suspension.
    const QPointer<StatisticsPage> page = self;
    if (!page) co_return;
    QCoro::Task<void> loading = page->loadStatistics(true);
    co_await std::move(loading);
  });
  addDateBar([this] { _fullReload(); });
  // Draws whatever the model already holds; the load queued by the next call replaces it.
  rebuild();
  onTabSelected();
}

StatisticsPage::~StatisticsPage() = default;

void StatisticsPage::onTabSelected() {
  // The zero timer puts the load off to the event loop, so the constructor can finish first. With
  // the page as context the call is dropped once the page is destroyed; isDisposed covers a page
  // that is disposed but still exists.
  QTimer::singleShot(0, this, [this] {
    if (!isDisposed()) _fullReload();
  });
}

// The returned task is dropped on purpose: a QCoro task starts at once and runs to its end without
// an owner.
void StatisticsPage::_fullReload() { loadStatistics(true, true); }

void StatisticsPage::loadProducts() {
  // Set before the rebuild, so the products block swaps its button for a placeholder at once.
  // _isLoading is left alone, so the other blocks keep showing their figures unless another load
  // is already running.
  _isLoadingProducts = true;
  rebuild();
  loadStatistics(false, false);
}

// restrictDetailed goes into the request as it is; loadProducts is the caller here that passes
// false, to get the product list. reloadNeeded concerns the display alone: it puts placeholders
// over the figures until the load ends.
QCoro::Task<void> StatisticsPage::loadStatistics(bool restrictDetailed, bool reloadNeeded) {
  // Numbers the loads so that a late reply can be told from the current one. If load 4 is still
  // waiting when load 5 starts, the reply of 4 finds 5 here and leaves without touching the model
  // or the flags; load 5 then clears the flags for both.
  const quint64 generation = ++_generation;
  if (reloadNeeded) {
    _isLoading = true;
    rebuild();
  }
  std::optional<QString> organizationId;
  if (const auto organization = _model.getSelectedOrganization(true)) organizationId = organization->id;
  // The page can be destroyed while the request runs, so what is needed afterwards is held in
  // locals. The shared pointer keeps the repository alive during its own call, and the model is
  // used again only once the page is known to exist.
  QPointer<StatisticsPage> alive(this);
  AppStateModel* model = &_model;
  std::shared_ptr<checks::ChecksRepository> repository = _checksRepository;
  Json result;
  try {
    QCoro::Task<Json> loading = repository->loadStatisticsByToken(
        model->mobileApiHost(), model->getTopMenuSelectedDateTimeEnd(), organizationId, Json(restrictDetailed),
        model->getSelectedTimeRange(), model->getTopMenuSelectedDateTimeBegin());
    result = co_await std::move(loading);
  } catch (...) {
    // A failed request ends like an empty reply, so the code below still clears the loading flags.
    result = Json(nullptr);
  }
  // Gone, or a newer load started: that one's reply and end decide.
  if (!alive || alive->_generation != generation) co_return;
  // A null result or the text "CONNECTION_ERROR" leaves the model's map as it was, so the page
  // returns to the last figures it had instead of showing zeros.
  if (!result.is_null() && !(result.is_string() && result.get<std::string>() == "CONNECTION_ERROR"))
    model->setStatistics(result);
  // A disposed page has still passed its result on to the model, but it is not drawn again.
  if (alive->isDisposed()) co_return;
  alive->_isLoading = false;
  alive->_isLoadingProducts = false;
  alive->rebuild();
}

void StatisticsPage::rebuild() {
  const auto& staff = _model.getAuthenticatedStaffMember();
  // A staff session is titled with the staff member's name, otherwise the terminal's name is used.
  // Either one reads as an empty title while it is unknown.
  _frame.appBar()->setTitle(_staffSession ? (staff ? staff->name : QString())
                                          : _model.getTerminalName().value_or(QString()));
  _menuTop->setLoading(_isLoading);
  setBottomBar([this](MenuBottomLiquidOptions& options, bool) {
    options.showOrganization = true;
    options.allowAllOrganizations = true;
    options.alignEnd = true;
    options.onOrganizationChanged = [this] { _fullReload(); };
  });
  // The options are copied, changed in one field and set back, so the others keep their values.
  // The comparison avoids setting them again when the flag has not changed.
  if (menuBottom() && menuBottom()->options().isLoading != _isLoading) {
    MenuBottomLiquidOptions options = menuBottom()->options();
    options.isLoading = _isLoading;
    menuBottom()->setOptions(std::move(options));
  }
  _buildDashboard();
  layoutBody();
}

void StatisticsPage::layoutBody() { layoutBars(_scroll); }

void StatisticsPage::_buildDashboard() {
  // The dashboard is replaced as a whole, so the scroll position is read first and put back at the
  // end; otherwise each finished load would throw the reader back to the top. The first build
  // starts at 0.
  const int scrolled = _dashboard ? _scroll->verticalScrollBar()->value() : 0;
  // Made without a parent because the scroll area takes ownership in setWidget below.
  auto* dashboard = new QWidget;
  dashboard->setObjectName(QStringLiteral("statisticsDashboard"));
  auto* column = new QVBoxLayout(dashboard);
  column->setContentsMargins(12, topBarRoom, 12, bottomBarRoom);
  column->setSpacing(12);
  auto* firstLine = new QHBoxLayout;
  firstLine->setSpacing(12);
  // Stretch factors, not pixels: the period block gets 60 parts of the line's width and the online
  // block 40.
  firstLine->addWidget(_buildLeftBlock(dashboard), 60);
  firstLine->addWidget(_buildRightBlock(dashboard), 40);
  column->addLayout(firstLine);
  column->addWidget(_buildStatsBlock(dashboard));
  column->addWidget(_buildPaymentsBlock(dashboard));
  column->addWidget(_buildYandexBlock(dashboard));
  column->addWidget(_buildExpensesBlock(dashboard));
  column->addWidget(_buildWholesaleStatsBlock(dashboard));
  column->addWidget(_buildProductsStatsBlock(dashboard));
  // Short content can still be pulled.
  column->addStretch(1);
  _scroll->setWidget(dashboard);  // the previous one goes
  _dashboard = dashboard;
  // The scroll bar clamps the value to its range, so a position beyond the end of a shorter
  // dashboard lands on its last line.
  _scroll->verticalScrollBar()->setValue(scrolled);
}

namespace {

Type typeFor(const QString& deviceMode) {
  // Just these two modes get the small sizes; a mode with another name falls to the large set. The
  // blocks ask for the mode while they are built, so a changed mode shows after the next rebuild.
  const bool phone = deviceMode == u"phonePortrait" || deviceMode == u"phoneLandscape";
  return phone ? Type{12, 17, 14} : Type{14, 22, 16};
}

}  // namespace

QWidget* StatisticsPage::_buildDayOfWeekRow(QWidget* parent) {
  const Type type = typeFor(windowDeviceMode(*this));
  // Takes the whole map and not the period's section, because the period dates are read from its
  // top level. Without them the top menu's range is written.
  return whiteLabel(statistics::periodLine(_model.statistics(), _model.getTopMenuSelectedDateTimeBegin(),
                                           _model.getTopMenuSelectedDateTimeEnd(), l10n::formattingLocale(this)),
                    type.title, QFont::DemiBold, parent, QStringLiteral("periodLine"));
}

QWidget* StatisticsPage::_buildLeftBlock(QWidget* parent) {
  const Type type = typeFor(windowDeviceMode(*this));
  const Json& stats = _model.statistics();
  const QString code = accountCurrencyCode(_model);
  QFrame* block = makeBlock(periodGrey, QStringLiteral("periodBlock"), parent);
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(4);
  column->addWidget(_buildDayOfWeekRow(block));
  // The Russian text itself is what the localization gets, so changing a label here also changes
  // what is looked up.
  auto label = [&](const char* russian) {
    return whiteLabel(l10n::localizeTerminalMessage(this, QString::fromUtf8(russian)), type.label, QFont::Normal, block);
  };
  auto figure = [&](const QString& text, const char* key, Qt::Alignment align) {
    // The key becomes part of the object name, as in "figure_total_check_sum", so a figure can be
    // found among the page's children.
    auto* value = whiteLabel(text, type.figure, QFont::Bold, block, QStringLiteral("figure_") + QLatin1String(key));
    value->setAlignment(align | Qt::AlignVCenter);
    // The placeholder gets the loading flag as it is now; a later change of the flag reaches it
    // through a rebuild, which makes new widgets.
    auto* holder = new TextPlaceholder(_isLoading, value, block);
    return holder;
  };
  // One entry makes a row of labels and a row of figures under it. The keys are looked up inside
  // "statisticsForPeriod", and the flags choose the format: a money value 1234567.5 in roubles
  // reads "1 234 568 ₽", a count 42 reads "42".
  const struct Pair {
    const char* leftLabel;
    const char* rightLabel;
    const char* leftKey;
    bool leftMoney;
    const char* rightKey;
    bool rightMoney;
  } pairs[] = {{"Выручка", "Чеки", "total_check_sum", true, "checks_all", false},
               {"Прибыль", "Ср. чек", "total_profit", true, "average_check", true},
               {"Возвраты", "Возвратов", "fiscal_returns", true, "fiscal_returned_checks", false}};
  bool first = true;
  for (const Pair& p : pairs) {
    // The first line shares its width 7 to 5 because revenue also has today's change beside it;
    // the others are split evenly. Labels and figures use the same factors, which keeps each label
    // over its figure.
    const int leftStretch = first ? 7 : 1;
    const int rightStretch = first ? 5 : 1;
    auto* labels = new QHBoxLayout;
    QLabel* right = label(p.rightLabel);
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labels->addWidget(label(p.leftLabel), leftStretch);
    labels->addWidget(right, rightStretch);
    column->addSpacing(6);
    column->addLayout(labels);
    const Json& leftValue = statistics::figureAt(stats, {"statisticsForPeriod", p.leftKey});
    const Json& rightValue = statistics::figureAt(stats, {"statisticsForPeriod", p.rightKey});
    auto* figures = new QHBoxLayout;
    QWidget* left = figure(p.leftMoney ? statistics::moneyText(leftValue, code) : statistics::countText(leftValue),
                           p.leftKey, Qt::AlignLeft);
    if (first) {
      // Revenue, and today's change on the same line.
      auto* line = new QWidget(block);
      auto* row = new QHBoxLayout(line);
      row->setContentsMargins(0, 0, 0, 0);
      row->setSpacing(0);
      row->addWidget(left);
      const auto change = statistics::todayChange(
          statistics::figureAt(stats, {"statisticsForPeriod", "income_change_percentage"}), _model.getSelectedTimeRange());
      // The change stands outside the placeholder, so it is left out during a load; otherwise the
      // old percentage would stay visible beside covered revenue.
      if (change && !_isLoading) {
        auto* changeLabel = new QLabel(change->text, line);
        changeLabel->setObjectName(QStringLiteral("todayChange"));
        changeLabel->setFont(theme::font(type.label + 2, QFont::Bold));
        changeLabel->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(change->colour.name()));
        row->addWidget(changeLabel, 0, Qt::AlignVCenter);
      }
      // Takes up the spare width, so the change stays next to the revenue instead of drifting to
      // the right.
      row->addStretch(1);
      figures->addWidget(line, leftStretch);
    } else {
      figures->addWidget(left, leftStretch);
    }
    figures->addWidget(figure(p.rightMoney ? statistics::moneyText(rightValue, code) : statistics::countText(rightValue),
                              p.rightKey, Qt::AlignRight),
                       rightStretch);
    column->addLayout(figures);
    first = false;
  }
  // Keeps the rows at the top when the online block beside this one is taller.
  column->addStretch(1);
  return block;
}

QWidget* StatisticsPage::_buildRightBlock(QWidget* parent) {
  const Type type = typeFor(windowDeviceMode(*this));
  const auto& t = l10n::l10n(this);
  const Json& stats = _model.statistics();
  const QString code = accountCurrencyCode(_model);
  QFrame* block = makeBlock(onlinePurple, QStringLiteral("onlineBlock"), parent);
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(12, 14, 12, 14);
  column->setSpacing(2);
  column->addWidget(whiteLabel(t.terminald66491c024(), type.title, QFont::DemiBold, block), 0, Qt::AlignHCenter);  // "ОНЛАЙН"
  // Built like the pairs of the period block, but with one centred figure to a line, since this
  // block has the narrower share of the width.
  const struct {
    const char* label;
    const char* key;
    bool money;
  } pairs[] = {{"Выручка", "online_check_sum", true}, {"Заказов", "checks_online", false},
               {"Ср. чек", "average_online_check", true}};
  for (const auto& p : pairs) {
    column->addSpacing(6);
    auto* label = whiteLabel(l10n::localizeTerminalMessage(this, QString::fromUtf8(p.label)), type.label, QFont::Normal, block);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    const Json& value = statistics::figureAt(stats, {"statisticsForPeriod", p.key});
    auto* figure = whiteLabel(p.money ? statistics::moneyText(value, code) : statistics::countText(value), type.figure,
                              QFont::Bold, block, QStringLiteral("figure_") + QLatin1String(p.key));
    figure->setAlignment(Qt::AlignCenter);
    // Each figure has its own placeholder here, while columnsBlock covers its whole row with one.
    column->addWidget(new TextPlaceholder(_isLoading, figure, block));
  }
  column->addStretch(1);
  return block;
}

namespace {

// One column of columnsBlock. The path refers to a list made in the caller's expression and is
// sure to last only until that call ends, so a Column must not be stored. The name is separate
// from the path because last keys repeat: yesterday and a week ago both end in "total_check_sum".
struct Column {
  const char* label;
  std::initializer_list<const char*> path;
  bool money;
  const char* name;
};

}  // namespace

// A block of a title, one row of labels and one row of figures in equal columns.
static QWidget* columnsBlock(QWidget* page, const QString& title, const QColor& colour, const QString& name,
                             const std::vector<Column>& columns, const Json& stats, const QString& code, bool loading,
                             Type type, QWidget* parent) {
  QFrame* block = makeBlock(colour, name, parent);
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(16, 12, 16, 14);
  column->setSpacing(6);
  column->addWidget(whiteLabel(title, type.title, QFont::DemiBold, block));
  auto* labels = new QHBoxLayout;
  // The figures sit in a widget of their own so that a single placeholder can cover the row while
  // the labels stay readable.
  auto* figureLine = new QWidget(block);
  auto* figures = new QHBoxLayout(figureLine);
  figures->setContentsMargins(0, 0, 0, 0);
  for (const Column& c : columns) {
    auto* label = whiteLabel(l10n::localizeTerminalMessage(page, QString::fromUtf8(c.label)), type.label, QFont::Normal, block);
    // Long labels such as "Ср. в день в этом месяце" wrap instead of widening their column.
    label->setWordWrap(true);
    // The same stretch of 1 in both rows gives equal columns, so labels and figures line up.
    labels->addWidget(label, 1);
    // The path starts at the root of the map, which lets a block read sections other than
    // "statisticsForPeriod".
    const Json& value = statistics::figureAt(stats, c.path);
    figures->addWidget(whiteLabel(c.money ? statistics::moneyText(value, code) : statistics::countText(value),
                                  type.figure, QFont::Bold, figureLine, QStringLiteral("figure_") + QLatin1String(c.name)),
                       1);
  }
  column->addLayout(labels);
  column->addWidget(new TextPlaceholder(loading, figureLine, block));
  return block;
}

// The three figures come from sections of their own, beside the chosen period's, so the period's
// figures do not enter this block.
QWidget* StatisticsPage::_buildStatsBlock(QWidget* parent) {
  return columnsBlock(this, l10n::l10n(this).terminal182caac970(), comparisonGreen, QStringLiteral("comparisonBlock"),  // "СРАВНЕНИЕ ДАННЫХ"
                      {{"Выручка вчера", {"statisticsYesterday", "total_check_sum"}, true, "yesterday"},
                       {"7 дней назад", {"statisticsWeekAgo", "total_check_sum"}, true, "weekAgo"},
                       {"Ср. в день в этом месяце", {"statisticsAllMonth", "average_daily_check_sum"}, true, "monthDaily"}},
                      _model.statistics(), accountCurrencyCode(_model), _isLoading, typeFor(windowDeviceMode(*this)), parent);
}

// The sums lie one level deeper, under "income". With {"statisticsForPeriod": {"income": {"cash":
// 1500}}} the first column shows 1500 as money and the other two show zero, as they do when
// "income" is missing.
QWidget* StatisticsPage::_buildPaymentsBlock(QWidget* parent) {
  return columnsBlock(this, l10n::l10n(this).terminal4dd0df9f83(), paymentsViolet, QStringLiteral("paymentsBlock"),  // "СПОСОБЫ ОПЛАТЫ"
                      {{"Наличными", {"statisticsForPeriod", "income", "cash"}, true, "income_cash"},
                       {"Безнал", {"statisticsForPeriod", "income", "card_or_qr"}, true, "income_card_or_qr"},
                       {"Онлайн (Юкасса)", {"statisticsForPeriod", "income", "online"}, true, "income_online"}},
                      _model.statistics(), accountCurrencyCode(_model), _isLoading, typeFor(windowDeviceMode(*this)), parent);
}

QWidget* StatisticsPage::_buildYandexBlock(QWidget* parent) {
  // Two money columns around a count: false for "checks_yandex" keeps the currency sign off the
  // number of orders.
  return columnsBlock(this, l10n::l10n(this).terminalb8ae484aa1(), yandexOrange, QStringLiteral("yandexBlock"),  // "ЯНДЕКС.ЕДА И ДЕЛИВЕРИ"
                      {{"Выручка", {"statisticsForPeriod", "yandex_check_sum"}, true, "yandex_check_sum"},
                       {"Заказов", {"statisticsForPeriod", "checks_yandex"}, false, "checks_yandex"},
                       {"Ср. чек", {"statisticsForPeriod", "average_yandex_check"}, true, "average_yandex_check"}},
                      _model.statistics(), accountCurrencyCode(_model), _isLoading, typeFor(windowDeviceMode(*this)), parent);
}

QWidget* StatisticsPage::_buildExpensesBlock(QWidget* parent) {
  // The one block with four columns, so each gets a quarter of the row. A figure missing from the
  // map reads as zero and its column stays.
  return columnsBlock(this, l10n::l10n(this).terminald6c238852f(), indicatorsRed, QStringLiteral("indicatorsBlock"),  // "ИНДИКАТОРЫ"
                      {{"Бонусы", {"statisticsForPeriod", "bonuses"}, true, "bonuses"},
                       {"Скидки", {"statisticsForPeriod", "discounts"}, true, "discounts"},
                       {"Сертификат", {"statisticsForPeriod", "certificate"}, true, "certificate"},
                       {"Списания", {"statisticsForPeriod", "losses"}, true, "losses"}},
                      _model.statistics(), accountCurrencyCode(_model), _isLoading, typeFor(windowDeviceMode(*this)), parent);
}

QWidget* StatisticsPage::_buildWholesaleStatsBlock(QWidget* parent) {
  // The quantity is written as a count and keeps its decimals: 2.5 stays "2.5", whereas the money
  // columns round to whole units.
  return columnsBlock(this, l10n::l10n(this).terminal2304b1dc8d(), wholesaleGrey, QStringLiteral("wholesaleBlock"),  // "ОПТОВЫЕ РЕАЛИЗАЦИИ"
                      {{"Выручка", {"statisticsForPeriod", "total_wholesale_sum"}, true, "total_wholesale_sum"},
                       {"Прибыль", {"statisticsForPeriod", "total_wholesale_profit"}, true, "total_wholesale_profit"},
                       {"Кол-во", {"statisticsForPeriod", "total_wholesale_quantity"}, false, "total_wholesale_quantity"}},
                      _model.statistics(), accountCurrencyCode(_model), _isLoading, typeFor(windowDeviceMode(*this)), parent);
}

QWidget* StatisticsPage::_buildLoadProductStatsButton(QWidget* parent) {
  auto* button = new QPushButton(l10n::l10n(this).terminaldd3661c0fd(), parent);  // "ЗАГРУЗИТЬ ДАННЫЕ"
  button->setObjectName(QStringLiteral("loadProductsButton"));
  button->setFont(theme::font(15, QFont::Bold));
  button->setCursor(Qt::PointingHandCursor);
  button->setMinimumHeight(44);
  // The block's colours reversed, purple on white, so the button stands out from the purple block
  // it lies in.
  button->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:%2;border:none;border-radius:12px;padding:8px 20px;}")
                            .arg(onlinePurple.name(), theme::white.name()));
  connect(button, &QPushButton::clicked, this, [this] { loadProducts(); });
  return button;
}

QWidget* StatisticsPage::_buildProductsStatsBlock(QWidget* parent) {
  const Type type = typeFor(windowDeviceMode(*this));
  const auto& t = l10n::l10n(this);
  const Json& stats = _model.statistics();
  const QString code = accountCurrencyCode(_model);
  QFrame* block = makeBlock(onlinePurple, QStringLiteral("productsBlock"), parent);
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(16, 12, 16, 14);
  column->setSpacing(6);
  column->addWidget(whiteLabel(t.terminal75fbad0ed2(), type.title, QFont::DemiBold, block));  // "ТОП 50 ПРОДАЖ"
  // Refers into the model's map and is read until the table is finished, so nothing in between may
  // replace the statistics.
  const Json& topProducts = statistics::figureAt(stats, {"statisticsForPeriod", "products_sales"});
  // Tested before the list itself, so a running load shows the placeholder and the button cannot
  // be pressed a second time meanwhile.
  if (_isLoading || _isLoadingProducts) {
    auto* bar = new TextPlaceholder(true, whiteLabel(QString(), type.label, QFont::Normal, block), block);
    bar->setObjectName(QStringLiteral("productsPlaceholder"));
    column->addWidget(bar);
    return block;
  }
  // A missing or null list means the products were not delivered, and the button offers to load
  // them. An empty array counts as delivered and gives a table with just its header row.
  if (!topProducts.is_array()) {
    column->addWidget(_buildLoadProductStatsButton(block), 0, Qt::AlignLeft);
    return block;
  }
  auto* table = new QGridLayout;
  // Stretch of 7, 3 and 3: on a width of 1300 to share, the names get about 700 and each number
  // column 300.
  table->setColumnStretch(0, 7);
  table->setColumnStretch(1, 3);
  table->setColumnStretch(2, 3);
  table->setHorizontalSpacing(10);
  const QString heads[] = {t.terminal31b23143bc(), t.terminal5ae5e234e7(), t.terminal84a44d4451()};  // "Наименование", "Кол-во", "Выручка"
  for (int c = 0; c < 3; ++c) {
    auto* head = whiteLabel(heads[c], type.label, QFont::DemiBold, block, QStringLiteral("productsHeader%1").arg(c));
    if (c > 0) head->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table->addWidget(head, 0, c);
  }
  // Row 0 holds the headers. The products follow in the order of the list; nothing here sorts or
  // shortens it.
  int row = 1;
  for (const Json& product : topProducts) {
    // Skipped before the row number grows, so a malformed entry leaves no gap in the table.
    if (!product.is_object()) continue;
    const Json& name = statistics::figureAt(product, {"name"});
    table->addWidget(whiteLabel(name.is_string() ? QString::fromStdString(name.get<std::string>()) : QString(), type.label,
                                QFont::Normal, block, QStringLiteral("productName")),
                     row, 0);
    // The check for the key comes first because operator[] on a constant JSON object requires the
    // key to exist. A missing or null quantity leaves its cell blank, unlike the blocks above,
    // where a missing figure reads as zero.
    if (product.contains("quantity") && !product["quantity"].is_null()) {
      auto* quantity = whiteLabel(statistics::countText(product["quantity"]), type.label, QFont::Normal, block,
                                  QStringLiteral("productQuantity"));
      quantity->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table->addWidget(quantity, row, 1);
    }
    // The value under "price" fills the "Выручка" column as it stands; it is not multiplied by the
    // quantity.
    if (product.contains("price") && !product["price"].is_null()) {
      auto* price = whiteLabel(statistics::moneyText(product["price"], code), type.label, QFont::Normal, block,
                               QStringLiteral("productRevenue"));
      price->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table->addWidget(price, row, 2);
    }
    ++row;
  }
  column->addLayout(table);
  return block;
}

}  // namespace zelmora::ui
