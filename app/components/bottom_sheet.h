#pragma once
// Modal bottom sheets and action sheets, as routes of a navigator.
//
//   Route* r = showModalBottomSheet(nav, new QueuePage, {.fullHeight = true, .dismissible = false});
//   int chosen = co_await showActionSheet(this, title, {u"Печать"_s, u"Удалить"_s}, u"Отмена"_s);

#include "utils/task_fwd.h"

#include <QString>
#include <QStringList>
#include <QWidget>

namespace zelmora::ui {

class Navigator;
class Route;

struct SheetOptions {
  bool fullHeight = false;  // the whole window instead of the content's height
  bool dismissible = true;  // a tap above the sheet closes it
};

// The rounded white panel a sheet's content sits in.
class BottomSheet final : public QWidget {
  Q_OBJECT

 public:
  explicit BottomSheet(QWidget* content, bool roundedTop = true, QWidget* parent = nullptr);
  QWidget* content() const { return _content; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* _content;
  bool _roundedTop;
};

// Opens `content` in a sheet on `navigator` (the root navigator when null).
Route* showModalBottomSheet(Navigator* navigator, QWidget* content, SheetOptions options = {});

// A list of actions above a cancel button (none for an empty `cancel`);
// answers the index of the chosen action, or -1 for cancel, a tap outside or
// when there is no navigator.
QCoro::Task<int> showActionSheet(QWidget* context, QString title, QStringList actions, QString cancel);

}  // namespace zelmora::ui
