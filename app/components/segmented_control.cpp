/*
 * Keeps one of several checkable buttons selected and styles them as a joined row. A click and
 * setCurrentIndex both update _current and restyle, but the signal comes from the click path.
 */
#include "components/segmented_control.h"

#include "components/theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

namespace zelmora::ui {

SegmentedControl::SegmentedControl(const QStringList& segments, int current, QWidget* parent)
    : QWidget(parent), _group(new QButtonGroup(this)), _current(-1) {
  setObjectName(QStringLiteral("segmentedControl"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  _group->setExclusive(true);
  for (int i = 0; i < segments.size(); ++i) {
    auto* b = new QPushButton(segments[i]);
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(theme::font(15, QFont::DemiBold));
    _group->addButton(b, i);
    row->addWidget(b);
    _buttons.append(b);
  }
  // idClicked comes from a user's click and not from setChecked, which keeps setCurrentIndex
  // silent.
  connect(_group, &QButtonGroup::idClicked, this, [this](int id) {
    // A click on the segment already chosen is reported too, and is dropped here.
    if (id == _current) return;
    _current = id;
    restyle();
    // Emitted last, so a listener that reads currentIndex() gets the new choice.
    Q_EMIT currentChanged(id);
  });
  setCurrentIndex(current);
}

void SegmentedControl::setCurrentIndex(int index) {
  if (index < 0 || index >= _buttons.size()) return;
  _current = index;
  _buttons[index]->setChecked(true);
  restyle();
}

void SegmentedControl::restyle() {
  const int n = int(_buttons.size());
  for (int i = 0; i < n; ++i) {
    const bool on = i == _current;
    // The row's outer corners are rounded: with three segments the first gets 8 px on the left,
    // the middle none and the last 8 px on the right. A single segment is both first and last and
    // gets all four.
    const QString radius = QStringLiteral("border-top-left-radius: %1px; border-bottom-left-radius: %1px;"
                                          " border-top-right-radius: %2px; border-bottom-right-radius: %2px;")
                               .arg(i == 0 ? 8 : 0)
                               .arg(i == n - 1 ? 8 : 0);
    const QString sheet = QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3;"
                                         " padding: 8px 14px; %4 }")
                              .arg(on ? theme::white.name() : theme::green.name(),
                                   on ? theme::green.name() : QStringLiteral("transparent"), theme::green.name(),
                                   radius);
    // A sheet set again restyles the button: a page that sets its choice on every notice changes nothing.
    if (_buttons[i]->styleSheet() != sheet) _buttons[i]->setStyleSheet(sheet);
  }
}

}  // namespace zelmora::ui
