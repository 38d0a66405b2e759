#pragma once
// The draught taps of one organization as a grid of cards, with the add
// button in the title bar; a card leads to the tap form. The page has a taps
// client of its own for its lifetime and reads the host and the cloud once.
// It reloads when the full pass brings a new taps hash while it is the
// topmost page, and when pulled down.

#include "records/draft_tap.h"
#include "records/sales_fwd.h"
#include "screens/taps/tap_scaffold.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QPushButton>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace zelmora::taps {
class TapsRepository;
}

namespace zelmora::ui {

class PullToRefresh;
class TapCard;

// Cards n to a row, equal cells with 12-pixel gaps; a short last row keeps
// its empty cells.
class TapGrid final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int gap = 12;
  static constexpr int cardHeight = 276;

  explicit TapGrid(QWidget* parent = nullptr);
  void setCards(std::vector<TapCard*> cards);
  const std::vector<TapCard*>& cards() const { return _cards; }
  int columns() const;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override { return {width(), heightForWidth(width())}; }

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  int _columnsFor(int width) const;
  void _place();
  std::vector<TapCard*> _cards;
};

class TapsPage final : public _TapScaffold {
  Q_OBJECT

 public:
  TapsPage(AppStateModel& model, std::shared_ptr<sales::Organization> organization, QWidget* parent = nullptr);
  ~TapsPage() override;

  bool available() const;
  const sales::DraftTapList& taps() const { return _taps; }
  bool loading() const { return _loading; }
  bool loaded() const { return _loaded; }
  std::exception_ptr failure() const { return _failure; }
  int loadCount() const { return _loads; }
  TapGrid* grid() const { return _grid; }
  PullToRefresh* refresher() const { return _refresher; }

  QCoro::Task<void> _load();
  // Opens the tap form ("create", "edit" or "connect") and reloads when it closes.
  void _form(const QString& action, std::shared_ptr<sales::DraftTap> tap);
  std::shared_ptr<taps::TapsRepository> repository();

 protected:
  void rebuild() override;

 private:
  std::optional<QString> _currentHash() const;
  bool _topmost() const;
  bool _reloadWanted() const;
  void _show();
  QCoro::Task<void> _openForm(QString action, std::shared_ptr<sales::DraftTap> tap);

  AppStateModel& _model;
  std::shared_ptr<sales::Organization> _organization;
  std::shared_ptr<taps::TapsRepository> _repository;
  QString _host;
  std::optional<QString> _cloud;
  sales::DraftTapList _taps;
  bool _loading = false;
  bool _loaded = false;
  std::optional<QString> _shownHash;
  std::exception_ptr _failure;
  int _loads = 0;
  bool _reloadScheduled = false;
  std::optional<bool> _shownAvailable;

  QScrollArea* _scroll = nullptr;
  QWidget* _content = nullptr;
  QVBoxLayout* _column = nullptr;
  TapGrid* _grid = nullptr;
  PullToRefresh* _refresher = nullptr;
  QPointer<QPushButton> _add;
};

}  // namespace zelmora::ui
