#pragma once
// The rows of the stop-list tab: a product with its availability switch (or
// its remaining quantity when the quantity is restricted) and its expiry
// lines, and a modifier group with one switch per option. A switch asks the
// state to change the value and then draws what the state holds: a refused
// edit puts the switch back and shows the cloud's message.

#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;

namespace zelmora::ui {

class ProductExpiryPills;

// A round on/off switch drawn at a scale of its full size.
class AvailabilitySwitch final : public QAbstractButton {
  Q_OBJECT

 public:
  explicit AvailabilitySwitch(double scale = 1.0, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double _scale;
};

// The sizes of a row's texts on a phone held upright and elsewhere.
struct AvailabilityRowSizes {
  bool phonePortrait = false;
  bool phone = false;
  int nameSize() const { return phonePortrait ? 12 : 16; }
  int expirySize() const { return phonePortrait ? 10 : 12; }
  int categorySize() const { return phonePortrait ? 9 : 12; }
  int optionSize() const { return phonePortrait ? 11 : 14; }
};

class GoodsItem final : public QWidget {
  Q_OBJECT

 public:
  GoodsItem(AppStateModel& model, std::shared_ptr<sales::Organization> organization,
            std::shared_ptr<sales::Product> product, std::function<void()> onChanged, AvailabilityRowSizes sizes,
            QWidget* parent = nullptr);

  // The row's height for a product with `expiryLines` lines, before it is built.
  static int rowHeight(AvailabilityRowSizes sizes, int expiryLines);

  // Reads the product's values again (the page's repaint).
  void refresh();
  const std::shared_ptr<sales::Product>& product() const { return _product; }
  AvailabilitySwitch* availabilitySwitch() const { return _switch; }
  QLabel* quantityLabel() const { return _quantity; }
  QLabel* nameLabel() const { return _name; }
  QLabel* categoriesLabel() const { return _categories; }
  ProductExpiryPills* expiryLines() const { return _expiry; }
  bool editRunning() const { return _edits > 0; }

  // The switch's tap: the state's edit, awaited.
  QCoro::Task<void> toggle(bool value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _organizationId() const;

  AppStateModel& _model;
  std::shared_ptr<sales::Organization> _organization;
  std::shared_ptr<sales::Product> _product;
  std::function<void()> _onChanged;
  AvailabilityRowSizes _sizes;
  QLabel* _name = nullptr;
  QLabel* _categories = nullptr;
  ProductExpiryPills* _expiry = nullptr;
  AvailabilitySwitch* _switch = nullptr;
  QLabel* _quantity = nullptr;
  QString _shownColor;
  int _edits = 0;
};

class ModifierGoodsItem final : public QWidget {
  Q_OBJECT

 public:
  ModifierGoodsItem(AppStateModel& model, std::shared_ptr<sales::Modifier> group,
                    std::vector<std::shared_ptr<sales::ModifierOption>> options,
                    std::shared_ptr<sales::Organization> organization, std::function<void()> onChanged,
                    AvailabilityRowSizes sizes, QWidget* parent = nullptr);

  static int rowHeight(AvailabilityRowSizes sizes, int options);

  void refresh();
  const std::shared_ptr<sales::Modifier>& group() const { return _group; }
  const std::vector<std::shared_ptr<sales::ModifierOption>>& options() const { return _options; }
  AvailabilitySwitch* optionSwitch(std::size_t index) const { return _switches.at(index); }
  QLabel* optionLabel(std::size_t index) const { return _labels.at(index); }
  QLabel* nameLabel() const { return _name; }

  QCoro::Task<void> toggle(std::size_t index, bool value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _organizationId() const;

  AppStateModel& _model;
  std::shared_ptr<sales::Modifier> _group;
  std::vector<std::shared_ptr<sales::ModifierOption>> _options;
  std::shared_ptr<sales::Organization> _organization;
  std::function<void()> _onChanged;
  AvailabilityRowSizes _sizes;
  QLabel* _name = nullptr;
  std::vector<QLabel*> _labels;
  std::vector<AvailabilitySwitch*> _switches;
  QString _shownColor;
};

}  // namespace zelmora::ui
