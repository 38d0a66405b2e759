/*
 * Loads the taps of one organization, draws them as cards and loads again when the cloud's taps
 * hash differs from the one shown. State notices reach rebuild(), which redraws when availability
 * flips and schedules a load when the hash has moved. Pull to refresh, Retry and a closed tap form
 * go straight to the same _load(), which returns at once if a load is running. _load() fills the
 * members and _show() lays out everything under the bar from them, with TapGrid placing the cards.
 */
#include "screens/taps/taps_page.h"

#include "components/app_bar_button.h"
#include "components/loading_widget.h"
#include "components/navigator.h"
#include "components/taps/tap_card.h"
#include "components/taps/tap_illustration.h"
#include "components/taps/tap_presentation.h"
#include "components/theme.h"
#include "components/pull_to_refresh.h"
#include "l10n/localization.h"
#include "records/cloud_information.h"
#include "records/organization.h"
#include "screens/taps/tap_form_page.h"
#include "services/taps/taps_repository.h"
#include "state/app_state_model.h"

#include <qcoro/qcorotask.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace zelmora::ui {

namespace {

// The cloud is compared with the one the page was opened on, so switching clouds makes the page
// unavailable. The organization is looked up by id again, so the model's present flag counts and
// not the page's own copy.
bool tapsAvailable(const AppStateModel& model, const std::optional<QString>& cloud, const QString& organizationId) {
  if (model.getCloudPrefix() != cloud || !model.staffCanUseTaps()) return false;
  const auto organization = model.getOrganizationById(organizationId);
  return organization && organization->draftDrinksEnabled;
}

}  // namespace

// ---- TapGrid ----

TapGrid::TapGrid(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tapGrid"));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Makes a parent layout ask heightForWidth(), since the number of rows depends on the width.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void TapGrid::setCards(std::vector<TapCard*> cards) {
  // The grid owns its cards. Old ones are deleted later and hidden now, so a card already in the
  // grid must not be passed in again.
  for (TapCard* card : _cards) card->deleteLater();
  for (TapCard* card : _cards) card->hide();
  _cards = std::move(cards);
  for (TapCard* card : _cards) {
    card->setParent(this);
    card->show();
  }
  // The row count may have changed, so the layout must ask for the height again. Placing at once
  // covers the case where the size stays the same and no resize event comes.
  updateGeometry();
  _place();
}

// The window decides whether this is a tablet, while the width is the caller's, as a layout can
// ask about a width the grid does not have yet.
int TapGrid::_columnsFor(int width) const {
  const QWidget* w = window();
  const bool tablet = w && tapTabletScreen(w->width(), w->height());
  return tapGridColumns(tablet, width);
}

int TapGrid::columns() const { return _columnsFor(width()); }

int TapGrid::heightForWidth(int width) const {
  // Without this an empty grid would have a height of minus one gap.
  if (_cards.empty()) return 0;
  const int n = _columnsFor(width);
  // Rounds up: 7 cards in 3 columns give (7 + 2) / 3 = 3 rows, so the height is 3 * 276 + 2 * 12 =
  // 852.
  const int rows = int((_cards.size() + std::size_t(n) - 1) / std::size_t(n));
  return rows * cardHeight + (rows - 1) * gap;
}

void TapGrid::resizeEvent(QResizeEvent*) { _place(); }

void TapGrid::_place() {
  if (_cards.empty()) return;
  const int n = columns();
  // The cell width stays fractional and both edges are rounded, so rounding errors do not add up
  // along a row. At width 500 with 3 columns a cell is 158.67: the cards span 0-159, 171-329 and
  // 341-500, which keeps both gaps at 12.
  const double cell = (width() - gap * (n - 1)) / double(n);
  for (std::size_t i = 0; i < _cards.size(); ++i) {
    const int row = int(i) / n;
    const int col = int(i) % n;
    const int x = int(std::lround(col * (cell + gap)));
    const int right = int(std::lround(col * (cell + gap) + cell));
    _cards[i]->setGeometry(x, row * (cardHeight + gap), right - x, cardHeight);
  }
}

// ---- TapsPage ----

TapsPage::TapsPage(AppStateModel& model, std::shared_ptr<sales::Organization> organization, QWidget* parent)
    : _TapScaffold(parent),
      _model(model),
      _organization(std::move(organization)),
      _host(model.getCloudApiUrl()),
      _cloud(model.getCloudPrefix()) {
  setObjectName(QStringLiteral("TapsPage"));
  _scroll = new QScrollArea();
  _scroll->setObjectName(QStringLiteral("tapsScroll"));
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _content = new QWidget();
  _content->setObjectName(QStringLiteral("tapsContent"));
  _column = new QVBoxLayout(_content);
  _column->setContentsMargins(16, 16, 16, 24);
  _column->setSpacing(12);
  _scroll->setWidget(_content);
  setBody(_scroll);
  QPointer<TapsPage> self(this);
  _refresher = new PullToRefresh(_scroll, [self]() -> QCoro::Task<void> {
    if (!self) co_return;
    QCoro::Task<void> loading = self->_load();
    co_await std::move(loading);
  });
  // Whether taps are offered (the cloud, the right, the organization) and the taps hash of the cloud's
  // record: session and references notices, and the full pass that stores the record.
  listenTo(model, area::session | area::references);
  // Drawn before the first load because _load() returns without drawing when there is no
  // organization.
  _show();
  QCoro::Task<void> first = _load();
  Q_UNUSED(first);
}

TapsPage::~TapsPage() {
  // The client is made on first use, so there may be none to dispose of.
  if (_repository) _repository->dispose();
}

std::shared_ptr<taps::TapsRepository> TapsPage::repository() {
  if (!_repository) _repository = std::make_shared<taps::TapsRepository>();
  return _repository;
}

bool TapsPage::available() const { return _organization && tapsAvailable(_model, _cloud, _organization->id); }

// A record that is missing or cannot be read counts as having no hash. Two absent hashes compare
// equal, so that alone does not cause a reload once taps are loaded.
std::optional<QString> TapsPage::_currentHash() const {
  try {
    const auto info = _model.getCloudInformation();
    return info ? info->latestTapsHash : std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// A page outside a navigator, or one without a route, counts as topmost, so its reloads are not
// held back.
bool TapsPage::_topmost() const {
  const Navigator* navigator = Navigator::of(this);
  if (!navigator || !navigator->top()) return true;
  const Route* route = navigator->routeOf(this);
  return !route || route == navigator->top();
}

QCoro::Task<void> TapsPage::_load() {
  if (_loading || !_organization) co_return;
  QPointer<TapsPage> self(this);
  // A hash that moves while the request runs is caught by asking again.
  for (;;) {
    // Noted before the request, so the answer is not marked with a hash newer than its data. If
    // the hash goes from A to B meanwhile, the taps are shown as A and the loop asks again under
    // B.
    const std::optional<QString> noted = _currentHash();
    _loading = true;
    ++_loads;
    _show();
    std::exception_ptr failure;
    sales::DraftTapList answer;
    try {
      const std::shared_ptr<taps::TapsRepository> client = repository();
      QCoro::Task<sales::DraftTapList> loading = client->loadTaps(_host, _organization->id);
      answer = co_await std::move(loading);
    } catch (...) {
      failure = std::current_exception();
    }
    // The page may be gone after the await; no member is touched before this test.
    if (!self) co_return;
    if (failure) {
      // The taps and hash already shown are kept, so old cards stay visible under the error.
      _failure = failure;
    } else {
      _taps = std::move(answer);
      _shownHash = noted;
      _loaded = true;
      _failure = nullptr;
    }
    _loading = false;
    _show();
    // A failure ends the loop so that a failing host is not asked without pause. A changed cloud
    // ends it because the current hash then belongs to other data.
    if (_failure || _model.getCloudPrefix() != _cloud || _currentHash() == noted) co_return;
  }
}

// A hidden or unavailable page does not load; its shown hash stays behind, so a later notice can
// still bring the reload. After a failed first load _loaded is false, so the next notice tries
// again.
bool TapsPage::_reloadWanted() const {
  if (!available() || !_topmost()) return false;
  return !_loaded || _shownHash != _currentHash();
}

void TapsPage::rebuild() {
  if (_shownAvailable != available()) _show();
  if (_loading || _reloadScheduled || !_reloadWanted()) return;
  // The flag and the zero timer merge a burst of notices into one load, started after the notices
  // have been handled.
  _reloadScheduled = true;
  QPointer<TapsPage> self(this);
  state().timer().startSingleShot(0, [self] {
    if (!self) return;
    self->_reloadScheduled = false;
    // A load that ran meanwhile (a closed form reloads the page) may have shown the current hash.
    if (self->_loading || !self->_reloadWanted()) return;
    QCoro::Task<void> loading = self->_load();
    Q_UNUSED(loading);
  });
}

void TapsPage::_show() {
  const auto& t = l10n::l10n(this);
  setTapTitle(t.tapsTitle());  // "Taps"
  const bool open = available();
  // The add button is made only when availability flips; other redraws keep it.
  if (_shownAvailable != open) {
    _shownAvailable = open;
    if (open) {
      QPushButton* add = appBarButton("tapsAdd");
      add->setText(QStringLiteral("+"));
      add->setStyleSheet(QStringLiteral("QPushButton{color:%1;font-size:28px;font-weight:bold;border:none;"
                                        "background:transparent}").arg(theme::white.name()));
      add->setToolTip(t.tapsAdd());  // "Add tap"
      add->setAccessibleName(t.tapsAdd());
      QPointer<TapsPage> self(this);
      connect(add, &QPushButton::clicked, this, [self] {
        if (self) self->_form(QStringLiteral("create"), nullptr);
      });
      setTapActions(appBarActionRow(add));
      _add = add;
    } else {
      setTapActions(nullptr);
    }
  }

  if (_add) _add->setToolTip(t.tapsAdd());  // "Add tap", in the language of the window it now lies in

  // Everything below the bar is laid out anew from the state.
  if (_grid) _grid->setCards({});
  while (QLayoutItem* item = _column->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  // The returns below leave the page without a grid, so grid() must not go on pointing at the one
  // awaiting deletion.
  _grid = nullptr;
  const bool dark = theme::isDarkMode();
  const QString text = dark ? theme::white.name() : theme::black.name();

  auto centred = [&](const QString& message, const char* name) {
    auto* label = new QLabel(message);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(theme::font(17));
    label->setStyleSheet(QStringLiteral("color:%1").arg(text));
    return label;
  };

  // Also covers a null organization, which makes available() false; the code below relies on this
  // return when it reads the organization.
  if (!open) {
    _column->addStretch(1);
    _column->addWidget(centred(t.tapsUnavailable(), "tapsUnavailable"));  // "Taps are unavailable for this venue."
    _column->addStretch(1);
    return;
  }
  // The spinner replaces the page only on a first load. Later loads keep the cards, and a retry
  // after a failure keeps the error block with Retry disabled.
  if (!_loaded && _loading && !_failure) {
    _column->addStretch(1);
    _column->addWidget(new LoadingWidget(28), 0, Qt::AlignCenter);
    _column->addStretch(1);
    return;
  }
  auto* heading = new QLabel(_organization->spotName);
  heading->setObjectName(QStringLiteral("tapsHeading"));
  heading->setFont(theme::font(20, QFont::Bold));
  heading->setStyleSheet(QStringLiteral("color:%1").arg(text));
  _column->addWidget(heading);
  if (_failure) {
    QPointer<TapsPage> self(this);
    std::function<void()> retry;
    if (!_loading) {
      retry = [self] {
        if (!self) return;
        QCoro::Task<void> loading = self->_load();
        Q_UNUSED(loading);
      };
    }
    _column->addWidget(new _TapError(_tapError(t, _failure), std::move(retry)));
  }
  // Shown only after a load has succeeded, so a failed first load does not claim that there are no
  // taps.
  if (_loaded && _taps.empty()) {
    auto* drawing = new TapIllustration(0, false);
    drawing->setFixedSize(120, 144);
    _column->addWidget(drawing, 0, Qt::AlignHCenter);
    _column->addWidget(centred(t.tapsEmpty(), "tapsEmpty"));  // "Add your first tap for draught drinks."
  }
  _grid = new TapGrid();
  std::vector<TapCard*> cards;
  QPointer<TapsPage> self(this);
  for (const auto& tap : _taps) {
    // Each callback holds its own reference to the tap, so it stays valid when a load replaces
    // _taps.
    cards.push_back(new TapCard(
        tap,
        [self, tap] {
          if (self) self->_form(QStringLiteral("edit"), tap);
        },
        [self, tap] {
          if (self) self->_form(QStringLiteral("connect"), tap);
        }));
  }
  _grid->setCards(std::move(cards));
  _column->addWidget(_grid);
  _column->addStretch(1);
}

void TapsPage::_form(const QString& action, std::shared_ptr<sales::DraftTap> tap) {
  QCoro::Task<void> opening = _openForm(action, std::move(tap));
  Q_UNUSED(opening);
}

// The arguments are taken by value because the coroutine outlives the caller's references. The
// list is loaded again however the form was closed.
QCoro::Task<void> TapsPage::_openForm(QString action, std::shared_ptr<sales::DraftTap> tap) {
  QPointer<TapsPage> self(this);
  Navigator* navigator = Navigator::of(this);
  if (!navigator) co_return;
  auto* form = new _TapFormPage(_model, action, std::move(tap), _organization, repository(), _host, _cloud);
  Route* route = navigator->push(form, {.name = QStringLiteral("/tapForm")});
  form->attachRoute(route);
  co_await route->result();
  if (!self) co_return;
  QCoro::Task<void> loading = self->_load();
  co_await std::move(loading);
}

}  // namespace zelmora::ui
