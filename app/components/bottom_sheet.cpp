/*
 * Opens content in a modal sheet as a route of a navigator, and builds a list of action buttons on
 * top of that. showActionSheet fills a panel, pushes it through showModalBottomSheet and suspends
 * until the route has a result. A button gives its index by popping the route with it, so the
 * answer travels through the route and not through shared state.
 */
#include "components/bottom_sheet.h"

#include "components/navigator.h"
#include "components/theme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

BottomSheet::BottomSheet(QWidget* content, bool roundedTop, QWidget* parent)
    : QWidget(parent), _content(content), _roundedTop(roundedTop) {
  setObjectName(QStringLiteral("bottomSheet"));
  auto* column = new QVBoxLayout(this);
  // Rounded corners get a top margin of half the radius, which keeps the content off the curve.
  column->setContentsMargins(0, roundedTop ? theme::sheetRadius / 2 : 0, 0, 0);
  column->addWidget(content);
}

void BottomSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal r = _roundedTop ? theme::sheetRadius : 0;
  QPainterPath path;
  path.moveTo(0, height());
  // Without rounding r is 0, both curves shrink to points and the path is a plain rectangle.
  path.lineTo(0, r);
  path.quadTo(0, 0, r, 0);
  path.lineTo(width() - r, 0);
  path.quadTo(width(), 0, width(), r);
  path.lineTo(width(), height());
  path.closeSubpath();
  p.fillPath(path, theme::pageBackground());
}

Route* showModalBottomSheet(Navigator* navigator, QWidget* content, SheetOptions options) {
  if (!navigator) navigator = Navigator::root();
  if (!navigator) {
    // This function owns the content from the call on, so it is deleted when there is nowhere to
    // show it.
    delete content;
    return nullptr;
  }
  auto* sheet = new BottomSheet(content, !options.fullHeight);
  return navigator->push(sheet, {.kind = RouteKind::Sheet,
                                 .barrierDismissible = options.dismissible,
                                 .fullHeight = options.fullHeight});
}

QCoro::Task<int> showActionSheet(QWidget* context, QString title, QStringList actions, QString cancel) {
  // The click handlers keep a copy of this guarded pointer, which turns null if the navigator is
  // destroyed while the sheet is open.
  QPointer<Navigator> nav = context ? Navigator::of(context) : Navigator::root();
  if (!nav) co_return -1;
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("actionSheet"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(16, 8, 16, 16);
  column->setSpacing(8);
  if (!title.isEmpty()) {
    auto* label = new QLabel(title);
    label->setObjectName(QStringLiteral("actionSheetTitle"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(theme::font(14));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::grey.name()));
    column->addWidget(label);
  }
  const QString style = QStringLiteral(
      "QPushButton { color: %1; background: %2; border: none; border-radius: 10px; padding: 14px; }"
      " QPushButton:pressed { background: %3; }");
  // The buttons are connected before the route exists, so they share this holder, which is filled
  // in after the push. A click while it is empty does nothing.
  auto route = std::make_shared<QPointer<Route>>();
  auto addButton = [&](const QString& text, int index, const QColor& color) {
    auto* b = new QPushButton(text);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(theme::font(18, index < 0 ? QFont::DemiBold : QFont::Normal));
    b->setStyleSheet(style.arg(color.name(), theme::plainButtonFill.name(), theme::plainButtonPressed.name()));
    column->addWidget(b);
    QObject::connect(b, &QPushButton::clicked, panel, [route, nav, index]() {
      if (nav && *route) nav->popRoute(*route, index);
    });
  };
  for (int i = 0; i < actions.size(); ++i) addButton(actions[i], i, theme::green);
  if (!cancel.isEmpty()) addButton(cancel, -1, theme::red);
  Route* opened = showModalBottomSheet(nav, panel, {.fullHeight = false, .dismissible = true});
  *route = opened;
  const QVariant v = co_await opened->result();
  // A sheet closed without a value leaves an invalid QVariant, which becomes -1, the same index
  // the cancel button pops with.
  co_return v.isValid() ? v.toInt() : -1;
}

}  // namespace zelmora::ui
