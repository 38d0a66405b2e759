/*
 * Shows a radio button for each available cloud prefix and carries out the change. The choice is
 * held in _selected and a running change in _loading; rebuild() copies both to the widgets, so
 * state is set first and rebuild() called after. confirm() runs the change, announces it to the
 * home and closes the page. The page can be destroyed at any wait, so _changeCloud works on the
 * model alone and confirm() tests the page again before touching it.
 */
#include "screens/cloud_choice/cloud_choice_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/navigator.h"
#include "components/rebuild_events.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "screens/common/centred_scroll_column.h"
#include "state/app_state_model.h"
#include "records/cloud_information.h"
#include "screens/common/sign_out.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

CloudChoicePage::CloudChoicePage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent)
    : SessionPage(model, rebuildEvents, parent) {
  setObjectName(QStringLiteral("cloudChoicePage"));
  const auto& t = l10n::l10n(this);
  appBar()->setLeading(appBarBackButton(this));
  appBar()->setTitle(t.terminalb49b750b2f());  // "Сменить облако"

  const auto prefixes = model.getStaffAvailableCloudPrefixes();
  // The current cloud is preselected, else the first available one; with neither, nothing is
  // selected.
  if (model.getCloudPrefix()) {
    _selected = model.getCloudPrefix();
  } else if (prefixes && !prefixes->isEmpty()) {
    _selected = prefixes->front();
  }

  auto* scroll = makePageScrollArea();
  auto* content = new QWidget;
  auto* outer = new QHBoxLayout(content);
  outer->addStretch(1);
  auto* columnBox = new QWidget;
  columnBox->setMaximumWidth(600);
  auto* column = new QVBoxLayout(columnBox);
  column->setSpacing(12);
  outer->addWidget(columnBox, 100);
  outer->addStretch(1);

  auto* intro = new QLabel(t.terminal43168b7646());  // "Ваш аккаунт подключен к нескольким облакам. Вы можете войти в другое облако из списка."
  intro->setObjectName(QStringLiteral("cloudChoiceIntro"));
  intro->setWordWrap(true);
  intro->setFont(theme::font(14));
  column->addWidget(intro);

  _group = new QButtonGroup(this);
  _group->setExclusive(true);
  if (!prefixes) {
    auto* none = new QLabel(t.terminalb3249647dd());  // "Нет облаков для выбора"
    none->setObjectName(QStringLiteral("noClouds"));
    none->setFont(theme::font(16));
    column->addWidget(none);
  } else {
    for (const QString& prefix : *prefixes) {
      auto* row = new QRadioButton(prefix);
      row->setObjectName(QStringLiteral("cloudRow"));
      row->setFont(theme::font(17));
      row->setStyleSheet(QStringLiteral("QRadioButton::indicator:checked { background: %1; border-radius: 7px; }")
                             .arg(theme::green.name()));
      _group->addButton(row);
      // The prefix is captured by value because the handler outlives the loop. clicked comes from
      // the user's action and not from setChecked(), so rebuild() can't call select() back.
      connect(row, &QRadioButton::clicked, this, [this, prefix] { select(prefix); });
      column->addWidget(row);
    }
  }

  _confirm = new QPushButton(t.terminalb49b750b2f());  // "Сменить облако"
  _confirm->setObjectName(QStringLiteral("changeCloudButton"));
  _confirm->setMinimumHeight(48);
  _confirm->setFont(theme::font(16, QFont::DemiBold));
  _confirm->setStyleSheet(QStringLiteral("QPushButton { color: %3; background: %1; border: none; border-radius: 10px; }"
                                         " QPushButton:disabled { background: %2; }")
                              .arg(theme::green.name(), theme::lightGrey.name(), theme::white.name()));
  // The returned task is dropped: the coroutine starts at once and goes on from the event loop
  // after its first wait.
  connect(_confirm, &QPushButton::clicked, this, [this] { confirm(); });
  column->addWidget(_confirm);
  column->addStretch(1);
  scroll->setWidget(content);
  setBody(scroll);
  // Must come after the button is made, since rebuild() uses _confirm without a test.
  rebuild();
}

// The rows are found by object name, so it must match the one given in the constructor.
QList<QRadioButton*> CloudChoicePage::rows() const { return findChildren<QRadioButton*>(QStringLiteral("cloudRow")); }

void CloudChoicePage::select(const std::optional<QString>& prefix) {
  _selected = prefix;
  rebuild();
}

void CloudChoicePage::rebuild() {
  if (isDisposed()) return;
  // The group is exclusive, so unchecking its checked row has no effect; checking the new one
  // releases it. Going from A to B, the call on A is ignored and the call on B clears A.
  for (QRadioButton* row : rows()) row->setChecked(_selected && row->text() == *_selected);
  _confirm->setEnabled(!_loading);
}

QCoro::Task<void> CloudChoicePage::confirm() {
  // Stops a second run while one is under way, also when the call doesn't come from the disabled
  // button.
  if (_loading) co_return;
  // Operations of the old cloud must reach it before the session moves on.
  if (refuseSignOutWhileOperationsWait(_model)) co_return;
  // From here on the coroutine may outlive the page. The model and the events are taken into
  // locals because members can't be read through a destroyed page.
  QPointer<CloudChoicePage> self(this);
  AppStateModel& model = _model;
  QPointer<RebuildEvents> events = _rebuildEvents;
  _loading = true;
  rebuild();
  try {
    co_await _changeCloud(model, _selected);
  } catch (...) {
    if (self && !self->isDisposed()) {
      self->_loading = false;
      self->rebuild();
    }
    throw;
  }
  // Without the page the rest is skipped: the home is not told and no route is closed.
  if (!self || self->isDisposed()) co_return;
  const auto staffToken = model.getStaffToken();
  if (staffToken && !staffToken->isEmpty()) {
    model.setNavigationItems();
    if (events) events->add(QString::fromLatin1(kRebuildAuthenticatedPhone));
  }
  if (!self || self->isDisposed()) co_return;
  // Closes the route that holds this page and not simply the top one, and only if the navigator
  // can go back.
  if (Navigator* nav = Navigator::of(self))
    if (Route* route = nav->routeOf(self); route && nav->canPop()) nav->popRoute(route);
  // The page may have gone with its route. If it stayed, the button must work again.
  if (self && !self->isDisposed()) {
    self->_loading = false;
    self->rebuild();
  }
}

// The prefix is taken by value because it is used only after several waits, when the page that
// owns the choice may be gone. The order matters: the old data is emptied first, then the new
// prefix stored and read back, and the loading comes last, so that nothing new is wiped.
QCoro::Task<void> CloudChoicePage::_changeCloud(AppStateModel& model, std::optional<QString> prefix) {
  model.setSelectedOrganizationIndex(std::nullopt);
  co_await model.resetHashes();
  model.clearLastCheckEditTime();
  model.setCurrentTabIndex(0);
  std::optional<CloudInformation> noInformation;
  co_await model.setCloudInformation(noInformation);
  co_await model.clearDataBox();
  emptyCachedLists(model);
  co_await model.clearShiftListsOnCloudChange();
  model.clearFloorPlanOnCloudChange();
  model.clearGuestGradesOnCloudChange();
  model.clearStockOnCloudChange();
  // Cleared again because other code can run during the waits since the first time.
  model.setSelectedOrganizationIndex(std::nullopt);
  model.setSelectedFinanceModule(QStringLiteral("Кассовые смены"));
  model.setSelectedStaffMember(std::nullopt);
  // The old cloud's check must not stay open in the new one.
  std::shared_ptr<sales::Check> noCheck;  // named: temporaries inside co_await are not safe with this compiler
  co_await model.setCurrentCheck(noCheck);
  co_await model.saveCloudPrefixToStorage(prefix);
  // Reads back what the line above stored, so the save must have finished; loadAll must not start
  // before the model has the new prefix.
  model.loadCloudPrefixFromStorage();
  co_await model.loadAll(nullptr);  // no sound plays in a first load yet
}

void CloudChoicePage::emptyCachedLists(AppStateModel& model) {
  model.setDevices({});
  model.setOrganizations({});
  model.setBusinessUnits({});
  model.setProducts({});
  model.setCategories({});
  model.setModifiers({});
  model.setCookingPlaces({});
  // At this call the seven lists above are empty while those below still hold the old cloud's
  // data, so a listener can't rely on both groups matching.
  model.notify();
  model.setDiscounts({});
  model.setIngredients({});
  model.setPreparations({});
  model.setCoupons({});
  model.setPaymentMethods({});
  model.setMeasurementItems({});
  model.setStaffMembers({});
}

}  // namespace zelmora::ui
