#pragma once
// The card of one incoming shipment: its date and payment state (the state,
// its colour and icon only with the shipments-finance right), the supplier
// and the organization with its warehouse, the totals, the metadata chips
// and, expanded, its visible lines with their recognition hints. It starts
// collapsed; the header's button (or a tap on the card) toggles it.

#include "components/screen.h"
#include "records/shipment.h"
#include "state/app_state_model_fwd.h"

#include <QColor>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::ui {

class StockCardShell;
class StockDocumentHeader;
enum class StockGlyph;

// The colour, icon and subtitle of a card: by the payment state with the
// finance right, else grey, the document icon and "Поставка".
struct ShipmentCardStatus {
  QColor color;
  StockGlyph icon;
  QString subtitle;  // Russian
};
ShipmentCardStatus shipmentCardStatus(const stock::Shipment& shipment, bool finance);

class ShipmentListItem final : public Screen {
  Q_OBJECT

 public:
  ShipmentListItem(AppStateModel& model, std::shared_ptr<stock::Shipment> shipment, QWidget* parent = nullptr);
  ~ShipmentListItem() override;

  const std::shared_ptr<stock::Shipment>& shipment() const { return _shipment; }
  bool expanded() const { return _expanded; }
  void toggle();
  StockCardShell* card() const { return _card; }
  StockDocumentHeader* header() const { return _header; }
  // The texts the card shows, top to bottom.
  QStringList texts() const;
  // The texts of each expanded line (number, name, quantity, pills, prices).
  const std::vector<QStringList>& lineTexts() const { return _lineTexts; }
  // Builds the card again whatever it showed (the shipment changed in place).
  void repaintNow() {
    _shown.reset();
    rebuild();
  }
  // Cards made since the item was (tests count them).
  int cardBuilds() const { return _cardBuilds; }

 protected:
  void rebuild() override;

 private:
  // What the card shows of the state beside the shipment itself: a notice that
  // changes none of it leaves the card as it is.
  struct Shown {
    const void* texts = nullptr;
    bool dark = false;
    bool finance = false;
    bool expanded = false;
    QString sign;
    QString counteragent;
    QString organization;
    QString businessUnit;
    QString category;
    std::vector<QString> lineNames;  // expanded: each line's ingredient and unit as the lists name them
    bool operator==(const Shown&) const = default;
  };
  Shown shown() const;
  QWidget* buildLine(const Json& line, int index, bool dark, const QString& sign, QWidget* parent);

  AppStateModel& _model;
  std::shared_ptr<stock::Shipment> _shipment;
  bool _expanded = false;
  StockCardShell* _card = nullptr;
  StockDocumentHeader* _header = nullptr;
  std::vector<QStringList> _lineTexts;
  std::optional<Shown> _shown;
  int _cardBuilds = 0;
};

}  // namespace zelmora::ui
