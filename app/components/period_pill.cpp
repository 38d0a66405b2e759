/*
 * Builds a pill whose contents are fixed at construction, and decides whether a bar that is laid
 * out again can keep it. The constructor stores a comparable snapshot of what it drew.
 * keepPeriodPill compares that with the snapshot of the wanted look, then either passes on just
 * the callback or puts a new widget into the same layout slot.
 */
#include "components/period_pill.h"

#include "components/box_label.h"
#include "components/simple_glass.h"
#include "components/theme.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace zelmora::ui {

PeriodPill::Shown PeriodPill::shownOf(const Look& look) {
  return {look.objectName, look.label,  look.count,      look.badgeColor, look.selected,
          look.dark,       look.phone,  look.sideMargin, look.labelSize};
}

// shownOf does not read onTap, so moving the callback out first leaves the snapshot whole.
PeriodPill::PeriodPill(Look look) : _onTap(std::move(look.onTap)), _shown(shownOf(look)) {
  setObjectName(look.objectName);
  auto* inner = new QWidget;
  auto* h = new QHBoxLayout(inner);
  h->setContentsMargins(look.sideMargin, 0, look.sideMargin, 0);
  h->setSpacing(0);
  h->addStretch(1);
  _label = new QLabel(look.label);
  _label->setObjectName(QStringLiteral("periodLabel"));
  _label->setFont(theme::font(look.labelSize, QFont::Medium));
  QPalette pal = _label->palette();
  pal.setColor(QPalette::WindowText, look.dark ? theme::white : theme::black);
  _label->setPalette(pal);
  h->addWidget(_label);
  // With a count of 0 no badge is made and badge() answers null.
  if (look.count > 0) {
    h->addSpacing(5);
    _badge = new BoxLabel(QString::number(look.count), {.fill = look.badgeColor}, look.phone ? 6 : 8, look.phone ? 0 : 3);
    _badge->setObjectName(QStringLiteral("periodBadge"));
    _badge->setFont(theme::font(13));
    QPalette badgePal = _badge->palette();
    badgePal.setColor(QPalette::WindowText, theme::white);
    _badge->setPalette(badgePal);
    _badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    h->addWidget(_badge, 0, Qt::AlignVCenter);
  }
  h->addStretch(1);
  _glass = new SimpleGlass(inner, 50, look.dark, look.selected);
  auto* column = new QHBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(_glass);
  setCursor(Qt::PointingHandCursor);
}

void PeriodPill::tap() {
  if (_onTap) _onTap();
}

PeriodPill* keepPeriodPill(QBoxLayout* row, PeriodPill* current, PeriodPill::Look look, int stretch) {
  if (current && current->shown() == PeriodPill::shownOf(look)) {
    // The comparison leaves the callback out, so without this line a kept pill would go on running
    // the closure of an earlier build.
    current->_onTap = std::move(look.onTap);
    return current;
  }
  auto* pill = new PeriodPill(std::move(look));
  if (!current) {
    row->addWidget(pill, stretch);
    return pill;
  }
  // replaceWidget hands back the old layout item, which the caller must delete; the widget it held
  // is not deleted with it.
  delete row->replaceWidget(current, pill);
  // It may be inside its own event (a tap that changed the bar): it goes after that, and meanwhile
  // no longer answers to its name.
  current->setObjectName(QString());
  // Until the deferred deletion it is still a child of the bar, so it has to be hidden.
  current->hide();
  current->deleteLater();
  return pill;
}

}  // namespace zelmora::ui
