#pragma once
// The keg operations of one tap, page by page as the cloud returns them:
// VIEW HISTORY before the first page, then the lines, "Show more" while the
// cloud reports more, and the failure with Retry.

#include "records/draft_tap.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QWidget>

#include <exception>
#include <map>
#include <memory>
#include <vector>

class QVBoxLayout;

namespace zelmora::l10n {
class AppLocalizations;
}

namespace zelmora::taps {
class TapsRepository;
}

namespace zelmora::ui {

class _TapHistory final : public QWidget {
  Q_OBJECT

 public:
  _TapHistory(AppStateModel& model, std::shared_ptr<sales::DraftTap> tap,
              std::shared_ptr<taps::TapsRepository> client, QString host, QWidget* parent = nullptr);

  // The lines for OperationHistory, one per received operation.
  static std::vector<Json> historyLines(const l10n::AppLocalizations& t, const std::vector<Json>& operations,
                                        const std::map<QString, Json>& kegs);

  QCoro::Task<void> _load();
  const std::vector<Json>& operations() const { return _operations; }
  int count() const { return _count; }
  int page() const { return _page; }
  bool loading() const { return _loading; }
  bool loaded() const { return _loaded; }
  std::exception_ptr failure() const { return _failure; }

 private:
  void _show();

  AppStateModel& _model;
  std::shared_ptr<sales::DraftTap> _tap;
  std::shared_ptr<taps::TapsRepository> _client;
  QString _host;
  std::vector<Json> _operations;
  std::map<QString, Json> _kegs;
  int _count = 0;
  int _page = 0;
  bool _loading = false;
  bool _loaded = false;
  std::exception_ptr _failure;
  QVBoxLayout* _column = nullptr;
};

}  // namespace zelmora::ui
