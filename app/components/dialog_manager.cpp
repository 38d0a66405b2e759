/*
 * Shows modal dialogs as routes on a Navigator and turns the result of a route into the awaited
 * answer. A show function finds its navigator, builds a card, connects the buttons to closeWith
 * and then suspends in runDialog until the route delivers its result. A click travels the other
 * way: closeWith finds the route from the card and pops it with the button's value. The navigator
 * pointer and the queue of early errors are shared by the whole process, and setNavigator empties
 * that queue once a navigator exists.
 */
#include "components/dialog_manager.h"

#include "components/navigator.h"
#include "components/theme.h"
#include "components/ui_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

// The QPointer turns null when the navigator is destroyed, so a later lookup sees no navigator
// instead of a dangling pointer.
QPointer<Navigator>& navigatorKey() {
  static QPointer<Navigator> nav;
  return nav;
}

// Holds the messages as reported; the prefix removal and translation happen when they are finally
// shown.
QStringList& waiting() {
  static QStringList messages;
  return messages;
}

// A given context decides alone: if no navigator is found for it the result is null, with no
// fallback to the shared one. Callers therefore check for null before they build a card.
Navigator* navigatorFor(QWidget* context) {
  if (context) return Navigator::of(context);
  return DialogManager::navigator();
}

// The white card of a dialog.
class DialogCard final : public QFrame {
 public:
  DialogCard() { setObjectName(QStringLiteral("dialogCard")); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::dialogSurface);
    p.drawRoundedRect(rect(), theme::dialogRadius, theme::dialogRadius);
  }
};

QLabel* makeLabel(const QString& text, int size, QFont::Weight weight, const char* name) {
  auto* label = new QLabel(text);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  label->setFont(theme::font(size, weight));
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::black.name()));
  return label;
}

QPushButton* makeTextButton(const QString& text, const QColor& color, bool bold = false) {
  auto* b = new QPushButton(text);
  b->setCursor(Qt::PointingHandCursor);
  b->setFlat(true);
  b->setFont(theme::font(16, bold ? QFont::Bold : QFont::DemiBold));
  // The pressed background is the text colour at alpha 30 of 255. It is written as HexArgb because
  // the default colour name drops the alpha and would give a solid block.
  b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                  " padding: 10px 14px; } QPushButton:pressed { background: %2; }")
                       .arg(color.name(), QColor(color.red(), color.green(), color.blue(), 30).name(QColor::HexArgb)));
  return b;
}

// Borrowed pointers into one widget tree: both layouts belong to the card and are valid only as
// long as it lives.
struct MaterialDialog {
  DialogCard* card;
  QVBoxLayout* content;
  QHBoxLayout* buttons;
};

// Both inner layouts are attached to the card's column before they are returned, so widgets a
// caller adds later become children of the card and are deleted with it.
MaterialDialog makeMaterialDialog(const QString& title) {
  auto* card = new DialogCard;
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(24, 24, 16, 12);
  column->setSpacing(16);
  column->addWidget(makeLabel(title, theme::dialogTitleSize, QFont::Normal, "dialogTitle"));
  auto* content = new QVBoxLayout;
  content->setSpacing(0);
  column->addLayout(content);
  auto* buttons = new QHBoxLayout;
  // The stretch comes first and takes the spare width, which pushes the buttons added later to the
  // trailing edge.
  buttons->addStretch(1);
  buttons->setSpacing(8);
  column->addLayout(buttons);
  return {card, content, buttons};
}

// Opens `card` as a dialog route that only its buttons close; waits for it.
QCoro::Task<QVariant> runDialog(Navigator* nav, QWidget* card) {
  Route* route = nav->push(card, {.kind = RouteKind::Dialog, .barrierDismissible = false});
  co_return co_await route->result();
}

// Looks the route up at the moment of the click and pops that very route, rather than assuming the
// card is on top. If the navigator or the route is not found, nothing happens.
void closeWith(QWidget* card, const QVariant& value) {
  if (Navigator* nav = Navigator::of(card))
    if (Route* r = nav->routeOf(card)) nav->popRoute(r, value);
}

}  // namespace

Navigator* DialogManager::navigator() {
  // Refilled both before the first setNavigator and after the stored navigator has been destroyed.
  // The root may be missing too, so the result can still be null.
  if (!navigatorKey()) navigatorKey() = Navigator::root();
  return navigatorKey();
}

void DialogManager::setNavigator(Navigator* navigator) {
  navigatorKey() = navigator;
  if (!navigator) return;
  // Errors raised during start-up, before the frame existed, are shown now.
  const QStringList messages = std::exchange(waiting(), {});
  // The queue was emptied before this loop, so a message that has to be queued again does not
  // alter the list being walked. The tasks are not awaited: one dialog does not wait for the
  // previous one to close.
  for (const QString& message : messages) showErrorDialog(message);
}

QStringList DialogManager::waitingErrors() { return waiting(); }
QStringList DialogManager::takeWaitingErrors() { return std::exchange(waiting(), {}); }

QString DialogManager::errorText(const QString& message) {
  QString text = message;
  // Removes the text wherever it occurs, not just at the start: "Bad state: no link" becomes "no
  // link".
  text.remove(QStringLiteral("Bad state: "));
  return text;
}

// The message is taken by value because the coroutine outlives the call; a reference could dangle
// after the first suspension.
QCoro::Task<void> DialogManager::showErrorDialog(QString message) {
  const QString text = errorText(message);
  QPointer<Navigator> nav = navigator();
  // With 20 messages already waiting, a further one makes 21 and the oldest is dropped, so the
  // newest errors survive.
  if (!nav) {
    // Nothing built yet: kept for the frame (the oldest are dropped beyond the cap).
    waiting().push_back(message);
    while (waiting().size() > maxWaitingErrors) waiting().pop_front();
    co_return;
  }
  auto d = makeMaterialDialog(catalogText("terminalfcc59398e5", QStringLiteral("Упс..")));
  d.card->setObjectName(QStringLiteral("errorDialog"));
  d.content->addWidget(makeLabel(localizeMessage(text), 16, QFont::Normal, "dialogMessage"));
  QPushButton* ok = makeTextButton(catalogText("terminale40fc0b582", QStringLiteral("ОК")), theme::green);
  d.buttons->addWidget(ok);
  // The lambda copies the card pointer instead of referring to the local struct, and the card as
  // context object ends the connection when it is destroyed. The empty value only signals closing.
  QObject::connect(ok, &QPushButton::clicked, d.card, [card = d.card]() { closeWith(card, {}); });
  co_await runDialog(nav, d.card);
}

QCoro::Task<bool> DialogManager::showMaterialConfirmationDialog(QWidget* context, QString message,
                                                                std::function<void()> action) {
  QPointer<Navigator> nav = navigatorFor(context);
  // Without a navigator the answer is the same as a refusal, and the action does not run.
  if (!nav) co_return false;
  auto d = makeMaterialDialog(catalogText("terminal6128d9a9eb", QStringLiteral("Подтвердите действие")));
  d.card->setObjectName(QStringLiteral("confirmationDialog"));
  d.content->addWidget(makeLabel(localizeMessage(message), 16, QFont::Normal, "dialogMessage"));
  QPushButton* yes = makeTextButton(catalogText("terminal8d2fab2d12", QStringLiteral("Да")), theme::red);
  QPushButton* no = makeTextButton(catalogText("terminal2a8587dab8", QStringLiteral("Нет, отмена")), theme::green);
  d.buttons->addWidget(yes);
  d.buttons->addWidget(no);
  // The action is called from the click handler, not from the resumed coroutine. It may be empty,
  // and calling an empty std::function would throw, hence the check.
  QObject::connect(yes, &QPushButton::clicked, d.card, [card = d.card, action = std::move(action)]() {
    closeWith(card, true);  // closed first, then the action
    if (action) action();
  });
  QObject::connect(no, &QPushButton::clicked, d.card, [card = d.card]() { closeWith(card, false); });
  const QVariant v = co_await runDialog(nav, d.card);
  // A route that ends without a value yields an invalid QVariant, which converts to false and so
  // counts as "no".
  co_return v.toBool();
}

// Title and message are shown as given, without localizeMessage. Pass at least one action, since
// the action buttons are the only controls this card has for closing. The answer is -1 when there
// is no navigator or the route ends without a value.
QCoro::Task<int> DialogManager::showChoiceDialog(QWidget* context, QString title, QString message, QStringList actions,
                                                 std::vector<QColor> colors, QString objectName) {
  QPointer<Navigator> nav = navigatorFor(context);
  if (!nav) co_return -1;
  auto d = makeMaterialDialog(title);
  d.card->setObjectName(objectName.isEmpty() ? QStringLiteral("choiceDialog") : objectName);
  d.content->addWidget(makeLabel(message, 16, QFont::Normal, "dialogMessage"));
  // Long action texts stack in a column rather than clip.
  auto* column = new QVBoxLayout;
  column->setSpacing(0);
  for (int i = 0; i < actions.size(); ++i) {
    // The colour list may be shorter than the actions: with three actions and one colour, action 0
    // gets that colour and actions 1 and 2 are green.
    const QColor color = i < int(colors.size()) ? colors[std::size_t(i)] : theme::green;
    QPushButton* b = makeTextButton(actions[i], color);
    b->setObjectName(QStringLiteral("choiceAction%1").arg(i));
    column->addWidget(b, 0, Qt::AlignRight);
    // The index is captured by value, so each button keeps its own number after the loop has moved
    // on.
    QObject::connect(b, &QPushButton::clicked, d.card, [card = d.card, i]() { closeWith(card, i); });
  }
  d.buttons->addLayout(column);
  const QVariant v = co_await runDialog(nav, d.card);
  // Validity is tested first because an invalid QVariant converts to 0, which would read as a
  // press of the first action.
  co_return v.isValid() ? v.toInt() : -1;
}

QCoro::Task<void> DialogManager::showMaterialSuccessDialog(QWidget* context, QString message,
                                                           std::optional<QString> details) {
  QPointer<Navigator> nav = navigatorFor(context);
  if (!nav) co_return;
  auto d = makeMaterialDialog(catalogText("terminal582a51e239", QStringLiteral("Успешно!")));
  d.card->setObjectName(QStringLiteral("successDialog"));
  d.content->addWidget(makeLabel(localizeMessage(message), 16, QFont::Bold, "dialogMessage"));
  // Only an absent value leaves the box out; an empty string still shows an empty one.
  if (details) {
    d.content->addSpacing(10);
    auto* box = new QPlainTextEdit(*details);  // device output, shown as it came
    box->setObjectName(QStringLiteral("dialogDetails"));
    box->setReadOnly(true);
    // The fixed height makes long output scroll inside the box instead of stretching the dialog.
    box->setFixedHeight(200);
    box->setFont(theme::font(10));
    box->setFrameShape(QFrame::NoFrame);
    box->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme::black.name()));
    d.content->addWidget(box);
  }
  QPushButton* ok = makeTextButton(catalogText("terminale40fc0b582", QStringLiteral("ОК")), theme::green);
  d.buttons->addWidget(ok);
  QObject::connect(ok, &QPushButton::clicked, d.card, [card = d.card]() { closeWith(card, {}); });
  co_await runDialog(nav, d.card);
}

// Lays out its own card because makeMaterialDialog's side margins would keep the divider and the
// button from reaching the edges.
QCoro::Task<void> DialogManager::showInfoDialog(QWidget* context, QString message) {
  QPointer<Navigator> nav = navigatorFor(context);
  if (!nav) co_return;
  // An alert in the manner of the iOS system alerts: centred texts, one full-width default button.
  auto* card = new DialogCard;
  card->setObjectName(QStringLiteral("infoAlert"));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(0, 20, 0, 0);
  column->setSpacing(0);
  QLabel* title = makeLabel(catalogText("terminale2a01094ae", QStringLiteral("Информация")), 17, QFont::DemiBold,
                            "dialogTitle");
  title->setAlignment(Qt::AlignHCenter);
  column->addWidget(title);
  column->addSpacing(6);
  QLabel* text = makeLabel(localizeMessage(message), 14, QFont::Bold, "dialogMessage");
  text->setAlignment(Qt::AlignHCenter);
  // The column has no side margins, so the text brings its own 16 pixels.
  text->setContentsMargins(16, 0, 16, 0);
  column->addWidget(text);
  column->addSpacing(18);
  auto* line = new QFrame;
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: %1;").arg(theme::divider.name(QColor::HexArgb)));
  column->addWidget(line);
  QPushButton* ok = makeTextButton(catalogText("terminale40fc0b582", QStringLiteral("ОК")), theme::green, true);
  ok->setDefault(true);
  column->addWidget(ok);
  QObject::connect(ok, &QPushButton::clicked, card, [card]() { closeWith(card, {}); });
  co_await runDialog(nav, card);
}

QCoro::Task<void> DialogManager::showMaterialInfoDialog(QWidget* context, std::function<void()> action) {
  QPointer<Navigator> nav = navigatorFor(context);
  if (!nav) co_return;
  auto d = makeMaterialDialog(catalogText("terminale2a01094ae", QStringLiteral("Информация")));
  d.card->setObjectName(QStringLiteral("orderCreatedDialog"));
  d.content->addWidget(makeLabel(
      localizeMessage(QStringLiteral("Заказ создан! В ближайшее время он отобразится в разделе \"Заказы\".")), 16,
      QFont::Bold, "dialogMessage"));
  QPushButton* ok = makeTextButton(catalogText("terminale40fc0b582", QStringLiteral("ОК")), theme::green);
  d.buttons->addWidget(ok);
  // The notice is popped before the action runs, so whatever the action opens is not placed under
  // it. If no navigator was found, the function has already returned and the action is not run.
  QObject::connect(ok, &QPushButton::clicked, d.card, [card = d.card, action = std::move(action)]() {
    closeWith(card, {});
    if (action) action();
  });
  co_await runDialog(nav, d.card);
}

}  // namespace zelmora::ui
