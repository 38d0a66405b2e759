/*
 * Paints a filled rectangle behind a word-wrapped label. The text is translated once, at
 * construction, while the colour is read at each paint, so setColor only has to request a repaint.
 */
#include "components/warning_strip.h"

#include "components/theme.h"
#include "l10n/terminal_messages.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace zelmora::ui {

WarningStrip::WarningStrip(const QString& text, QWidget* parent) : QWidget(parent), _color(theme::orange) {
  setObjectName(QStringLiteral("warningStrip"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(30, 12, 30, 12);
  _label = new QLabel(l10n::localizeTerminalMessage(this, text));
  _label->setObjectName(QStringLiteral("warningStripText"));
  _label->setAlignment(Qt::AlignCenter);
  _label->setWordWrap(true);
  _label->setFont(theme::font(14));
  _label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::white.name()));
  column->addWidget(_label);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WarningStrip::setColor(const QColor& color) {
  _color = color;
  update();
}

void WarningStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Child widgets paint after their parent, so the label lands on top of this fill.
  p.fillRect(rect(), _color);
}

}  // namespace zelmora::ui
