/*
 * Carries the state shared by the add sheets: typing sets _nameValid, a request sets _busy, and
 * each change goes through the subclass's rebuild(). A subclass makes the field and the button in
 * its constructor before its first rebuild(), and ends its confirm() with endAdd().
 */
#include "screens/orders/floor_plan_add_sheet.h"

#include "components/dialog_manager.h"
#include "components/loading_button.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "screens/orders/floor_plan_icons.h"

#include <QLabel>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

FloorPlanAddSheet::FloorPlanAddSheet(AppStateModel& model, QWidget* parent)
    : Screen(parent), _model(model), _name(new keyboard::KeyboardTextController(this)) {}

keyboard::VirtualKeyboardTextField* FloorPlanAddSheet::makeNameField(const QString& placeholder,
                                                                     const char* objectName) {
  keyboard::VirtualKeyboardTextFieldOptions o;
  o.controller = _name;
  o.placeholder = placeholder;
  auto* icon = new QLabel;
  icon->setPixmap(floorPlanIconPixmap(FloorPlanIcon::textBubble, 22, theme::grey, 2));
  o.prefix = icon;
  o.onChanged = [this](const QString& text, const keyboard::TextValue&) {
    if (isDisposed()) return;
    _nameValid = !text.isEmpty();
    rebuild();
  };
  o.onClear = [this] {
    _name->clear();
    _nameValid = false;
    rebuild();
  };
  _field = new keyboard::VirtualKeyboardTextField(std::move(o));
  _field->setObjectName(QString::fromLatin1(objectName));
  return _field;
}

LoadingButton* FloorPlanAddSheet::makeConfirmButton(const char* objectName) {
  _confirm = new LoadingButton(objectName);
  // The click drops the returned task; a QCoro task starts at once and runs on without its handle.
  connect(_confirm, &QPushButton::clicked, this, [this] { confirm(); });
  return _confirm;
}

// Static and fed by values, so it works when the sheet was destroyed during the request: the
// QPointer is then null, the form step is skipped and a failure still shows its dialog. The form
// is released before the dialog is waited for.
QCoro::Task<void> FloorPlanAddSheet::endAdd(QPointer<FloorPlanAddSheet> sheet, bool added, QString error) {
  if (sheet && !sheet->isDisposed()) sheet->finishRequest(added);
  if (added) co_return;
  QCoro::Task<void> shown = DialogManager::showErrorDialog(error);
  co_await std::move(shown);
}

void FloorPlanAddSheet::finishRequest(bool added) {
  // Cleared first because rebuild() reads it to set the button.
  _busy = false;
  if (added) close();
  else rebuild();
}

void FloorPlanAddSheet::close() {
  Navigator* nav = Navigator::of(this);
  if (!nav) return;
  // Pops only this sheet's own route, and only while it is active, so a sheet already dismissed
  // does not close another page.
  if (Route* route = nav->routeOf(this); route && route->isActive()) nav->popRoute(route);
}

}  // namespace zelmora::ui
