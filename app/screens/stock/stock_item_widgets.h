#pragma once
// The item rows of the transfer and realization forms: the item picker with
// its delete button, then the quantity field, the unit selector and the
// availability line in the source warehouse. A row reports its whole map on
// every change; the form keeps it and repaints only what depends on it.

#include "components/stock/stock_form_parts.h"
#include "keyboard/keyboard_fwd.h"
#include "services/stock/stock_item_row.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <nlohmann/json.hpp>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace zelmora::ui {

class LongListSelectorWidget;

// Everything a row is given by its form.
struct StockItemRowContext {
  // The picker's items: the role's ingredients, then the preparations.
  std::shared_ptr<const Json> items;
  QString sourceWarehouseId;
  // The source warehouse's report: none while not loaded.
  std::shared_ptr<const stock::WarehouseReportIndex> report;
};

class StockItemWidget : public QWidget {
  Q_OBJECT

 public:
  ~StockItemWidget() override;

  // The map, and whether the form repaints for it (false: stored only).
  using OnChange = std::function<void(const Json& map, bool silent)>;
  void setContext(const StockItemRowContext& context);
  // Tells the row's fields apart from those of the other rows ("_3").
  void setNameSuffix(const QString& suffix);
  // The row's values (the start values of the kept map, then every change).
  const stock::StockItemRow& row() const { return _row; }
  // Marks the row deleted: it shows nothing.
  void setHidden(bool hidden);
  bool isDeleted() const { return _deleted; }
  stock::StockRowUnits units() const;

  LongListSelectorWidget* picker() const;
  keyboard::VirtualKeyboardTextField* quantityField() const { return _quantityField; }
  keyboard::KeyboardTextController* quantityController() const { return _quantity; }
  QWidget* unitBox() const { return _unitBox; }
  QLabel* availabilityLine() const { return _availability; }
  bool availabilityRed() const { return _red; }

  // The three row changes, as a pick, a keystroke and a unit choice make them.
  void pick(const Json& item);
  void quantityChanged(const QString& text);
  void measurementItemChanged(const QString& unitId);
  // The unit sheet; answers when it is closed.
  QCoro::Task<void> openUnitSheet();

  // The row tells the form its height at the form's width as a plain size: asked for a height for a
  // width, it was asked at two widths in each pass (its natural one and the form's) and laid out its
  // wrapped texts again each time, so adding one row laid out all the others twice.
  bool hasHeightForWidth() const override { return false; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  StockItemWidget(AppStateModel& model, const Json& map, StockItemRowContext context, OnChange onChange,
                  std::function<void()> onDelete, QWidget* parent);
  // Builds the row (the subclass is complete by then).
  void build();
  // The availability line's text for the row's availability.
  virtual QString availabilityText(double available) const = 0;
  AppStateModel& _model;
  stock::StockItemRow _row;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildPicker();
  void buildSecondLine();
  void refresh();  // unit box and availability, in place
  void report();   // the map to the form
  double availability() const;

  StockItemRowContext _context;
  OnChange _onChange;
  std::function<void()> _onDelete;
  bool _deleted = false;
  bool _red = false;
  QString _suffix;
  QPointer<LongListSelectorWidget> _picker;
  keyboard::KeyboardTextController* _quantity;
  keyboard::VirtualKeyboardTextField* _quantityField = nullptr;
  QWidget* _second = nullptr;
  StockUnitBox* _unitBox = nullptr;
  QLabel* _availability = nullptr;
};

class TransferItemWidget final : public StockItemWidget {
  Q_OBJECT

 public:
  TransferItemWidget(AppStateModel& model, const Json& map, StockItemRowContext context, OnChange onChange,
                     std::function<void()> onDelete, QWidget* parent = nullptr)
      : StockItemWidget(model, map, std::move(context), std::move(onChange), std::move(onDelete), parent) {
    build();
  }

 protected:
  QString availabilityText(double available) const override;
};

class RealizationItemWidget final : public StockItemWidget {
  Q_OBJECT

 public:
  RealizationItemWidget(AppStateModel& model, const Json& map, StockItemRowContext context, OnChange onChange,
                        std::function<void()> onDelete, QWidget* parent = nullptr)
      : StockItemWidget(model, map, std::move(context), std::move(onChange), std::move(onDelete), parent) {
    build();
  }

 protected:
  QString availabilityText(double available) const override;
};

// The units a row reads of the loaded catalog.
stock::StockRowUnits stockRowUnits(const AppStateModel& model);

}  // namespace zelmora::ui
