/*
 * Keeps the bar as one row: a 16 px spacer or the leading widget at index 0, then the title, which
 * takes all spare width, then the actions. The setters change that row in place, and the
 * background is painted here under the children.
 */
#include "components/app_bar.h"

#include "components/elided_label.h"
#include "components/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace zelmora::ui {

AppBar::AppBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("appBar"));
  setFixedHeight(theme::appBarHeight);
  _row = new QHBoxLayout(this);
  _row->setContentsMargins(0, 0, 0, 0);
  _row->setSpacing(16);
  _title = new ElidedLabel(QString(), this);
  _title->setObjectName(QStringLiteral("appBarTitle"));
  _title->setFont(theme::font(theme::appBarTitleSize, QFont::Light));
  QPalette pal = _title->palette();
  pal.setColor(QPalette::WindowText, theme::white);
  _title->setPalette(pal);
  _title->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
  _row->addSpacing(16);
  _row->addWidget(_title, 1);
}

void AppBar::setLeading(QWidget* leading) {
  if (_leading) delete _leading;
  _leading = leading;
  // Deleting the old leading widget also took its item out of the layout, so index 0 now holds
  // either the spacer or the title. The spacer check keeps repeated calls with null from adding a
  // second gap.
  QLayoutItem* spacer = _row->itemAt(0);
  if (leading) {
    if (spacer && spacer->spacerItem()) delete _row->takeAt(0);
    _row->insertWidget(0, leading);
  } else if (!(spacer && spacer->spacerItem())) {
    _row->insertSpacing(0, 16);
  }
}

void AppBar::setTitle(const QString& title) { _title->setText(title); }

QString AppBar::title() const { return _title->text(); }

void AppBar::setActions(QWidget* actions) {
  if (_actions) delete _actions;
  _actions = actions;
  if (actions) _row->addWidget(actions, 0, Qt::AlignVCenter);
}

void AppBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme::green);
}

}  // namespace zelmora::ui
