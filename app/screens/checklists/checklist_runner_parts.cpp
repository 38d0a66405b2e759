/*
 * Draws the pieces of the checklist page: the progress ring, the task rows with their photo
 * thumbnails, and the dialog with a large photo. The widgets decide nothing about a task: a row
 * reads the run and its task in refresh, passes the photo's state on to its thumbnail, and reports
 * taps through callbacks that the page sets. Pictures behind links come from two shared loaders,
 * whose imageReady signal makes the matching widget repaint. Whoever changes the run must have the
 * rows refreshed afterwards, as they do not watch it.
 */
#include "screens/checklists/checklist_runner_parts.h"

#include "components/camera_glyph.h"
#include "components/loading_widget.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "screens/checklists/checklist_list_item.h"
#include "screens/checklists/checklist_run.h"
#include "screens/checklists/checklist_theme.h"

#include <qcoro/qcorotask.h>

#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zelmora::ui {

using checklists::ChecklistItem;

namespace {

QColor inkColour() { return theme::isDarkMode() ? theme::white : theme::ink; }

// A circular arrow (retry), in a 24 × 24 square.
void paintRefreshGlyph(QPainter& p, const QRectF& box, const QColor& colour) {
  // The glyph is drawn in units of 24 and scaled to the box, pen width included; restore() at the
  // end gives the caller its own coordinates back.
  p.save();
  p.translate(box.topLeft());
  p.scale(box.width() / 24.0, box.height() / 24.0);
  QPen pen(colour, 2.4, Qt::SolidLine, Qt::RoundCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. This one runs
  // from 40° over 290° to 330° and leaves a gap of 70° on the right; the arrow head sits on its
  // start at the upper right.
  p.drawArc(QRectF(4.5, 4.5, 15, 15), 40 * 16, 290 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  QPolygonF head;
  head << QPointF(19.8, 3.2) << QPointF(20.6, 10.2) << QPointF(13.8, 8.4);
  p.drawPolygon(head);
  p.restore();
}

void paintCheck(QPainter& p, const QRectF& box, const QColor& fill) {
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(box);
  QPen pen(theme::white, box.width() * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const double w = box.width();
  QPolygonF tick;
  tick << box.topLeft() + QPointF(w * 0.27, w * 0.52) << box.topLeft() + QPointF(w * 0.44, w * 0.68)
       << box.topLeft() + QPointF(w * 0.74, w * 0.36);
  p.drawPolyline(tick);
}

// The task's check mark or empty circle, drawn by the row.
class TaskMark final : public QWidget {
 public:
  explicit TaskMark(QWidget* parent) : QWidget(parent) { setFixedSize(28, 28); }
  // Set by the row, which must call update() afterwards.
  bool done = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (done) {
      paintCheck(p, box, theme::green);
      return;
    }
    p.setPen(QPen(theme::lightGrey, 2));
    p.setBrush(Qt::NoBrush);
    // The pen of 2 is centred on its line, so a circle of 22 reaches 24 across, the same as the
    // filled check mark. The mark keeps its size when the task is done.
    p.drawEllipse(box.adjusted(1, 1, -1, -1));
  }
};

}  // namespace

// Made on first use and never deleted, so widgets can stay connected to it and no picture is
// destroyed after the application object at exit. All thumbnails share this one loader.
ChecklistPhotos& ChecklistPhotos::thumbnails() {
  static ChecklistPhotos* photos = new ChecklistPhotos(160, 16LL * 1024 * 1024);
  return *photos;
}

// Separate from the thumbnails' loader, so a picture held small there is never what the dialog
// shows.
ChecklistPhotos& ChecklistPhotos::large() {
  static ChecklistPhotos* photos = new ChecklistPhotos(720, 16LL * 1024 * 1024);
  return *photos;
}

// ---- ChecklistProgressIndicator ----

ChecklistProgressIndicator::ChecklistProgressIndicator(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("checklistProgress"));
  _move.setDuration(moveMs);
  _move.setEasingCurve(QEasingCurve::OutCubic);
  // The animation moves only _shown, from which the ring is drawn. The number in the centre comes
  // from _value and changes at once.
  connect(&_move, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _shown = v.toDouble();
    update();
  });
}

// Called on every repaint of the page, so equal values return early and a running animation is
// left alone. A change of the text alone, as with the language, updates the label without moving
// the ring.
void ChecklistProgressIndicator::setCounts(int value, int total, const QString& completedText) {
  if (_placed && value == _value && total == _total && completedText == _completedText) return;
  _completedText = completedText;
  _total = total;
  // With a total of 0 this is true as well, since 0 >= 0.
  _completed = value >= total;
  if (!_placed) {
    // The value the page opens with is drawn at once.
    _placed = true;
    _value = value;
    _shown = value;
  } else if (value != _value) {
    _value = value;
    _move.stop();
    // Starts from what is on screen, not from the old target: if the ring stands at 2.6 on its way
    // from 2 to 3 and 4 arrives, it runs from 2.6 to 4 without a jump.
    _move.setStartValue(_shown);
    _move.setEndValue(double(value));
    _move.start();
  }
  // What the indicator shows, for readers of the window (tests, accessibility).
  setProperty("text", _completed ? _completedText : centreText());
  setAccessibleName(property("text").toString());
  // sizeHint depends on _completed, so the layout has to ask again.
  updateGeometry();
  update();
}

QString ChecklistProgressIndicator::centreText() const { return QStringLiteral("%1/%2").arg(_value).arg(_total); }

QSize ChecklistProgressIndicator::sizeHint() const { return QSize(320, _completed ? 64 : 120); }

void ChecklistProgressIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (_completed) {
    QFont font = theme::font(22, QFont::Bold);
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(_completedText);
    const int icon = 36;
    const int width = icon + 10 + textWidth;
    // Centres icon, gap and text as one block: with a text of 200 in a width of 600 the block is
    // 246 wide and starts at 177. A text too long for the widget starts at 0, so the icon stays
    // visible and the text is cut at its end.
    const int left = std::max(0, (this->width() - width) / 2);
    const int mid = height() / 2;
    paintCheck(p, QRectF(left, mid - icon / 2, icon, icon), theme::green);
    p.setFont(font);
    p.setPen(theme::green);
    p.drawText(QRect(left + icon + 10, 0, this->width() - left - icon - 10, height()), Qt::AlignVCenter | Qt::AlignLeft,
               _completedText);
    return;
  }
  const double side = 96;
  const QRectF ring((width() - side) / 2, (height() - side) / 2, side, side);
  const double stroke = 9;
  // The stroke is centred on its line; half of it, 4.5, is taken off each side so that the ring
  // stays within its square of 96.
  const QRectF arcBox = ring.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
  p.setPen(QPen(theme::isDarkMode() ? checklist_theme::ringTrackDark : checklist_theme::ringTrack, stroke));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(arcBox);
  // A total of 0 would divide by zero; the clamp keeps a value outside the range from drawing less
  // than nothing or more than a full turn.
  const double fraction = _total > 0 ? std::clamp(_shown / _total, 0.0, 1.0) : 0.0;
  if (fraction > 0) {
    p.setPen(QPen(theme::green, stroke, Qt::SolidLine, Qt::RoundCap));
    // Starts at twelve o'clock, 90°, and a negative span runs clockwise. For 3 of 12 the fraction
    // is 0.25 and the span -1440 sixteenths, a quarter turn.
    p.drawArc(arcBox, 90 * 16, -int(std::round(fraction * 360 * 16)));
  }
  p.setPen(inkColour());
  p.setFont(theme::font(22, QFont::Bold));
  p.drawText(ring, Qt::AlignCenter, centreText());
}

// ---- ChecklistPhotoThumbnail ----

ChecklistPhotoThumbnail::ChecklistPhotoThumbnail(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("checklistPhoto"));
  setCursor(Qt::PointingHandCursor);
  _spinner = new LoadingWidget(22, 0, theme::white, this);
  _spinner->hide();
  // The loader is shared and announces each picture to every thumbnail, so only the one with that
  // link repaints.
  connect(&ChecklistPhotos::thumbnails(), &CoverImageLoader::imageReady, this, [this](const QString& url) {
    if (_link && *_link == url) update();
  });
}

// Takes over everything the thumbnail shows. The local file is read and decoded only when its path
// changes, which keeps repeated refreshes cheap; without a local photo the decoded picture is
// dropped.
void ChecklistPhotoThumbnail::set(int side, std::optional<QString> localPhoto, std::optional<QString> imageLink,
                                  Overlay overlay, bool enabled) {
  _side = side;
  setFixedSize(side, side);
  _local = std::move(localPhoto);
  if (_local && *_local != _localImagePath) {
    _localImagePath = *_local;
    _localImage = CoverImageLoader::decodeCover([&] {
      QFile file(*_local);
      // A file that cannot be opened gives empty bytes. While _localImage is null, painting falls
      // back to the uploaded picture or the camera glyph.
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }(), 160);
  } else if (!_local) {
    _localImagePath.clear();
    _localImage = QImage();
  }
  // An empty link counts as none, so nothing below has to test for it.
  _link = imageLink && !imageLink->isEmpty() ? imageLink : std::nullopt;
  _overlay = overlay;
  _enabled = enabled;
  _spinner->setVisible(overlay == Overlay::Uploading);
  const QSize hint = _spinner->sizeHint();
  // Placed by hand, as the thumbnail has no layout: a spinner of 22 in a side of 52 starts at 15.
  _spinner->setGeometry((side - hint.width()) / 2, (side - hint.height()) / 2, hint.width(), hint.height());
  update();
}

// Must follow the same order as paintEvent: the local photo first, then the uploaded one, then the
// glyph. The overlay is not part of the answer.
QString ChecklistPhotoThumbnail::shows() const {
  if (_local && !_localImage.isNull()) return QStringLiteral("local");
  if (_link && !ChecklistPhotos::thumbnails().imageFor(*_link).isNull()) return QStringLiteral("uploaded");
  return QStringLiteral("glyph");
}

void ChecklistPhotoThumbnail::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = _side >= 52 ? 10 : 8;
  QPainterPath clip;
  clip.addRoundedRect(box, radius, radius);
  p.setClipPath(clip);
  QImage picture;
  if (_local && !_localImage.isNull()) picture = _localImage;
  else if (_link) picture = ChecklistPhotos::thumbnails().imageFor(*_link);
  if (!picture.isNull()) {
    p.drawImage(box, picture);
  } else {
    p.fillRect(box, theme::isDarkMode() ? checklist_theme::photoWellDark : checklist_theme::photoWell);
    const double glyph = _side * 0.5;
    paintCamera(p, QRectF((_side - glyph) / 2, (_side - glyph) / 2, glyph, glyph), theme::tabLabelGrey);
  }
  // Uploading and failed photos are darkened and get no badge. The retry arrow is painted here,
  // while the spinner is a child widget and so appears above the shade.
  if (_overlay != Overlay::Badge) {
    p.fillRect(box, theme::shade(140));
    if (_overlay == Overlay::Failed) {
      const double glyph = _side * 0.5;
      paintRefreshGlyph(p, QRectF((_side - glyph) / 2, (_side - glyph) / 2, glyph, glyph), theme::white);
    }
    return;
  }
  // The badge sits in the bottom right corner, where the rounded clip would cut into it.
  p.setClipping(false);
  // The badge: green while there is no photo taken here, dark once there is.
  const double badge = _side >= 52 ? 20 : 16;
  const QRectF corner(_side - badge - 1, _side - badge - 1, badge, badge);
  p.setPen(QPen(theme::white, 1.5));
  // Depends on the path alone, so the badge is dark even if the local file could not be decoded.
  p.setBrush(_local ? theme::ink : theme::green);
  p.drawEllipse(corner);
  paintCamera(p, corner.adjusted(badge * 0.2, badge * 0.2, -badge * 0.2, -badge * 0.2), theme::white);
}

void ChecklistPhotoThumbnail::mousePressEvent(QMouseEvent* event) {
  _pressed = event->button() == Qt::LeftButton;
  // Accepted so that the press does not travel on to the row below, where it would count as a tap
  // that completes the task.
  event->accept();
}

void ChecklistPhotoThumbnail::mouseReleaseEvent(QMouseEvent* event) {
  const bool tapped = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  _pressed = false;
  event->accept();
  // A tap on a disabled thumbnail is swallowed too and does not reach the row.
  if (tapped && _enabled && onTap) onTap();
}

// ---- ChecklistTaskRow ----

ChecklistTaskRow::ChecklistTaskRow(std::shared_ptr<ChecklistRun> run, std::shared_ptr<ChecklistItem> task,
                                   std::shared_ptr<ChecklistItem> parentItem, QWidget* parent)
    : QWidget(parent), _run(std::move(run)), _task(std::move(task)), _parent(std::move(parentItem)) {
  setObjectName(QStringLiteral("checklistTaskRow"));
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(12);
  _thumbnail = new ChecklistPhotoThumbnail;
  // onThumbnailTap is set after the row is built, so it is looked up at the time of the tap
  // instead of being copied here.
  _thumbnail->onTap = [this] {
    if (onThumbnailTap) onThumbnailTap();
  };
  row->addWidget(_thumbnail, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  _text = new QLabel;
  _text->setObjectName(QStringLiteral("checklistTaskText"));
  _text->setWordWrap(true);
  // Without this QLabel guesses the format and would interpret a task text that looks like HTML.
  _text->setTextFormat(Qt::PlainText);
  // Mouse events pass through the labels and the mark to the row, which recognises the tap itself.
  _text->setAttribute(Qt::WA_TransparentForMouseEvents);
  texts->addWidget(_text);
  _hint = new QLabel;
  _hint->setObjectName(QStringLiteral("checklistPhotoHint"));
  _hint->setWordWrap(true);
  _hint->setAttribute(Qt::WA_TransparentForMouseEvents);
  texts->addWidget(_hint);
  _staff = new QLabel;
  _staff->setObjectName(QStringLiteral("checklistTaskStaff"));
  _staff->setAlignment(Qt::AlignRight);
  _staff->setAttribute(Qt::WA_TransparentForMouseEvents);
  texts->addWidget(_staff);
  row->addLayout(texts, 1);
  _markBox = new TaskMark(this);
  _markBox->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(_markBox, 0, Qt::AlignVCenter);
  _spinner = new LoadingWidget(22, 3, theme::green);
  _spinner->setObjectName(QStringLiteral("checklistTaskSpinner"));
  // Shares the end of the row with the mark: refresh shows exactly one of the two.
  row->addWidget(_spinner, 0, Qt::AlignVCenter);
  refresh();
}

// A busy run blocks every row, a running save only the row of its own task.
bool ChecklistTaskRow::tapEnabled() const { return !_run->busy && !_run->isSaving(*_task); }

QString ChecklistTaskRow::mark() const {
  if (_run->isSaving(*_task)) return QStringLiteral("spinner");
  return _task->isDone() ? QStringLiteral("check") : QStringLiteral("circle");
}

// Collects what the row shows into a snapshot, returns if it equals the last one, and otherwise
// sets all child widgets again. Anything the second half comes to depend on must go into the
// snapshot too, or a change of it alone would go unnoticed.
void ChecklistTaskRow::refresh() {
  const auto& t = l10n::l10n(this);
  const ChecklistItem& task = *_task;
  const bool saving = _run->isSaving(task);
  const bool leaf = task.subItems.empty();
  {
    using Overlay = ChecklistPhotoThumbnail::Overlay;
    Shown now;
    now.thumbSide = width() >= 440 ? 52 : 36;
    // For a task with sub-tasks the photo fields keep their defaults, since its thumbnail is
    // hidden and their changes need no refresh.
    if (leaf) {
      now.localPhoto = _run->localPhoto(task);
      now.imageLink = task.imageLink;
      now.overlay = int(_run->isUploading(task) ? Overlay::Uploading
                        : _run->uploadFailed(task) ? Overlay::Failed
                                                   : Overlay::Badge);
      now.thumbnailEnabled = !_run->busy && !_run->isUploading(task);
    }
    now.text = task.itemText;
    // The same condition is worked out again below for the label; the two must stay alike. The
    // hint appears only if photos are required and the task, still open and without sub-tasks, has
    // neither a local nor an uploaded photo.
    now.hint = _run->photosRequired() && leaf && !task.isDone() && !_run->localPhoto(task) && !task.hasImageLink();
    now.staffName = task.staffName;
    now.doneAt = task.doneDateTime;
    now.saving = saving;
    now.done = task.isDone();
    now.dark = theme::isDarkMode();
    // The catalog's address serves as the sign of the language: with another catalog the snapshots
    // differ and the texts are set again.
    now.texts = &t;
    if (_shown == now) return;
    _shown = std::move(now);
  }
  _thumbSide = width() >= 440 ? 52 : 36;
  _thumbnail->setVisible(leaf);
  if (leaf) {
    using Overlay = ChecklistPhotoThumbnail::Overlay;
    const Overlay overlay = _run->isUploading(task) ? Overlay::Uploading
                            : _run->uploadFailed(task) ? Overlay::Failed
                                                       : Overlay::Badge;
    _thumbnail->set(_thumbSide, _run->localPhoto(task), task.imageLink, overlay,
                    !_run->busy && !_run->isUploading(task));
  }
  _text->setText(task.itemText);
  _text->setFont(theme::font(_parent ? 15 : 16, _parent ? QFont::Normal : QFont::DemiBold));
  _text->setStyleSheet(QStringLiteral("color:%1;").arg(inkColour().name()));
  const bool hint = _run->photosRequired() && leaf && !task.isDone() && !_run->localPhoto(task) && !task.hasImageLink();
  _hint->setVisible(hint);
  _hint->setText(t.checklistPhotoRequired());  // "Добавьте фото перед выполнением задачи."
  _hint->setFont(theme::font(12));
  _hint->setStyleSheet(QStringLiteral("color:%1;").arg(theme::tabLabelGrey.name()));
  QString staff;
  // Left empty during a save. Either part may be missing; with a time but no name the text begins
  // with a blank, which trimmed() removes below.
  if (!saving && (task.staffName || task.doneDateTime)) {
    staff = task.staffName.value_or(QString());
    if (task.doneDateTime) staff += t.terminalba25eb4f4f(checklistTimeText(*task.doneDateTime));  // " в {0}"
  }
  _staff->setVisible(!staff.isEmpty());
  _staff->setText(staff.trimmed());
  _staff->setFont(theme::font(12));
  _staff->setStyleSheet(QStringLiteral("color:%1;").arg(theme::secondaryText.name()));
  _spinner->setVisible(saving);
  _markBox->setVisible(!saving);
  static_cast<TaskMark*>(_markBox)->done = task.isDone();
  _markBox->update();
  // A done task fades to 0.6, but not while it is being saved, so the spinner keeps its full
  // strength.
  const bool dim = task.isDone() && !saving;
  if (dim != _dimmed) {
    _dimmed = dim;
    if (dim) {
      auto* effect = new QGraphicsOpacityEffect(this);
      effect->setOpacity(0.6);
      // The widget owns its effect: setting another one, or null as below, deletes the former.
      // Comparing with _dimmed avoids making a new effect on each refresh.
      setGraphicsEffect(effect);
    } else {
      setGraphicsEffect(nullptr);
    }
  }
  update();
}

void ChecklistTaskRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(theme::isDarkMode() ? theme::darkSurface : theme::white);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void ChecklistTaskRow::mousePressEvent(QMouseEvent* event) {
  _pressed = event->button() == Qt::LeftButton;
  event->accept();
}

void ChecklistTaskRow::mouseReleaseEvent(QMouseEvent* event) {
  const bool tapped = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  _pressed = false;
  event->accept();
  if (tapped && tapEnabled() && onTap) onTap();
}

void ChecklistTaskRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Refreshes only when the width crosses 440: at 439 the thumbnail is 36, at 440 it is 52.
  // refresh stores the new side, so the layout pass it causes does not lead back here again.
  if ((width() >= 440 ? 52 : 36) != _thumbSide) refresh();
}

// ---- The photo dialog ----

namespace {

// The dialog's card paints its own background and the picture; the layout holds only the buttons
// and is kept below the picture by its top margin.
class PhotoDialogCard final : public QWidget {
 public:
  explicit PhotoDialogCard(QString link) : _link(std::move(link)) {
    setObjectName(QStringLiteral("checklistPhotoDialog"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&ChecklistPhotos::large(), &CoverImageLoader::imageReady, this, [this](const QString& url) {
      if (url == _link) update();
    });
  }
  QRect pictureRect() const { return QRect(20, 20, width() - 40, width() - 40); }
  // The barrier fits the card into the window: the picture is a square of its width.
  QSize sizeHint() const override { return QSize(460, heightForWidth(460)); }
  bool hasHeightForWidth() const override { return true; }
  // The width less 40 for the picture, plus 20 above it and 96 below for the gap and the buttons:
  // a card of 460 is 536 high.
  int heightForWidth(int w) const override { return w + 76; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    // The picture ends at width - 20, and the buttons may start 8 below that: at 460 the margin is
    // 448. It has to follow each resize, because the picture grows with the width.
    if (layout()) layout()->setContentsMargins(20, width() - 20 + 8, 20, 12);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::isDarkMode() ? theme::darkSurface : theme::white);
    p.drawRoundedRect(QRectF(rect()), 16, 16);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(pictureRect()), 12, 12);
    p.setClipPath(clip);
    // Null while there is no picture to show; the camera glyph stands in until imageReady triggers
    // another paint.
    const QImage picture = ChecklistPhotos::large().imageFor(_link);
    if (picture.isNull()) {
      p.fillRect(pictureRect(), checklist_theme::photoWell);
      const QRect r = pictureRect();
      paintCamera(p, QRectF(r.center().x() - 40, r.center().y() - 40, 80, 80), theme::tabLabelGrey);
    } else {
      p.drawImage(QRectF(pictureRect()), picture);
    }
  }

 private:
  QString _link;
};

QPushButton* dialogAction(const QString& text, const char* name, const QColor& colour) {
  auto* b = new QPushButton(text);
  b->setObjectName(QString::fromLatin1(name));
  b->setCursor(Qt::PointingHandCursor);
  b->setFlat(true);
  b->setMinimumHeight(44);
  b->setFont(theme::font(15, QFont::Bold));
  b->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:transparent;border:none;padding:0 14px;}").arg(colour.name()));
  return b;
}

}  // namespace

// Shows the photo and waits for the answer: 0 to take a new one, 1 to close, -1 if there is no
// navigator or the dialog went away without a choice. The link is taken by value.
QCoro::Task<int> showChecklistPhotoDialog(QWidget* context, QString imageLink) {
  QPointer<Navigator> nav = context ? Navigator::of(context) : nullptr;
  if (!nav) nav = Navigator::root();
  if (!nav) co_return -1;
  const auto& t = l10n::l10n(context);
  auto* card = new PhotoDialogCard(imageLink);
  auto* column = new QVBoxLayout(card);
  // The top margin for the preferred width of 460; resizeEvent corrects it for any other.
  column->setContentsMargins(20, 448, 20, 12);
  column->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  QPushButton* take = dialogAction(t.terminal7627cac1b1(), "checklistPhotoRetake", theme::green);  // "Сделать фото"
  QPushButton* close = dialogAction(t.closeAction(), "checklistPhotoClose", theme::secondaryText);  // "Закрыть"
  buttons->addWidget(close);
  buttons->addWidget(take);
  column->addLayout(buttons);
  // Pushed before the buttons are connected, since their handlers need the route to close it with
  // a result.
  Route* route = nav->push(card, {.name = QStringLiteral("checklistPhotoDialog"), .kind = RouteKind::Dialog});
  QPointer<Navigator> navigator = nav;
  // The navigator is held weakly and checked, as it may be gone by the time of the click; with the
  // card as context, the connection ends when the card does.
  QObject::connect(take, &QPushButton::clicked, card, [navigator, route] {
    if (navigator) navigator->popRoute(route, 0);
  });
  QObject::connect(close, &QPushButton::clicked, card, [navigator, route] {
    if (navigator) navigator->popRoute(route, 1);
  });
  const QVariant chosen = co_await route->result();
  co_return chosen.isValid() ? chosen.toInt() : -1;
}

}  // namespace zelmora::ui
