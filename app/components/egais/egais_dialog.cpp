/*
 * Shows a two-button modal card and hands the choice back to the awaiting coroutine. The card is
 * pushed as a route, a button click pops that route with true or false, and the popped value
 * resumes the coroutine. The navigator therefore carries the answer, and nothing is stored on the
 * card itself.
 */
#include "components/dialog_surface_card.h"
#include "components/egais/egais_dialog.h"

#include "components/dialog_manager.h"
#include "components/navigator.h"
#include "components/theme.h"

#include <qcoro/qcorotask.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {

QPushButton* egaisChoiceButton(const QString& text, const QColor& color, const char* name) {
  auto* b = new QPushButton(text);
  b->setObjectName(QString::fromLatin1(name));
  b->setFlat(true);
  b->setCursor(Qt::PointingHandCursor);
  b->setFont(theme::font(16, QFont::Bold));
  b->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:transparent;border:none;padding:10px 14px;}").arg(color.name()));
  return b;
}

// Navigator and route are looked up at click time, not captured when the dialog opens; if either
// lookup finds nothing, the click has no effect.
void egaisCloseCard(QWidget* card, bool value) {
  if (Navigator* nav = Navigator::of(card))
    if (Route* r = nav->routeOf(card)) nav->popRoute(r, value);
}

}  // namespace

// A null `context` falls back to the DialogManager's navigator. The check for a navigator comes
// before any widget is made, so the early false leaves no orphaned card behind.
QCoro::Task<bool> showEgaisChoiceDialog(QWidget* context, EgaisDialogTexts texts) {
  Navigator* nav = context ? Navigator::of(context) : DialogManager::navigator();
  if (!nav) co_return false;
  const QString textColor = theme::isDarkMode() ? theme::white.name() : theme::black.name();
  auto* card = new DialogSurfaceCard(QStringLiteral("egaisChoiceDialog"));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(24, 24, 16, 12);
  column->setSpacing(14);
  auto* title = new QLabel(texts.title);
  title->setObjectName(QStringLiteral("dialogTitle"));
  title->setWordWrap(true);
  title->setFont(theme::font(theme::dialogTitleSize));
  title->setStyleSheet(QStringLiteral("color:%1;").arg(textColor));
  column->addWidget(title);
  auto* text = new QLabel(texts.text);
  text->setObjectName(QStringLiteral("dialogMessage"));
  text->setWordWrap(true);
  text->setFont(theme::font(16));
  text->setStyleSheet(QStringLiteral("color:%1;").arg(textColor));
  column->addWidget(text);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  QPushButton* cancel = egaisChoiceButton(texts.cancel, texts.cancelColor, "egaisDialogCancel");
  QPushButton* confirm = egaisChoiceButton(texts.confirm, texts.confirmColor, "egaisDialogConfirm");
  buttons->addWidget(cancel);
  buttons->addWidget(confirm);
  column->addLayout(buttons);
  // The card is also the connection's context object, so the lambda cannot run with a dangling
  // `card` once the card is destroyed.
  QObject::connect(cancel, &QPushButton::clicked, card, [card] { egaisCloseCard(card, false); });
  QObject::connect(confirm, &QPushButton::clicked, card, [card] { egaisCloseCard(card, true); });
  Route* route = nav->push(card, {.kind = RouteKind::Dialog, .barrierDismissible = false});
  auto answer = route->result();
  const QVariant value = co_await answer;
  // A route that ends without a value gives an invalid QVariant, which converts to false, the same
  // as cancelling.
  co_return value.toBool();
}

}  // namespace zelmora::ui
