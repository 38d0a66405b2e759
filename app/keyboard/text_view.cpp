/*
 * Lays out the controller's text with QTextLayout, paints it with selection and cursor, and turns
 * mouse positions into text positions. Painting and hit testing each build a fresh layout through
 * shownText() and layoutText(), so both must keep to the same font, width and alignment rules, or
 * a tap lands beside the character seen. paintEvent() also settles the scroll offsets, which
 * positionAt() then reads. A change in the controller comes back through changed(), which adapts
 * the line count and repaints.
 */
#include "keyboard/text_view.h"

#include "keyboard/keyboard_style.h"
#include "keyboard/text_controller.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace zelmora::keyboard {

namespace {
// Stacks the lines from y 0 downwards. An unwrapped line gets a huge width, so callers can read
// its real length from naturalTextWidth() and do the alignment and scrolling themselves.
std::unique_ptr<QTextLayout> layoutText(const QString& text, const QFont& font, double width, bool wrap) {
  auto layout = std::make_unique<QTextLayout>(text, font);
  QTextOption option;
  option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  layout->setTextOption(option);
  layout->setCacheEnabled(true);
  layout->beginLayout();
  double y = 0;
  for (;;) {
    QTextLine line = layout->createLine();
    if (!line.isValid()) break;
    line.setLineWidth(wrap ? std::max(1.0, width) : 1e7);
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout->endLayout();
  return layout;
}

// Line breaks are shown as such only in a multi-line input.
QString shownText(const QString& text, bool multiLine, bool obscured = false) {
  // Each replacement swaps one UTF-16 unit for one, so a position in the shown text is also a
  // position in the controller's text. QTextLayout breaks at a line separator, not at "\n".
  if (obscured) return QString(text.size(), QChar(0x2022));
  if (multiLine) return QString(text).replace(u'\n', QChar::LineSeparator);
  return text;
}
}  // namespace

KeyboardTextView::KeyboardTextView(KeyboardTextController* controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
  setObjectName(QStringLiteral("keyboardTextView"));
  setFocusPolicy(Qt::ClickFocus);
  // The operating system's keyboard never types here.
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setCursor(Qt::IBeamCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QFont f = font();
  f.setPixelSize(17);
  setFont(f);
  if (_controller) {
    // followLines() does nothing while the line count stays the same, so the repaint is asked for
    // separately.
    connect(_controller, &KeyboardTextController::changed, this, [this] {
      followLines();
      update();
    });
  }
}

void KeyboardTextView::setPlaceholder(const QString& text, const QColor& color) {
  _placeholder = text;
  _placeholderColor = color;
  update();
}

void KeyboardTextView::setTextColor(const QColor& color) {
  _textColor = color;
  update();
}

void KeyboardTextView::setFontSize(double size, int weight) {
  QFont f = font();
  // A pixel size must be a positive whole number: 16.5 becomes 17 and 0 becomes 1.
  f.setPixelSize(std::max(1, int(std::lround(size))));
  f.setWeight(QFont::Weight(weight));
  setFont(f);
  updateGeometry();
}

void KeyboardTextView::setInnerPadding(const QMargins& padding) {
  _padding = padding;
  updateGeometry();
}

void KeyboardTextView::setLines(int minLines, int maxLines) {
  _minLines = std::max(1, minLines);
  _maxLines = std::max(_minLines, maxLines);
  // No line count is ever -1, so followLines() gets past its comparison and asks for a new
  // geometry even when the count stays the same.
  _shownLines = -1;
  followLines();
}

// A multi-line input grows with its text from its least to its most lines.
int KeyboardTextView::linesFor(int width) const {
  if (!multiLine() || _minLines == _maxLines || !_controller) return _minLines;
  const double textWidth = width - _padding.left() - _padding.right();
  // Without room for text, the wrapping would break after about every character and report far too
  // many lines.
  if (textWidth <= 1) return _minLines;
  auto layout = layoutText(shownText(_controller->text(), true, _obscured), font(), textWidth, true);
  return std::clamp(layout->lineCount(), _minLines, _maxLines);
}

void KeyboardTextView::followLines() {
  const int lines = linesFor(width());
  // The count depends on the width alone, so the resize that follows a new height ends here
  // instead of asking for geometry again.
  if (lines == _shownLines) return;
  _shownLines = lines;
  updateGeometry();
}

void KeyboardTextView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  followLines();
}

void KeyboardTextView::setTextAlignment(Qt::Alignment alignment) {
  _alignment = alignment;
  update();
}

void KeyboardTextView::setCursorShown(bool shown) {
  if (_cursorShown == shown) return;
  _cursorShown = shown;
  update();
}

void KeyboardTextView::setObscured(bool obscured) {
  if (_obscured == obscured) return;
  _obscured = obscured;
  update();
}

int KeyboardTextView::lineHeight() const { return QFontMetrics(font()).height(); }

int KeyboardTextView::widthToHold(const QString& text) const {
  auto layout = layoutText(shownText(text, false, _obscured), font(), 1e6, false);
  const double textWidth = layout->lineCount() > 0 ? layout->lineAt(0).naturalTextWidth() : 0;
  // The text fits while it is narrower than the area, and the cursor takes 2 px past its end.
  return int(std::ceil(textWidth)) + 3 + _padding.left() + _padding.right();
}

QSize KeyboardTextView::sizeHint() const {
  // _shownLines is -1 until the first count, and the least number of lines stands in for it. Three
  // lines of 20 px with the default padding of 8 above and below give 76.
  return {80, lineHeight() * std::max(_shownLines, _minLines) + _padding.top() + _padding.bottom()};
}

void KeyboardTextView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rect()).marginsRemoved(QMarginsF(_padding));
  // The cursor is 2 px wide and centred on its position, so at either edge it reaches past the
  // text area; the wider clip keeps it whole.
  p.setClipRect(area.adjusted(-2, 0, 2, 0));
  const TextValue value = _controller ? _controller->value() : TextValue{};

  if (value.text.isEmpty() && !_placeholder.isEmpty()) {
    p.setPen(_placeholderColor);
    p.setFont(font());
    p.drawText(area, int(_alignment | (multiLine() ? Qt::AlignTop : Qt::AlignVCenter)), _placeholder);
  }

  auto layout = layoutText(shownText(value.text, multiLine(), _obscured), font(), area.width(), multiLine());
  const double textWidth = layout->lineCount() > 0 ? layout->lineAt(0).naturalTextWidth() : 0;
  const int length = int(value.text.size());
  // The cursor sits at the moving end of the selection, so it follows the pointer in a backward
  // drag too. Without a selection it stands at the end of the text.
  int cursor = value.selectionExtent < 0 ? length : std::clamp(value.selectionExtent, 0, length);

  QPointF origin;
  if (multiLine()) {
    // No empty room below the text (the field may have grown), and the
    // cursor's line inside the visible lines.
    const int count = layout->lineCount();
    const double textHeight = count > 0 ? layout->lineAt(count - 1).y() + layout->lineAt(count - 1).height() : 0;
    // With 60 px of text in a 40 px area the offset stays within 0 and 20. A cursor in a last line
    // at y 40, 20 px high, then moves it to 20.
    _scrollY = std::clamp(_scrollY, 0.0, std::max(0.0, textHeight - area.height()));
    const QTextLine line = layout->lineForTextPosition(cursor);
    if (line.isValid()) {
      const double lineTop = line.y();
      if (lineTop - _scrollY < 0) _scrollY = lineTop;
      if (lineTop + line.height() - _scrollY > area.height()) _scrollY = lineTop + line.height() - area.height();
    }
    origin = QPointF(area.left(), area.top() - _scrollY);
  } else {
    double x = area.left();
    // positionAt() repeats this choice between aligning and scrolling; change both together.
    if (textWidth < area.width()) {
      _scrollX = 0;
      if (_alignment & Qt::AlignHCenter) x += (area.width() - textWidth) / 2;
      if (_alignment & Qt::AlignRight) x += area.width() - textWidth;
    } else if (layout->lineCount() > 0) {
      // Keep the cursor in view.
      const double cx = layout->lineAt(0).cursorToX(cursor);
      // In a 100 px area with 150 px of text and the cursor at its end, the offset becomes 52,
      // which puts the cursor at 98 and leaves 2 px for drawing it.
      if (cx - _scrollX > area.width() - 2) _scrollX = cx - area.width() + 2;
      if (cx - _scrollX < 0) _scrollX = cx;
      _scrollX = std::clamp(_scrollX, 0.0, std::max(0.0, textWidth - area.width() + 2));
      x -= _scrollX;
    }
    const double h = layout->lineCount() > 0 ? layout->lineAt(0).height() : lineHeight();
    origin = QPointF(x, area.top() + (area.height() - h) / 2);
  }

  QList<QTextLayout::FormatRange> selections;
  const int selStart = std::clamp(value.selectionStart(), 0, length);
  const int selEnd = std::clamp(value.selectionEnd(), 0, length);
  // The clamping above turns a missing selection's -1 into 0, so the raw start is tested here.
  if (value.selectionStart() >= 0 && selEnd > selStart) {
    QTextLayout::FormatRange range;
    range.start = selStart;
    range.length = selEnd - selStart;
    QColor highlight = ui::theme::green;
    highlight.setAlpha(90);
    range.format.setBackground(highlight);
    range.format.setForeground(_textColor);
    selections.append(range);
  }
  p.setPen(_textColor);
  layout->draw(&p, origin, selections);
  if (_cursorShown) {
    const QTextLine line = layout->lineForTextPosition(cursor);
    const double x = line.isValid() ? line.cursorToX(cursor) : 0;
    const double top = line.isValid() ? line.y() : 0;
    const double h = line.isValid() ? line.height() : lineHeight();
    p.fillRect(QRectF(origin.x() + x - 1, origin.y() + top, 2, h), ui::theme::green);
  }
}

// Uses the offsets left by the last paint, so a press is matched against what is on the screen.
int KeyboardTextView::positionAt(const QPointF& pos) const {
  if (!_controller) return 0;
  const QRectF area = QRectF(rect()).marginsRemoved(QMarginsF(_padding));
  auto layout = layoutText(shownText(_controller->text(), multiLine(), _obscured), font(), area.width(), multiLine());
  if (layout->lineCount() == 0) return 0;
  if (!multiLine()) {
    const double textWidth = layout->lineAt(0).naturalTextWidth();
    double x = area.left();
    if (textWidth < area.width()) {
      if (_alignment & Qt::AlignHCenter) x += (area.width() - textWidth) / 2;
      if (_alignment & Qt::AlignRight) x += area.width() - textWidth;
    } else {
      x -= _scrollX;
    }
    return layout->lineAt(0).xToCursor(pos.x() - x);
  }
  const double y = pos.y() - area.top() + _scrollY;
  // The last line also takes presses below the text, and the first one those above it.
  for (int i = 0; i < layout->lineCount(); ++i) {
    const QTextLine line = layout->lineAt(i);
    if (y < line.y() + line.height() || i == layout->lineCount() - 1) return line.xToCursor(pos.x() - area.left());
  }
  return 0;
}

void KeyboardTextView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  _pressed = true;
  _dragged = false;
  _pressPos = e->position();
  // A press only remembers its position. The selection changes once the press proves to be a drag
  // or, on release, a tap.
  _anchor = positionAt(e->position());
  e->accept();
}

void KeyboardTextView::mouseMoveEvent(QMouseEvent* e) {
  if (!_pressed || !_controller) return;
  // Moves under 4 px still count as a tap. Once a drag has begun the distance no longer matters,
  // so the selection can shrink back to nothing.
  if (!_dragged && QLineF(_pressPos, e->position()).length() < 4) return;
  _dragged = true;
  // Selecting by dragging; the text itself stays as it is.
  _controller->setSelection(_anchor, positionAt(e->position()));
}

void KeyboardTextView::mouseReleaseEvent(QMouseEvent* e) {
  if (!_pressed) return QWidget::mouseReleaseEvent(e);
  _pressed = false;
  e->accept();
  if (_dragged) return;
  // The cursor is placed before tapped() goes out, so whoever opens the keyboard finds it at the
  // tapped position.
  if (_controller && isEnabled()) _controller->setSelection(_anchor, _anchor);
  Q_EMIT tapped();
}

// Physical keys are not ours: they go on to the window (scanner capture).
void KeyboardTextView::keyPressEvent(QKeyEvent* e) { e->ignore(); }
void KeyboardTextView::keyReleaseEvent(QKeyEvent* e) { e->ignore(); }

void KeyboardTextView::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  update();
}

void KeyboardTextView::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  update();
}

}  // namespace zelmora::keyboard
