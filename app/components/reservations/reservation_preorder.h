#pragma once
// The read-only preorder of an expanded reservation card: one row per product
// (picture, quantity badge on wide layouts, name, price, applied options),
// then the products put together in constructors, grouped under their
// heading. A tap on a plain product opens its catalog product's page.

#include "keyboard/keyboard_fwd.h"
#include "records/number.h"
#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace zelmora::ui {

class ReservationPreorder final : public QWidget {
  Q_OBJECT

 public:
  using ProductPtr = std::shared_ptr<sales::Product>;

  ReservationPreorder(AppStateModel& model, std::shared_ptr<const Json> preorder, bool isDark, QWidget* parent = nullptr);

  // The lines of `productsOrdered` read as products (a line that does not read is left out).
  static std::vector<ProductPtr> products(const Json* preorder);
  // Constructor id → its products, in order of first appearance.
  static std::vector<std::pair<QString, std::vector<ProductPtr>>> getGroupedConstructorProducts(
      const std::vector<ProductPtr>& products);
  // Every chosen option of every group, in group and option order.
  static std::vector<std::shared_ptr<sales::ModifierOption>> appliedModifierOptions(const sales::Product& product);
  // "×2", "250 г"; empty at a quantity of 1 or less.
  static QString productQuantityLabel(const QObject* context, const sales::Product& product);
  // The price line of a product, or of one of its options.
  static QString preorderPriceText(const QObject* context, const QString& currencySign, const sales::Product& product,
                                   const sales::ModifierOption* option = nullptr);

  bool isEmpty() const { return _products.empty(); }
  bool wide() const { return _wide; }
  // The shown texts, top to bottom (tests read them).
  QStringList shownTexts() const;
  // Runs a product row's tap.
  void openProductPage(const ProductPtr& line);

 private:
  void build();
  QWidget* buildProductRow(const ProductPtr& product, const QString& currencySign);
  QWidget* buildConstructorGroup(const QString& constructorId, const std::vector<ProductPtr>& group,
                                 const QString& currencySign);
  void addModifierRows(QVBoxLayout* column, const sales::Product& product, const QString& currencySign);

  AppStateModel& _model;
  std::shared_ptr<const Json> _preorder;
  bool _dark;
  bool _wide = true;
  std::vector<ProductPtr> _products;
};

// The price field beside a preorder line or option of the editor: the unit
// price edited with the on-screen keyboard, then "×", the multiplier, " = "
// and the total. Only prices from 0 to 1 000 000 000 are taken; anything
// else puts the last price back.
class ReservationPreorderPriceInput final : public QWidget {
  Q_OBJECT

 public:
  struct Inputs {
    sales::Number price;  // the unit price the editor holds
    double quantity = 1;
    bool sellByWeight = false;
    bool enabled = true;
    std::function<void(double)> onPriceChanged;
  };
  ReservationPreorderPriceInput(AppStateModel& model, Inputs inputs, QWidget* parent = nullptr);
  ~ReservationPreorderPriceInput() override;

  // What the field reports: a new text from the keyboard, or its clear button.
  void fieldChanged(const QString& text);
  void fieldCleared();
  QString fieldText() const;
  QString totalText() const;
  keyboard::VirtualKeyboardTextField* field() const { return _field; }
  const Inputs& inputs() const { return _inputs; }
  // The editor's price after it took a change (the text a refusal puts back, and the total).
  void setPrice(const sales::Number& price);

 private:
  AppStateModel& _model;
  Inputs _inputs;
  std::unique_ptr<keyboard::KeyboardTextController> _priceText;
  keyboard::VirtualKeyboardTextField* _field = nullptr;
  QLabel* _total = nullptr;
};

}  // namespace zelmora::ui
