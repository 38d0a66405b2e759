/*
 * Shows a progress panel while an OnlineOrderAutomation runs. The constructor hands the automation
 * its callbacks and builds the bar, two text lines and a spinner; the first show event then queues
 * the start. From there the automation drives the sheet: its rebuild callback refreshes the status
 * line and its done callback passes on to the function the owner supplied. The automation is
 * shared and can outlive the sheet, so the callbacks that touch the sheet check a guarded pointer
 * first.
 */
#include "screens/automations/automations_sheet.h"

#include "components/app_bar.h"
#include "components/dialog_manager.h"
#include "components/icons.h"
#include "components/loading_widget.h"
#include "components/theme.h"
#include "l10n/app_localizations.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "state/app_state_model.h"
#include "state/orders/online_order_automation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

// The switch lives in a function so that it is initialised on first use. It is shared by all the
// sheets of the process.
bool& automationsStartOnShow() {
  static bool starts = true;
  return starts;
}

}  // namespace

void AutomationsSheet::setStartsOnShow(bool starts) { automationsStartOnShow() = starts; }

AutomationsSheet::AutomationsSheet(AppStateModel& model, bool accept, bool send, std::function<void()> done,
                                   QWidget* parent)
    : Screen(parent), _automation(std::make_shared<OnlineOrderAutomation>(model, accept, send)), _done(std::move(done)) {
  setObjectName(QStringLiteral("automationsSheet"));
  setFixedHeight(sheetHeight);
  // A plain this in these callbacks would dangle once the sheet is destroyed during a run. With
  // the guard isShown answers false and the other two do nothing.
  QPointer<AutomationsSheet> self(this);
  _automation->isShown = [self] { return self && !self->isDisposed(); };
  _automation->rebuild = [self] {
    if (self) self->markNeedsRebuild();
  };
  // _done is read when the work ends, not when the callback is made, so a function given later
  // through setDone is the one called.
  _automation->done = [self] {
    if (self && self->_done) self->_done();
  };
  _automation->showErrorDialog = [](QString text) { return DialogManager::showErrorDialog(std::move(text)); };

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new AppBar;
  bar->setObjectName(QStringLiteral("automationsSheetBar"));
  auto* leading = new QWidget;
  auto* leadingRow = new QHBoxLayout(leading);
  leadingRow->setContentsMargins(16, 0, 4, 0);
  auto* icon = new IconView(Icon::AutoMode, 26, theme::white);
  icon->setObjectName(QStringLiteral("automationsSheetIcon"));
  leadingRow->addWidget(icon);
  bar->setLeading(leading);
  column->addWidget(bar);
  _bar = bar;

  auto* body = new QWidget;
  body->setMaximumWidth(contentMaxWidth);
  auto* inner = new QVBoxLayout(body);
  inner->setContentsMargins(24, 24, 24, 24);
  inner->setSpacing(16);
  inner->addStretch(1);
  _text = new QLabel;
  _text->setObjectName(QStringLiteral("automationsSheetText"));
  _text->setAlignment(Qt::AlignCenter);
  _text->setWordWrap(true);
  _text->setFont(theme::font(18, QFont::DemiBold));
  inner->addWidget(_text);
  _status = new QLabel;
  _status->setObjectName(QStringLiteral("automationsSheetStatus"));
  _status->setAlignment(Qt::AlignCenter);
  _status->setWordWrap(true);
  _status->setFont(theme::font(theme::bodyTextSize));
  _status->setStyleSheet(QStringLiteral("color: %1;").arg(theme::secondaryText.name()));
  inner->addWidget(_status);
  auto* spinner = new LoadingWidget(36);
  spinner->setObjectName(QStringLiteral("automationsSheetProgress"));
  inner->addWidget(spinner, 0, Qt::AlignHCenter);
  inner->addStretch(1);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  // The stretch of 100 against 1 and 1 gives the body nearly the whole width until its maximum
  // stops it. In a sheet 1000 wide it takes 600 and the sides get 200 each.
  row->addWidget(body, 100);
  row->addStretch(1);
  column->addLayout(row, 1);
  rebuild();
}

AutomationsSheet::~AutomationsSheet() { dispose(); }

QString AutomationsSheet::statusText() const { return _status ? _status->text() : QString(); }

void AutomationsSheet::rebuild() {
  // Read on every build: the sheet is made before it is placed under the window's language.
  const auto& t = l10n::l10n(this);
  _bar->setTitle(t.terminal870d166f34());    // "Автоматические операции"
  _text->setText(t.terminalb57e256a1a());  // "Выполняются автоматические операции, ожидайте."
  const QString& status = _automation->status();
  _status->setText(status.isEmpty() ? QString() : l10n::localizeTerminalMessage(this, status));
}

// A sheet can be shown more than once, but the run is started once. With the switch off _started
// stays false, so a later show can still start it.
void AutomationsSheet::showEvent(QShowEvent* event) {
  Screen::showEvent(event);
  rebuild();
  if (_started || !automationsStartOnShow()) return;
  // Set before the timer fires, so a second show event in between does not queue a second run.
  _started = true;
  QPointer<AutomationsSheet> self(this);
  // The zero timer lets the show event finish before the automation begins; the sheet may be gone
  // or disposed by then, hence the check.
  QTimer::singleShot(0, this, [self] {
    if (!self || self->isDisposed()) return;
    self->_automation->startAutomations();  // not waited for; the run keeps its automation alive
  });
}

}  // namespace zelmora::ui
