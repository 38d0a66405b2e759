#pragma once
// What the write-off and checklist cameras take a picture with: the live
// picture in its rounded box, filled edge to edge, and the round shutter. The
// shutter answers the left button only; a press that slides off it cancels,
// and only a release over it takes the picture.

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace zelmora::ui {

class CameraFrameSource;

class CameraCaptureView final : public QWidget {
  Q_OBJECT

 public:
  CameraCaptureView(const QString& objectName, QColor background, QWidget* parent = nullptr);
  // Shows the frames of `source` from now on (none: the frames set by hand).
  void setSource(CameraFrameSource* source);
  void setFrame(const QImage& frame);
  const QImage& lastFrame() const { return _frame; }
  bool hasFrame() const { return !_frame.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor _background;
  QPointer<CameraFrameSource> _source;
  QImage _frame;
};

// A white ring, a green ring and a disc that turns pale green while held.
class CameraShutterButton final : public QWidget {
  Q_OBJECT

 public:
  CameraShutterButton(const QString& objectName, int side, QWidget* parent = nullptr);
  bool isHeld() const { return _held; }
  // Lets the held look go (the picture is being taken or was dropped).
  void release();
  QSize sizeHint() const override { return size(); }
  std::function<void()> onPress;
  std::function<void()> onCancel;   // the press slid off: no picture
  std::function<void()> onRelease;  // released over the shutter: take the picture

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool _held = false;
};

}  // namespace zelmora::ui
