#pragma once
// The transfers and the realizations of the top bar's period: loaded through
// the state's list-load slot, filtered by the organization chosen in the
// bottom bar under a staff token, one card per document, built as the list
// scrolls to it, under a 55-pixel gap clear of the floating date bar.
//
// A reload asked while one runs is kept and runs when the running one ends,
// so the list always shows the latest period; a load that the slot cancelled
// keeps the rows the list had.

#include "components/screen.h"
#include "records/realization.h"
#include "records/transfer.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QPointer>

#include <map>
#include <memory>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zelmora::ui {

class PullToRefresh;

class StockDocumentsList : public Screen {
  Q_OBJECT

 public:
  static constexpr int topGap = 55;
  // Room under the last card for the floating bottom bar.
  static constexpr int defaultBottomGap = 90;
  ~StockDocumentsList() override;

  bool isLoading() const { return _loading; }
  bool reloadQueued() const { return _reloadQueued; }
  PullToRefresh* refresher() const { return _refresher; }
  QScrollArea* scrollArea() const { return _scroll; }
  QLabel* emptyLabel() const { return _empty; }
  int bottomGap() const;
  // The cards built so far, in list order.
  std::vector<QWidget*> builtCards() const;
  int shownCount() const { return int(_shown.size()); }
  int loadCount() const { return _loads; }
  void repaintNow() { rebuild(); }

 protected:
  StockDocumentsList(AppStateModel& model, QWidget* parent);
  void setBottomGap(int gap);
  // With `showReload` the indicator comes up as a pull's would and runs the load.
  QCoro::Task<void> _reload(bool showReload);
  void rebuild() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  virtual QCoro::Task<bool> _loadDocuments() = 0;  // false: cancelled, rows kept
  virtual std::vector<std::shared_ptr<void>> _documents() const = 0;
  virtual std::optional<QString> _targetWarehouseId(const std::shared_ptr<void>& document) const = 0;
  // The organization a document belongs to for the bottom bar's filter: its
  // target warehouse's by default.
  virtual std::optional<QString> _documentOrganizationId(const std::shared_ptr<void>& document) const;
  // The card of a document, built into `_content` (so it reads the window's language at once).
  virtual QWidget* _makeCard(const std::shared_ptr<void>& document) = 0;
  virtual QString _emptyText() const = 0;

  AppStateModel& _model;
  QWidget* _content = nullptr;

 private:
  QCoro::Task<void> _runLoads();
  void _buildMore();
  int _cardHeight(QWidget* card) const;

  bool _loading = false;
  bool _reloadQueued = false;
  int _loads = 0;
  QScrollArea* _scroll = nullptr;
  QVBoxLayout* _rows = nullptr;
  QLabel* _empty = nullptr;
  PullToRefresh* _refresher = nullptr;
  std::vector<std::shared_ptr<void>> _shown;
  std::map<const void*, QPointer<QWidget>> _cards;  // by document
  std::size_t _built = 0;
  int _builtHeight = 0;  // of the built cards, as laid out at the viewport's width
};

// A list of one kind of document (a transfer or a realization): what the
// kind reads from the state, the card it shows and its empty text are chosen
// by `Document` in the source.
template <class Document>
class StockKindList : public StockDocumentsList {
 public:
  using Documents = std::vector<std::shared_ptr<Document>>;
  const Documents& documents() const { return _list; }

 protected:
  StockKindList(AppStateModel& model, QWidget* parent);
  QCoro::Task<bool> _loadDocuments() override;
  std::vector<std::shared_ptr<void>> _documents() const override { return {_list.begin(), _list.end()}; }
  std::optional<QString> _targetWarehouseId(const std::shared_ptr<void>& document) const override {
    return static_cast<const Document*>(document.get())->targetWarehouseId;
  }
  QWidget* _makeCard(const std::shared_ptr<void>& document) override;
  QString _emptyText() const override;

 private:
  Documents _list;
};

class TransfersList final : public StockKindList<stock::Transfer> {
  Q_OBJECT

 public:
  explicit TransfersList(AppStateModel& model, QWidget* parent = nullptr);
  QCoro::Task<void> loadTransfers(bool showReload = false);
  const stock::TransferList& transfers() const { return documents(); }
};

class RealizationsList final : public StockKindList<stock::Realization> {
  Q_OBJECT

 public:
  explicit RealizationsList(AppStateModel& model, QWidget* parent = nullptr);
  QCoro::Task<void> loadRealizations(bool showReload = false);
  const stock::RealizationList& realizations() const { return documents(); }
};

}  // namespace zelmora::ui
