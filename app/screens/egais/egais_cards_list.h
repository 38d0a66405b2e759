#pragma once
// A list of EGAIS records of the top bar's period, one card per record in the
// order of the cloud's answer, kept by `_id` across reloads (so an expanded
// card and what it holds stay). Under a staff token the bottom bar's
// organization filters them; a terminal signed in with its own token sees
// every record. A load the list-load slot superseded keeps the cards and ends
// the loading mark.
//
// `Cards` names the record list, the card and what differs between lists:
//   using List = ...; using Card = ...;
//   static constexpr const char* objectStem;        // "egaisTtns": egaisTtnsList, …Scroll, …Content, …Empty
//   static QCoro::Task<ListLoad<List>> fetch(AppStateModel&);
//   static QString failure();                       // the log line's head
//   static QString emptyText(const QWidget*);
//   static Card* makeCard(AppStateModel&, Record copy, Reload, QWidget* parent);
//   static void refresh(Card&, Record copy);
// The members are built for the lists in egais_cards_list.cpp.

#include "components/screen.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QPointer>

#include <functional>
#include <map>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zelmora {
template <typename T>
struct ListLoad;
}  // namespace zelmora

namespace zelmora::ui {

class PullToRefresh;

template <typename Cards>
class EgaisCardsList : public Screen {
 public:
  using List = typename Cards::List;
  using Card = typename Cards::Card;
  // What a card calls after it changed its record in the cloud.
  using Reload = std::function<QCoro::Task<void>()>;

  static constexpr int topGap = 55;
  ~EgaisCardsList() override;

  bool isLoading() const { return _loading; }
  int loadCount() const { return _loads; }
  std::vector<Card*> cards() const;
  Card* cardOf(const QString& id) const;
  QLabel* emptyLabel() const { return _empty; }
  PullToRefresh* refresher() const { return _refresher; }
  QScrollArea* scrollArea() const { return _scroll; }
  void repaintNow() { rebuild(); }

 protected:
  explicit EgaisCardsList(AppStateModel& model, QWidget* parent);
  // With `showReload` the indicator shows and the loading mark is set;
  // nothing happens while it is set.
  QCoro::Task<void> load(bool showReload);
  const List& records() const { return _records; }
  void rebuild() override;

 private:
  QCoro::Task<void> _runLoad();

  AppStateModel& _model;
  bool _loading = false;
  int _loads = 0;
  List _records;
  bool _freshRecords = false;  // set by a load until the cards have its records
  QScrollArea* _scroll = nullptr;
  QWidget* _content = nullptr;
  QVBoxLayout* _rows = nullptr;
  QLabel* _empty = nullptr;
  PullToRefresh* _refresher = nullptr;
  std::map<QString, QPointer<Card>> _cards;  // by `_id`
  std::vector<QString> _order;
};

}  // namespace zelmora::ui
