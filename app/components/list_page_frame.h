#pragma once
// The frame every list page shares: a body whose content fills it under the
// date bar at the top and the floating bottom bar at the foot. The bottom bar
// is made anew only when what it depends on (mostly the staff token's
// presence) changes, so a rebuild keeps its search and choices.
//
//   ListPageFrame _listFrame{model, [this] { layoutBody(); }};
//   _listFrame.setContent({new SomeList(_listFrame.body())});
//   _listFrame.addDateBar([this] { reload(); });
//   setBody(_listFrame.body());
//   ...
//   if (_listFrame.ensureBottomBar(hasStaffToken(_model), fill)) layoutBody();

#include "state/app_state_model_fwd.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class QScrollArea;

namespace zelmora::ui {

class MenuBottomLiquid;
struct MenuBottomLiquidOptions;
class MenuTop;

bool presentListPageToken(const std::optional<QString>& token);
bool hasStaffToken(const AppStateModel& model);

class ListPageFrame final {
 public:
  // `layout` runs on every resize of the body and, with `followChildren`,
  // when a bar changes its height; without one the frame lays itself out.
  explicit ListPageFrame(AppStateModel& model, std::function<void()> layout = {}, bool followChildren = false);
  ListPageFrame(const ListPageFrame&) = delete;
  ListPageFrame& operator=(const ListPageFrame&) = delete;

  QWidget* body() const { return _body; }
  // What fills the whole body under the bars, the first lowest (replaces what was set; null entries are skipped).
  void setContent(std::initializer_list<QWidget*> content);

  MenuTop* addDateBar(std::function<void()> onChanged);
  MenuTop* dateBar() const { return _dateBar; }

  // Makes the bottom bar anew when `variant` differs from the one it was made
  // for, or none was made yet; `fill` returns false for no bar. True when the
  // bar was made anew (the page then lays its body out again).
  bool ensureBottomBar(bool variant, const std::function<bool(MenuBottomLiquidOptions& options)>& fill);
  MenuBottomLiquid* bottomBar() const;
  void removeBottomBar();

  // The content over the whole body, the date bar on top, the bottom bar at the foot.
  void layout();

 private:
  AppStateModel& _model;
  QWidget* _body;
  std::vector<QPointer<QWidget>> _content;
  MenuTop* _dateBar = nullptr;
  QPointer<MenuBottomLiquid> _bottomBar;
  bool _bottomMade = false;
  bool _bottomVariant = false;
};

// A vertical list's scroll area as the list pages have it: no frame, no
// horizontal bar, the page's background through its viewport.
QScrollArea* makeListScroll(const QString& objectName, QWidget* parent = nullptr);

}  // namespace zelmora::ui
