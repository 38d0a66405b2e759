#pragma once
// The small views of the assistant's panel: the persona sprite, the typing
// dots, the close mark of the button and one row of the chat list.

#include "utils/clock.h"

#include <QDateTime>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace zelmora::ui {

// Pelko, in a square of `size`: two frames side by side in one picture; the
// right one (a blink) shows while the 4-second loop's phase lies strictly
// between 0.6625 and 0.7, and the whole sprite rises and falls by 2 pixels.
class PelkoSprite final : public QWidget {
 public:
  explicit PelkoSprite(int size, QWidget* parent = nullptr);
  static QPixmap sprite();  // both frames, drawn here
  static bool reducedMotion();
  // The frame (0 or 1) and the vertical shift at a phase of the loop.
  static int frameAt(double phase) { return phase > 0.6625 && phase < 0.7 ? 1 : 0; }
  static double shiftAt(double phase);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int _size;
  ClockTimer _tick;
};

class AssistantDots final : public QWidget {
 public:
  explicit AssistantDots(QWidget* parent = nullptr);
  static double opacityAt(double phase, int dot);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  ClockTimer _tick;
};

// The button's face while the panel is open: 30 with a 20-pixel cross on a
// large screen, 28 with 18 otherwise. In the Apple platforms' manner an
// accent disc with a white cross (black in dark mode), elsewhere a white disc
// with an accent cross.
class AssistantCloseMark final : public QWidget {
 public:
  explicit AssistantCloseMark(bool large, QWidget* parent = nullptr);
  static bool platformAppleStyle();
  void setLarge(bool large);
  bool large() const { return _large; }
  void setAppleStyle(bool apple);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool _large;
  bool _apple = platformAppleStyle();
};

// One chat of the list: its title on one line and its last change in local time.
class AssistantHistoryItem final : public QWidget {
 public:
  // `localeName`: the interface locale ("ru_RU", "en_GB", …).
  AssistantHistoryItem(const QString& title, bool selected, const QString& updatedAt, const QString& localeName,
                       std::function<void()> onPressed, QWidget* parent = nullptr);
  QString timeText() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  bool _selected;
  bool _hover = false;
  std::function<void()> _onPressed;
  QLabel* _title;
  QLabel* _time;
};

// `at` in local time with the locale's "yMd" and "jm" skeletons (ICU).
QString assistantDateTimeText(const QDateTime& at, const QString& localeName);

}  // namespace zelmora::ui
