#pragma once
// A row of mutually exclusive segments (a choice of a few options), the
// selected one filled with the accent green.

#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QPushButton;

namespace zelmora::ui {

class SegmentedControl final : public QWidget {
  Q_OBJECT

 public:
  explicit SegmentedControl(const QStringList& segments, int current = 0, QWidget* parent = nullptr);
  int currentIndex() const { return _current; }
  // Selects without emitting (the screen sets what the state says).
  void setCurrentIndex(int index);
  int count() const { return int(_buttons.size()); }
  QPushButton* segment(int index) const { return _buttons.value(index); }

 Q_SIGNALS:
  // A tap chose another segment.
  void currentChanged(int index);

 private:
  void restyle();
  QList<QPushButton*> _buttons;
  QButtonGroup* _group;
  int _current;
};

}  // namespace zelmora::ui
