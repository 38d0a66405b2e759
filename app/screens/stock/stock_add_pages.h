#pragma once
// The transfer and realization forms: the document date, the warehouses (and
// for a realization the legal entity and the counterparty), the item rows
// checked against the source warehouse's latest leftovers, and the one send
// of the document. The page cannot be left while its request runs; an answer
// that does not come leaves every value in place with a note, and the page
// looks for the document in the cloud on its own (saved when it is there) and
// again before it goes out again.

#include "components/page_screen.h"
#include "services/stock/stock_document_submission.h"
#include "services/stock/warehouse_report.h"
#include "state/app_state_model_fwd.h"
#include "utils/clock.h"
#include "utils/date_time.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <nlohmann/json.hpp>

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zelmora::stock {
class RealizationsRepository;
class TransfersRepository;
class WarehousesRepository;
}  // namespace zelmora::stock

namespace zelmora::ui {

class LoadingButton;
class LoadingWidget;
class StockChoiceBox;
class StockDocumentDateTimePicker;
class StockItemWidget;

class StockAddPage : public PageScreen {
  Q_OBJECT

 public:
  static constexpr qint64 closeDelayMs = 500;
  ~StockAddPage() override;

  // ---- state, as the tests read it ----
  const DateTime& documentDate() const { return _date; }
  bool dateAccepted() const { return _dateAccepted; }
  bool isSending() const { return _sending; }
  bool isSaved() const { return _saved; }
  bool outcomeUnknown() const;
  // Whether the page is looking for its document of unknown outcome in the cloud.
  bool isLookingUp() const;
  const QString& sourceWarehouseId() const { return _source; }
  const QString& targetWarehouseId() const { return _target; }
  const QString& businessUnitId() const { return _businessUnit; }
  const QString& counteragentId() const { return _counteragent; }
  const std::vector<Json>& rows() const { return _rows; }
  bool hasReport() const { return _report != nullptr; }
  std::vector<StockItemWidget*> rowWidgets() const;
  StockDocumentDateTimePicker* datePicker() const { return _picker; }
  StockChoiceBox* sourceBox() const { return _sourceBox; }
  StockChoiceBox* targetBox() const { return _targetBox; }
  StockChoiceBox* businessUnitBox() const { return _businessUnitBox; }
  StockChoiceBox* counteragentBox() const { return _counteragentBox; }
  QPushButton* addRowButton() const { return _addRow; }
  LoadingButton* sendButton() const { return _send; }
  QLabel* noteLabel() const { return _note; }
  QLabel* successBox() const { return _success; }
  QScrollArea* scrollArea() const { return _scroll; }

  // ---- the form's operations ----
  bool isFormValid() const;
  void chooseSource(const QString& warehouseId);
  void chooseTarget(const QString& warehouseId);
  void chooseBusinessUnit(const QString& id);
  void chooseCounteragent(const QString& id);
  void addRow();
  QCoro::Task<void> loadReport();
  // A report of the current source as loaded (null: not loaded).
  void applyReport(const Json& report);
  QCoro::Task<void> send();
  // The record's JSON form of the document as it would be sent now.
  Json documentJson() const;
  // What the source holds of an item in a unit.
  double getAvailabilityOfItem(const QString& itemId, const std::optional<QString>& unitId) const;

 protected:
  enum class Kind { Transfer, Realization };
  // `kept`: a document a restart left unsent, to fill the form with.
  StockAddPage(AppStateModel& model, Kind kind, std::function<void()> onSaved,
               std::optional<stock::KeptDocument> kept, QWidget* parent);
  void rebuild() override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildBody();
  QWidget* makeRow(const Json& map, std::size_t index);
  void rowChanged(std::size_t index, const Json& map, bool silent);
  void rowDeleted(std::size_t index);
  void refreshHeader();
  void refreshControls();
  void pushRowContext();
  void setSending(bool sending);
  void fill(const stock::KeptDocument& kept);
  QCoro::Task<void> resolveUnknown();
  void finishSaved();
  bool allowsNegativeMoves() const;
  bool targetRequired() const;
  QString warehouseName(const QString& id) const;
  const char* rowsKey() const { return _kind == Kind::Transfer ? "transferItems" : "items"; }

  AppStateModel& _model;
  Kind _kind;
  std::function<void()> _onSaved;
  DateTime _date;
  bool _dateAccepted = true;
  bool _sending = false;
  bool _saved = false;
  std::optional<stock::KeptOrigin> _restored;  // filled with a kept copy
  bool _reportStarted = false;
  QString _source;
  QString _target;
  QString _businessUnit;
  QString _counteragent;
  std::vector<Json> _rows;
  std::vector<QPointer<StockItemWidget>> _rowWidgets;
  std::shared_ptr<const stock::WarehouseReportIndex> _report;
  std::shared_ptr<const Json> _items;
  std::unique_ptr<stock::TransfersRepository> _transfers;
  std::unique_ptr<stock::RealizationsRepository> _realizations;
  std::unique_ptr<stock::WarehousesRepository> _warehouses;
  std::unique_ptr<stock::StockDocumentSubmission> _submission;
  stock::StockLookUpRetry _lookUpRetry;

  QScrollArea* _scroll = nullptr;
  QVBoxLayout* _rowsLayout = nullptr;
  StockDocumentDateTimePicker* _picker = nullptr;
  StockChoiceBox* _sourceBox = nullptr;
  StockChoiceBox* _targetBox = nullptr;
  StockChoiceBox* _businessUnitBox = nullptr;
  StockChoiceBox* _counteragentBox = nullptr;
  QLabel* _targetLabel = nullptr;
  QPushButton* _addRow = nullptr;
  LoadingWidget* _addSpinner = nullptr;
  LoadingButton* _send = nullptr;
  QLabel* _note = nullptr;
  QLabel* _success = nullptr;
};

class TransferAddPage final : public StockAddPage {
  Q_OBJECT

 public:
  TransferAddPage(AppStateModel& model, std::function<void()> onSaved,
                  std::optional<stock::KeptDocument> kept = std::nullopt, QWidget* parent = nullptr)
      : StockAddPage(model, Kind::Transfer, std::move(onSaved), std::move(kept), parent) {}
};

class RealizationAddPage final : public StockAddPage {
  Q_OBJECT

 public:
  RealizationAddPage(AppStateModel& model, std::function<void()> onSaved,
                     std::optional<stock::KeptDocument> kept = std::nullopt, QWidget* parent = nullptr)
      : StockAddPage(model, Kind::Realization, std::move(onSaved), std::move(kept), parent) {}
};

// The names the kept documents go by.
inline constexpr const char* keptTransferKind = "transfer";
inline constexpr const char* keptRealizationKind = "realization";

}  // namespace zelmora::ui
