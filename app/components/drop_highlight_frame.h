#pragma once
// A drop target that shows where a dragged item would land: a 6-pixel bar on
// its leading edge and, while an item it accepts hovers over it, the bar in
// green and the background in the same green at 8 % opacity, faded in and
// out over 120 ms. Drops come through the long-press drag of the kit
// (LongPressDrag / DropTarget); DropHoverFollower lights the frame under the
// pointer while one drag runs.
//
//   auto* frame = new DropHighlightFrame;
//   frame->setDropHandlers([](const QString& id) { move(id); }, [](const QString& id) { return allowed(id); });
//   auto* drag = new LongPressDrag(line, data);
//   new DropHoverFollower(drag, data);

#include "components/theme.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace zelmora {
class ClockTimer;
}

namespace zelmora::ui {

class DropTarget;
class LongPressDrag;

class DropHighlightFrame : public QWidget {
  Q_OBJECT

 public:
  static constexpr int fadeMs = 120;
  static constexpr int barWidth = 6;

  explicit DropHighlightFrame(QWidget* parent = nullptr);
  ~DropHighlightFrame() override;

  // Makes the frame a drop target: `accepts` decides for each dragged item (none: all).
  void setDropHandlers(std::function<void(const QString&)> onDrop, std::function<bool(const QString&)> accepts = {});
  DropTarget* dropTarget() const { return _target; }
  bool accepts(const QString& data) const;

  // The bar's colour while nothing hovers (transparent: no bar).
  void setBarColour(QColor colour);
  QColor barColour() const { return _bar; }

  // An accepted item hovers over the frame, or no longer does.
  void setDragHover(bool hovered);
  bool dragHover() const { return _hovered; }
  // 0 (no highlight) to 1 (full highlight), following the fade.
  double hoverProgress() const { return _progress; }
  // What is painted now.
  QColor shownBarColour() const;
  QColor shownBackground() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void step();

  DropTarget* _target = nullptr;
  QColor _bar = theme::transparent;
  bool _hovered = false;
  double _progress = 0;
  double _fromProgress = 0;
  qint64 _fadeStartMs = 0;
  std::unique_ptr<ClockTimer> _fade;
};

// Lights the frame under the pointer that accepts the dragged item, while the
// drag runs; one follower per drag source, parented to the drag.
class DropHoverFollower final : public QObject {
  Q_OBJECT

 public:
  DropHoverFollower(LongPressDrag* drag, std::function<QString()> data);
  ~DropHoverFollower() override;
  // Lights the frame a pointer at `global` is over (tests and the drag's own moves).
  void pointerAt(QPoint global);
  DropHighlightFrame* hovered() const { return _hovered; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void begin();
  void end();

  std::function<QString()> _data;
  QString _payload;
  bool _running = false;
  QPointer<DropHighlightFrame> _hovered;
};

}  // namespace zelmora::ui
