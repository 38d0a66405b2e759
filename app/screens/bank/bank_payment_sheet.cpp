/*
 * Shows the progress and the outcome of a bank terminal operation in a bottom sheet.
 * showBankPaymentSheet creates the view, pushes it as a route and then calls start, which sets the
 * shared BankPaymentSheetState going. Each change of the state marks the view for a rebuild, and
 * rebuild derives the title, the icon, the line, the bar's button and the back lock from the
 * state's flags. Taps go the other way, as a cancel request to the state or as a pop of the route.
 * The state can live longer than the view, so what links the two is guarded or cut when the view
 * goes.
 */
#include "screens/bank/bank_payment_sheet.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/bottom_sheet.h"
#include "components/elided_label.h"
#include "components/loading_widget.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "l10n/app_localizations.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/printer_device.h"
#include "screens/bank/bank_payment_sheet_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmora::bank {

namespace {
// Which button the bar holds; _setAction compares these values to tell whether it has to be
// replaced.
enum BankSheetAction { bankSheetNoAction = 0, bankSheetCloseAction = 1, bankSheetCancelAction = 2 };
constexpr int bankSheetIconSide = 56;
}  // namespace

// The red error mark and the green done mark of the sheet.
class SheetStatusIcon final : public QWidget {
 public:
  explicit SheetStatusIcon(QWidget* parent) : QWidget(parent) { setFixedSize(bankSheetIconSide, bankSheetIconSide); }
  void setDone(bool done) {
    _done = done;
    update();
  }
  bool done() const { return _done; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 2 keeps the smoothed edge of the circle inside the widget: a side of 56 leaves
    // a circle of 52. The shapes below are fractions of that box, so they scale with it.
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.setPen(Qt::NoPen);
    p.setBrush(_done ? ui::theme::green : ui::theme::red);
    p.drawEllipse(box);
    if (_done) {
      QPen tick(ui::theme::white, box.width() * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
      p.setPen(tick);
      p.setBrush(Qt::NoBrush);
      QPainterPath path;
      path.moveTo(box.left() + box.width() * 0.28, box.top() + box.height() * 0.52);
      path.lineTo(box.left() + box.width() * 0.44, box.top() + box.height() * 0.67);
      path.lineTo(box.left() + box.width() * 0.72, box.top() + box.height() * 0.37);
      p.drawPath(path);
      return;
    }
    p.setBrush(ui::theme::white);
    const qreal cx = box.center().x();
    // For the box of 52 the stem is 5.2 wide and runs from about 13.4 to 32.2, and the dot sits at
    // about 40.5 with a radius of about 3.4.
    const qreal w = box.width() * 0.1;
    p.drawRoundedRect(QRectF(cx - w / 2, box.top() + box.height() * 0.22, w, box.height() * 0.36), w / 2, w / 2);
    p.drawEllipse(QPointF(cx, box.top() + box.height() * 0.74), w * 0.65, w * 0.65);
  }

 private:
  bool _done = false;
};

// Both texts must match exactly, including their case. The answer decides on the cancel button,
// the back lock and whether the sheet can be dismissed.
bool isSberTerminal(const sales::PrinterDevice& device) {
  return device.type == QStringLiteral("BANK_TERMINAL") && device.bankTerminalProtocol == QStringLiteral("sber");
}

BankPaymentSheetView::BankPaymentSheetView(BankPaymentSheet config, QWidget* parent)
    : ui::Screen(parent), _state(std::make_shared<BankPaymentSheetState>(std::move(config))) {
  setObjectName(QStringLiteral("bankPaymentSheet"));
  // Reads the configuration through _state, so the state has to exist before this call.
  _buildAndroidPage();
  connect(_state.get(), &BankPaymentSheetState::changed, this, [this]() { markNeedsRebuild(); });
  // The state outlives the view while a path still runs; the sheet's end is its disposal.
  std::weak_ptr<BankPaymentSheetState> weak = _state;
  // The hook holds the state weakly, so it does not lengthen the state's life, and it does nothing
  // when the state is already gone.
  state().onRelease([weak]() {
    if (auto s = weak.lock()) s->dispose();
  });
}

BankPaymentSheetView::~BankPaymentSheetView() {
  dispose();
  // The state may go on emitting after the view is gone, so the connection is cut before the
  // members are destroyed.
  _state->disconnect(this);
}

// Has to follow the push, because the function given to the state closes exactly this route. It
// does nothing when the route is gone or no longer active, so a late finish does not close another
// sheet. The closing rebuild shows what initState has set and is able to find the route for the
// back lock.
void BankPaymentSheetView::start(ui::Route* route) {
  QPointer<ui::Route> guard(route);
  QPointer<BankPaymentSheetView> self(this);
  _state->initState([guard, self]() {
    if (!guard || !guard->isActive()) return;
    if (ui::Navigator* nav = guard->navigator()) nav->popRoute(guard);
  });
  rebuild();
}

void BankPaymentSheetView::_buildAndroidPage() {
  setFixedHeight(sheetHeight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _bar = new ui::AppBar(this);
  const bool sber = _state->widget().terminalDevice && isSberTerminal(*_state->widget().terminalDevice);
  _leading = new QWidget(_bar);
  _leading->setObjectName(QStringLiteral("bankSheetLeading"));
  _leading->setFixedWidth(sber ? 0 : plainLeadingWidth);
  _bar->setLeading(_leading);
  column->addWidget(_bar);

  auto* body = new QWidget(this);
  auto* content = new QVBoxLayout(body);
  content->setContentsMargins(24, 24, 24, 24);
  content->setSpacing(20);
  content->addStretch(1);
  // The spinner and the mark share a box of fixed size, so the line below does not move when one
  // replaces the other.
  _iconBox = new QWidget(body);
  _iconBox->setFixedSize(bankSheetIconSide, bankSheetIconSide);
  auto* iconLayout = new QHBoxLayout(_iconBox);
  iconLayout->setContentsMargins(0, 0, 0, 0);
  _spinner = new ui::LoadingWidget(48, 4, ui::theme::green, _iconBox);
  _icon = new SheetStatusIcon(_iconBox);
  iconLayout->addWidget(_spinner);
  iconLayout->addWidget(_icon);
  content->addWidget(_iconBox, 0, Qt::AlignHCenter);
  _line = new QLabel(body);
  _line->setObjectName(QStringLiteral("bankSheetLine"));
  _line->setAlignment(Qt::AlignCenter);
  _line->setWordWrap(true);
  _line->setFont(ui::theme::font(ui::theme::bodyTextSize));
  content->addWidget(_line);
  // With the stretch of 1 above, the spare height is split one to two: of 90 spare pixels 30 lie
  // above the icon and 60 below the line, which puts the content a little above the middle.
  content->addStretch(2);
  column->addWidget(body, 1);
}

void BankPaymentSheetView::_setAction(int kind) {
  // rebuild calls this on every change of the state. Keeping the button while the kind is the same
  // means that a press under way is not lost to a new button.
  if (kind == _actionKind) return;
  _actionKind = kind;
  _action = nullptr;
  if (kind == bankSheetNoAction) {
    _bar->setActions(nullptr);
    return;
  }
  QPushButton* button = nullptr;
  if (kind == bankSheetCloseAction) {
    button = ui::appBarIconButton("bankSheetClose", ui::Icon::Close, 24);
    QPointer<BankPaymentSheetView> self(this);
    connect(button, &QPushButton::clicked, this, [self]() {
      if (!self) return;
      if (ui::Navigator* nav = ui::Navigator::of(self)) {
        if (ui::Route* route = nav->routeOf(self)) nav->popRoute(route);
      }
    });
  } else {
    const auto& t = l10n::l10n(this);
    button = new QPushButton(t.terminal0ec753be8d().toUpper());  // "Отмена"
    button->setObjectName(QStringLiteral("bankSheetCancel"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(ui::theme::font(15, QFont::DemiBold));
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 8px;"
                                         " padding: 6px 14px; } QPushButton:pressed { background: %3; }")
                              .arg(ui::theme::red.name(), ui::theme::white.name(), ui::theme::plainButtonFill.name()));
    // The handler needs the state, not the view, so it shares ownership of it. A device without a
    // value for communicationThroughTrellion takes the direct cancellation.
    auto state = _state;
    connect(button, &QPushButton::clicked, this, [state]() {
      const auto& device = state->widget().terminalDevice;
      if (device && device->communicationThroughTrellion.value_or(false)) {
        state->requestTrellionPaymentCancellation();
      } else {
        state->requestDirectSberPaymentCancellation();
      }
    });
  }
  _action = button;
  _bar->setActions(ui::appBarActionRow(button));
}

// Can run at any time and in any state, since it works everything out anew from the flags. Several
// flags may be set at once, so the order of the tests below decides which one shows.
void BankPaymentSheetView::rebuild() {
  const BankPaymentSheetState& s = *_state;
  const BankPaymentSheet& c = s.widget();
  const bool purchase = c.operationCode == QStringLiteral("PUR");
  const bool refund = c.operationCode == QStringLiteral("REF");

  QString operation;
  if (s.checkingPreviousOperation) {
    operation = QStringLiteral("Проверка предыдущей операции");
  } else if (refund) {
    operation = QStringLiteral("Возврат");
  } else if (purchase) {
    operation = QStringLiteral("Оплата");
  }
  const QString deviceName = c.terminalDevice ? c.terminalDevice->name.value_or(QString()) : QString();
  _bar->setTitle(l10n::localizeTerminalMessage(this, operation) + QStringLiteral(": ") + deviceName);

  const bool failedLook = s.hasError || s.isFailed || s.outcomeUnknown;
  const bool doneLook = s.isSucceeded || s.previousOperationReleased;
  // Done is tested before error, so a released previous operation shows the green mark even when
  // an error flag is set too. With none of the five flags the spinner stays.
  _iconKind = doneLook ? IconKind::done : failedLook ? IconKind::error : IconKind::progress;
  _spinner->setVisible(_iconKind == IconKind::progress);
  _icon->setVisible(_iconKind != IconKind::progress);
  _icon->setDone(_iconKind == IconKind::done);

  const QString message = s.statusMessage.value_or(QString());
  QString status;
  // These are separate tests on purpose of precedence: a later one overwrites an earlier one. With
  // isWaiting and isSucceeded both set, the line tells of the success.
  if (s.isWaiting) status = message.isEmpty() ? sheet_texts::waiting : message;
  if (s.isRecovering) status = message.isEmpty() ? sheet_texts::recovering : message;
  if (s.isConnecting) status = QStringLiteral("Подключаемся к терминалу...");
  if (s.isSucceeded) status = purchase ? sheet_texts::purchaseSucceeded : sheet_texts::refundSucceeded;
  if (s.isFailed) status = purchase ? QStringLiteral("Оплата не прошла.") : QStringLiteral("Возврат не прошёл.");
  // The direct Sber run says what became of an approval or a failure: the
  // restore text, a changed check, a cancel before sending, the terminal's refusal.
  const bool directSber = c.terminalDevice && isSberTerminal(*c.terminalDevice) &&
                          !c.terminalDevice->communicationThroughTrellion.value_or(false);
  if ((s.isSucceeded || s.isFailed) && directSber && !message.isEmpty()) status = message;
  // The check of a previous operation outranks all the texts above, even when its message is
  // empty.
  if (s.checkingPreviousOperation) status = message;

  const auto& t = l10n::l10n(this);
  QString line;
  QColor colour = ui::theme::black;
  // An unknown outcome comes before an error, and either of them replaces the status text chosen
  // above.
  if (s.outcomeUnknown) {
    // "Связь с терминалом прервалась, результат операции неизвестен. Проверьте чек терминала, прежде чем повторять операцию."
    line = t.terminal527b02248f();
    colour = ui::theme::red;
  } else if (s.hasError) {
    line = message.isEmpty() ? t.terminalaae0e6c14f() : message;  // "Ошибка подключения к терминалу."
    colour = ui::theme::red;
  } else {
    line = status.isEmpty() ? QString() : l10n::localizeTerminalMessage(this, status);
  }
  _line->setText(line);
  _line->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));

  const bool sber = c.terminalDevice && isSberTerminal(*c.terminalDevice);
  // The first matching case wins. A running Sber payment offers cancel; once cancel has been
  // requested the button goes, and close appears when the operation fails, errs or ends unknown. A
  // success gets no button, nor does a running operation on another kind of terminal.
  int action = bankSheetNoAction;
  if (s.checkingPreviousOperation) {
    action = bankSheetCloseAction;
  } else if (sber && !s.paymentReceived && !s.isSucceeded && !s.isFailed && !s.hasError && !s.cancelRequested &&
             !s.outcomeUnknown) {
    action = bankSheetCancelAction;
  } else if (s.isFailed || s.hasError || s.outcomeUnknown) {
    action = bankSheetCloseAction;
  } else if (sber && refund && s.cancelRequested && s.isRecovering) {
    // A cancelled refund asks the terminal until it answers; the cashier may
    // leave, and the next sheet on this terminal takes the record up.
    action = bankSheetCloseAction;
  }
  _setAction(action);

  // The system back gesture: a Sber operation in progress must not be left.
  const bool refuseBack =
      sber && !(s.checkingPreviousOperation || s.isSucceeded || s.isFailed || s.hasError || s.outcomeUnknown);
  // The view has no route while it is being constructed, so the lock is left alone then and is set
  // by the rebuild in start.
  if (ui::Navigator* nav = ui::Navigator::of(this)) {
    if (ui::Route* route = nav->routeOf(this)) route->setBlocksPop(refuseBack);
  }
}

void BankPaymentSheetView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ui::theme::pageBackground());
}

QString BankPaymentSheetView::titleText() const { return _bar->title(); }

QString BankPaymentSheetView::lineText() const { return _line->text(); }

// The same condition that makes rebuild colour the line red, so the two have to change together.
bool BankPaymentSheetView::showsErrorLine() const {
  return _state->hasError || _state->outcomeUnknown;
}

// The close button is an icon without a caption, so a fixed word stands for it. The cast holds
// because _setAction stores nothing but a QPushButton in _action.
QString BankPaymentSheetView::actionText() const {
  if (_actionKind == bankSheetCloseAction) return QStringLiteral("close");
  if (_actionKind == bankSheetCancelAction && _action) return static_cast<QPushButton*>(_action)->text();
  return {};
}

ui::Route* showBankPaymentSheet(ui::Navigator* navigator, BankPaymentSheet config, std::optional<bool> dismissible) {
  // Read before the configuration is moved into the view, after which config must not be used.
  const bool sber = config.terminalDevice && isSberTerminal(*config.terminalDevice);
  auto* view = new BankPaymentSheetView(std::move(config));
  // A Sber sheet cannot be dismissed, even if the caller passes true. For other terminals the
  // caller's value counts, and no value means dismissible.
  const bool canDismiss = dismissible.value_or(true) && !sber;
  ui::Route* route = ui::showModalBottomSheet(navigator, view, {.fullHeight = false, .dismissible = canDismiss});
  // The operation starts only when the sheet was really pushed; otherwise the caller gets null and
  // nothing has been sent to the state.
  if (route) view->start(route);
  return route;
}

}  // namespace zelmora::bank
