#pragma once
// The online-order automation's sheet: a 370 px panel with no controls that
// the home's 4 s tick opens when orders wait for acceptance or online-order
// checks wait for the kitchen. It starts the automation after its first frame
// and closes itself (through the home's callback) once the work is done.

#include "components/screen.h"
#include "state/app_state_model_fwd.h"

#include <functional>
#include <memory>

class QLabel;

namespace zelmora {
class OnlineOrderAutomation;
}

namespace zelmora::ui {

class AppBar;

class AutomationsSheet final : public Screen {
  Q_OBJECT

 public:
  static constexpr int sheetHeight = 370;
  static constexpr int contentMaxWidth = 600;

  // `accept`: accept the waiting orders; `send`: send the online-order checks
  // to the kitchen; `done` closes the sheet.
  AutomationsSheet(AppStateModel& model, bool accept, bool send, std::function<void()> done,
                   QWidget* parent = nullptr);
  ~AutomationsSheet() override;

  OnlineOrderAutomation& automation() { return *_automation; }
  void setDone(std::function<void()> done) { _done = std::move(done); }
  // The status line as shown (translated).
  QString statusText() const;
  // The run starts after the first frame; false: it is started by the caller (tests).
  static void setStartsOnShow(bool starts);

 protected:
  void rebuild() override;
  void showEvent(QShowEvent* event) override;

 private:
  std::shared_ptr<OnlineOrderAutomation> _automation;
  std::function<void()> _done;
  AppBar* _bar = nullptr;
  QLabel* _text = nullptr;
  QLabel* _status = nullptr;
  bool _started = false;
};

}  // namespace zelmora::ui
