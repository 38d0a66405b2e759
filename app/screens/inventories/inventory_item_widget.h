#pragma once
// The card of one inventory checklist: its name with the organization (and
// the warehouse where the organization has several), a status icon, the
// state and date lines, and for a member of the cooking place's roles the
// button that starts the checklist or continues it in the runner.

#include "components/screen.h"
#include "records/inventory_checklist.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zelmora::stock {
class InventoriesRepository;
}

namespace zelmora::ui {

class InventoryGlyphView;
class LoadingWidget;

// "HH:mm, dd MMMM" of the instant on the terminal's wall clock, the month in `languageTag`'s language.
QString inventoryDateText(const DateTime& instant, const QString& languageTag);
// The card's title: name (organization[, warehouse]).
QString inventoryChecklistTitle(const AppStateModel& model, const stock::InventoryChecklist& checklist);

class InventoryItemWidget final : public Screen {
  Q_OBJECT

 public:
  InventoryItemWidget(AppStateModel& model, std::shared_ptr<stock::InventoryChecklist> checklist,
                      std::function<void()> onInventoryUpdated, QWidget* parent = nullptr);
  ~InventoryItemWidget() override;

  const std::shared_ptr<stock::InventoryChecklist>& checklist() const { return _checklist; }
  bool isBusy() const { return _busy; }
  QLabel* title() const { return _title; }
  InventoryGlyphView* statusIcon() const { return _statusIcon; }
  // The state and date lines shown, top to bottom.
  QStringList dateLines() const;
  // Null when no button is offered.
  QPushButton* button() const;

  // Shows the checklist again after a reload changed it in place: only what changed is set.
  void repaintNow() { rebuild(); }
  // Times the card set what it shows (tests count them).
  int contentChanges() const { return _contentChanges; }

  QCoro::Task<void> startInventoryChecklist();
  void continueInventoryChecklist();

 protected:
  void rebuild() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // What the card shows: a notice or a reload that changes none of it leaves the card as it is.
  struct Shown {
    const void* texts = nullptr;
    bool dark = false;
    QString title;
    std::optional<QString> status;
    std::optional<DateTime> started;
    std::optional<DateTime> finished;
    bool empty = false;
    bool offered = false;
    bool busy = false;
    bool operator==(const Shown&) const = default;
  };
  void press();
  void openRunner();

  AppStateModel& _model;
  std::shared_ptr<stock::InventoryChecklist> _checklist;
  std::function<void()> _onInventoryUpdated;
  std::shared_ptr<stock::InventoriesRepository> _repository;
  bool _busy = false;
  QLabel* _title = nullptr;
  QWidget* _iconBox = nullptr;
  InventoryGlyphView* _statusIcon = nullptr;
  QVBoxLayout* _dates = nullptr;
  QWidget* _secondRow = nullptr;
  QPushButton* _button = nullptr;
  LoadingWidget* _spinner = nullptr;
  std::optional<Shown> _shown;
  int _contentChanges = 0;
};

}  // namespace zelmora::ui
