#pragma once
// The shipments page the settings card "ПОСТАВКИ" opens: the stock document
// page with the shipments of the top bar's period. Without the shipments
// right it shows only "Нет доступа к поставкам"; the add button opens the
// reception hub and reloads the list once the hub is closed.
//
// The list shows, first match: the failure text of the last load with
// "Повторить"; the spinner while nothing is shown and a load runs (or none
// has ended yet); "Ещё нет поставок! 🤓"; the cards. A reload asked while one
// runs waits and runs when it ends, so the list follows the latest period; a
// load the shared slot cancelled keeps the shown cards.

#include "components/stock/stock_documents_list.h"
#include "records/shipment.h"
#include "screens/stock/stock_document_pages.h"

#include <QPointer>

class QLabel;
class QPushButton;

namespace zelmora::ui {

class LoadingWidget;
class ShipmentListItem;

class ShipmentsList final : public StockDocumentsList {
  Q_OBJECT

 public:
  explicit ShipmentsList(AppStateModel& model, QWidget* parent = nullptr);
  QCoro::Task<void> loadShipments(bool showReload = false);
  const stock::ShipmentList& shipments() const { return _shipments; }
  const std::optional<QString>& failureText() const { return _failure; }
  QWidget* failureBox() const { return _failureBox; }
  QPushButton* retryButton() const { return _retry; }
  LoadingWidget* spinner() const { return _spinner; }
  std::vector<ShipmentListItem*> cards() const;

 protected:
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;
  QCoro::Task<bool> _loadDocuments() override;
  std::vector<std::shared_ptr<void>> _documents() const override;
  std::optional<QString> _targetWarehouseId(const std::shared_ptr<void>& document) const override;
  std::optional<QString> _documentOrganizationId(const std::shared_ptr<void>& document) const override;
  QWidget* _makeCard(const std::shared_ptr<void>& document) override;
  QString _emptyText() const override;

 private:
  void placeOverlays();

  stock::ShipmentList _shipments;
  std::optional<QString> _failure;  // Russian
  QWidget* _failureBox = nullptr;
  QLabel* _failureLabel = nullptr;
  QPushButton* _retry = nullptr;
  LoadingWidget* _spinner = nullptr;
};

class ShipmentsPage final : public StockDocumentPage {
  Q_OBJECT

 public:
  explicit ShipmentsPage(AppStateModel& model, QWidget* parent = nullptr);
  ShipmentsList* list() const { return _list.data(); }
  QLabel* noAccessLabel() const { return _noAccess; }

 protected:
  void rebuild() override;

 private:
  QPointer<ShipmentsList> _list;
  QLabel* _noAccess = nullptr;
};

}  // namespace zelmora::ui
