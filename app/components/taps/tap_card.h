#pragma once
// One tap of the taps page: its name with an edit button, the keg drawing
// (with a connect button over a free tap's), the state, the remaining litres,
// the keg's product and a note on demo kegs, in the stock-card frame tinted
// with the state's colour.

#include "components/stock/stock_document_card.h"
#include "records/draft_tap.h"

#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace zelmora::ui {

class ElidedLabel;
class TapIllustration;

class TapCard final : public StockCardShell {
  Q_OBJECT

 public:
  TapCard(std::shared_ptr<sales::DraftTap> tap, std::function<void()> onEdit, std::function<void()> onConnect,
          QWidget* parent = nullptr);

  const std::shared_ptr<sales::DraftTap>& tap() const { return _tap; }
  TapIllustration* illustration() const { return _illustration; }
  QPushButton* editButton() const { return _edit; }
  QPushButton* connectButton() const { return _connect; }  // null with a keg
  QString stateText() const { return _stateText; }
  QColor stateColor() const { return _stateColor; }
  QString litresText() const;

  // The state of a tap: "Available" grey, "Expired" red, "Remaining" green.
  static QColor stateColorOf(const sales::DraftTap& tap, const DateTime& now);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void _fill();

  std::shared_ptr<sales::DraftTap> _tap;
  std::function<void()> _onEdit;
  std::function<void()> _onConnect;
  ElidedLabel* _name = nullptr;
  QPushButton* _edit = nullptr;
  QWidget* _drawingArea = nullptr;
  TapIllustration* _illustration = nullptr;
  QPushButton* _connect = nullptr;
  QLabel* _state = nullptr;
  QLabel* _litres = nullptr;
  QLabel* _product = nullptr;
  QLabel* _demo = nullptr;
  QString _stateText;
  QColor _stateColor;
};

}  // namespace zelmora::ui
