#pragma once
// The check selector: the check editor's header line. It names the edited
// check, shows the table of a table check as a chip that leaves the table,
// and opens the check sheet, from which staff switch to another offered check
// or open a new one. The editor owns the flags it reads and hands in the
// callbacks it calls.

#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QToolButton;

namespace zelmora::ui {

using SelectorCheckPtr = std::shared_ptr<sales::Check>;
using SelectorCheckList = std::vector<SelectorCheckPtr>;

// What the editor gives the selector: its flags and its callbacks.
struct CheckSelectorInputs {
  bool commentEditing = false;
  bool discountPanelOpen = false;
  // The page's selection-clearing and line-selection callbacks, and on phones the show-menu one.
  std::function<void()> clearSelection;
  std::function<void(std::optional<QString> selectedUniqueIdInCheck, std::shared_ptr<sales::Product> selectedProduct)>
      selectLine;
  std::function<void()> showMenu;
  // The editor's own flags: the back arrow closes the panel; the sheet turns comment editing off
  // and sets the creating flag while a new check is made; `repaint` rebuilds the editor. They may
  // be called after the header was rebuilt away: each guards the editor itself.
  std::function<void()> closeDiscountPanel;
  std::function<void()> endCommentEditing;
  std::function<void(bool)> setCreating;
  std::function<void()> repaint;
};

// The checks the selector offers: in table mode with a current table, that
// table's checks in the current hall; else the signed-in staff member's.
SelectorCheckList offeredChecks(AppStateModel& model);

// "Чек №12: 12.50 ₽", a row of the check sheet.
QString checkSheetRowText(const QObject* context, const sales::Check& check, double amountToPay,
                          const QString& currencySymbol);
// The account currency's symbol.
QString selectorCurrencySymbol(const AppStateModel& model);

// Choosing a row: the offered check with this technical name becomes current.
QCoro::Task<void> chooseOfferedCheck(AppStateModel& model, SelectorCheckList offered, QString checkTechnicalName);
// "+ Открыть новый чек": creates the check and keeps it current. Raises what creation raises.
QCoro::Task<SelectorCheckPtr> openNewCheckFromSelector(AppStateModel& model);
// The table chip: the floor plan's table, the selection and the current check go.
QCoro::Task<void> leaveTable(AppStateModel& model, CheckSelectorInputs inputs);

// The rounded chip with a table icon and the table name in capitals.
class TableChip final : public QWidget {
  Q_OBJECT

 public:
  explicit TableChip(const QString& tableName, QWidget* parent = nullptr);
  QString text() const { return _text; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 Q_SIGNALS:
  void tapped();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QString _text;
};

// The sheet's panel: its title, a row per offered check and the new-check row last.
class CheckSheet final : public QWidget {
  Q_OBJECT

 public:
  CheckSheet(const QString& title, const QStringList& rows, const QString& newCheckRow, QWidget* parent = nullptr);
  // Index of a check row, or rows().size() for the new-check row.
  QStringList rows() const { return _rows; }

 Q_SIGNALS:
  void chosen(int index);

 private:
  QStringList _rows;
};

class CheckSelector final : public QWidget {
  Q_OBJECT

 public:
  CheckSelector(AppStateModel& model, SelectorCheckList offered, SelectorCheckPtr edited, CheckSelectorInputs inputs,
                QWidget* parent = nullptr);
  ~CheckSelector() override;

  QString title() const;
  TableChip* tableChip() const { return _chip; }
  QToolButton* backButton() const { return _back; }
  QToolButton* listButton() const { return _list; }
  // The sheet's rows as shown when it opens.
  QStringList sheetRows() const;
  // Opens the check sheet and carries out the choice.
  QCoro::Task<void> openCheckSheet();
  // The choice of sheet row `index` (rows().size(): the new check).
  QCoro::Task<void> choose(int index);

  // Makes sure the editor's header part is registered (a test may call it first).
  static void registerPart();

  // The title face of the header (the business-unit list uses it too).
  static QLabel* buildSelectedDropdownItem(const QString& text, QWidget* parent = nullptr);

 private:
  AppStateModel& _model;
  SelectorCheckList _offered;
  SelectorCheckPtr _edited;
  CheckSelectorInputs _inputs;
  TableChip* _chip = nullptr;
  QToolButton* _back = nullptr;
  QToolButton* _list = nullptr;
  QLabel* _title = nullptr;
};

}  // namespace zelmora::ui
