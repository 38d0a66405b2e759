#pragma once
// The EGAIS write-off acts of the top bar's period, one card per act in the
// order of the cloud's answer, kept by `_id` across reloads (so an expanded
// card stays expanded). Under a staff token the bottom bar's organization
// filters them; a terminal signed in with its own token sees every act. A
// load the list-load slot superseded keeps the cards and ends the loading mark.

#include "components/screen.h"
#include "records/egais_writeoff.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QPointer>

#include <map>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zelmora::ui {

class EgaisWriteoffListItem;
class PullToRefresh;

class EgaisWriteoffsList final : public Screen {
  Q_OBJECT

 public:
  static constexpr int topGap = 55;
  explicit EgaisWriteoffsList(AppStateModel& model, QWidget* parent = nullptr);
  ~EgaisWriteoffsList() override;

  // With `showReload` the indicator shows and the loading mark is set;
  // nothing happens while it is set.
  QCoro::Task<void> loadEgaisWriteoffs(bool showReload = false);

  bool isLoading() const { return _loading; }
  int loadCount() const { return _loads; }
  const egais::EgaisWriteoffList& writeoffs() const { return _writeoffs; }
  std::vector<EgaisWriteoffListItem*> cards() const;
  EgaisWriteoffListItem* cardOf(const QString& id) const;
  QLabel* emptyLabel() const { return _empty; }
  PullToRefresh* refresher() const { return _refresher; }
  QScrollArea* scrollArea() const { return _scroll; }
  void repaintNow() { rebuild(); }

 protected:
  void rebuild() override;

 private:
  QCoro::Task<void> _runLoad();

  AppStateModel& _model;
  bool _loading = false;
  int _loads = 0;
  egais::EgaisWriteoffList _writeoffs;
  bool _freshRecords = false;  // set by a load until the cards have its records
  QScrollArea* _scroll = nullptr;
  QWidget* _content = nullptr;
  QVBoxLayout* _rows = nullptr;
  QLabel* _empty = nullptr;
  PullToRefresh* _refresher = nullptr;
  std::map<QString, QPointer<EgaisWriteoffListItem>> _cards;  // by `_id`
  std::vector<QString> _order;
};

}  // namespace zelmora::ui
