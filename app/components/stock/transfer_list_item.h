#pragma once
// The card of one transfer (over StockDocumentCard) and of one realization
// (built on its own: buyer, business unit, paid, sales and cost prices and
// profit). Each card decides its document through a repository and cloud
// client of its own; the record it shows changes only after the cloud's true.

#include "components/screen.h"
#include "components/stock/stock_document_card.h"
#include "records/realization.h"
#include "records/transfer.h"
#include "services/stock/stock_document_costs.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::stock {
class TransfersRepository;
class RealizationsRepository;
}  // namespace zelmora::stock

namespace zelmora::ui {

class StockDocumentCard;

// What a document's card shows: the record, the card's own marks and what it reads from the state.
// A notice that changes none of it keeps the card, and a finger on its buttons with it.
struct StockDocumentItemShown {
  Json record;
  bool expanded = false;
  bool accepting = false;
  bool rejecting = false;
  bool phonePortrait = false;
  bool dark = false;
  const void* texts = nullptr;  // the interface language's
  QString currency;
  bool finance = false;
  bool decisionOffered = false;
  QString source;
  QString target;
  QString sourceOrganization;
  QString targetOrganization;
  QString buyer;
  QString businessUnit;
  std::vector<StockLineState> lines;
  bool operator==(const StockDocumentItemShown&) const = default;
};

// True when the document waits, its target warehouse is loaded, has an
// organization, and that is the terminal's.
bool stockDocumentDecisionOffered(const AppStateModel& model, const std::optional<QString>& status,
                                  const std::optional<QString>& targetWarehouseId);

class TransferListItem final : public Screen {
  Q_OBJECT

 public:
  TransferListItem(AppStateModel& model, std::shared_ptr<stock::Transfer> transfer, QWidget* parent = nullptr);
  ~TransferListItem() override;

  const std::shared_ptr<stock::Transfer>& transfer() const { return _transfer; }
  bool expanded() const { return _expanded; }
  bool accepting() const { return _accepting; }
  bool rejecting() const { return _rejecting; }
  StockDocumentCard* card() const { return _card; }
  void toggle();
  QCoro::Task<void> accept();
  QCoro::Task<void> reject();
  void repaintNow() { rebuild(); }

 protected:
  void rebuild() override;

 private:
  QCoro::Task<void> decide(bool accept);

  AppStateModel& _model;
  std::shared_ptr<stock::Transfer> _transfer;
  bool _expanded;
  bool _accepting = false;
  bool _rejecting = false;
  std::shared_ptr<stock::TransfersRepository> _repository;
  StockDocumentCard* _card = nullptr;
  std::optional<StockDocumentItemShown> _shown;
};

class RealizationListItem final : public Screen {
  Q_OBJECT

 public:
  RealizationListItem(AppStateModel& model, std::shared_ptr<stock::Realization> realization, QWidget* parent = nullptr);
  ~RealizationListItem() override;

  const std::shared_ptr<stock::Realization>& realization() const { return _realization; }
  bool expanded() const { return _expanded; }
  bool accepting() const { return _accepting; }
  bool rejecting() const { return _rejecting; }
  QWidget* content() const { return _content; }
  void toggle();
  QCoro::Task<void> accept();
  QCoro::Task<void> reject();
  void repaintNow() { rebuild(); }

  // The prices of a line and the totals, as the card shows them.
  stock::Amount salesPrice(const Json& line) const;
  stock::Amount sourcePrice(const Json& line) const;
  stock::Amount salesTotal() const;
  stock::Amount costTotal() const;

 protected:
  void rebuild() override;

 private:
  QCoro::Task<void> decide(bool accept);

  AppStateModel& _model;
  std::shared_ptr<stock::Realization> _realization;
  bool _dark = false;
  bool _expanded;
  bool _accepting = false;
  bool _rejecting = false;
  std::shared_ptr<stock::RealizationsRepository> _repository;
  QWidget* _content = nullptr;
  std::optional<StockDocumentItemShown> _shown;
};

}  // namespace zelmora::ui
