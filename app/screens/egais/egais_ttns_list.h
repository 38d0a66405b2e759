#pragma once
// The incoming EGAIS waybills of the top bar's period, one card per waybill
// in the order of the cloud's answer, kept by `_id` across reloads (so an
// expanded card and its typed values stay). Under a staff token the bottom
// bar's organization filters them; a terminal signed in with its own token
// sees every waybill. A load the list-load slot superseded keeps the cards.

#include "components/screen.h"
#include "records/egais_ttn.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QPointer>

#include <map>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zelmora::ui {

class EgaisTTNListItem;
class PullToRefresh;

class EgaisTTNsList final : public Screen {
  Q_OBJECT

 public:
  static constexpr int topGap = 55;
  explicit EgaisTTNsList(AppStateModel& model, QWidget* parent = nullptr);
  ~EgaisTTNsList() override;

  // With `showReload` the indicator shows and the loading mark is set;
  // nothing happens while it is set.
  QCoro::Task<void> loadEgaisTTNs(bool showReload = false);

  bool isLoading() const { return _loading; }
  int loadCount() const { return _loads; }
  const egais::EgaisTTNList& ttns() const { return _ttns; }
  std::vector<EgaisTTNListItem*> cards() const;
  EgaisTTNListItem* cardOf(const QString& id) const;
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
  egais::EgaisTTNList _ttns;
  bool _freshRecords = false;  // set by a load until the cards have its records
  QScrollArea* _scroll = nullptr;
  QWidget* _content = nullptr;
  QVBoxLayout* _rows = nullptr;
  QLabel* _empty = nullptr;
  PullToRefresh* _refresher = nullptr;
  std::map<QString, QPointer<EgaisTTNListItem>> _cards;  // by `_id`
  std::vector<QString> _order;
};

}  // namespace zelmora::ui
