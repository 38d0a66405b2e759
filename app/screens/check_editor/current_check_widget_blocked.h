#pragma once
// The panel the check editor shows instead of a check that (or a new check
// that) may not be edited here.

#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace zelmora::checks {
enum class CheckIssue;
}

class QPushButton;

namespace zelmora::ui {

class BlockedCheck final : public QWidget {
  Q_OBJECT

 public:
  BlockedCheck(AppStateModel& model, std::shared_ptr<sales::Check> check, checks::CheckIssue issue,
               std::function<void()> back, QWidget* parent = nullptr);
  bool settingsLoading() const { return _settingsLoading; }
  QPushButton* refreshButton() const { return _refresh; }
  QPushButton* backButton() const { return _back; }

  // The refresh button's action: reloads the register settings.
  QCoro::Task<void> refreshSettings();

 private:
  void _showSettingsLoading(bool on);

  AppStateModel& _model;
  bool _settingsLoading = false;
  QPushButton* _refresh = nullptr;
  QPushButton* _back = nullptr;
};

}  // namespace zelmora::ui
