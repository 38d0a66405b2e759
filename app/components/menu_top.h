#pragma once
// The date-range bar at the top of the list pages that list things by day:
// today, yesterday, or a range of days picked on a date sheet. The period
// lives in AppStateModel, so every page shows the same one; after every change
// the bar calls its page back, and the page reloads its list.
//
//   auto* bar = new MenuTop(model, {.onChanged = [this] { reload(); }});
//   bar->setLoading(true);   // inert while the page loads

#include "components/screen.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QDate>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

namespace zelmora::ui {

class DateWheelPicker;
class GlassPill;
class Route;

class MenuTop final : public Screen {
  Q_OBJECT

 public:
  struct Options {
    bool isLoading = false;
    std::function<void()> onChanged;  // required
    bool showScrollToTop = false;
  };

  MenuTop(AppStateModel& model, Options options, QWidget* parent = nullptr);
  ~MenuTop() override;

  void setLoading(bool loading);
  void setShowScrollToTop(bool show);
  bool isLoading() const { return _options.isLoading; }

  // The buttons left to right (none while there are no organizations).
  const std::vector<GlassPill*>& buttons() const { return _buttons; }
  // The open date sheet's route, or none.
  Route* dateSheetRoute() const;

  // The buttons' actions: 0 today, 1 yesterday, 2 earlier; also when that mode is already chosen.
  void _selectTimeRange(int kind);
  // Lets the user pick the start (or end) day on the date sheet and applies it.
  QCoro::Task<void> _selectDate(bool endPeriod = false);

  QSize sizeHint() const override;

 protected:
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutButtons();
  GlassPill* makeButton(bool selected, std::function<void()> action, const QString& text, bool endPeriod = false);
  QString deviceMode() const;

  // What the pills show: the period, its dates, the loading and the arrow up.
  struct Shape {
    bool offered = false;
    int timeRange = 0;
    QString begin;
    QString end;
    bool loading = false;
    bool scrollToTop = false;
    const void* texts = nullptr;
    bool operator==(const Shape&) const = default;
  };
  Shape _shapeNow() const;

  AppStateModel& _model;
  Options _options;
  std::optional<Shape> _builtShape;
  std::vector<GlassPill*> _buttons;
  QPointer<Route> _sheetRoute;
};

// The date sheet's content: the title, the day/month/year wheel and "OK".
class MenuTopDateSheet final : public QWidget {
  Q_OBJECT

 public:
  MenuTopDateSheet(const QString& deviceMode, bool endPeriod, QDate initial, QLocale locale,
                   std::function<void(QDate)> onWheel, std::function<void()> onOk, QWidget* parent = nullptr);
  DateWheelPicker* wheel() const { return _wheel; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  DateWheelPicker* _wheel;
  std::optional<double> _dragStartY;
};

}  // namespace zelmora::ui
