/*
 * Shows the camera's frames in a rounded view and reads codes from some of them. Each frame from
 * the source is kept for painting, and when no decode is under way a copy goes to a one-thread
 * pool. The result is posted back to the application's thread, which clears the busy flag and
 * emits the codes. A shared generation number ties each result to the run that asked for it, so
 * results that arrive after a stop or after the view's end are dropped.
 */
#include "components/camera_scanner_view.h"

#include "components/camera_frame_source.h"
#include "components/theme.h"
#include "l10n/localization.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRunnable>
#include <QThreadPool>
#include <QToolButton>

namespace zelmora::ui {

namespace {

// One decoding thread for every camera view: a frame at a time is plenty.
QThreadPool& cameraDecodePool() {
  // Held by pointer and not deleted, because a pool's destructor waits for its running tasks and
  // would hold up the exit.
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool();  // lives for the process
    p->setMaxThreadCount(1);
    p->setExpiryTimeout(5000);
    return p;
  }();
  return *pool;
}

QPixmap cameraSwitchPixmap(int side, qreal ratio) {
  QPixmap pixmap(QSize(side, side) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(theme::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(theme::white, side * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const QRectF body(side * 0.16, side * 0.32, side * 0.68, side * 0.46);
  p.drawRoundedRect(body, side * 0.08, side * 0.08);
  p.drawLine(QPointF(side * 0.38, side * 0.32), QPointF(side * 0.44, side * 0.22));
  p.drawLine(QPointF(side * 0.44, side * 0.22), QPointF(side * 0.56, side * 0.22));
  p.drawLine(QPointF(side * 0.56, side * 0.22), QPointF(side * 0.62, side * 0.32));
  // Two arrows turning round: the other camera.
  const QRectF ring(side * 0.36, side * 0.40, side * 0.28, side * 0.28);
  // Qt counts arc angles in sixteenths of a degree: two arcs of 150 degrees, from 30 and from 210,
  // leave gaps of 30 degrees between them.
  p.drawArc(ring, 30 * 16, 150 * 16);
  p.drawArc(ring, 210 * 16, 150 * 16);
  return pixmap;
}

}  // namespace

CameraScannerView::CameraScannerView(CameraCodeFormats formats, QWidget* parent)
    : QWidget(parent), _formats(formats), _source(CameraFrameSource::create(this)) {
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  connect(_source, &CameraFrameSource::frameArrived, this, &CameraScannerView::onFrame);
  _switch = new QToolButton(this);
  _switch->setObjectName(QStringLiteral("cameraSwitch"));
  _switch->setFixedSize(44, 44);
  _switch->setIcon(QIcon(cameraSwitchPixmap(28, devicePixelRatioF())));
  _switch->setIconSize(QSize(28, 28));
  _switch->setCursor(Qt::PointingHandCursor);
  _switch->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 22px; }")
                             .arg(theme::green.name()));
  _switch->setVisible(_source->available());
  connect(_switch, &QToolButton::clicked, this, [this] {
    // Drops the old camera's last picture, so the dark background shows until the next frame
    // comes.
    _frame = QImage();
    _source->switchCamera();
    update();
  });
}

CameraScannerView::~CameraScannerView() { stop(); }

bool CameraScannerView::hasCamera() const { return _source && _source->available(); }

void CameraScannerView::start() {
  if (_running) return;
  _running = true;
  _source->start();
}

void CameraScannerView::stop() {
  if (!_running) return;
  _running = false;
  // A decode under way now carries an old number and returns before it clears the busy flag. The
  // flag is therefore cleared here; otherwise no frame would be decoded after the next start.
  ++*_generation;
  _decoding = false;
  _source->stop();
}

void CameraScannerView::onFrame(const QImage& frame) {
  if (!_running) return;
  _frame = frame;
  update();
  if (_decoding) return;
  _decoding = true;
  const int generation = *_generation;
  // Expires with the view, which holds the only lasting reference, so the result can tell that the
  // view is gone.
  std::weak_ptr<int> current = _generation;
  QPointer<CameraScannerView> view(this);
  const CameraCodeFormats formats = _formats;
  // A deep copy gives the worker pixels of its own, apart from any buffer the frame shares.
  const QImage copy = frame.copy();
  cameraDecodePool().start(QRunnable::create([copy, formats, generation, current, view] {
    std::vector<DetectedCode> codes = decodeCameraCodes(copy, formats);
    // Posted to the application object rather than the view, which may be destroyed while the
    // worker runs.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [codes = std::move(codes), generation, current, view] {
          const auto alive = current.lock();
          if (!alive || *alive != generation || !view) return;
          // Cleared before the signal, since a slot may stop or delete the view; nothing touches
          // the view after the emit.
          view->_decoding = false;
          if (!codes.empty()) Q_EMIT view->detected(codes);
        },
        Qt::QueuedConnection);
  }));
}

void CameraScannerView::resizeEvent(QResizeEvent*) { _switch->move(width() - _switch->width() - 8, height() - _switch->height() - 8); }

void CameraScannerView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), _radius, _radius);
  p.setClipPath(clip);
  p.fillRect(rect(), theme::darkBackground);
  if (!hasCamera()) {
    p.setPen(theme::white);
    p.setFont(theme::font(theme::bodyTextSize));
    p.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap,
               l10n::l10n(this).terminal45b8977d0b());  // "Камера не найдена"
    return;
  }
  if (_frame.isNull()) return;
  // The picture fills the view, cut at its sides as a camera preview is; a turned picture
  // fills the view's box turned with it.
  const bool sideways = _quarterTurns % 2 != 0;
  // In a 320 × 220 view turned once the box is 220 × 320, so a 640 × 480 frame scales to about 427
  // × 320. After the rotation it covers the full width of 320, and the clip cuts its height to
  // 220.
  const QSizeF box = sideways ? QSizeF(height(), width()) : QSizeF(size());
  const QSizeF scaled = QSizeF(_frame.size()).scaled(box, Qt::KeepAspectRatioByExpanding);
  p.translate(width() / 2.0, height() / 2.0);
  p.rotate(90.0 * _quarterTurns);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRectF(-scaled.width() / 2, -scaled.height() / 2, scaled.width(), scaled.height()), _frame);
}

}  // namespace zelmora::ui
