#pragma once
// The online-order card: one order of the online-orders grid, above its
// actions footer. The grid creates one card per order, keyed by the order's
// `_id` (else its orderTechnicalName), and hands it the list's record itself
// at each of its rebuilds; the card builds its rows again only when the
// record, its period or what it shows of the app changed, so an unchanged
// card keeps its widgets, its pictures and its own state.

#include "components/order_item/order_card_rules.h"
#include "records/order.h"
#include "state/app_state_areas.h"
#include "state/app_state_model_fwd.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace zelmora::orders {
class OrdersRepository;
}

namespace zelmora::ui {

class RebuildEvents;

// The notices a card may change on: the orders, the session (staff, rights,
// language), the organizations and cooking places, the shifts; the cloud's
// reachability, which the actions follow, comes with the catalog's, the
// references', the orders' and the sync's notices.
inline constexpr NoticeAreas orderCardAreas =
    area::orders | area::session | area::references | area::shifts | area::catalog | area::sync;

// The card's own state: it lives as long as the card, across rebuilds.
class OrderWidgetState final {
 public:
  OrderWidgetState();
  ~OrderWidgetState();
  bool isDarkMode = false;
  bool isBusy = false;
  // The card's own cloud client for its actions. An action holds it by the
  // shared handle: its request may outlive the card.
  orders::OrdersRepository& ordersRepository() { return *_ordersRepository; }
  std::shared_ptr<orders::OrdersRepository> sharedOrdersRepository() const { return _ordersRepository; }
  // Times of the timestamps line: "HH:mm" in the Russian locale.
  static inline const QString timeFormat = QStringLiteral("HH:mm");

 private:
  std::shared_ptr<orders::OrdersRepository> _ordersRepository;
};

class OrderWidget : public QWidget {
  Q_OBJECT

 public:
  using OrderPtr = std::shared_ptr<sales::Order>;

  OrderWidget(AppStateModel& model, OrderPtr order, int period, RebuildEvents* rebuildEvents, QWidget* parent = nullptr);
  ~OrderWidget() override;

  // The grid's key of an order: `_id`, else orderTechnicalName.
  static QString keyOf(const sales::Order& order);
  const QString& key() const { return _key; }
  const OrderPtr& order() const { return _order; }
  int period() const { return _period; }
  RebuildEvents* rebuildEvents() const { return _rebuildEvents; }
  // The grid's rebuild: builds the rows again when the record, the period or
  // what the card reads of the app changed; answers whether it did.
  bool setOrder(OrderPtr order, int period);
  // An archived order's card: no actions footer, readiness badge, waiting
  // line or assistant mark; its pencil opens the page in mode "archive".
  bool isArchive() const { return _archive; }
  // Builds the card again now (its actions after a change of their own).
  void rebuild() { build(); }

  OrderWidgetState& state() { return _state; }
  const order_card::CardFacts& facts() const { return _facts; }
  int buildCount() const { return _builds; }
  // The slot under the body that the card's actions fill.
  QWidget* footerSlot() const { return _footer; }
  QWidget* editPencil() const { return _pencil; }
  // The shown texts, top to bottom (tests read them).
  QStringList shownTexts() const;
  QWidget* part(const QString& objectName) const;

  // What the taps do (the rows call these).
  void onEditTapped();
  void onAddressTapped();
  void onPhoneTapped();
  void onProductTapped(const std::shared_ptr<sales::Product>& line);


 protected:
  OrderWidget(AppStateModel& model, OrderPtr order, int period, RebuildEvents* rebuildEvents, bool archive,
              QWidget* parent);
  void paintEvent(QPaintEvent* event) override;

 private:
  // What the card shows of its record and of the app: the rows are built again when it changes.
  struct Shown {
    const sales::Order* order = nullptr;
    int period = 0;
    order_card::CardFacts facts;
    bool dark = false;
    QString organization;  // its name and colour: a reload of the same list changes nothing
    QString languageTag;
    qsizetype cookingPlaces = 0;
    // What the actions footer reads besides the facts.
    bool busy = false;
    bool acceptanceInProgress = false;
    bool shiftOpen = false;
    QString staffToken;
    QString staffId;
    bool courierActions = false;
    bool courierAssign = false;
    bool courierSelfAssign = false;
    bool inFuture = false;
    std::optional<QString> terminalOrganization;
    bool operator==(const Shown&) const = default;
  };
  Shown shown() const;
  void build();
  QWidget* buildTopStrip();
  QWidget* buildSummaryHeader();
  QWidget* buildDeliveryBlock(const order_card::DeliveryBlock& block);
  void addProductRows(QVBoxLayout* column);
  QWidget* buildCutleryRow(const QString& pill);

  AppStateModel& _model;
  OrderPtr _order;
  int _period;
  RebuildEvents* _rebuildEvents;
  bool _archive = false;
  QString _key;
  OrderWidgetState _state;
  order_card::CardFacts _facts;
  Shown _built;
  QColor _frameColor;
  QWidget* _content = nullptr;
  QPointer<QWidget> _footer;
  QPointer<QWidget> _pencil;
  int _builds = 0;
};

// One card of the order archive: the live card's rows for an order the card never changes.
class ArchiveOrderWidget final : public OrderWidget {
  Q_OBJECT

 public:
  ArchiveOrderWidget(AppStateModel& model, OrderPtr order, QWidget* parent = nullptr);
};

}  // namespace zelmora::ui
