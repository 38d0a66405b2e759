#pragma once
// The card of one staff checklist: the status patch, the name and who
// completed it; a tap toggles the venue, completion and creation lines and
// the button that opens the runner. The card shows the checklist object
// itself, which the runner changes in place.

#include "components/screen.h"
#include "records/checklist.h"
#include "state/app_state_model_fwd.h"

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zelmora::ui {

class ElidedLabel;

// "HH:mm, dd.MM" of the instant on the terminal's wall clock.
QString checklistTimeText(const DateTime& instant);

class ChecklistListItem final : public Screen {
  Q_OBJECT

 public:
  ChecklistListItem(AppStateModel& model, std::shared_ptr<checklists::Checklist> checklist,
                    std::function<void()> onUpdate, QWidget* parent = nullptr);
  ~ChecklistListItem() override;

  const std::shared_ptr<checklists::Checklist>& checklist() const { return _checklist; }
  bool isExpanded() const { return _expanded; }
  void setExpanded(bool expanded);
  QLabel* statusLabel() const { return _status; }
  QLabel* staffLabel() const { return _staff; }
  ElidedLabel* nameLabel() const { return _name; }
  // The lines of the expanded card, top to bottom.
  QStringList detailLines() const;
  QPushButton* openButton() const { return _open; }
  void repaintNow() { rebuild(); }
  int buildCount() const { return _builds; }

 protected:
  // Sets the widgets again only when what the card shows changed.
  void rebuild() override;
  // The runner changes the checklist in place: the card shown again shows it so.
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Shown {
    std::optional<QString> status;
    QString name;
    QString staffName;
    QString venue;
    std::optional<DateTime> done;
    std::optional<DateTime> created;
    bool dark = false;
    bool small = false;
    bool expanded = false;
    const void* texts = nullptr;  // the language's texts
    bool operator==(const Shown&) const = default;
  };
  Shown shown() const;
  void build(const Shown& shown);
  void openRunner();

  AppStateModel& _model;
  std::shared_ptr<checklists::Checklist> _checklist;
  std::function<void()> _onUpdate;
  bool _expanded = false;
  bool _pressed = false;
  QLabel* _status = nullptr;
  ElidedLabel* _name = nullptr;
  QLabel* _staff = nullptr;
  QWidget* _details = nullptr;
  QVBoxLayout* _lines = nullptr;
  QPushButton* _open = nullptr;
  std::optional<Shown> _shown;
  int _builds = 0;
};

}  // namespace zelmora::ui
