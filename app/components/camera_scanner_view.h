#pragma once
// A camera view that reads codes: the camera's picture with rounded corners,
// a green camera-switch button at its lower right, and the codes of the
// formats the screen asks for. One frame is decoded at a time, off the UI
// thread; frames that come meanwhile are only shown. Without a camera the
// view says so.

#include "components/camera_code_decoder.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

class QToolButton;

namespace zelmora::ui {

class CameraFrameSource;

class CameraScannerView final : public QWidget {
  Q_OBJECT

 public:
  CameraScannerView(CameraCodeFormats formats, QWidget* parent = nullptr);
  ~CameraScannerView() override;

  void start();
  // Stops the camera; frames and decodes still under way are dropped.
  void stop();
  bool running() const { return _running; }
  CameraFrameSource* source() const { return _source; }
  bool hasCamera() const;
  void setCornerRadius(int radius) { _radius = radius; }
  // The picture turned clockwise by this many quarter turns (a camera held sideways).
  void setQuarterTurns(int turns) {
    _quarterTurns = ((turns % 4) + 4) % 4;
    update();
  }
  int quarterTurns() const { return _quarterTurns; }
  QToolButton* switchButton() const { return _switch; }

  QSize sizeHint() const override { return {320, 220}; }

 Q_SIGNALS:
  // One decoded frame's codes (never empty), in the decoder's order.
  void detected(const std::vector<zelmora::ui::DetectedCode>& codes);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void onFrame(const QImage& frame);

  CameraCodeFormats _formats;
  CameraFrameSource* _source = nullptr;
  QToolButton* _switch = nullptr;
  QImage _frame;
  bool _running = false;
  bool _decoding = false;
  int _radius = 12;
  int _quarterTurns = 0;
  std::shared_ptr<int> _generation = std::make_shared<int>(0);  // a stop or a new view makes older decodes stale
};

}  // namespace zelmora::ui
