/*
 * Answers questions about a table check's servings, guests and lines, and carries out the edits a
 * user makes to them. The free functions only read the check; ServingsListActions changes it in
 * place, through pointers shared with the rest of the editor. In preorder mode an edit ends with
 * the page's callbacks and queues nothing. In current-check mode it raises the check's operation
 * number, builds an operation that carries a JSON copy of the check, queues it, stores the check
 * and starts delivery. That order matters, because the operation takes its number and its copy of
 * the check at the moment it is built.
 */
#include "screens/check_editor/servings_list_actions.h"

#include "records/check.h"
#include "records/check_operation_number.h"
#include "records/pending_operation.h"
#include "records/product.h"
#include "records/serving.h"
#include "screens/check_editor/current_check_widget_state.h"
#include "services/checks/kitchen_side.h"
#include "state/app_state_model.h"
#include "utils/clock.h"

#include <QStringList>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <algorithm>

namespace zelmora::ui {

namespace servings {

// Gaps are not refilled: servings 1 and 3 give 4, not 2. A check without servings gives 1, and
// null entries are skipped.
qint64 getNewServingNumber(const sales::Check& check) {
  qint64 highest = 0;
  for (const auto& s : check.servings)
    if (s) highest = std::max(highest, s->servingNumber.toInt());
  return highest + 1;
}

// Counts within this serving alone, so two servings may both have a guest 1. Guests 1 and 4 give
// 5.
qint64 getNewTablePersonNumber(const sales::Serving& serving) {
  qint64 highest = 0;
  for (const auto& n : *serving.tablePersonsNumbers) highest = std::max(highest, n.toInt());
  return highest + 1;
}

// Servings with guests 1, 2 and 2, 3 give 1, 2, 3. addServing gives a new serving this list, so
// the whole table is carried over, and the order decides which guest is selected first in preorder
// mode.
std::vector<sales::Number> guestsOfAllServings(const sales::Check& check) {
  std::vector<sales::Number> guests;
  for (const auto& s : check.servings) {
    if (!s) continue;
    for (const auto& n : *s->tablePersonsNumbers)
      if (std::find(guests.begin(), guests.end(), n) == guests.end()) guests.push_back(n);
  }
  return guests;
}

// Both numbers pass through quantityNumber before they become text. Code that looks up the index
// below must build its key here as well, or the text may differ for the same number.
QString servingTablePersonKey(double servingNumber, double tablePersonNumber) {
  return sales::quantityNumber(servingNumber).toString() + QStringLiteral("::") + sales::quantityNumber(tablePersonNumber).toString();
}

// A guest without lines gets no entry, so a lookup has to cope with a missing key.
std::map<QString, std::vector<LinePtr>> _buildServingTablePersonProductsIndex(const sales::Check& check) {
  std::map<QString, std::vector<LinePtr>> index;
  for (const auto& line : check.productsOrdered) {
    if (!line || !line->servingNumber || !line->tablePersonNumber) continue;
    index[servingTablePersonKey(line->servingNumber->toDouble(), line->tablePersonNumber->toDouble())].push_back(line);
  }
  return index;
}

// Serving 2, guest 1 and line id "a7" become "2", "1" and "a7" with line breaks between them.
// Seventeen significant digits let a double survive the trip through text unchanged, which matters
// because the numbers are later compared exactly.
QString DraggedCheckProduct::encode() const {
  return QString::number(servingNumber, 'g', 17) + u'\n' + QString::number(tablePersonNumber, 'g', 17) + u'\n' +
         uniqueIdInCheck;
}

// Text of any other shape gives nullopt, so a drop that did not come from encode is refused. The
// text order is serving, guest, id, while the struct starts with the id, hence the shuffled
// indexes below.
std::optional<DraggedCheckProduct> DraggedCheckProduct::decode(const QString& text) {
  const QStringList parts = text.split(u'\n');
  // split keeps empty parts, so a text that ends in a line break still has three of them; the
  // empty id needs its own test.
  if (parts.size() != 3 || parts[2].isEmpty()) return std::nullopt;
  bool servingOk = false;
  bool guestOk = false;
  DraggedCheckProduct dragged{parts[2], parts[0].toDouble(&servingOk), parts[1].toDouble(&guestOk)};
  if (!servingOk || !guestOk) return std::nullopt;
  return dragged;
}

// Gives null when no serving has the number; with duplicates the first one wins.
ServingPtr servingOf(const sales::Check& check, double servingNumber) {
  for (const auto& s : check.servings)
    if (s && s->servingNumber.toDouble() == servingNumber) return s;
  return nullptr;
}

namespace {
// A serving that is not found, or whose flag was never set, counts as not sent.
bool sentOfServings(const sales::Check& check, double servingNumber) {
  const ServingPtr s = servingOf(check, servingNumber);
  return s && s->sentToKitchen.value_or(false);
}
}  // namespace

// Example: with serving 1 sent and serving 2 not, a line of serving 1 may go to another guest of
// serving 1 but not to serving 2. Between two unsent servings it may move freely.
bool acceptsDroppedLine(const sales::Check& check, const DraggedCheckProduct& dragged, double servingNumber,
                        double tablePersonNumber) {
  if (check.precheckPrintedDateTime) return false;
  if (dragged.servingNumber == servingNumber && dragged.tablePersonNumber == tablePersonNumber) return false;
  // A line sent to the kitchen stays with sent servings, an unsent one with unsent servings.
  return sentOfServings(check, dragged.servingNumber) == sentOfServings(check, servingNumber);
}

// The id is required because the drag payload finds the line by it, and decode turns down an empty
// one.
bool canStartLineDrag(const sales::Check& check, const sales::Product& line) {
  return !check.precheckPrintedDateTime && line.uniqueIdInCheck && !line.uniqueIdInCheck->isEmpty();
}

// A guest can be swiped away only when selected, in a serving not yet sent, and without lines.
// This keeps deleteTablePerson from leaving lines that point at a guest who is gone, since it does
// not touch lines itself.
bool guestCanBeSwiped(const sales::Check& check, const sales::Serving& serving, double guest, const Selection& sel) {
  if (serving.sentToKitchen.value_or(false)) return false;
  const double number = serving.servingNumber.toDouble();
  // An empty optional differs from every number, so this also returns false when no serving or
  // guest is selected.
  if (sel.serving != number || sel.guest != guest) return false;
  return std::none_of(check.productsOrdered.begin(), check.productsOrdered.end(), [&](const LinePtr& l) {
    return l && l->servingNumber && l->tablePersonNumber && l->servingNumber->toDouble() == number &&
           l->tablePersonNumber->toDouble() == guest;
  });
}

// The guests have to go first; a serving that still lists one cannot be swiped. With nothing
// selected the comparison is false.
bool servingCanBeSwiped(const sales::Serving& serving, const Selection& sel) {
  return serving.tablePersonsNumbers->empty() && !serving.sentToKitchen.value_or(false) &&
         sel.serving == serving.servingNumber.toDouble();
}

// Four conditions must hold together: the serving was sent, no precheck is printed, the check is
// not marked online, and the caller passes kassaDangerous as true.
bool showsReopenButton(const sales::Check& check, const sales::Serving& serving, bool kassaDangerous) {
  return serving.sentToKitchen.value_or(false) && !check.precheckPrintedDateTime && check.online != true &&
         kassaDangerous;
}

}  // namespace servings

namespace {

using CheckPtrOfServings = std::shared_ptr<sales::Check>;

// `data` holds the type's own keys after `check` and `checkTechnicalName`, unless `checkLast`.
PendingOperation operationOfServings(AppStateModel& model, const sales::Check& check, const QString& type,
                                     const Json& own, bool checkLast = false) {
  // toJson runs here, so the operation holds the check as it is at this call and later edits do
  // not reach it. Callers therefore change the check and raise its operation number first.
  Json data = Json::object();
  if (!checkLast) data["check"] = check.toJson();
  data["checkTechnicalName"] = u8(check.checkTechnicalName);
  for (const auto& [key, value] : own.items()) data[key] = value;
  if (checkLast) data["check"] = check.toJson();
  return PendingOperation::generateNewPendingOperationV3(check.checkHumanName, check.checkOperationNumber,
                                                         check.checkTechnicalName, data, model.getTerminalId(), type);
}

// Keeps three states apart in the operation: true, false, and null for a flag that was never set.
Json sentFlagOfServings(const sales::Serving& serving) {
  return serving.sentToKitchen ? Json(*serving.sentToKitchen) : Json(nullptr);
}

}  // namespace

// The state is held through a QPointer, which turns null when the state is destroyed, while the
// check is kept alive by its shared pointer. That is why the actions test _state before they
// start.
ServingsListActions::ServingsListActions(CurrentCheckWidgetState& state, CheckPtr check, CurrentCheckWidgetInputs inputs)
    : _state(&state), _check(std::move(check)), _inputs(std::move(inputs)) {}

bool ServingsListActions::preorderMode() const { return _state && _state->preorderMode; }

// In preorder mode the selection is the one passed in with the inputs, so it stays fixed for the
// life of this object. In current-check mode it is read from the model on each call. With the
// state gone, both parts are empty.
servings::Selection ServingsListActions::selection() const {
  if (preorderMode()) return {_inputs.selectedServingNumber, _inputs.selectedGuestNumber};
  if (!_state) return {};
  return {_state->model().getSelectedServingNumber(), _state->model().getSelectedTablePersonNumber()};
}

void ServingsListActions::_repaint() const {
  if (_state) Q_EMIT _state->changed();
}

// Preorder selection goes out through this callback and leaves the model's selection alone. A page
// that set no callback is simply not told.
void ServingsListActions::_preorderSelection(std::optional<double> serving, std::optional<double> guest) const {
  if (_inputs.onPreorderSelection) _inputs.onPreorderSelection(serving, guest);
}

void ServingsListActions::_preorderChanged(std::optional<double> serving, std::optional<double> guest) const {
  _preorderSelection(serving, guest);
  if (_inputs.onChange) _inputs.onChange();
}

// Choosing a serving drops the chosen guest, as the old guest number would otherwise be read as a
// guest of the new serving.
void ServingsListActions::selectServing(double servingNumber) const {
  if (!_state) return;
  if (preorderMode()) {
    _preorderSelection(servingNumber, std::nullopt);
  } else {
    _state->model().setSelectedServingNumber(servingNumber);
    _state->model().setSelectedTablePersonNumber(std::nullopt);
  }
  if (_inputs.clearSelection) _inputs.clearSelection();
}

void ServingsListActions::selectTablePerson(double servingNumber, double tablePersonNumber) const {
  if (!_state) return;
  if (preorderMode()) {
    _preorderSelection(servingNumber, tablePersonNumber);
  } else {
    _state->model().setSelectedServingNumber(servingNumber);
    _state->model().setSelectedTablePersonNumber(tablePersonNumber);
  }
  if (_inputs.clearSelection) _inputs.clearSelection();
}

// In preorder mode the selection follows the line, and a line without a serving or guest number
// clears that part. In current-check mode the model's selection is left to the page's handler.
void ServingsListActions::lineTapped(const std::shared_ptr<sales::Product>& line) const {
  if (!line) return;
  if (preorderMode()) {
    std::optional<double> serving;
    std::optional<double> guest;
    if (line->servingNumber) serving = line->servingNumber->toDouble();
    if (line->tablePersonNumber) guest = line->tablePersonNumber->toDouble();
    _preorderSelection(serving, guest);
  }
  if (_inputs.onLineSelected) _inputs.onLineSelected(line->uniqueIdInCheck, line);
}

// Adds a serving with the next free number and seats all guests of the table at it. In a check
// whose one serving has guests 1 and 2, the result is serving 2 with guests 1 and 2, and three
// queued operations: one for the serving and one for each guest.
QCoro::Task<void> ServingsListActions::addServing() const {
  const CheckPtrOfServings check = _check;
  if (!check || !_state) co_return;
  const ServingsListActions self = *this;  // the list may go while this runs
  const qint64 n = servings::getNewServingNumber(*check);
  auto serving = std::make_shared<sales::Serving>();
  serving->servingNumber = sales::Number(n);
  const std::vector<sales::Number> guests = servings::guestsOfAllServings(*check);

  // A preorder has no operations, so the guests go in at once. The first one is selected, or none
  // when the table has no guests yet.
  if (self.preorderMode()) {
    for (const auto& g : guests) serving->tablePersonsNumbers->push_back(g);
    check->servings.push_back(serving);
    std::optional<double> first;
    if (!guests.empty()) first = guests.front().toDouble();
    self._preorderChanged(double(n), first);
    co_return;
  }

  AppStateModel& model = self._state->model();
  // Cleared before the first operation is built, so no operation of this action carries the old
  // send time.
  check->sentToKitchenDateTime.reset();
  sales::raiseCheckOperationNumber(*check);
  model.setSelectedServingNumber(double(n));
  // The serving is in the check before any of its operations is taken, so every snapshot holds it;
  // its own operation comes first and lists all the guests, each guest's holds the guests so far.
  for (const auto& g : guests) serving->tablePersonsNumbers->push_back(g);
  check->servings.push_back(serving);
  Json guestList = Json::array();
  for (const auto& g : guests) guestList.push_back(g.toJson());
  std::vector<PendingOperation> operations;
  operations.push_back(operationOfServings(model, *check, QStringLiteral("ADD_SERVING_TO_CHECK"),
                                           Json{{"servingNumber", serving->servingNumber.toJson()},
                                                {"tablePersonsNumbers", guestList}}));
  // Emptied to be refilled step by step. With guests 1 and 2, the check copies in the three
  // operations list 1 and 2, then 1, then 1 and 2, and the serving ends as it began. Nothing is
  // awaited during the refill, so no other code on this thread sees a half-filled serving.
  serving->tablePersonsNumbers->clear();
  for (const auto& g : guests) {
    // Raised once for each operation, because operationOfServings reads the number from the check
    // and each operation needs its own.
    sales::raiseCheckOperationNumber(*check);
    serving->tablePersonsNumbers->push_back(g);
    operations.push_back(operationOfServings(model, *check, QStringLiteral("ADD_TABLE_PERSON_TO_SERVING"),
                                             Json{{"tablePersonNumber", g.toJson()},
                                                  {"servingNumber", serving->servingNumber.toJson()},
                                                  {"sentToKitchen", sentFlagOfServings(*serving)}}));
  }
  self._repaint();
  // Queued as one batch in the order built: the serving must exist before guests are added to it.
  model.addMultiplePendingOps(operations);
  model.setSelectedTablePersonNumber(1.0);
  model.setLastUpdateTime(appClock().now());
  model.startPendingOperationsDelivery();
  auto saved = model.setCurrentCheck(check);
  co_await std::move(saved);
}

// The serving has to be the check's own object, not a copy; otherwise the check stored and sent
// below would lack the new guest.
QCoro::Task<void> ServingsListActions::addTablePerson(ServingPtr serving) const {
  const CheckPtrOfServings check = _check;
  if (!check || !serving || !_state) co_return;
  const ServingsListActions self = *this;
  const qint64 m = servings::getNewTablePersonNumber(*serving);
  serving->tablePersonsNumbers->push_back(sales::Number(m));
  self._repaint();
  if (self.preorderMode()) {
    self._preorderChanged(serving->servingNumber.toDouble(), double(m));
    co_return;
  }
  // Taken before the first wait. The editor state may be gone when the action resumes, so the code
  // after a wait uses this reference and not _state.
  AppStateModel& model = self._state->model();
  sales::raiseCheckOperationNumber(*check);
  {
    auto queued = model.addToPendingOperations(operationOfServings(
        model, *check, QStringLiteral("ADD_TABLE_PERSON_TO_SERVING"),
        Json{{"tablePersonNumber", sales::Number(m).toJson()},
             {"servingNumber", serving->servingNumber.toJson()},
             {"sentToKitchen", sentFlagOfServings(*serving)}}));
    co_await std::move(queued);
  }
  model.setSelectedTablePersonNumber(double(m));
  model.setLastUpdateTime(appClock().now());
  model.startPendingOperationsDelivery();
  auto saved = model.setCurrentCheck(check);
  co_await std::move(saved);
}

// Removes every entry equal to the number; a number that is not in the list removes nothing, yet
// the operation is still queued. The serving's remaining guests keep their numbers.
QCoro::Task<void> ServingsListActions::deleteTablePerson(ServingPtr serving, double tablePersonNumber) const {
  const CheckPtrOfServings check = _check;
  if (!check || !serving || !_state) co_return;
  const ServingsListActions self = *this;
  auto& guests = *serving->tablePersonsNumbers;
  guests.erase(std::remove(guests.begin(), guests.end(), sales::quantityNumber(tablePersonNumber)), guests.end());
  self._repaint();
  if (self.preorderMode()) {
    self._preorderChanged(serving->servingNumber.toDouble(), std::nullopt);
    co_return;
  }
  AppStateModel& model = self._state->model();
  sales::raiseCheckOperationNumber(*check);
  // Cleared before the first wait, so the removed guest is not the selected one while the
  // operation is being queued.
  model.setSelectedTablePersonNumber(std::nullopt);
  {
    auto queued = model.addToPendingOperations(
        operationOfServings(model, *check, QStringLiteral("DELETE_TABLE_PERSON_FROM_SERVING"),
                            Json{{"tablePersonNumber", sales::quantityNumber(tablePersonNumber).toJson()},
                                 {"servingNumber", serving->servingNumber.toJson()}}));
    co_await std::move(queued);
  }
  model.startPendingOperationsDelivery();
  auto saved = model.setCurrentCheck(check);
  co_await std::move(saved);
}

// Matches by number and not by pointer, so a serving object from an earlier copy of the check
// still removes the right entry. Null entries stay in the list.
QCoro::Task<void> ServingsListActions::deleteServing(ServingPtr serving) const {
  const CheckPtrOfServings check = _check;
  if (!check || !serving || !_state) co_return;
  const ServingsListActions self = *this;
  const sales::Number number = serving->servingNumber;
  auto& list = check->servings;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const ServingPtr& s) { return s && s->servingNumber == number; }),
             list.end());
  self._repaint();
  if (self.preorderMode()) {
    self._preorderChanged(std::nullopt, std::nullopt);
    co_return;
  }
  AppStateModel& model = self._state->model();
  sales::raiseCheckOperationNumber(*check);
  // At once: while the check is written, the gone serving must not stay chosen.
  model.setSelectedServingNumber(std::nullopt);
  {
    auto queued = model.addToPendingOperations(operationOfServings(
        model, *check, QStringLiteral("DELETE_SERVING_FROM_CHECK"), Json{{"servingNumber", number.toJson()}}));
    co_await std::move(queued);
  }
  model.startPendingOperationsDelivery();
  auto saved = model.setCurrentCheck(check);
  co_await std::move(saved);
}

// The line is changed in place and keeps its id, so a move is queued as ADD_PRODUCT_TO_CHECK with
// the same uniqueIdInCheck and a diff, not as a removal followed by an addition.
QCoro::Task<void> ServingsListActions::moveProductToTablePerson(servings::DraggedCheckProduct dragged,
                                                                double servingNumber, double tablePersonNumber) const {
  const CheckPtrOfServings check = _check;
  if (!check || !_state) co_return;
  if (dragged.servingNumber == servingNumber && dragged.tablePersonNumber == tablePersonNumber) co_return;
  const ServingsListActions self = *this;
  std::shared_ptr<sales::Product> line;
  // The id must match and so must the place the drag began. If the line moved or vanished
  // meanwhile, nothing is found and the check stays as it was.
  for (const auto& l : check->productsOrdered) {
    if (l && l->uniqueIdInCheck == dragged.uniqueIdInCheck && l->servingNumber &&
        l->servingNumber->toDouble() == dragged.servingNumber && l->tablePersonNumber &&
        l->tablePersonNumber->toDouble() == dragged.tablePersonNumber) {
      line = l;
      break;
    }
  }
  if (!line) co_return;
  line->servingNumber = sales::quantityNumber(servingNumber);
  line->tablePersonNumber = sales::quantityNumber(tablePersonNumber);
  if (self.preorderMode()) {
    self._preorderChanged(servingNumber, tablePersonNumber);
  } else {
    AppStateModel& model = self._state->model();
    sales::raiseCheckOperationNumber(*check);
    // Built after the line got its new numbers, so the diff describes the line at its new place.
    const Json diff = model.generateProductDiffWithCurrentCheck(*line, line->uniqueIdInCheck, check.get());
    {
      auto queued = model.addToPendingOperations(operationOfServings(
          model, *check, QStringLiteral("ADD_PRODUCT_TO_CHECK"),
          Json{{"product", line->toJson()},
               {"servingNumber", sales::quantityNumber(servingNumber).toJson()},
               {"tablePersonNumber", sales::quantityNumber(tablePersonNumber).toJson()},
               {"uniqueIdInCheck", u8(dragged.uniqueIdInCheck)},
               {"diff", diff}}));
      co_await std::move(queued);
    }
    model.setSelectedServingNumber(servingNumber);
    model.setSelectedTablePersonNumber(tablePersonNumber);
    model.setLastUpdateTime(appClock().now());
    {
      auto saved = model.setCurrentCheck(check);
      co_await std::move(saved);
    }
    model.startPendingOperationsDelivery();
  }
  // Both modes end here, so the page's line selection follows the line to its new guest.
  if (self._inputs.onLineSelected) self._inputs.onLineSelected(line->uniqueIdInCheck, line);
}

// Makes a sent serving editable again, keeping a copy of its products from before the edits.
QCoro::Task<void> ServingsListActions::reopenServing(ServingPtr serving) const {
  const CheckPtrOfServings check = _check;
  if (!check || !serving || !_state) co_return;
  const ServingsListActions self = *this;
  // This reference points into the editor state's map, so it is used only before the first wait,
  // while the state is known to exist.
  auto& snapshots = *self._state->servingSnapshots();
  const QString key = checks::servingKitchenSnapshotKey(*check, serving->servingNumber);
  // A second reopening before the send keeps what the kitchen got first.
  if (snapshots.find(key) == snapshots.end())
    snapshots[key] = checks::copyServingProductsForKitchenSnapshot(check.get(), serving->servingNumber);
  serving->sentToKitchen = false;
  check->sentToKitchenDateTime.reset();
  self._repaint();
  // The selection does not change here, so onChange is called directly and not through
  // _preorderChanged, which would send a new selection too.
  if (self.preorderMode()) {
    if (self._inputs.onChange) self._inputs.onChange();
    co_return;
  }
  AppStateModel& model = self._state->model();
  // Writes the stored copy under the same key; a preorder has returned by now and keeps it in
  // memory only.
  model.persistServingKitchenSnapshot(key);
  sales::raiseCheckOperationNumber(*check);
  {
    auto queued = model.addToPendingOperations(operationOfServings(
        model, *check, QStringLiteral("MAKE_CHECK_EDITABLE"), Json{{"servingNumber", serving->servingNumber.toJson()}},
        true));
    co_await std::move(queued);
  }
  model.startPendingOperationsDelivery();
  auto saved = model.setCurrentCheck(check);
  co_await std::move(saved);
}

}  // namespace zelmora::ui
