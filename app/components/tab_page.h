#pragma once
// The contract of a home tab page: a screen that the home creates once per
// tab, hands the rebuild events on to, and tells when its tab is opened.

#include "components/screen.h"

namespace zelmora::ui {

class RebuildEvents;

class TabPage : public Screen {
  Q_OBJECT

 public:
  explicit TabPage(RebuildEvents* rebuildEvents, QWidget* parent = nullptr)
      : Screen(parent), _rebuildEvents(rebuildEvents) {}
  RebuildEvents* rebuildEvents() const { return _rebuildEvents; }
  // The tab was opened by a tap on its bar item: reload what the page shows.
  virtual void onTabSelected() {}

 private:
  RebuildEvents* _rebuildEvents;
};

}  // namespace zelmora::ui
