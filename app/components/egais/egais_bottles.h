#pragma once
// The bottles of one waybill position: a line of counts and one glyph per
// bottle, group after group (written off, accepted, waiting). A group shows
// at most its limit of glyphs and then "+N"; the accepted and waiting groups
// grow by 48 at a tap on "+N" while mark texts remain beyond what is shown.

#include "records/egais_ttn_position.h"
#include "services/egais/egais_bottle_progress.h"

#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;

namespace zelmora::ui {

class EgaisBottle;
class FlowLayout;

class EgaisBottles final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int glyphLimit = 48;

  EgaisBottles(egais::EgaisTTNPosition position, QString status, QString key, QWidget* parent = nullptr);
  // A different position record starts over at the first limit.
  void setPosition(egais::EgaisTTNPosition position, QString status);

  const egais::EgaisBottleProgress& progress() const { return _progress; }
  int displayLimit() const { return _displayLimit; }
  QLabel* countLine() const { return _counts; }
  std::vector<EgaisBottle*> glyphs() const;
  // The "+N" of each group that has one: its text and whether it is a button.
  struct More {
    QString text;
    bool button = false;
  };
  std::vector<More> moreMarks() const;
  // Raises the display limit by 48 (the "+N" button).
  void showMore();

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 private:
  void build();

  egais::EgaisTTNPosition _position;
  QString _status;
  QString _key;
  egais::EgaisBottleProgress _progress;
  int _displayLimit = glyphLimit;
  QLabel* _counts = nullptr;
  QWidget* _row = nullptr;
  FlowLayout* _flow = nullptr;
  std::vector<More> _more;
};

}  // namespace zelmora::ui
