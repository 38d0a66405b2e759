#pragma once
// The checks journal list: a scroll view that can always be pulled past both
// ends and springs back, 70-pixel bands at both ends, the cards in chunks of 30
// with persistent keys, the two edge pills above it and the empty-period text.
// The window's rules live in journal::ChecksJournal; this widget is its view.

#include "components/checks_list/journal_card.h"
#include "components/screen.h"
#include "state/app_state_model_fwd.h"
#include "state/checks/checks_journal.h"

#include <QPointer>

#include <map>
#include <memory>

class QLabel;

namespace zelmora::ui {

class KitchenEdgePill;
class KitchenScrollView;
class RebuildEvents;

class ChecksListWithRefresher final : public Screen, private journal::JournalView {
  Q_OBJECT

 public:
  static constexpr int kBand = 70;
  static constexpr int kCardGap = 8;
  static constexpr int kSideMargin = 8;

  struct Options {
    QString searchText;
    RebuildEvents* rebuildEvents = nullptr;
    std::function<void(bool)> onWindowStartsAtNewestChanged;
    JournalCardFactory cardFactory;  // required
    // For tests and benchmarks: the window's source (default: the app state).
    std::optional<journal::JournalSource> source;
  };

  ChecksListWithRefresher(AppStateModel& model, Options options, QWidget* parent = nullptr);
  ~ChecksListWithRefresher() override;

  journal::ChecksJournal& journal() { return *_journal; }
  void loadChecks(bool showReload);
  void searchChanged(const QString& text);
  // The bar floating over the list's bottom (the search bar): the list ends as far below its
  // last card as the bar reaches up into it, wherever the bar is placed or sized.
  void setFloatingBottomBar(QWidget* bar);
  int bottomInset() const;

  KitchenScrollView* scrollView() const { return _scroll; }
  KitchenEdgePill* pill(const QString& direction) const;
  JournalCard* card(const QString& checkTechnicalName) const;
  QWidget* chunkBox(const QString& key) const;
  QLabel* emptyText() const { return _emptyText; }
  int overlayTick() const { return _overlayTick; }
  int cardBuilds() const { return _cardBuilds; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // JournalView
  bool onScreen() const override { return !isDisposed(); }
  void repaint() override;
  void refreshOverlay() override;
  QCoro::Task<void> endOfFrame() override;
  void jumpToTop() override;
  double offset() const override;
  double maxExtent() const override;
  bool isScrolling() const override;
  void jumpTo(double offset) override;
  std::optional<double> chunkHeight(const QString& key) const override;
  std::optional<double> chunkTop(const QString& key) const override;

  void placeCards();
  void placePills();
  void presentPill(const QString& edge);

  AppStateModel& _model;
  Options _options;
  std::unique_ptr<journal::ChecksJournal> _journal;
  KitchenScrollView* _scroll;
  QLabel* _emptyText;
  KitchenEdgePill* _newerPill;
  KitchenEdgePill* _olderPill;
  std::map<QString, QPointer<QWidget>> _chunkKeys;
  std::map<QString, QPointer<JournalCard>> _itemKeys;
  std::vector<QString> _chunkOrder;
  int _overlayTick = 0;
  QPointer<QWidget> _floatingBottomBar;
  int _cardBuilds = 0;
  bool _repaintPending = false;
};

}  // namespace zelmora::ui
