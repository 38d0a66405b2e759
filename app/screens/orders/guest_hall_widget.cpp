/*
 * Draws one hall as a rounded tab and lets the user pick it or, with the right to do so, delete
 * it. refresh() compares the model's state with the cached flags and paintEvent() draws from those
 * flags alone, so a change in the model shows only after refresh() has run. Deletion is a
 * coroutine that asks the user, then the cloud, and changes the local state last, so a failed
 * request leaves the halls as they were.
 */
#include "screens/orders/guest_hall_widget.h"

#include "components/dialog_manager.h"
#include "components/icons.h"
#include "components/theme.h"
#include "records/guest_hall.h"
#include "screens/orders/floor_plan_icons.h"
#include "screens/orders/floor_plan_theme.h"
#include "services/floor_plan/halls_repository.h"
#include "state/app_state_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace fpt = floor_plan_theme;

namespace {

const char* const kHallDeleteQuestion = "Вы уверены, что хотите удалить зал? Это действие необратимо.";
const char* const kHallDeleteError =
    "При удалении зала произошла ошибка. Проверьте интернет-соединение и попробуйте снова.";

// Null (another status) and "CONNECTION_ERROR" are failures; any reply of status 200 is not.
bool hallDeletionFailed(const Json& answer) { return answer.is_null() || answer == Json("CONNECTION_ERROR"); }

}  // namespace

GuestHallWidget::GuestHallWidget(AppStateModel& model, HallPtr hall, QWidget* parent)
    : QWidget(parent), _model(model), _hall(std::move(hall)) {
  setObjectName(QStringLiteral("guestHall"));
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(34);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 0, 6, 0);
  row->setSpacing(8);
  _name = new QLabel(_hall ? _hall->name.toUpper() : QString());
  _name->setObjectName(QStringLiteral("hallName"));
  _name->setFont(theme::font(13, QFont::DemiBold));
  row->addWidget(_name);
  _delete = new QPushButton;
  _delete->setObjectName(QStringLiteral("hallDelete"));
  _delete->setFixedSize(26, 26);
  _delete->setIcon(QIcon(floorPlanIconPixmap(FloorPlanIcon::bin, 16, theme::white, 2)));
  _delete->setIconSize(QSize(16, 16));
  _delete->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 13px; }")
                             .arg(theme::red.name()));
  connect(_delete, &QPushButton::clicked, this, [this] { confirmAndDelete(); });
  row->addWidget(_delete);
  // _refreshed is still false here, so this first call can't return early and sets the colour, the
  // margins and the button's visibility.
  refresh();
}

void GuestHallWidget::refresh() {
  const bool dark = theme::isDarkMode();
  const bool current = _model.isCurrentHall(_hall.get());
  const bool canDelete = current && _model.staffHasAccessToKassaAdmin();
  // Every notice of the state object lands here: an unchanged tab is left alone.
  if (_refreshed && dark == _dark && current == _current && canDelete == _canDelete) return;
  _refreshed = true;
  _dark = dark;
  _current = current;
  _canDelete = canDelete;
  _delete->setVisible(canDelete);
  // 4 px beside the round button; without it 14 px, to match the left side.
  layout()->setContentsMargins(14, 0, canDelete ? 4 : 14, 0);
  const QColor text = _current ? theme::white : fpt::tabOtherText;
  _name->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
  ++_repaints;
  update();
}

void GuestHallWidget::mouseReleaseEvent(QMouseEvent* event) {
  // The pressed widget also receives a release that happens outside it, so the position test lets
  // the user cancel by sliding off the tab.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    _model.setCurrentHall(_hall);
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void GuestHallWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill = _current ? (_dark ? fpt::tabCurrentDark : fpt::tabCurrent) : (_dark ? fpt::tabOtherDark : fpt::tabOther);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 16, 16);
  p.fillPath(path, fill);
}

QCoro::Task<void> GuestHallWidget::confirmAndDelete() {
  // The model reference and the hall are copied into the coroutine's frame, and nothing after the
  // question reads a member, as the tab may be gone by then.
  AppStateModel& model = _model;
  const HallPtr hall = _hall;
  QCoro::Task<bool> asking =
      DialogManager::showMaterialConfirmationDialog(this, QString::fromUtf8(kHallDeleteQuestion), [] {});
  const bool yes = co_await std::move(asking);
  if (!yes) co_return;
  // Asked after the answer, because the current hall can change while the dialog is open.
  const bool current = model.isCurrentHall(hall.get());
  QCoro::Task<void> deleting = deleteHall(model, current, hall);
  co_await std::move(deleting);
}

QCoro::Task<void> GuestHallWidget::deleteHall(AppStateModel& model, bool isCurrent, HallPtr hall) {
  // Taken before the request and tested after it, since the model may have gone away by the time
  // the reply arrives.
  AppStateModel::Guard alive(model);
  QCoro::Task<Json> deleting = model.hallsRepository().deleteHall(model.getCloudApiUrl(), hall->id);
  const Json answer = co_await std::move(deleting);
  if (!alive) co_return;
  if (hallDeletionFailed(answer)) {
    QCoro::Task<void> shown = DialogManager::showErrorDialog(QString::fromUtf8(kHallDeleteError));
    co_await std::move(shown);
    co_return;
  }
  model.deleteFromHalls(hall->id);
  // The current hall is read again after the wait: if another one was chosen meanwhile, its id
  // differs and that choice stays.
  if (isCurrent && model.getCurrentHall() && model.getCurrentHall()->id == hall->id) model.setCurrentHall(nullptr);
}

}  // namespace zelmora::ui
