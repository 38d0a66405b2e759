/*
 * Paints a centred, scrollable column for a check held back by an issue: its number, the reason
 * text and its order lines. The constructor builds all of it once from the values passed in, so
 * later changes to the check do not show. Two optional buttons follow: a settings refresh, present
 * for one kind of issue, and a way back, present when a callback is given. The refresh runs as a
 * coroutine that flips a loading flag around the model call, and that flag drives the button's
 * text and enabled state.
 */
#include "screens/check_editor/current_check_widget_blocked.h"

#include "components/theme.h"
#include "l10n/localization.h"
#include "records/check.h"
#include "records/product.h"
#include "services/checks/check_guards.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

QPushButton* blockedTextButton(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setFlat(true);
  b->setCursor(Qt::PointingHandCursor);
  b->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:none;padding:8px 12px;font-size:15px;}"
                                  "QPushButton:disabled{color:%2;}")
                       .arg(theme::green.name(), theme::grey.name()));
  return b;
}

// A line without a quantity still gets a figure, so it reads as its name followed by "× 0".
QString quantityTextOfBlockedCheck(const std::optional<sales::Number>& quantity) {
  if (!quantity) return QStringLiteral("0");
  return quantity->toString();
}

}  // namespace

BlockedCheck::BlockedCheck(AppStateModel& model, std::shared_ptr<sales::Check> check, checks::CheckIssue issue,
                           std::function<void()> back, QWidget* parent)
    : QWidget(parent), _model(model) {
  setObjectName(QStringLiteral("blockedCheck"));
  const auto& t = l10n::l10n(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  // Lets the body grow to the viewport; without it the stretches at both ends of the column would
  // have no spare height to centre the content with.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  auto* body = new QWidget(scroll);
  scroll->setWidget(body);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(0);
  column->addStretch(1);
  // With a null check the number and the lines are left out, but the reason and the buttons still
  // appear.
  if (check) {
    auto* number = new QLabel(QStringLiteral("Чек № ") + check->checkHumanName, body);
    number->setObjectName(QStringLiteral("blockedCheckNumber"));
    number->setFont(theme::font(22, QFont::Bold));
    number->setTextInteractionFlags(Qt::TextSelectableByMouse);
    number->setAlignment(Qt::AlignCenter);
    column->addWidget(number);
  }
  column->addSpacing(12);
  // The reason stands as the check store words it.
  auto* reason = new QLabel(checks::checkIssueReasonMessage(issue), body);
  reason->setObjectName(QStringLiteral("blockedCheckReason"));
  reason->setWordWrap(true);
  reason->setAlignment(Qt::AlignCenter);
  reason->setFont(theme::font(theme::bodyTextSize));
  column->addWidget(reason);
  if (check) {
    for (const auto& line : check->productsOrdered) {
      if (!line) continue;
      column->addSpacing(12);
      auto* row = new QLabel(line->name + QStringLiteral(" × ") + quantityTextOfBlockedCheck(line->quantity), body);
      row->setAlignment(Qt::AlignCenter);
      row->setWordWrap(true);
      column->addWidget(row);
    }
  }
  // For other issues _refresh is not created here, which is why _showSettingsLoading tests it.
  if (issue == checks::CheckIssue::settingsUnavailable) {
    column->addSpacing(12);
    _refresh = blockedTextButton(body, "blockedCheckRefresh", t.terminalb3b4eee28e());  // "Обновить настройки"
    column->addWidget(_refresh, 0, Qt::AlignHCenter);
    connect(_refresh, &QPushButton::clicked, this, [this] { refreshSettings(); });
  }
  if (back) {
    column->addSpacing(12);
    _back = blockedTextButton(body, "blockedCheckBack", t.terminalf6dab074d7());  // "Назад"
    column->addWidget(_back, 0, Qt::AlignHCenter);
    // The callback is captured by copy because the constructor's parameter is gone by the time of
    // a click.
    connect(_back, &QPushButton::clicked, this, [back] { back(); });
  }
  column->addStretch(1);
}

void BlockedCheck::_showSettingsLoading(bool on) {
  // Set before the button test, so the guard in refreshSettings works even when there is no
  // button.
  _settingsLoading = on;
  if (!_refresh) return;
  const auto& t = l10n::l10n(this);
  _refresh->setText(on ? t.terminalb6819e91ff() : t.terminalb3b4eee28e());  // "Загрузка…" / "Обновить настройки"
  _refresh->setEnabled(!on);
}

QCoro::Task<void> BlockedCheck::refreshSettings() {
  // A second call during a running refresh ends here, before it can reach the model.
  if (_settingsLoading) co_return;
  QPointer<BlockedCheck> alive(this);
  _showSettingsLoading(true);
  AppStateModel& model = _model;
  try {
    auto refresh = model.refreshRegisterSettings();
    co_await std::move(refresh);
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("Could not refresh the register settings: ") + QString::fromUtf8(e.what()));
  }
  // The panel may be destroyed during the wait, so members are touched only if it still exists. A
  // caught exception also arrives here, which makes the button usable again for another try.
  if (alive) _showSettingsLoading(false);
}

}  // namespace zelmora::ui
