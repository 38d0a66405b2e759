#pragma once
// The write-offs page the settings card "СПИСАНИЯ" opens: the write-offs of
// the top bar's period and the bottom bar's organization as a strip of item
// cards, under it the statistics card of the losses per name, each card's
// comment icon opening the write-off's detail sheet, and the add button
// opening the write-off form. A change of period or organization reloads
// with the loading view; the form's completion and a pull reload without it.
// A load that another list's load cancels keeps what the page showed.

#include "records/writeoff.h"
#include "screens/stock/stock_document_pages.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QPointer>

class QScrollArea;

namespace zelmora::ui {

class PullToRefresh;
class WriteoffsStrip;
class WriteoffsStatsCard;

class WriteoffsPage final : public StockDocumentPage {
  Q_OBJECT

 public:
  explicit WriteoffsPage(AppStateModel& model, QWidget* parent = nullptr);
  ~WriteoffsPage() override;

  QCoro::Task<void> loadWriteoffs(bool showReload = false);

  bool isLoading() const { return _isLoading; }
  int loadCount() const { return _loads; }
  const stock::WriteoffList& writeoffs() const { return _writeoffs; }
  const Json& writeoffsGrouped() const { return _grouped; }
  WriteoffsStrip* strip() const { return _strip; }
  WriteoffsStatsCard* statsCard() const { return _stats; }
  QScrollArea* scrollArea() const { return _scroll; }

 protected:
  void rebuild() override;
  // The first time: a write-off form a restart left unfinished opens again.
  void showEvent(QShowEvent* event) override;

 private:
  void showState();
  void layoutStats();
  void openWriteoff(const std::shared_ptr<stock::Writeoff>& writeoff);

  bool _keptFormOpened = false;
  bool _isLoading = true;
  int _loads = 0;
  quint64 _generation = 0;
  quint64 _shownGeneration = 0;  // of the data the parts show
  QString _statsKey;             // what the statistics card was filled from
  QString _lookupsKey;           // the warehouses and units the cards were made with
  stock::WriteoffList _writeoffs;
  Json _grouped = Json::object();
  QScrollArea* _scroll = nullptr;
  QWidget* _content = nullptr;
  WriteoffsStrip* _strip = nullptr;
  WriteoffsStatsCard* _stats = nullptr;
  PullToRefresh* _refresher = nullptr;
};

}  // namespace zelmora::ui
