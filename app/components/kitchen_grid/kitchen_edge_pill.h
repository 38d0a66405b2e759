#pragma once
// The small pill at a pulled edge of the kitchen grid: a dot growing into
// "Загрузить ещё" while pulling, "Загрузка" with a spinner while loading, and
// "Загружено: N" when checks came. Sizes and fades run on the app clock; the
// grid only tells it what to show.

#include "utils/clock.h"

#include <QSizeF>
#include <QString>
#include <QWidget>

namespace zelmora::ui {

class KitchenEdgePill final : public QWidget {
  Q_OBJECT

 public:
  enum class Content { none, pulling, loading, loaded };

  explicit KitchenEdgePill(QWidget* parent = nullptr);
  // A pill named `objectName`, hidden until its list shows it.
  static KitchenEdgePill* hiddenAt(QWidget* parent, const QString& objectName);

  // What the pill shows; `distance` is the pull, `count` the loaded checks.
  void present(Content content, double distance, int count, bool dark);

  Content content() const { return _content; }
  // The pull's text; empty: "Загрузить ещё".
  void setPullText(QString text) { _pullText = std::move(text); }
  QString text() const;
  QSizeF targetSize() const { return _target; }
  QSizeF currentSize() const { return _size; }
  double opacity() const { return _opacity; }
  // The pill stands centred on x, its top (or bottom) edge at y.
  void setAnchor(double x, double y, bool top);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void tick();
  void place();

  Content _content = Content::none;
  QString _pullText;
  double _distance = 0;
  int _count = 0;
  bool _dark = false;
  double _anchorX = 0;
  double _anchorY = 0;
  bool _anchorTop = true;
  QSizeF _target{0, 0};
  QSizeF _size{0, 0};
  QSizeF _fromSize{0, 0};
  double _opacity = 0;
  double _fromOpacity = 0;
  double _contentIn = 1;  // the cross-fade of a new content, 0 → 1
  qint64 _sizeStartMs = 0;
  qint64 _sizeMs = 90;
  qint64 _fadeStartMs = 0;
  qint64 _contentStartMs = 0;
  ClockTimer _frames;
};

}  // namespace zelmora::ui
