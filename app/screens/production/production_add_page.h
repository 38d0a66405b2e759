#pragma once
// The production form: when the items were made, in which organization and
// warehouse, and which preparations and products in what amounts. The
// document is sent once; once the cloud has it, its stickers go to every
// label printer of the organization, the thank-you banner shows and the
// page closes 500 ms later. A send without an answer leaves every value in
// place with a note, and the document is looked for before it goes again.

#include "components/page_screen.h"
#include "records/production.h"
#include "services/stock/stock_document_submission.h"
#include "state/app_state_model_fwd.h"
#include "utils/clock.h"
#include "utils/date_time.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zelmora::labels {
class StickerPrinterConnection;
}
namespace zelmora::stock {
class ProductionRepository;
}  // namespace zelmora::stock

namespace zelmora::ui {

class LoadingButton;
class ProducedItemWidget;
class StockChoiceBox;
class StockDocumentDateTimePicker;
class StockWarehouseSelector;

// The name the kept production document goes by.
inline constexpr const char* keptProductionKind = "production";

class ProductionAddPage final : public PageScreen {
  Q_OBJECT

 public:
  static constexpr qint64 closeDelayMs = 500;
  // `kept`: a document a restart left unsent, to fill the form with.
  ProductionAddPage(AppStateModel& model, std::function<void()> onProduced,
                    std::optional<stock::KeptDocument> kept = std::nullopt, QWidget* parent = nullptr);
  ~ProductionAddPage() override;

  // ---- state, as the tests read it ----
  const DateTime& productionDateTime() const { return _date; }
  bool dateValid() const { return _dateValid; }
  bool isSending() const { return _sending; }
  bool isSaved() const { return _saved; }
  bool outcomeUnknown() const;
  // Whether the page is looking for its document of unknown outcome in the cloud.
  bool isLookingUp() const;
  const QString& organizationId() const { return _organizationId; }
  const std::optional<QString>& warehouseId() const { return _warehouseId; }
  const std::vector<Json>& rows() const { return _rows; }
  std::vector<ProducedItemWidget*> rowWidgets() const;
  StockDocumentDateTimePicker* datePicker() const { return _picker; }
  StockChoiceBox* organizationBox() const { return _organizationBox; }
  StockWarehouseSelector* warehouseSelector() const;
  QPushButton* addButton() const { return _addRow; }
  LoadingButton* sendButton() const { return _send; }
  QLabel* banner() const { return _banner; }
  QLabel* noteLabel() const { return _note; }
  QScrollArea* scrollArea() const { return _scroll; }
  // The note of the last sticker run (a printer out of reach, a failure).
  const std::optional<QString>& stickerNote() const { return _stickerNote; }

  // ---- the form's operations ----
  bool isProductionValid() const;
  void chooseOrganization(const QString& organizationId);
  void chooseWarehouse(const QString& warehouseId);
  void addProducedItemStub();
  QCoro::Task<void> produce();
  // The document as it would be sent now.
  stock::Production production() const;

 protected:
  void rebuild() override;

 private:
  void buildBody();
  void addRowWidget(std::size_t index);
  void rowChanged(std::size_t index, const Json& map);
  void rowRemoved(std::size_t index);
  void refreshControls();
  void refreshOrganization();
  void replaceWarehouseSelector();
  void setSending(bool sending);
  void fill(const stock::KeptDocument& kept);
  QCoro::Task<void> resolveUnknown();
  // Recorded: the stickers, then the banner and the close.
  QCoro::Task<void> finishProduced(stock::Production document);

  AppStateModel& _model;
  std::function<void()> _onProduced;
  DateTime _date;
  bool _dateValid = true;
  bool _sending = false;
  bool _saved = false;
  std::optional<stock::KeptOrigin> _restored;  // filled with a kept copy
  bool _terminal = false;
  QString _organizationId;
  std::optional<QString> _warehouseId;
  std::vector<Json> _rows;
  std::vector<QPointer<ProducedItemWidget>> _rowWidgets;
  std::shared_ptr<const Json> _items;
  std::unique_ptr<stock::ProductionRepository> _repository;
  std::unique_ptr<stock::StockDocumentSubmission> _submission;
  std::shared_ptr<labels::StickerPrinterConnection> _connection;
  std::optional<QString> _stickerNote;
  std::optional<stock::Production> _unknownSent;  // the document whose outcome is not known
  stock::StockLookUpRetry _lookUpRetry;

  QScrollArea* _scroll = nullptr;
  QVBoxLayout* _form = nullptr;
  QLabel* _generalHeading = nullptr;
  QLabel* _organizationLabel = nullptr;
  QLabel* _rowsHeading = nullptr;
  QVBoxLayout* _rowsLayout = nullptr;
  StockDocumentDateTimePicker* _picker = nullptr;
  StockChoiceBox* _organizationBox = nullptr;
  QPointer<StockWarehouseSelector> _warehouseSelector;
  QWidget* _warehouseSlot = nullptr;
  QPushButton* _addRow = nullptr;
  LoadingButton* _send = nullptr;
  QLabel* _note = nullptr;
  QLabel* _banner = nullptr;
};

}  // namespace zelmora::ui
