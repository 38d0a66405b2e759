#pragma once
// Lets a staff member signed in by phone move the session to another of their
// clouds: everything the terminal holds of the old cloud is emptied, the new
// prefix stored, the new cloud's data loaded and the home rebuilt.

#include "screens/common/session_page.h"

#include <optional>

class QButtonGroup;
class QPushButton;
class QRadioButton;

namespace zelmora::ui {

class CloudChoicePage final : public SessionPage {
  Q_OBJECT

 public:
  CloudChoicePage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent = nullptr);

  const std::optional<QString>& selected() const { return _selected; }
  void select(const std::optional<QString>& prefix);
  bool isLoading() const { return _loading; }
  QPushButton* confirmButton() const { return _confirm; }
  QList<QRadioButton*> rows() const;

  // Empties what the terminal holds of the old cloud and loads `prefix`'s.
  static QCoro::Task<void> _changeCloud(AppStateModel& model, std::optional<QString> prefix);
  // Replaces the cached lists of the old cloud by empty ones.
  static void emptyCachedLists(AppStateModel& model);

 protected:
  void rebuild() override;

 private:
  QCoro::Task<void> confirm();

  std::optional<QString> _selected;
  bool _loading = false;
  QButtonGroup* _group = nullptr;
  QPushButton* _confirm = nullptr;
};

}  // namespace zelmora::ui
