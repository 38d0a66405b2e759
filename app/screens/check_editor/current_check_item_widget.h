#pragma once
// One line of a check: product, quantity, unit price and total, the applied
// options and discounts, the comment, and marks for a line that cannot be
// sold as it stands or lacks marking codes. Used by the check editor's lists
// and, in display mode, by the customer display.
//
// The view watches the state object only for the line's availability; the
// rest is read when it paints, and its parent builds it anew when the line
// changes.

#include "records/sales_fwd.h"
#include "screens/check_editor/check_line_texts.h"
#include "state/app_state_model_fwd.h"
#include "utils/change_notifier.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace zelmora::pricing {
class PricingEngine;
}

namespace zelmora::ui {

struct CurrentCheckItemInputs {
  using TapCallback = std::function<void(std::optional<QString> selectedUniqueIdInCheck,
                                         std::shared_ptr<sales::Product> selectedProduct)>;
  std::shared_ptr<sales::Product> line;
  TapCallback onTap;
  bool firstLine = false;  // draws the column header above the line
  // The editor's own check (a reservation's preorder); none for the current check and the display.
  std::shared_ptr<sales::Check> ownCheck;
  bool ownSelection = false;
  std::shared_ptr<sales::Serving> serving;  // in the servings list only
  std::optional<double> guestNumber;
  std::optional<QString> selectedLineId;
  bool displayMode = false;
  std::optional<QColor> background;
  std::optional<QString> fontFamily;
  // The engine a list shares between its lines within one repaint (inside its
  // quote scope); none: the line takes the state object's.
  const pricing::PricingEngine* engine = nullptr;
};

class CurrentCheckItemWidget final : public QWidget {
  Q_OBJECT

 public:
  CurrentCheckItemWidget(AppStateModel& model, CurrentCheckItemInputs inputs, QWidget* parent = nullptr);
  ~CurrentCheckItemWidget() override;

  const CurrentCheckItemInputs& inputs() const { return _inputs; }
  const check_editor::CheckLineTexts& texts() const { return _texts; }

  bool isProductOrModifiersUnavailable() const;
  bool hasUnavailableAppliedModifiers() const;
  bool isItemOpaque(bool unavailable) const;
  bool isItemSelected() const;
  bool isHighlighted() const;
  // The availability last read (what the marks show).
  bool unavailable() const { return _unavailable; }
  bool showsMissingCodesMark() const;
  // How often the view was painted (the benchmarks count repaints).
  int paintCount() const { return _paintCount; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  std::shared_ptr<sales::Check> priceCheck() const;
  void describe();
  int textSize() const;
  QFont cellFont(int size, bool bold = false) const;
  int headerHeight() const;
  int mainRowHeight() const;
  QRect missingCodesMarkRect() const;

  AppStateModel& _model;
  CurrentCheckItemInputs _inputs;
  check_editor::CheckLineTexts _texts;
  bool _unavailable = false;
  int _paintCount = 0;
  Subscription _availability;
};

}  // namespace zelmora::ui
