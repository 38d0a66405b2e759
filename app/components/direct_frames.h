#pragma once
// Frames that repeat (a flickering tab) shown straight on the window, without a
// paint of the widgets. On X11 a repaint of a rectangle flushed a moment before
// first waits for the X server to be done reading it; here each distinct picture
// is copied once into a store of its own, and a frame is one copy from there to
// the window. Wherever that could show wrong (a widget over the rectangle, an
// effect or a native window on the way, a window not exposed) `present` says no
// and the caller repaints as usual.

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <memory>
#include <vector>

class QBackingStore;
class QPixmap;
class QWidget;
class QWindow;

namespace zelmora::ui {

class DirectFrames final {
 public:
  DirectFrames();
  ~DirectFrames();
  DirectFrames(const DirectFrames&) = delete;
  DirectFrames& operator=(const DirectFrames&) = delete;

  // Shows `picture` (the size of `rect`, at the window's pixel ratio) at `rect` of `widget`.
  bool present(QWidget* widget, const QRect& rect, const QPixmap& picture);
  int presented() const { return _presented; }

  // All of `rect` of `widget` is on screen and no other widget of its window lies over it.
  static bool unobstructed(const QWidget* widget, const QRect& rect);
  // X11 only unless tests ask for it (the copy saves nothing elsewhere).
  static void setEnabledOnEveryPlatform(bool enabled);
  // Where the last frame came from in the store, and the store's picture (tests).
  QRect lastSource() const { return _lastSource; }
  QImage storedPicture() const;

 private:
  void reset(QWindow* window, QSize slot);

  std::unique_ptr<QBackingStore> _store;
  QPointer<QWindow> _window;
  QSize _slotSize;
  std::vector<qint64> _slots;  // the picture each slot holds, by cache key
  size_t _nextSlot = 0;
  QRect _lastSource;
  int _presented = 0;
};

}  // namespace zelmora::ui
