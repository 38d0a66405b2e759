/*
 * Builds the add-hall form and runs its request. The name field and confirm button come from
 * FloorPlanAddSheet, whose field callbacks set _nameValid and call rebuild(). confirm() marks the
 * sheet busy, waits for the cloud's reply, gives the parsed hall to the model and lets endAdd()
 * settle the sheet.
 */
#include "screens/orders/add_hall_widget.h"

#include "components/loading_button.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/localization.h"
#include "records/guest_hall.h"
#include "screens/orders/floor_plan_sheet_parts.h"
#include "services/floor_plan/halls_repository.h"
#include "state/app_state_model.h"

#include <QPointer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

const char* const kAddHallError =
    "При создании зала произошла ошибка. Проверьте интернет-соединение и попробуйте снова.";

}  // namespace

AddHallWidget::AddHallWidget(AppStateModel& model, QWidget* parent) : FloorPlanAddSheet(model, parent) {
  setObjectName(QStringLiteral("addHallSheet"));
  setFixedHeight(sheetHeight);
  const auto& t = l10n::l10n(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 20);
  column->setSpacing(12);
  column->addWidget(floorPlanSheetTitle(t.terminal0836b90610()));  // "Добавление зала"
  auto* body = new QVBoxLayout;
  body->setContentsMargins(20, 8, 20, 0);
  body->setSpacing(10);
  body->addWidget(floorPlanSheetLabel(t.terminal35cb24a215()));  // "Название зала:"
  body->addWidget(makeNameField(t.terminal19402e4412(), "hallNameField"));  // "Название зала"
  body->addStretch(1);
  body->addWidget(makeConfirmButton("addHallConfirm"));
  column->addLayout(body, 1);
  // Has to follow makeConfirmButton(), since rebuild() writes to _confirm.
  rebuild();
}

void AddHallWidget::rebuild() {
  _confirm->setState(l10n::l10n(this).terminal6b203a7fa0(), _busy);  // "Добавить зал"
  _confirm->setEnabled(_nameValid && !_busy);
}

QCoro::Task<void> AddHallWidget::confirm() {
  if (!_nameValid || _busy) co_return;
  // The sheet can be destroyed during the wait, so the code after it works on locals alone: self
  // turns null with the sheet, and model and alive do not go through this.
  QPointer<FloorPlanAddSheet> self(this);
  AppStateModel& model = _model;
  AppStateModel::Guard alive(model);
  _busy = true;
  rebuild();
  const QString name = _name->text();
  QCoro::Task<Json> adding = model.hallsRepository().addHall(model.getCloudApiUrl(), name, model.getTerminalOrganization());
  const Json answer = co_await std::move(adding);
  if (!alive) co_return;
  std::shared_ptr<sales::GuestHall> hall;
  if (answer.is_object()) {
    try {
      hall = sales::GuestHall::fromJson(answer, QString::fromStdString(answer.value("_id", std::string())));
    } catch (const std::exception&) {
      // A throw while reading the hall ends like a reply that is no object: hall stays null and
      // endAdd() reports the error.
      hall.reset();
    }
    if (hall) {
      model.addToHalls(hall);
      model.setCurrentHall(hall);
    }
  }
  QCoro::Task<void> ending = endAdd(self, hall != nullptr, QString::fromUtf8(kAddHallError));
  co_await std::move(ending);
}

}  // namespace zelmora::ui
