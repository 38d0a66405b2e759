#pragma once
// The read-only inner input of a keyboard field: shows the controller's text
// with its cursor and selection. It never edits the text and never takes the
// system's typing: physical keys (a barcode scanner's burst) pass on to the
// window untouched.

#include "components/theme.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace zelmora::keyboard {

class KeyboardTextController;

class KeyboardTextView final : public QWidget {
  Q_OBJECT
 public:
  explicit KeyboardTextView(KeyboardTextController* controller, QWidget* parent = nullptr);

  void setPlaceholder(const QString& text, const QColor& color);
  void setTextColor(const QColor& color);
  void setFontSize(double size, int weight);
  void setInnerPadding(const QMargins& padding);
  void setLines(int minLines, int maxLines);
  void setTextAlignment(Qt::Alignment alignment);
  // The cursor shows while the field is focused or its keyboard is open.
  void setCursorShown(bool shown);
  // Shows a bullet for every character (passwords); positions stay the same.
  void setObscured(bool obscured);

  // The width that shows `text` whole on one line with the cursor after it.
  int widthToHold(const QString& text) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 Q_SIGNALS:
  // A press and release without a drag.
  void tapped();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  int positionAt(const QPointF& p) const;
  bool multiLine() const { return _maxLines > 1; }
  int linesFor(int width) const;
  void followLines();
  int lineHeight() const;

  QPointer<KeyboardTextController> _controller;
  QString _placeholder;
  QColor _placeholderColor = ui::theme::grey;
  QColor _textColor = ui::theme::black;
  QMargins _padding{10, 8, 10, 8};
  int _minLines = 1;
  int _maxLines = 1;
  int _shownLines = -1;  // the lines the text takes now, within the least and the most
  Qt::Alignment _alignment = Qt::AlignLeft;
  bool _cursorShown = false;
  bool _obscured = false;
  mutable double _scrollX = 0;
  mutable double _scrollY = 0;
  QPointF _pressPos;
  bool _pressed = false;
  bool _dragged = false;
  int _anchor = 0;
};

}  // namespace zelmora::keyboard
