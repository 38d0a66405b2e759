#pragma once
// The detail sheet of one write-off ("СПИСАНИЕ"): its reason, its items, the
// comment, who made it and when, and its photo (the placeholder for an empty
// link). It shows the write-off it was opened with and edits nothing. On a
// screen whose shortest side is 600 pixels or more the photo stands left of
// the texts; otherwise everything is one column.

#include "components/page_screen.h"
#include "records/writeoff.h"
#include "state/app_state_model_fwd.h"

#include <memory>

class QLabel;
class QScrollArea;

namespace zelmora::ui {

class Navigator;
class Route;

// The sheet's photo: the network picture fading in over 300 ms while the
// placeholder fades out over 400 ms; the placeholder alone while loading,
// on failure and for an empty link.
class WriteoffSheetPhoto final : public QWidget {
  Q_OBJECT

 public:
  explicit WriteoffSheetPhoto(QString url, QWidget* parent = nullptr);
  const QString& url() const { return _url; }
  void setSquareCorners(bool square) { _square = square; update(); }
  bool squareCorners() const { return _square; }
  // Whether the picture is shown (not only the placeholder).
  bool showsPicture() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString _url;
  bool _square = false;
};

class WriteoffCommentPage final : public PageScreen {
  Q_OBJECT

 public:
  WriteoffCommentPage(AppStateModel& model, std::shared_ptr<stock::Writeoff> writeoff, QWidget* parent = nullptr);

  // Opens the sheet over everything, full height.
  static Route* open(Navigator* navigator, AppStateModel& model, std::shared_ptr<stock::Writeoff> writeoff);

  const std::shared_ptr<stock::Writeoff>& writeoff() const { return _writeoff; }
  QLabel* reasonLabel() const { return _reason; }  // null without a known category
  QStringList itemTexts() const;
  QLabel* commentLabel() const { return _comment; }
  QLabel* staffLabel() const { return _staff; }  // null without a date
  QLabel* dateLabel() const { return _date; }
  WriteoffSheetPhoto* photo() const { return _photo; }  // null without an image link
  bool tabletLayout() const { return _tablet; }

 protected:
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build();

  AppStateModel& _model;
  std::shared_ptr<stock::Writeoff> _writeoff;
  QLabel* _reason = nullptr;
  std::vector<QLabel*> _items;
  QLabel* _comment = nullptr;
  QLabel* _staff = nullptr;
  QLabel* _date = nullptr;
  WriteoffSheetPhoto* _photo = nullptr;
  bool _tablet = false;
  bool _built = false;
};

}  // namespace zelmora::ui
