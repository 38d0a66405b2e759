#pragma once
// A full page that changes the session (signs in, confirms a code, takes a
// PIN, moves to another cloud): it works on the state object and tells the
// root view through its rebuild-event stream.

#include "components/page_screen.h"
#include "screens/common/screen_forward.h"

#include <QPointer>

namespace zelmora::ui {

class SessionPage : public PageScreen {
  Q_OBJECT

 public:
  SessionPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent = nullptr);

 protected:
  AppStateModel& _model;
  QPointer<RebuildEvents> _rebuildEvents;
};

}  // namespace zelmora::ui
