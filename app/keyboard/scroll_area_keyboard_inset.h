#pragma once
// Keeps the fields of one scroll area clear of the keyboard panels that cover
// it. While a panel is open the area's content gets bottom padding as tall as
// the part of the area the panel covers (and the gap kept above the panel), so
// every field can scroll above it,
// and the area scrolls the panel's field to sit above the panel's top edge.
// When the last panel closes the padding goes and the area scrolls back.

#include <QHash>
#include <QMargins>
#include <QObject>
#include <QPointer>

class QScrollArea;
class QWidget;

namespace zelmora::keyboard {

class ScrollAreaKeyboardInset final : public QObject {
  Q_OBJECT

 public:
  // The nearest scroll area that holds `field`, or none.
  static QScrollArea* scrollAreaOf(QWidget* field);
  // The inset of `area` (a child of it, made on first use).
  static ScrollAreaKeyboardInset* of(QScrollArea* area);

  // `field`'s panel has its top edge at `panelTopGlobal` (screen y): pad the
  // content and scroll `field` above that edge.
  void keepAbove(QWidget* field, int panelTopGlobal);
  // `field`'s panel is gone (the field itself may be gone too: it is only a key). The last
  // one's padding goes once the area has scrolled back, or at once when `fieldGone`.
  void release(const QObject* field, bool fieldGone = false);
  int padding() const { return _padding; }

 private:
  explicit ScrollAreaKeyboardInset(QScrollArea* area);
  void applyPadding(int padding);

  QPointer<QScrollArea> _area;
  QHash<const QObject*, int> _covered;  // padding wanted by each field with an open panel
  QMargins _baseMargins;
  int _padding = 0;
  int _originValue = 0;
};

}  // namespace zelmora::keyboard
