#pragma once
// What the servings list of a table check does, apart from its widgets: the
// numbering, the line index, the drop and swipe rules, and the actions
// (add and delete servings and guests, move a line to a guest, reopen a sent
// serving). In current-check mode each action queues its operations and
// stores the check; in preorder mode it changes the editor's own check and
// tells the page through its callbacks.

#include "records/number.h"
#include "records/sales_fwd.h"
#include "screens/check_editor/current_check_widget.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::ui {

class CurrentCheckWidgetState;

namespace servings {

using LinePtr = std::shared_ptr<sales::Product>;
using ServingPtr = std::shared_ptr<sales::Serving>;

// The highest serving number above 0, plus 1.
qint64 getNewServingNumber(const sales::Check& check);
// The highest guest number of the serving (0 when it has none), plus 1.
qint64 getNewTablePersonNumber(const sales::Serving& serving);
// Every guest number of the check's servings, once each, in order of first occurrence.
std::vector<sales::Number> guestsOfAllServings(const sales::Check& check);

// "<serving>::<guest>"
QString servingTablePersonKey(double servingNumber, double tablePersonNumber);
// Each guest's lines in the check's order; lines without both numbers are left out.
std::map<QString, std::vector<LinePtr>> _buildServingTablePersonProductsIndex(const sales::Check& check);

// The payload of a dragged line: where it was when the drag began.
struct DraggedCheckProduct {
  QString uniqueIdInCheck;
  double servingNumber = 0;
  double tablePersonNumber = 0;
  QString encode() const;
  static std::optional<DraggedCheckProduct> decode(const QString& text);
};

ServingPtr servingOf(const sales::Check& check, double servingNumber);
// A guest block takes a line unless a precheck is printed, it is the line's
// own place, or the line would cross the kitchen line (exactly one of the two
// servings sent to the kitchen).
bool acceptsDroppedLine(const sales::Check& check, const DraggedCheckProduct& dragged, double servingNumber,
                        double tablePersonNumber);
bool canStartLineDrag(const sales::Check& check, const sales::Product& line);

struct Selection {
  std::optional<double> serving;
  std::optional<double> guest;
};
bool guestCanBeSwiped(const sales::Check& check, const sales::Serving& serving, double guest, const Selection& sel);
bool servingCanBeSwiped(const sales::Serving& serving, const Selection& sel);
bool showsReopenButton(const sales::Check& check, const sales::Serving& serving, bool kassaDangerous);

}  // namespace servings

// The actions on one edited check; copied into each running action, so an
// action outlives the list that started it.
class ServingsListActions {
 public:
  using CheckPtr = std::shared_ptr<sales::Check>;
  using ServingPtr = servings::ServingPtr;

  ServingsListActions(CurrentCheckWidgetState& state, CheckPtr check, CurrentCheckWidgetInputs inputs);

  const CheckPtr& check() const { return _check; }
  bool preorderMode() const;
  servings::Selection selection() const;

  void selectServing(double servingNumber) const;
  void selectTablePerson(double servingNumber, double tablePersonNumber) const;
  // The page's line selection for a tapped line.
  void lineTapped(const std::shared_ptr<sales::Product>& line) const;

  QCoro::Task<void> addServing() const;
  QCoro::Task<void> addTablePerson(ServingPtr serving) const;
  QCoro::Task<void> deleteTablePerson(ServingPtr serving, double tablePersonNumber) const;
  QCoro::Task<void> deleteServing(ServingPtr serving) const;
  QCoro::Task<void> moveProductToTablePerson(servings::DraggedCheckProduct dragged, double servingNumber,
                                             double tablePersonNumber) const;
  QCoro::Task<void> reopenServing(ServingPtr serving) const;

 private:
  void _repaint() const;
  void _preorderSelection(std::optional<double> serving, std::optional<double> guest) const;
  // A preorder change: the new selection, then the editor is told of the change.
  void _preorderChanged(std::optional<double> serving, std::optional<double> guest) const;

  QPointer<CurrentCheckWidgetState> _state;
  CheckPtr _check;
  CurrentCheckWidgetInputs _inputs;
};

}  // namespace zelmora::ui
