/*
 * Builds the shared pieces of the sticker forms: line icons painted in code, text fields with such
 * an icon in front, labels for required fields, and a catalog that passes lookups on to the
 * application state. The field builder calls the icon label builder, which in turn paints the
 * pixmap. Widgets are created without a parent, so the caller has to place them in a layout or
 * otherwise take ownership. The catalog holds a reference to the state and must not outlive it.
 */
#include "screens/labels/sticker_form.h"

#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "records/measurement_item.h"
#include "records/preparation.h"
#include "records/product.h"
#include "records/ingredient.h"
#include "state/app_state_model.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace zelmora::ui {

// Shapes are given as fractions of `size`, so one drawing scales to any size; `color` is used for
// strokes and nothing is filled.
QPixmap stickerIconPixmap(StickerIcon icon, int size, const QColor& color) {
  QPixmap pixmap(size, size);
  pixmap.fill(theme::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  // Stroke width follows the size but never drops below 1.5: size 22 gives about 1.83, while size
  // 12 would give 1.0 and is raised to 1.5.
  QPen pen(color, std::max(1.5, s / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (icon) {
    case StickerIcon::Bag: {
      p.drawRoundedRect(QRectF(s * 0.18, s * 0.34, s * 0.64, s * 0.56), s * 0.08, s * 0.08);
      // drawArc counts in sixteenths of a degree, so 0 to 180 * 16 is the upper half of the
      // ellipse, here the handle.
      p.drawArc(QRectF(s * 0.34, s * 0.1, s * 0.32, s * 0.4), 0, 180 * 16);
      break;
    }
    case StickerIcon::Photo: {
      p.drawRoundedRect(QRectF(s * 0.1, s * 0.2, s * 0.8, s * 0.6), s * 0.08, s * 0.08);
      QPainterPath hills;
      hills.moveTo(s * 0.16, s * 0.72);
      hills.lineTo(s * 0.4, s * 0.46);
      hills.lineTo(s * 0.56, s * 0.62);
      hills.lineTo(s * 0.66, s * 0.52);
      hills.lineTo(s * 0.84, s * 0.72);
      p.drawPath(hills);
      p.drawEllipse(QPointF(s * 0.68, s * 0.36), s * 0.06, s * 0.06);
      break;
    }
    case StickerIcon::PlaceMark: {
      QPainterPath pin;
      pin.moveTo(s * 0.5, s * 0.92);
      pin.cubicTo(s * 0.2, s * 0.6, s * 0.18, s * 0.42, s * 0.2, s * 0.36);
      // arcTo takes whole degrees, unlike drawArc. It starts at the left end of the circle, (0.2,
      // 0.36), just where the curve before it ended, and the negative sweep runs clockwise over
      // the top to the right end.
      pin.arcTo(QRectF(s * 0.2, s * 0.06, s * 0.6, s * 0.6), 180, -180);
      pin.cubicTo(s * 0.82, s * 0.42, s * 0.8, s * 0.6, s * 0.5, s * 0.92);
      p.drawPath(pin);
      p.drawEllipse(QPointF(s * 0.5, s * 0.36), s * 0.1, s * 0.1);
      break;
    }
    case StickerIcon::Resize: {
      p.drawLine(QPointF(s * 0.2, s * 0.8), QPointF(s * 0.8, s * 0.2));
      p.drawPolyline(QPolygonF({QPointF(s * 0.5, s * 0.2), QPointF(s * 0.8, s * 0.2), QPointF(s * 0.8, s * 0.5)}));
      p.drawPolyline(QPolygonF({QPointF(s * 0.2, s * 0.5), QPointF(s * 0.2, s * 0.8), QPointF(s * 0.5, s * 0.8)}));
      break;
    }
    case StickerIcon::Dish: {
      p.drawArc(QRectF(s * 0.14, s * 0.2, s * 0.72, s * 0.72), 0, 180 * 16);
      p.drawLine(QPointF(s * 0.08, s * 0.56), QPointF(s * 0.92, s * 0.56));
      p.drawLine(QPointF(s * 0.5, s * 0.12), QPointF(s * 0.5, s * 0.2));
      p.drawLine(QPointF(s * 0.2, s * 0.72), QPointF(s * 0.8, s * 0.72));
      break;
    }
  }
  return pixmap;
}

QLabel* stickerIconLabel(StickerIcon icon, int size) {
  auto* label = new QLabel;
  label->setPixmap(stickerIconPixmap(icon, size, theme::grey));
  // The 4 extra pixels leave a margin of 2 on each side of the centred icon: the default 22 gives
  // a 26 by 26 label.
  label->setFixedSize(size + 4, size + 4);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

keyboard::VirtualKeyboardTextField* stickerFormField(keyboard::KeyboardTextController* controller, StickerIcon icon,
                                                     const QString& placeholder, const char* name,
                                                     std::optional<QString> numberFilter) {
  keyboard::VirtualKeyboardTextFieldOptions o;
  o.controller = controller;
  o.placeholder = placeholder;
  o.prefix = stickerIconLabel(icon);
  // A filter switches the field to number entry; without one, both options keep their defaults.
  if (numberFilter) {
    o.numberInputRegex = std::move(numberFilter);
    o.readOnly = true;  // no clear button
  }
  // Nothing has to react to typing, because the text stays in the controller and can be read from
  // there when needed.
  o.onChanged = [](const QString&, const keyboard::TextValue&) {};
  // The callback holds the bare controller pointer, so the controller must live at least as long
  // as the field.
  o.onClear = [controller] { controller->clear(); };
  auto* widget = new keyboard::VirtualKeyboardTextField(std::move(o));
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

std::shared_ptr<sales::Preparation> StateStickerCatalog::getPreparationById(const QString& id) const {
  return _state.getPreparationById(id);
}
std::shared_ptr<sales::Product> StateStickerCatalog::getProductByRealId(const QString& realId) const {
  return _state.getProductByRealId(realId);
}
std::shared_ptr<catalog::Ingredient> StateStickerCatalog::getIngredientById(const QString& id) const {
  return _state.getIngredientById(id);
}
std::shared_ptr<sales::MeasurementItem> StateStickerCatalog::getMeasurementItemById(const QString& id) const {
  return _state.getMeasurementItemById(id);
}

QLabel* requiredFieldLabel(const QString& text) {
  auto* label = new QLabel;
  label->setTextFormat(Qt::RichText);
  label->setFont(theme::font(15, QFont::Medium));
  // The text is escaped because the label renders rich text; a "<" in it would otherwise be read
  // as markup. arg() applies to the span alone, so a "%1" inside the text is left as it is.
  label->setText(text.toHtmlEscaped() + QStringLiteral("<span style=\"color: %1;\"> *</span>").arg(theme::red.name()));
  return label;
}

QString stickerPrintButtonStyle() {
  return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px; }")
      .arg(theme::green.name(), theme::white.name());
}

}  // namespace zelmora::ui
