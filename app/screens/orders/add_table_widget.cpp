/*
 * Builds the add-table form and runs its request for one hall. Each segmented control reports an
 * index, which _choose() stores and confirm() turns into the string the cloud gets, through
 * shapeTypes() or textureColors(). The button follows the name, the busy flag and the model's
 * answer about the hall, and is recomputed by rebuild() after typing and after model changes. A
 * created table is stored in the model before endAdd() closes the sheet.
 */
#include "screens/orders/add_table_widget.h"

#include "components/loading_button.h"
#include "components/segmented_control.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/localization.h"
#include "records/check.h"
#include "records/guest_hall.h"
#include "records/guest_table.h"
#include "screens/orders/floor_plan_sheet_parts.h"
#include "services/floor_plan/tables_repository.h"
#include "state/app_state_model.h"

#include <QPointer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

const char* const kAddTableError =
    "При создании стола произошла ошибка. Проверьте интернет-соединение и попробуйте снова.";

}  // namespace

// The position in this list is the segment index, so it must keep the order of the labels given to
// _shapes: segment 2 is labelled "Горизонт" and sends "longHorizontal". Reordering one side alone
// would send a different shape than the one shown.
const QStringList& AddTableWidget::shapeTypes() {
  static const QStringList types = {QStringLiteral("square"), QStringLiteral("circle"),
                                    QStringLiteral("longHorizontal"), QStringLiteral("longVertical")};
  return types;
}

// Tied to the labels of _textures in the same way: segment 1, "Дуб тёмный", sends "dark_oak".
const QStringList& AddTableWidget::textureColors() {
  static const QStringList colors = {QStringLiteral("oak"), QStringLiteral("dark_oak"), QStringLiteral("marble")};
  return colors;
}

AddTableWidget::AddTableWidget(AppStateModel& model, std::shared_ptr<sales::GuestHall> hall, QWidget* parent)
    : FloorPlanAddSheet(model, parent), _hall(std::move(hall)) {
  setObjectName(QStringLiteral("addTableSheet"));
  setFixedHeight(sheetHeight);
  const auto& t = l10n::l10n(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 20);
  column->setSpacing(10);
  column->addWidget(floorPlanSheetTitle(t.terminal1a33a49ac8()));  // "Добавление стола"
  auto* frame = new QWidget;
  frame->setMaximumWidth(800);
  auto* body = new QVBoxLayout(frame);
  body->setContentsMargins(20, 4, 20, 0);
  body->setSpacing(8);
  body->addWidget(floorPlanSheetLabel(t.terminal7dbd579de3()));  // "Название стола:"
  body->addWidget(makeNameField(t.terminal3e4783bb89(), "tableNameField"));  // "Название стола"
  body->addWidget(floorPlanSheetLabel(t.terminal5e044e1dc6()));  // "Тип стола:"
  _shapes = new SegmentedControl({t.terminal4d77bf0062(), t.terminalaa607e0ee8(), t.terminal750ccb94ce(),  // "Квадратный" / "Круглый" / "Горизонт"
                                  t.terminal698fac6141()});  // "Квадратный", "Круглый", "Горизонт", "Вертикаль"
  _shapes->setObjectName(QStringLiteral("tableShape"));
  // _shape is passed by reference, so one handler serves both controls, each with its own stored
  // index.
  connect(_shapes, &SegmentedControl::currentChanged, this, [this](int index) { _choose(_shapes, _shape, index); });
  body->addWidget(_shapes);
  body->addWidget(floorPlanSheetLabel(t.terminalc06ecefec8()));  // "Цвет стола:"
  _textures = new SegmentedControl({t.terminalfb77d4c997(), t.terminalc7a47e2352(),  // "Дуб" / "Дуб тёмный"
                                    t.terminal942d755187()});  // "Дуб", "Дуб тёмный", "Камень"
  _textures->setObjectName(QStringLiteral("tableTexture"));
  connect(_textures, &SegmentedControl::currentChanged, this,
          [this](int index) { _choose(_textures, _texture, index); });
  body->addWidget(_textures);
  body->addStretch(1);
  body->addWidget(makeConfirmButton("addTableConfirm"));
  column->addWidget(frame, 1, Qt::AlignHCenter);
  frame->setMinimumWidth(0);
  frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Switching the current hall (floor plan) disables the button; the language (session).
  listenTo(model, area::floorPlan | area::session);
  // Needs _confirm, so it comes after the button is made; it also sets the first state, disabled
  // because the name is still empty.
  rebuild();
}

// The request reads its strings when it starts, so a later choice could not reach it. While busy
// the control is therefore put back: with index 0 stored and segment 3 tapped, it returns to 0 and
// the stored value stays.
void AddTableWidget::_choose(SegmentedControl* control, int& index, int chosen) {
  if (_busy) {
    control->setCurrentIndex(index);
    return;
  }
  index = chosen;
}

// Asks the model afresh on each call, because the current hall can change while the sheet is open.
bool AddTableWidget::canConfirm() const { return _nameValid && !_busy && _model.canAddTableToHall(_hall.get()); }

void AddTableWidget::rebuild() {
  _confirm->setState(l10n::l10n(this).terminal8f7291d43d(), _busy);  // "Добавить стол"
  _confirm->setEnabled(canConfirm());
}

QCoro::Task<void> AddTableWidget::confirm() {
  if (!_nameValid || _busy) co_return;
  // Repeats the button's hall condition at the moment of the request, ahead of the _hall->id read
  // below.
  if (!_model.canAddTableToHall(_hall.get())) co_return;
  // After the first wait the sheet may no longer exist, so from there on only the locals self,
  // model, alive and table are used, no members.
  QPointer<FloorPlanAddSheet> self(this);
  AppStateModel& model = _model;
  AppStateModel::Guard alive(model);
  _busy = true;
  rebuild();
  // The stored indices become strings here: _shape 1 and _texture 2 send "circle" and "marble".
  // QStringList::value() gives an empty string for an index outside the list instead of failing.
  QCoro::Task<Json> adding =
      model.tablesRepository().addTable(model.getCloudApiUrl(), textureColors().value(_texture), _hall->id,
                                        _name->text(), model.getTerminalOrganization(), shapeTypes().value(_shape));
  const Json answer = co_await std::move(adding);
  if (!alive) co_return;
  std::shared_ptr<sales::GuestTable> table;
  if (answer.is_object()) {
    try {
      // A check already open at a table of that name shows at once.
      table = floor_plan::TablesRepository::tableFromResponseFast(answer, model.getLocalChecks(), model.getHalls());
    } catch (const std::exception&) {
      // An unreadable reply is treated as a failed request: table stays null, nothing is stored
      // and the error dialog follows.
      table.reset();
    }
  }
  if (table) {
    // Waited for before endAdd(), so the sheet stays busy until the table is stored.
    QCoro::Task<void> storing = model.addToTables(table);
    co_await std::move(storing);
  }
  QCoro::Task<void> ending = endAdd(self, table != nullptr, QString::fromUtf8(kAddTableError));
  co_await std::move(ending);
}

}  // namespace zelmora::ui
