/*
 * Shows one write-off in a full-height sheet, with its photo beside the text on a tablet and above
 * it on a phone. The constructor only marks the page for rebuilding, so build() runs once the
 * window's size can be known. build() makes the labels and the photo anew, and runs again when the
 * window crosses the tablet limit; other phone resizes only resize the photo. The photo widget
 * draws from a shared loader and repaints itself while the picture fades in over a placeholder.
 */
#include "screens/writeoffs/writeoff_comment_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/bottom_sheet.h"
#include "components/device_mode.h"
#include "components/kitchen_item/kitchen_card_paint.h"
#include "components/theme.h"
#include "l10n/default_names.h"
#include "l10n/localization.h"
#include "records/measurement_item.h"
#include "records/writeoff_category.h"
#include "screens/writeoffs/writeoff_photos.h"
#include "screens/writeoffs/writeoffs_texts.h"
#include "state/app_state_model.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmora::ui {

namespace {

// Side of the square photo on a tablet, and the limit on its height on a phone.
constexpr int writeoffPhotoMaxSide = 400;

// The colour is read from the theme when the label is made. The label has no parent until build()
// puts it in a layout.
QLabel* writeoffSheetLabel(const char* name, const QString& text, int size, QFont::Weight weight, bool muted = false) {
  auto* label = new QLabel(text);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  label->setFont(theme::font(size, weight));
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  const QString color = muted ? (theme::isDarkMode() ? theme::tabLabelGreyDark.name() : theme::secondaryText.name())
                              : (theme::isDarkMode() ? theme::white.name() : theme::ink.name());
  label->setStyleSheet(QStringLiteral("color:%1;").arg(color));
  return label;
}

// The shorter side decides, so turning the device does not change the layout: 600 by 800 and 800
// by 600 are both tablets, while 1000 by 500 is not.
bool writeoffSheetOnTablet(const QWidget& w) {
  const QWidget* window = w.window();
  return std::min(window->width(), window->height()) >= 600;
}

}  // namespace

// ---- WriteoffSheetPhoto ----------------------------------------------------------------------

WriteoffSheetPhoto::WriteoffSheetPhoto(QString url, QWidget* parent) : QWidget(parent), _url(std::move(url)) {
  setObjectName(QStringLiteral("writeoffSheetPhoto"));
  // Without a link nothing is connected and the placeholder stays.
  if (!_url.isEmpty()) {
    connect(&WriteoffPhotos::sheet(), &CoverImageLoader::imageReady, this, [this](const QString& url) {
      // The loader is shared and reports other pictures too, so only this one's address causes a
      // repaint.
      if (url == _url) update();
    });
  }
}

bool WriteoffSheetPhoto::showsPicture() const {
  // An arrival time of 0 means the picture has not come yet.
  return !_url.isEmpty() && WriteoffPhotos::sheet().arrivedMs(_url) > 0;
}

void WriteoffSheetPhoto::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box(rect());
  QPainterPath clip;
  clip.addRoundedRect(box, _square ? 0 : 12, _square ? 0 : 12);
  p.setClipPath(clip);
  const bool dark = theme::isDarkMode();
  QImage image;
  qint64 since = 0;
  if (!_url.isEmpty()) {
    WriteoffPhotos& photos = WriteoffPhotos::sheet();
    image = photos.imageFor(_url);
    if (!image.isNull()) since = appClock().monotonicMs() - photos.arrivedMs(_url);
  }
  // Both fades count from the picture's arrival: the placeholder goes from 1 to 0 over fadeOutMs
  // while the picture goes from 0 to 1 over fadeInMs. Halfway through fadeOutMs the placeholder is
  // at 0.5. With no picture it stays at 1.
  const double placeholder =
      image.isNull() ? 1.0 : 1.0 - std::clamp(double(since) / double(WriteoffPhotos::fadeOutMs), 0.0, 1.0);
  if (placeholder > 0) {
    p.setOpacity(placeholder);
    const double side = std::min(box.width(), box.height());
    // The background fills the whole box, while the bowl is kept to a centred square so that a
    // wide box does not stretch it.
    p.fillRect(box, dark ? theme::pictureWellDark : theme::pictureWell);
    kitchen_card::paintPlaceholderBowl(
        p, QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side), dark);
  }
  if (!image.isNull()) {
    p.setOpacity(std::clamp(double(since) / double(WriteoffPhotos::fadeInMs), 0.0, 1.0));
    // Cropped to fill the box.
    const double scale = std::max(box.width() / image.width(), box.height() / image.height());
    // For a box of 400 by 400 and a picture of 800 by 600 the scale is max(0.5, 0.667), so about
    // 533 by 400 is drawn and the clip cuts about 67 pixels off the left and right.
    const QSizeF shown(image.width() * scale, image.height() * scale);
    p.drawImage(QRectF(box.center() - QPointF(shown.width() / 2, shown.height() / 2), shown), image);
    // Each paint asks for the next one about 16 ms later until fadeOutMs has passed. The fade-in
    // has to end within that time too, as no further frames are requested here.
    if (since < WriteoffPhotos::fadeOutMs) QTimer::singleShot(16, this, [this] { update(); });
  }
}

// ---- WriteoffCommentPage ---------------------------------------------------------------------

WriteoffCommentPage::WriteoffCommentPage(AppStateModel& model, std::shared_ptr<stock::Writeoff> writeoff,
                                         QWidget* parent)
    : PageScreen(parent), _model(model), _writeoff(std::move(writeoff)) {
  setObjectName(QStringLiteral("WriteoffCommentPage"));
  QPushButton* close = appBarBackButton(this);
  close->setObjectName(QStringLiteral("writeoffSheetClose"));
  appBar()->setLeading(close);
  appBar()->setTitle(l10n::l10n(this).terminala519b78005());  // "СПИСАНИЕ"
  markNeedsRebuild();  // laid out for the window it is shown in
}

Route* WriteoffCommentPage::open(Navigator* navigator, AppStateModel& model, std::shared_ptr<stock::Writeoff> writeoff) {
  // No sheet opens without a write-off, so build() can dereference it untested when the page comes
  // from here.
  if (!writeoff) return nullptr;
  auto* page = new WriteoffCommentPage(model, std::move(writeoff));
  return showModalBottomSheet(navigator, page, {.fullHeight = true, .dismissible = false});
}

QStringList WriteoffCommentPage::itemTexts() const {
  QStringList out;
  for (const QLabel* label : _items) out << label->text();
  return out;
}

void WriteoffCommentPage::rebuild() {
  appBar()->setTitle(l10n::l10n(this).terminala519b78005());  // "СПИСАНИЕ"
  // Skips the build when the layout still fits the window, so a state notice does not recreate the
  // labels.
  if (!_built || _tablet != writeoffSheetOnTablet(*this)) build();
}

void WriteoffCommentPage::resizeEvent(QResizeEvent* event) {
  PageScreen::resizeEvent(event);
  // Only marks the page; the new layout is made in rebuild(), not inside the resize event.
  if (!_built || _tablet != writeoffSheetOnTablet(*this)) markNeedsRebuild();
  if (_photo && !_tablet) {
    // The 32 is the list's left and right margins of 16. At width 375 the photo is 343 by 343; at
    // width 500 it is 468 wide and its height stops at 400. build() uses the same sizes, so change
    // both together.
    const int side = std::min(writeoffPhotoMaxSide, std::max(100, width() - 32));
    _photo->setFixedSize(std::max(100, width() - 32), side);
  }
}

void WriteoffCommentPage::build() {
  _built = true;
  _tablet = writeoffSheetOnTablet(*this);
  const auto& t = l10n::l10n(this);
  const stock::Writeoff& w = *_writeoff;
  // An unknown category leaves this null and the sheet has no reason line.
  _reason = nullptr;
  if (const auto category = _model.getWriteoffCategoryById(w.category)) {
    _reason = writeoffSheetLabel("writeoffReason",
                         t.terminal1482dc79a8(l10n::localizeDefaultName(this, category->name, u"writeoffCategory")),  // "Причина: {0}"
                         22, QFont::Bold);  // "Причина: {0}"
  }
  _items.clear();
  if (w.items.is_array()) {
    for (const Json& item : w.items) {
      QString unit;
      const QString unitId = writeoffs::itemText(item, "measurementItemId");
      // The model's name for the unit comes first; the name stored with the item serves when the
      // id is empty or unknown.
      if (const auto found = unitId.isEmpty() ? nullptr : _model.getMeasurementItemById(unitId)) unit = found->name;
      else unit = writeoffs::itemText(item, "measurementItemName");
      // The item is const, so the key must be known to exist before operator[]; otherwise a null
      // pointer goes to the number formatter.
      const Json* amount = item.is_object() && item.contains("amount") ? &item["amount"] : nullptr;
      // An item "Milk" with amount text "2" and the unit name "l" reads "Milk - 2 l."
      const QString text = writeoffs::itemText(item, "itemName") + QStringLiteral(" - ") +
                           writeoffs::receivedNumberText(amount) + u' ' +
                           l10n::localizeDefaultName(this, unit, u"measurementItem") + u'.';
      _items.push_back(writeoffSheetLabel("writeoffSheetItem", text, 18, QFont::DemiBold));
    }
  }
  _comment = writeoffSheetLabel("writeoffComment", w.comments.value_or(QString()), 16, QFont::Normal);
  // The staff name and the date are made together or not at all, so the layout below tests only
  // _staff before adding both. A write-off without a creation time shows neither.
  _staff = nullptr;
  _date = nullptr;
  if (w.createdDateTime) {
    _staff = writeoffSheetLabel("writeoffStaff", w.staffName.value_or(QString()), 16, QFont::Normal);
    _date = writeoffSheetLabel("writeoffDate",
                       writeoffs::writeoffDateText(*w.createdDateTime, t.localeName(), u"dd MMMM, HH:mm"), 14,
                       QFont::Normal, true);
  }
  // A link that is present but empty still makes the widget, which then shows the placeholder.
  _photo = w.imageLink ? new WriteoffSheetPhoto(*w.imageLink) : nullptr;

  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("writeoffSheetScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The viewport and the content leave their background unpainted so that the sheet's own shows
  // through.
  scroll->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  if (_reason) column->addWidget(_reason);
  for (QLabel* item : _items) column->addWidget(item);
  column->addWidget(_comment);
  if (_staff) {
    column->addSpacing(6);
    column->addWidget(_staff);
    column->addWidget(_date);
  }
  // Takes up the spare height, so the texts stay together at the top.
  column->addStretch(1);
  if (_tablet) {
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(24);
    if (_photo) {
      _photo->setSquareCorners(false);
      _photo->setFixedSize(writeoffPhotoMaxSide, writeoffPhotoMaxSide);
      row->addWidget(_photo, 0, Qt::AlignTop);
    }
    row->addLayout(column, 1);
  } else {
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(16, 16, 16, 24);
    list->setSpacing(14);
    if (_photo) {
      _photo->setSquareCorners(true);
      // The lower limit of 100 keeps the photo usable if the page is built before it has its real
      // width; resizeEvent() corrects the size afterwards.
      const int side = std::max(100, width() - 32);
      _photo->setFixedSize(side, std::min(writeoffPhotoMaxSide, side));
      list->addWidget(_photo, 0, Qt::AlignHCenter);
    }
    list->addLayout(column);
  }
  // QScrollArea needs the content's layout to be in place before setWidget(), so this comes after
  // the layout is filled.
  scroll->setWidget(content);
  setBody(scroll);
}

}  // namespace zelmora::ui
