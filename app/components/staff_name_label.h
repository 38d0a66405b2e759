#pragma once
// The signed-in staff member's name among a tab page's app-bar actions: white,
// centred, cut with an ellipsis; a tap on it calls `onTap` (the pages go back
// to the PIN entry).

#include "components/elided_label.h"
#include "state/app_state_model_fwd.h"

#include <functional>
#include <limits>

namespace zelmora::ui {

class RebuildEvents;

class StaffNameLabel final : public ElidedLabel {
  Q_OBJECT

 public:
  StaffNameLabel(const QString& objectName, QFont::Weight weight, std::function<void()> onTap);
  // The name takes what it needs of the bar, at most a third of `pageWidth` and no more than `room`; it is cut beyond that.
  void fit(int pageWidth, int room = std::numeric_limits<int>::max());

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> _onTap;
};

// A tap on the name of a terminal signed in with its own token: the staff
// member is signed out and the app goes back to the PIN entry; elsewhere nothing.
void signOutStaffAtTerminal(AppStateModel& model, RebuildEvents* events);

}  // namespace zelmora::ui
