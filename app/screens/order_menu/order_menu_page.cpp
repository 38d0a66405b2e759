/*
 * Shows one order in a bottom sheet, lets staff edit it, and sends the changes with coroutines. An
 * edit changes the page's own state and goes through _edited(), which allows saving and calls
 * rebuild(); that redraws the sections from the state, while the text fields live on. The requests
 * share the _busy flag, so a second one doesn't start while one runs. The page may be closed
 * during a request, so each coroutine keeps its own references to the order and repositories and
 * tests a QPointer before it touches the page again. Results reach the app model as copies of the
 * order.
 */
#include "screens/order_menu/order_menu_page.h"

#include "components/app_bar.h"
#include "components/bottom_sheet.h"
#include "components/date_time_wheel_picker.h"
#include "components/dialog_manager.h"
#include "components/icons.h"
#include "components/loading_widget.h"
#include "components/navigator.h"
#include "components/order_item/order_card_actions.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/formatting_locale.h"
#include "l10n/localization.h"
#include "records/cooking_place.h"
#include "screens/order_menu/order_menu_theme.h"
#include "services/guests/guests_repository.h"
#include "services/orders/order_details_rules.h"
#include "services/orders/orders_repository.h"
#include "state/app_state_model.h"
#include "utils/clock.h"
#include "utils/json.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace s = sales;
namespace omt = order_menu_theme;

namespace {

const QString kSaveFailed =
    QStringLiteral("Не удалось подтвердить сохранение заказа. Проверьте связь и повторите попытку.");
const QString kGuestMarkFailed =
    QStringLiteral("Не удалось сохранить отметку гостя. Проверьте связь и повторите попытку.");
// Readiness and completion each have two messages: one for a request that failed, one for an
// answer whose time could not be read.
const QString kReadyFailed = QStringLiteral("Не удалось отметить готовность цеха.");
const QString kReadyTimeUnknown = QStringLiteral("Не удалось определить время готовности цеха.");
const QString kCompleteFailed = QStringLiteral("Не удалось завершить заказ. Попробуйте ещё раз.");
const QString kCompleteTimeUnknown = QStringLiteral("Не удалось определить время завершения заказа.");

bool isPhoneModeOfOrderPage(const QString& mode) {
  return mode == QStringLiteral("phonePortrait") || mode == QStringLiteral("phoneLandscape");
}

// Pads with a zero to two digits: 7 becomes "07", 12 stays "12".
QString twoDigitsOfOrderPage(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// "dd.MM.yy HH:mm" on this terminal's wall clock.
QString makeUntilText(const DateTime& at) {
  // The parts are read after the change to local time, as the day itself may differ. 9 March 2025,
  // 18:05 gives "09.03.25 18:05".
  const DateTime l = at.toLocal();
  return twoDigitsOfOrderPage(l.day()) + u'.' + twoDigitsOfOrderPage(l.month()) + u'.' +
         twoDigitsOfOrderPage(l.year() % 100) + u' ' + twoDigitsOfOrderPage(l.hour()) + u':' +
         twoDigitsOfOrderPage(l.minute());
}

// "HH:mm, dd.MM.yy" on this terminal's wall clock.
QString readyTimeText(const DateTime& at) {
  const DateTime l = at.toLocal();
  return twoDigitsOfOrderPage(l.hour()) + u':' + twoDigitsOfOrderPage(l.minute()) + u", " +
         twoDigitsOfOrderPage(l.day()) + u'.' + twoDigitsOfOrderPage(l.month()) + u'.' +
         twoDigitsOfOrderPage(l.year() % 100);
}

// The page's small drawings.
enum OrderGlyph { glyphLocation, glyphFlat, glyphEntrance, glyphFloor, glyphIntercom, glyphBubble, glyphWarning,
                  glyphExclamation };

// A square line drawing in one colour, used as the prefix of a text field and beside a guest note.
// Its proportions follow the widget's width, so one set of paths serves any size.
class OrderGlyphView final : public QWidget {
 public:
  OrderGlyphView(int glyph, int size, QColor color) : _glyph(glyph), _color(std::move(color)) {
    setFixedSize(size, size);
    // Presses pass through the glyph to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    // The line grows with the glyph but never gets thinner than 1.5: at 22 it is about 1.8, at 12
    // it is 1.5.
    QPen pen(_color, std::max<qreal>(1.5, w / 12));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The margin keeps the thick round-capped strokes from being cut at the widget's edge. At 22
    // it is about 3.1, which leaves a box of about 15.8.
    const qreal m = w * 0.14;
    const QRectF box(m, m, w - 2 * m, w - 2 * m);
    switch (_glyph) {
      case glyphLocation: {
        QPainterPath pin;
        const QPointF c(box.center().x(), box.top() + box.height() * 0.38);
        const qreal r = box.width() * 0.34;
        // The outline starts at the tip, curves up the left side to the top of the head and
        // returns to the tip by the mirrored curve.
        pin.moveTo(box.center().x(), box.bottom());
        pin.cubicTo(c.x() - r * 1.6, c.y() + r * 0.6, c.x() - r * 1.2, c.y() - r * 1.3, c.x(), c.y() - r);
        pin.cubicTo(c.x() + r * 1.2, c.y() - r * 1.3, c.x() + r * 1.6, c.y() + r * 0.6, box.center().x(), box.bottom());
        p.drawPath(pin);
        p.drawEllipse(c, r * 0.4, r * 0.4);
        break;
      }
      case glyphFlat: {  // a door with its handle
        const QRectF door(box.left() + box.width() * 0.2, box.top(), box.width() * 0.6, box.height());
        p.drawRect(door);
        // The brush is filled only now, after the door, so that the door stays an outline and the
        // handle becomes a solid dot.
        p.setBrush(_color);
        p.drawEllipse(QPointF(door.right() - door.width() * 0.22, door.center().y()), w / 20, w / 20);
        break;
      }
      case glyphEntrance: {  // an arrow into a frame
        // Three sides of a frame, open on the left, where the arrow comes in.
        p.drawLine(QPointF(box.left() + box.width() * 0.45, box.top()), QPointF(box.right(), box.top()));
        p.drawLine(QPointF(box.right(), box.top()), QPointF(box.right(), box.bottom()));
        p.drawLine(QPointF(box.right(), box.bottom()), QPointF(box.left() + box.width() * 0.45, box.bottom()));
        const qreal y = box.center().y();
        p.drawLine(QPointF(box.left(), y), QPointF(box.center().x() + box.width() * 0.1, y));
        p.drawLine(QPointF(box.center().x() + box.width() * 0.1, y),
                   QPointF(box.center().x() - box.width() * 0.08, y - box.height() * 0.18));
        p.drawLine(QPointF(box.center().x() + box.width() * 0.1, y),
                   QPointF(box.center().x() - box.width() * 0.08, y + box.height() * 0.18));
        break;
      }
      case glyphFloor: {  // stairs
        QPainterPath stairs;
        // The box is square, so three steps of a third of its width also climb its full height.
        // Each turn of the loop goes up one step, then right one step.
        const qreal step = box.width() / 3;
        stairs.moveTo(box.left(), box.bottom());
        for (int i = 0; i < 3; ++i) {
          stairs.lineTo(box.left() + step * i, box.bottom() - step * (i + 1));
          stairs.lineTo(box.left() + step * (i + 1), box.bottom() - step * (i + 1));
        }
        p.drawPath(stairs);
        break;
      }
      case glyphIntercom: {  // a bell
        QPainterPath bell;
        bell.moveTo(box.left() + box.width() * 0.1, box.bottom() - box.height() * 0.2);
        bell.lineTo(box.right() - box.width() * 0.1, box.bottom() - box.height() * 0.2);
        bell.cubicTo(box.right() - box.width() * 0.25, box.center().y(), box.right() - box.width() * 0.1, box.top(),
                     box.center().x(), box.top());
        bell.cubicTo(box.left() + box.width() * 0.1, box.top(), box.left() + box.width() * 0.25, box.center().y(),
                     box.left() + box.width() * 0.1, box.bottom() - box.height() * 0.2);
        p.drawPath(bell);
        p.drawLine(QPointF(box.center().x() - box.width() * 0.1, box.bottom()),
                   QPointF(box.center().x() + box.width() * 0.1, box.bottom()));
        break;
      }
      case glyphBubble:
      case glyphExclamation: {  // a speech bubble (with "!" for the blacklist)
        QPainterPath bubble;
        // The bubble takes the upper three quarters of the box, and the tail hangs into the last
        // quarter.
        const QRectF body(box.left(), box.top(), box.width(), box.height() * 0.75);
        bubble.addRoundedRect(body, w * 0.15, w * 0.15);
        p.drawPath(bubble);
        p.drawLine(QPointF(body.left() + body.width() * 0.25, body.bottom()), QPointF(body.left() + body.width() * 0.15, box.bottom()));
        p.drawLine(QPointF(body.left() + body.width() * 0.15, box.bottom()), QPointF(body.left() + body.width() * 0.45, body.bottom()));
        if (_glyph == glyphExclamation) {
          p.drawLine(QPointF(body.center().x(), body.top() + body.height() * 0.22),
                     QPointF(body.center().x(), body.top() + body.height() * 0.55));
          // A point drawn with a round-capped pen is a round dot as wide as the line, which makes
          // the foot of the "!".
          p.drawPoint(QPointF(body.center().x(), body.top() + body.height() * 0.75));
        }
        break;
      }
      case glyphWarning: {  // a triangle with "!"
        QPainterPath triangle;
        triangle.moveTo(box.center().x(), box.top());
        triangle.lineTo(box.right(), box.bottom());
        triangle.lineTo(box.left(), box.bottom());
        triangle.closeSubpath();
        p.drawPath(triangle);
        p.drawLine(QPointF(box.center().x(), box.top() + box.height() * 0.38),
                   QPointF(box.center().x(), box.top() + box.height() * 0.68));
        p.drawPoint(QPointF(box.center().x(), box.top() + box.height() * 0.84));
        break;
      }
      default: break;
    }
  }

 private:
  int _glyph;
  QColor _color;
};

// Makes a button with its own colours for the disabled state, so that callers only switch
// setEnabled(). The caller places it in a layout, which gives it a parent.
QPushButton* filledButton(const QString& text, const QColor& color, int fontSize, const char* name) {
  auto* b = new QPushButton(text);
  b->setObjectName(QString::fromLatin1(name));
  b->setFont(theme::font(fontSize, QFont::DemiBold));
  // The height follows the type: size 16 gives at least 40, size 13 at least 37. A caller that
  // wants a lower button sets its own minimum afterwards.
  b->setMinimumHeight(fontSize + 24);
  b->setCursor(Qt::PointingHandCursor);
  // The numbers follow the order of the arguments below: the normal background, the disabled
  // background, the disabled text, then the normal text.
  b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%4;border:none;border-radius:10px;padding:0 18px;}"
                                  "QPushButton:disabled{background:%2;color:%3;}")
                       .arg(color.name(), theme::lightGrey.name(), theme::paleGrey.name(), theme::white.name()));
  return b;
}

QLabel* pageLabel(const QString& text, int size, QFont::Weight weight, const QColor& color, const char* name = nullptr) {
  auto* l = new QLabel(text);
  if (name) l->setObjectName(QString::fromLatin1(name));
  l->setFont(theme::font(size, weight));
  // Wraps by default; a label that must stay on one line, such as a time, turns this off after the
  // call.
  l->setWordWrap(true);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, color);
  l->setPalette(pal);
  return l;
}

// Deletes what a section holds.
void clearSection(QWidget* holder) {
  // The holder must have a layout, as sectionHolder() gives it. The layout itself stays, so the
  // section can be filled again.
  QLayout* layout = holder->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // Out of the page at once; deleted later, as it may be the button being pressed.
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    // takeAt() passes the item to the caller, and deleting an item doesn't delete its widget; the
    // two are disposed of separately.
    delete item;
  }
}

// An empty holder keeps a section's place in the column, so rebuild() can replace the content
// without touching the neighbours.
QWidget* sectionHolder(QVBoxLayout* column) {
  auto* holder = new QWidget;
  auto* v = new QVBoxLayout(holder);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(8);
  column->addWidget(holder);
  return holder;
}

bool isConnectionErrorOf(const orders::OrderUpdateAnswer& reply) { return order_card::isConnectionError(reply); }

// The answer's map; none when the connection failed, and the cloud is then marked unreachable.
const Json* answerMapOf(AppStateModel& model, const orders::OrderUpdateAnswer& reply) {
  // The pointer leads into the caller's reply, so it may be used only while that reply lives.
  // std::get relies on the test before it: a reply that is no connection error must hold a Json.
  if (!isConnectionErrorOf(reply)) return &std::get<Json>(reply);
  model.setCloudConnectionAlive(false);
  model.notify();
  return nullptr;
}

bool statusIs200(const Json& reply) {
  const Json* code = json::member(reply, "statusCode");
  // Compares as a number, so 200 and 200.0 both pass, while the string "200" or a missing code
  // does not.
  return code && code->is_number() && code->get<double>() == 200;
}

std::optional<s::Number> updatedVersionOf(const Json& reply) {
  const Json* v = json::member(reply, "updatedVersion");
  // A missing or non-numeric version gives none, and the callers then keep the version they have.
  if (!v || !v->is_number()) return std::nullopt;
  return s::Number(qint64(s::Number::fromJson(*v).toInt()));
}

}  // namespace

// ---- The picker sheet ------------------------------------------------------

OrderTimePickerSheet::OrderTimePickerSheet(const QString& deviceMode, QDateTime start,
                                           std::function<void(QDateTime)> onWheel, std::function<void()> onOk,
                                           QWidget* parent)
    : QWidget(parent) {
  // The sheet holds no chosen time itself. It reports each turn of the wheel through onWheel and
  // the press of OK through onOk, and leaves closing to whoever opened it. Both callbacks are
  // called without a test, so neither may be empty.
  setObjectName(QStringLiteral("orderTimePickerSheet"));
  const auto& t = l10n::l10n(this);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(16, 14, 16, 16);
  v->setSpacing(12);
  auto* title = pageLabel(t.terminal0270cfb3db(), 14, QFont::Bold, theme::isDarkMode() ? theme::white : theme::black,  // "ВЫБЕРИТЕ ДАТУ"
                          "orderTimePickerTitle");  // "ВЫБЕРИТЕ ДАТУ"
  title->setAlignment(Qt::AlignCenter);
  v->addWidget(title);
  _wheel = new DateTimeWheelPicker(std::move(start), l10n::formattingLocale(this));
  _wheel->setFixedSize(isPhoneModeOfOrderPage(deviceMode) ? 300 : 400, 170);
  connect(_wheel, &DateTimeWheelPicker::dateTimeChanged, this, [onWheel](const QDateTime& at) { onWheel(at); });
  v->addWidget(_wheel, 0, Qt::AlignHCenter);
  _ok = filledButton(QStringLiteral("OK"), theme::green, 16, "orderTimePickerOk");
  _ok->setFixedWidth(isPhoneModeOfOrderPage(deviceMode) ? 300 : 400);
  // Queued, because onOk closes this very sheet; the button's click handling has returned by then.
  connect(_ok, &QPushButton::clicked, this, [onOk] { onOk(); }, Qt::QueuedConnection);
  v->addWidget(_ok, 0, Qt::AlignHCenter);
}

// ---- The page --------------------------------------------------------------

OrderMenuPage::OrderMenuPage(AppStateModel& model, std::shared_ptr<s::Order> order, QString mode,
                             std::optional<int> period, QWidget* parent)
    : QWidget(parent),
      _model(model),
      _order(std::move(order)),
      _mode(std::move(mode)),
      _period(period),
      _guestsRepository(std::make_shared<guests::GuestsRepository>()),
      _ordersRepository(std::make_shared<orders::OrdersRepository>()) {
  setObjectName(QStringLiteral("orderMenuPage"));
  for (auto*& c : _controllers) c = new keyboard::KeyboardTextController(this);
  // The texts are set before _buildFields() attaches the change callbacks, so loading an order
  // doesn't count as an edit and doesn't call rebuild() before the widgets exist.
  if (_order) _initOrderState(*_order);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  _appBar = new AppBar;
  _appBar->setObjectName(QStringLiteral("orderMenuAppBar"));
  root->addWidget(_appBar);
  _scroll = new QScrollArea;
  _scroll->setObjectName(QStringLiteral("orderMenuScroll"));
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  root->addWidget(_scroll, 1);
  // The fields must exist before the first rebuild(), which places them in the column.
  _buildFields();
  rebuild();
}

OrderMenuPage::~OrderMenuPage() = default;

OrderMenuPage* OrderMenuPage::open(QWidget* context, AppStateModel& model, std::shared_ptr<s::Order> order,
                                   QString mode, std::optional<int> period) {
  auto* page = new OrderMenuPage(model, std::move(order), std::move(mode), period);
  // Without a context, or when the context lies in no navigator, the sheet is shown by the root
  // navigator.
  Navigator* navigator = context ? Navigator::of(context) : nullptr;
  showModalBottomSheet(navigator ? navigator : Navigator::root(), page);
  return page;
}

void OrderMenuPage::_initOrderState(const s::Order& order) {
  _controllers[int(Field::comment)]->setText(order.clientComments.value_or(QString()));
  _controllers[int(Field::address)]->setText(order.clientAddress.value_or(QString()));
  _controllers[int(Field::flat)]->setText(order.clientAddressFlat.value_or(QString()));
  _controllers[int(Field::entrance)]->setText(order.clientAddressEntrance.value_or(QString()));
  _controllers[int(Field::floor)]->setText(order.clientAddressFloor.value_or(QString()));
  _controllers[int(Field::intercom)]->setText(order.clientAddressIntercom.value_or(QString()));
  // Each mark is held twice: the state shown on the page, and the state last accepted by a
  // request. save() compares the two to find out what to send.
  _hardGuest = _sentHardGuest = order.hardGuest;
  _blacklist = _sentBlacklist = order.blacklist;
  _makeUntil = order.makeUntilDateTime;
}

keyboard::KeyboardTextController* OrderMenuPage::controller(Field f) const { return _controllers[int(f)]; }
keyboard::VirtualKeyboardTextField* OrderMenuPage::field(Field f) const { return _fields[int(f)]; }

QString OrderMenuPage::_deviceMode() const {
  // The whole window decides the mode, not the sheet's own width, which may be smaller.
  const QWidget* w = window();
  return AppStateModel::getDeviceMode(w ? w->width() : 1280, w ? w->height() : 800);
}

// Gathers what the button rules need from the page and the model at the moment of the call.
// Nothing is cached, so a change of staff or of _busy counts at the next rebuild().
orders::OrderPageFacts OrderMenuPage::facts() const {
  orders::OrderPageFacts f;
  f.mode = _mode;
  // An absent period is passed on as -1.
  f.period = _period.value_or(-1);
  f.busy = _busy;
  f.terminalOrganization = _model.getTerminalOrganization();
  const auto token = _model.getStaffToken();
  // An empty token counts as no token.
  f.staffToken = token && !token->isEmpty();
  f.ordersActionsRight = _model.staffHasAccessToOrdersActions();
  return f;
}

bool OrderMenuPage::canShowReadinessRecovery() const {
  return _order && orders::canShowReadinessRecovery(*_order, _mode);
}
bool OrderMenuPage::canShowManualClose() const { return _order && orders::canShowManualClose(*_order, facts()); }
bool OrderMenuPage::canShowManualNotify() const { return _order && orders::canShowManualNotify(*_order, facts()); }

bool OrderMenuPage::_guestMarksShown() const {
  // Guest marks need a client to belong to, so internal orders and orders without a client id show
  // no notes and no mark buttons. The note builders read _order without a test and rely on this
  // check.
  return _order && !_order->internal && _order->clientId && !_order->clientId->isEmpty();
}

// Creates the fields once, on top of the controllers that hold their text. rebuild() later only
// moves them, so an edit that rebuilds the sections doesn't replace the field being typed in.
void OrderMenuPage::_buildFields() {
  const auto& t = l10n::l10n(this);
  QPointer<OrderMenuPage> self(this);
  const bool recent = _mode == orders::orderPageRecent;
  auto make = [&](Field f, int glyph, const QString& placeholder, int lines, const char* name) {
    keyboard::VirtualKeyboardTextFieldOptions o;
    o.controller = _controllers[int(f)];
    o.placeholder = placeholder;
    o.minLines = lines;
    o.maxLines = lines;
    o.fontSize = 16;
    // Text can be changed only in the recent mode; elsewhere the same fields merely show it.
    o.enabled = recent;
    o.readOnly = !recent;
    o.prefix = new OrderGlyphView(glyph, 22, omt::fieldIconGrey);
    o.prefix->setToolTip(placeholder);
    o.onChanged = [self](const QString&, const keyboard::TextValue&) {
      if (self) self->_edited();
    };
    keyboard::KeyboardTextController* c = _controllers[int(f)];
    o.onClear = [self, c] {
      c->clear();
      if (self) self->_edited();
    };
    auto* w = new keyboard::VirtualKeyboardTextField(std::move(o));
    w->setObjectName(QString::fromLatin1(name));
    _fields[int(f)] = w;
    return w;
  };
  make(Field::comment, glyphBubble, t.terminal829038c9ec(), 5, "orderMenuComment");  // "Комментарий"
  // Only this kind of order gets address fields. For the others just the comment field is made,
  // which is why rebuild() tests each field before detaching it, and why save() restores the
  // address.
  if (_order && _order->takeawayKind() == 2) {
    make(Field::address, glyphLocation, t.terminal0c4a855ecf(), 4, "orderMenuAddress");  // "Адрес доставки"
    make(Field::flat, glyphFlat, t.terminal5c87c10d07(), 1, "orderMenuFlat");            // "Квартира / офис"
    make(Field::entrance, glyphEntrance, t.terminale786942ac5(), 1, "orderMenuEntrance");  // "Подъезд"
    make(Field::floor, glyphFloor, t.terminalf882a780ae(), 1, "orderMenuFloor");          // "Этаж"
    make(Field::intercom, glyphIntercom, t.terminalfaa6729d52(), 1, "orderMenuIntercom");  // "Домофон"
  }
}

QWidget* OrderMenuPage::_renderAddress() { return _fields[int(Field::address)]; }

QWidget* OrderMenuPage::_renderAddressDetail(Field f, int, const QString&) { return _fields[int(f)]; }

QWidget* OrderMenuPage::_renderAddressDetails() {
  const auto& t = l10n::l10n(this);
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("orderMenuAddressDetails"));
  // On a narrow screen the row keeps this width and scrolls sideways, so the four fields aren't
  // squeezed until they can't be read.
  row->setMinimumWidth(omt::addressDetailsMinWidth);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(15);
  h->addWidget(_renderAddressDetail(Field::flat, glyphFlat, t.terminal5c87c10d07()), 1);  // "Квартира / офис"
  h->addWidget(_renderAddressDetail(Field::entrance, glyphEntrance, t.terminale786942ac5()), 1);  // "Подъезд"
  h->addWidget(_renderAddressDetail(Field::floor, glyphFloor, t.terminalf882a780ae()), 1);  // "Этаж"
  h->addWidget(_renderAddressDetail(Field::intercom, glyphIntercom, t.terminalfaa6729d52()), 1);  // "Домофон"
  _detailsScroll = new QScrollArea;
  _detailsScroll->setObjectName(QStringLiteral("orderMenuAddressDetailsScroll"));
  _detailsScroll->setWidgetResizable(true);
  _detailsScroll->setFrameShape(QFrame::NoFrame);
  _detailsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _detailsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  _detailsScroll->setWidget(row);
  // The vertical bar is off, so the area must be at least as tall as the row; the extra 14 leaves
  // room below it for the horizontal bar.
  _detailsScroll->setFixedHeight(row->sizeHint().height() + 14);
  _detailsScroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
  _detailsScroll->viewport()->setAutoFillBackground(false);
  // Must follow setWidget(), which turns the background fill on. Together with the viewport's
  // setting this lets the sheet's colour show through.
  row->setAutoFillBackground(false);
  return _detailsScroll;
}

QWidget* OrderMenuPage::_renderComments() { return _fields[int(Field::comment)]; }

// Brings the widgets in line with the state. The app bar's actions and the four sections are made
// anew on each call, while the column around them is made again only when the device mode changes.
// It is called for each edit and at both ends of a request, so it must not change the order or the
// edits.
void OrderMenuPage::rebuild() {
  const auto& t = l10n::l10n(this);
  _dark = theme::isDarkMode();
  const QString mode = _deviceMode();
  const QColor text = _dark ? theme::white : theme::black;
  // No back request leaves the page while a request of it runs.
  if (Navigator* navigator = Navigator::of(this))
    if (Route* route = navigator->routeOf(this)) route->setBlocksPop(_busy);

  // App bar: the title and the save action.
  _appBar->setTitle(t.terminal57d4d2798c(_order ? _order->orderNumber.toString() : QString()));  // "Заказ №{0}"
  auto* actions = new QWidget;
  auto* ah = new QHBoxLayout(actions);
  ah->setContentsMargins(0, 0, 8, 0);
  _save = new QPushButton(_busy ? QString() : t.terminal0bf0774d8d());  // "СОХРАНИТЬ"
  _save->setObjectName(QStringLiteral("orderMenuSave"));
  _save->setFont(theme::font(16, QFont::DemiBold));
  _save->setFlat(true);
  _save->setMinimumSize(_busy ? 40 : 0, 36);
  // Saving is possible only with unsaved edits and no request running; save() tests the same
  // conditions again.
  _save->setEnabled(!_busy && !_unchanged);
  _save->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:none;background:transparent;padding:0 10px;}"
                                      "QPushButton:disabled{color:%2;}")
                           .arg(theme::white.name(), theme::glint(110).name(QColor::HexArgb)));
  // While a request runs the button has no text, and a spinner is laid out inside it. The minimum
  // width of 40 above keeps it from shrinking around the empty text.
  if (_busy) {
    auto* sh = new QHBoxLayout(_save);
    sh->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new LoadingWidget(22, std::nullopt, theme::white);
    spinner->setObjectName(QStringLiteral("orderMenuSaveBusy"));
    sh->addWidget(spinner, 0, Qt::AlignCenter);
  }
  QPointer<OrderMenuPage> self(this);
  // Queued, as for the other buttons made here: the action calls rebuild(), which replaces the
  // button that was pressed, and that should not happen inside its own click signal.
  connect(_save, &QPushButton::clicked, this, [self] {
    if (self) self->save();
  }, Qt::QueuedConnection);
  ah->addWidget(_save);
  _appBar->setActions(actions);

  // The body is laid out once per device mode; the sections that change are rebuilt below.
  if (!_column || _builtMode != mode) {
    // Remembered so that resizeEvent() can tell whether the layout still fits the window.
    _builtMode = mode;
    // The fields outlive a new column.
    for (auto* f : _fields)
      if (f) f->setParent(nullptr);
    _column = new QWidget;
    _column->setObjectName(QStringLiteral("orderMenuColumn"));
    auto* outer = new QHBoxLayout(_column);
    outer->setContentsMargins(16, 16, 16, 24);
    auto* inner = new QWidget;
    inner->setMaximumWidth(omt::orderDetailsMaxWidth);
    outer->addWidget(inner, 1);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    if (_mode == orders::orderPageRecent) {
      column->addWidget(pageLabel(t.terminalfa0c0b9f85(), isPhoneModeOfOrderPage(mode) ? 14 : 17, QFont::DemiBold,  // "Приготовить ко времени: "
                                  text, "orderMenuMakeUntilLabel"));  // "Приготовить ко времени: "
    }
    // The new holders replace the pointers to the old ones, which go with the old column. They are
    // created in the order in which the sections appear.
    _makeUntilHolder = sectionHolder(column);
    // The old scroll area goes with the old column. _renderAddressDetails() sets the pointer again
    // if the order has address fields.
    _detailsScroll = nullptr;
    if (_order && _order->takeawayKind() == 2) {
      column->addWidget(_renderAddress());
      column->addWidget(_renderAddressDetails());
    }
    column->addWidget(_renderComments());
    _readinessHolder = sectionHolder(column);
    auto* divider = new QFrame;
    divider->setObjectName(QStringLiteral("orderMenuDivider"));
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:%1;").arg(theme::divider.name(QColor::HexArgb)));
    column->addWidget(divider);
    _completionHolder = sectionHolder(column);
    _guestHolder = sectionHolder(column);
    column->addStretch(1);
    // setWidget() deletes the former column with all that is still inside it. The fields were
    // taken out above and so survive.
    _scroll->setWidget(_column);
  }

  clearSection(_makeUntilHolder);
  _makeUntilHolder->layout()->addWidget(_renderMakeUntilDateTime(mode));
  clearSection(_readinessHolder);
  // The builder returns null when there is nothing to offer, and the section then stays empty.
  if (QWidget* w = _buildReadinessRecovery()) _readinessHolder->layout()->addWidget(w);
  clearSection(_completionHolder);
  if (QWidget* w = _buildManualCompletionActions()) _completionHolder->layout()->addWidget(w);
  clearSection(_guestHolder);
  if (_guestMarksShown()) {
    // Notes for the marks that are set come first, then buttons for those that aren't, so each
    // mark appears once: as a note or as a button.
    if (_hardGuest) _guestHolder->layout()->addWidget(_buildHardGuestNote());
    if (_blacklist) _guestHolder->layout()->addWidget(_buildBlacklistNote());
    if (QWidget* w = _buildGuestFlagsButtons(mode)) _guestHolder->layout()->addWidget(w);
  }
  // sizeHint() depends on the column's height, which the new sections may have changed, so the
  // parent layout has to ask again.
  updateGeometry();
}

// Two choices side by side: a fixed time, or as soon as possible. An empty _makeUntil means the
// second, so exactly one of them is shown as chosen, in purple, and the other in grey.
QWidget* OrderMenuPage::_renderMakeUntilDateTime(const QString& mode) {
  const auto& t = l10n::l10n(this);
  const bool phone = isPhoneModeOfOrderPage(mode);
  const bool recent = _mode == orders::orderPageRecent;
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("orderMenuMakeUntilRow"));
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(12);
  const QColor calendarColor = _makeUntil ? omt::makeUntilPurple : omt::makeUntilGrey;
  auto* calendar = new QPushButton;
  calendar->setObjectName(QStringLiteral("orderMenuMakeUntil"));
  calendar->setProperty("chosen", bool(_makeUntil));
  calendar->setEnabled(recent);
  calendar->setFlat(true);
  calendar->setCursor(Qt::PointingHandCursor);
  calendar->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;}"));
  auto* ch = new QHBoxLayout(calendar);
  ch->setContentsMargins(4, 4, 4, 4);
  ch->setSpacing(8);
  const int iconSize = phone ? 20 : 34;
  ch->addWidget(new IconView(Icon::Calendar, iconSize, calendarColor));
  if (_makeUntil) {
    auto* time = pageLabel(makeUntilText(*_makeUntil), phone ? 12 : 16, QFont::DemiBold, calendarColor,
                           "orderMenuMakeUntilText");
    time->setWordWrap(false);
    time->setStyleSheet(QStringLiteral("color:%1;").arg(calendarColor.name()));
    // The label lies on top of the button and would otherwise stand between the press and the
    // button.
    time->setAttribute(Qt::WA_TransparentForMouseEvents);
    ch->addWidget(time);
  }
  // A QPushButton computes its size from its own text and icon and takes no account of a layout
  // inside it. Without this minimum the icon and the time could be cut off.
  calendar->setMinimumSize(ch->sizeHint());
  QPointer<OrderMenuPage> self(this);
  connect(calendar, &QPushButton::clicked, this, [self] {
    if (self) self->openTimePicker();
  }, Qt::QueuedConnection);
  h->addWidget(calendar);

  const QColor soonColor = _makeUntil ? omt::makeUntilGrey : omt::makeUntilPurple;
  auto* soon = new QPushButton(t.terminalda0471ea91().toUpper());  // "В ближайшее время"
  soon->setObjectName(QStringLiteral("orderMenuSoon"));
  soon->setProperty("chosen", !_makeUntil);
  soon->setEnabled(recent);
  soon->setFont(theme::font(phone ? 13 : 18, QFont::DemiBold));
  soon->setCursor(Qt::PointingHandCursor);
  soon->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:%1;padding:4px 6px;}")
                          .arg(soonColor.name()));
  connect(soon, &QPushButton::clicked, this, [self] {
    if (self) self->chooseAsSoonAsPossible();
  }, Qt::QueuedConnection);
  h->addWidget(soon);
  h->addStretch(1);
  return row;
}

// One row for each cooking place of the order. A finished place shows its time, the others a
// button. markCookingPlaceReady() writes the time into the order, so the rebuild() that follows
// turns the button into the time.
QWidget* OrderMenuPage::_buildReadinessRecovery() {
  if (!canShowReadinessRecovery()) return nullptr;
  const auto places = orders::orderReadinessCookingPlaces(*_order, _model.getCookingPlaces());
  if (places.empty()) return nullptr;
  const auto& t = l10n::l10n(this);
  const QColor text = _dark ? theme::white : theme::black;
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("orderMenuReadiness"));
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(0, 4, 0, 4);
  v->setSpacing(8);
  v->addWidget(pageLabel(t.terminal9e4e8777a6(), 16, QFont::Bold, text, "orderMenuReadinessTitle"));  // "Готовность цехов"
  QPointer<OrderMenuPage> self(this);
  for (const auto& place : places) {
    // Read without a test, so orderReadinessCookingPlaces() must return only places that have an
    // id. The lambda below keeps a copy, as the list is gone when the button is pressed.
    const QString id = *place->id;
    auto* row = new QWidget;
    row->setObjectName(u"orderMenuReadinessRow_" + id);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    auto* name = pageLabel(place->name, 15, QFont::Normal, text);
    h->addWidget(name, 1);
    if (const auto finished = orders::cookingPlaceFinishTime(*_order, id)) {
      auto* at = pageLabel(t.terminal7339b2a61d(readyTimeText(*finished)), 13, QFont::Medium, omt::readyGreen,  // "Готово в {0}"
                           nullptr);  // "Готово в {0}"
      at->setObjectName(u"orderMenuReadyAt_" + id);
      at->setWordWrap(false);
      h->addWidget(at);
    } else {
      auto* ready = filledButton(t.terminal0d8f8292cf(), omt::readyGreen, 13, "");  // "ГОТОВО"
      ready->setObjectName(u"orderMenuReady_" + id);
      // Lower than the 37 that filledButton() sets for this type size, to suit the row.
      ready->setMinimumHeight(32);
      ready->setEnabled(!_busy);
      connect(ready, &QPushButton::clicked, this, [self, id] {
        if (self) self->markCookingPlaceReady(id);
      }, Qt::QueuedConnection);
      h->addWidget(ready);
    }
    v->addWidget(row);
  }
  return box;
}

// Depending on the rules, one button, both or none. Both start the same manuallyCompleteOrder()
// and differ only in text and colour.
QWidget* OrderMenuPage::_buildManualCompletionActions() {
  if (_mode != orders::orderPageRecent || !_order) return nullptr;
  const bool close = canShowManualClose();
  const bool notify = canShowManualNotify();
  if (!close && !notify) return nullptr;
  const auto& t = l10n::l10n(this);
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("orderMenuCompletion"));
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(15);
  // This stretch and the one at the end keep one or two buttons centred.
  h->addStretch(1);
  QPointer<OrderMenuPage> self(this);
  auto add = [&](const QString& text, const QColor& color, const char* name) {
    QPushButton* b = filledButton(text, color, 16, name);
    b->setEnabled(!_busy);
    connect(b, &QPushButton::clicked, this, [self] {
      if (self) self->manuallyCompleteOrder();
    }, Qt::QueuedConnection);
    h->addWidget(b);
  };
  if (close) add(t.terminal5d5d86549e(), theme::orange, "orderMenuClose");    // "ЗАКРЫТЬ"
  if (notify) add(t.terminalcea84238e6(), theme::green, "orderMenuNotify");  // "ОПОВЕСТИТЬ"
  h->addStretch(1);
  return row;
}

QWidget* OrderMenuPage::_buildHardGuestNote() {
  const auto& t = l10n::l10n(this);
  // The note speaks of a future mark only while there are unsaved edits and the order doesn't have
  // the mark. Pressing the button on an unmarked guest gives "will be marked after saving"; when
  // save() starts, _unchanged becomes true and the note reads as marked.
  const bool marked = _unchanged || _order->hardGuest;
  return _buildGuestMarkNote("orderMenuHardGuest", glyphWarning, omt::hardGuestOrange,
                             marked ? t.terminal13d0637fd4()    // "Гость отмечен как сложный!"
                                    : t.terminalbb11dc3f0f(),   // "Гость будет отмечен как сложный после сохранения."
                             [](OrderMenuPage& page) { page.setHardGuestMark(false); });
}

QWidget* OrderMenuPage::_buildBlacklistNote() {
  const auto& t = l10n::l10n(this);
  const bool marked = _unchanged || _order->blacklist;
  return _buildGuestMarkNote("orderMenuBlacklist", glyphExclamation, omt::blacklistRed,
                             marked ? t.terminal7a7bb0ff39()    // "Гость находится в чёрном списке!"
                                    : t.terminalfeb665b91b(),   // "Гость будет помещён в чёрный список после сохранения."
                             [](OrderMenuPage& page) { page.setBlacklistMark(false); });
}

// A guest mark's note: its glyph and text in the mark's colour, and "Снять отметку" taking the mark off.
QWidget* OrderMenuPage::_buildGuestMarkNote(const char* name, int glyph, const QColor& colour,
                                            const QString& text, void (*unmarkPage)(OrderMenuPage&)) {
  const auto& t = l10n::l10n(this);
  const QString prefix = QString::fromLatin1(name);
  auto* note = new QWidget;
  note->setObjectName(prefix + QStringLiteral("Note"));
  auto* h = new QHBoxLayout(note);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(8);
  h->addWidget(new OrderGlyphView(glyph, 22, colour), 0, Qt::AlignTop);
  // The temporary byte array lives until the end of this statement, and pageLabel() copies the
  // name into a QString, so no pointer to it is left over.
  h->addWidget(pageLabel(text, 15, QFont::DemiBold, colour, (prefix + QStringLiteral("Text")).toLatin1().constData()), 1);
  auto* unmark = new QPushButton(t.terminal8f503d3e6b());  // "Снять отметку"
  unmark->setObjectName(prefix + QStringLiteral("Unmark"));
  QFont f = theme::font(14, QFont::Medium);
  f.setUnderline(true);
  unmark->setFont(f);
  unmark->setFlat(true);
  unmark->setCursor(Qt::PointingHandCursor);
  unmark->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:%1;}").arg(colour.name()));
  QPointer<OrderMenuPage> self(this);
  // unmarkPage is a plain function pointer, so it holds nothing of the page; the page is passed in
  // only if it still exists.
  connect(unmark, &QPushButton::clicked, this, [self, unmarkPage] {
    if (self) unmarkPage(*self);
  }, Qt::QueuedConnection);
  h->addWidget(unmark);
  return note;
}

QWidget* OrderMenuPage::_buildGuestFlagsButtons(const QString& mode) {
  // With both marks set, the notes offer the way back and there is no button left to show.
  if (_hardGuest && _blacklist) return nullptr;
  const auto& t = l10n::l10n(this);
  const bool phone = isPhoneModeOfOrderPage(mode);
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("orderMenuGuestButtons"));
  // Phones stack the buttons over the full width; wider screens put them in a row, centred by a
  // stretch at each end.
  QBoxLayout* layout = phone ? static_cast<QBoxLayout*>(new QVBoxLayout(box)) : new QHBoxLayout(box);
  layout->setContentsMargins(0, 8, 0, 0);
  layout->setSpacing(phone ? 10 : 15);
  if (!phone) layout->addStretch(1);
  QPointer<OrderMenuPage> self(this);
  if (!_hardGuest) {
    QPushButton* b = filledButton(t.terminal49ab558693(), omt::hardGuestOrange, 15, "orderMenuHardGuest");  // "СЛОЖНЫЙ ГОСТЬ"
    connect(b, &QPushButton::clicked, this, [self] {
      if (self) self->setHardGuestMark(true);
    }, Qt::QueuedConnection);
    layout->addWidget(b);
  }
  if (!_blacklist) {
    QPushButton* b = filledButton(t.terminal730d04694f(), omt::blacklistRed, 15, "orderMenuBlacklist");  // "В ЧЕРНЫЙ СПИСОК"
    connect(b, &QPushButton::clicked, this, [self] {
      if (self) self->setBlacklistMark(true);
    }, Qt::QueuedConnection);
    layout->addWidget(b);
  }
  if (!phone) layout->addStretch(1);
  return box;
}

// Asks for the height of the whole column instead of the scroll area's own hint, so that the sheet
// can grow to show its content without scrolling. Before the column exists, 200 stands in for it.
QSize OrderMenuPage::sizeHint() const {
  const int body = _column ? _column->sizeHint().height() : 200;
  return {QWidget::sizeHint().width(), _appBar->sizeHint().height() + body + 4};
}

void OrderMenuPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Most size changes stay within one device mode and need only Qt's own layout; a rebuild is
  // needed when the mode changes.
  if (_builtMode != _deviceMode()) rebuild();
}

// The common end of each edit: it allows saving and redraws. Code that changes an edited value
// must call it afterwards, or the Save button stays disabled.
void OrderMenuPage::_edited() {
  _unchanged = false;
  rebuild();
}

void OrderMenuPage::chooseAsSoonAsPossible() {
  // The button is disabled in the other modes too; this test covers direct calls.
  if (_mode != orders::orderPageRecent) return;
  _makeUntil.reset();
  _edited();
}

// Changes only the page's state. The request goes out with save(), so a mark set and taken off
// again before saving ends where it began.
void OrderMenuPage::setHardGuestMark(bool mark) {
  _hardGuest = mark;
  _edited();
}

void OrderMenuPage::setBlacklistMark(bool mark) {
  _blacklist = mark;
  _edited();
}

QDateTime OrderMenuPage::pickerStart() const {
  // Without a chosen time the wheel starts five minutes from now. The seconds are dropped below:
  // at 14:02:40 it starts at 14:07.
  const DateTime at = _makeUntil ? _makeUntil->toLocal() : appClock().now().addSeconds(300).toLocal();
  return QDateTime(QDate(at.year(), at.month(), at.day()), QTime(at.hour(), at.minute()));
}

// Only remembers the wheel's position. _makeUntil changes when OK is pressed, so closing the sheet
// in another way leaves the order's time alone.
void OrderMenuPage::onWheelTurned(const QDateTime& at) { _pickedTime = at; }

void OrderMenuPage::onPickerClosed(std::optional<QDateTime> picked) {
  // No time, or an invalid one, changes nothing and doesn't count as an edit.
  if (!picked || !picked->isValid()) return;
  const QDate d = picked->date();
  const QTime t = picked->time();
  // The wheel's date and time are taken as this terminal's wall clock, the counterpart of
  // toLocal() in pickerStart().
  _makeUntil = DateTime::local(d.year(), d.month(), d.day(), t.hour(), t.minute());
  _edited();
}

void OrderMenuPage::openTimePicker() {
  if (_mode != orders::orderPageRecent) return;
  QPointer<OrderMenuPage> self(this);
  // The OK callback needs the sheet, but the sheet is made with the callback. The shared holder is
  // captured empty and filled right after the construction. Its QPointer turns null if the sheet
  // is deleted first.
  auto sheet = std::make_shared<QPointer<OrderTimePickerSheet>>();
  auto* picker = new OrderTimePickerSheet(
      _deviceMode(), pickerStart(),
      [self](QDateTime at) {
        if (self) self->onWheelTurned(at);
      },
      [self, sheet] {
        OrderTimePickerSheet* shown = sheet->data();
        // The sheet's own route is popped, whatever may lie above it. The time is taken over after
        // that, and only if the page still exists.
        if (shown) {
          Navigator* navigator = Navigator::of(shown);
          if (Route* route = navigator ? navigator->routeOf(shown) : nullptr) navigator->popRoute(route);
        }
        if (self) self->onPickerClosed(self->_pickedTime);
      });
  *sheet = picker;
  Navigator* navigator = Navigator::of(this);
  showModalBottomSheet(navigator ? navigator : Navigator::root(), picker);
}

void OrderMenuPage::_closePage() {
  Navigator* navigator = Navigator::of(this);
  if (Route* route = navigator ? navigator->routeOf(this) : nullptr) navigator->popRoute(route);
}

// Sends the changed guest marks one by one, then the order itself, and closes the page if all went
// through. A failure stops the sequence, shows a message and leaves the page open with its edits,
// so that Save can be pressed again.
QCoro::Task<void> OrderMenuPage::save() {
  if (_busy || _unchanged || !_order) co_return;
  QPointer<OrderMenuPage> self(this);
  // What the requests need outlives the page.
  AppStateModel& model = _model;
  const std::shared_ptr<s::Order> order = _order;
  const auto guestsRepository = _guestsRepository;
  const auto ordersRepository = _ordersRepository;
  const QString host = model.mobileApiHost();

  // 1. The copy with the page's edits.
  std::shared_ptr<s::Order> copy = order->makeCopy();
  orders::OrderPageEdits edits;
  edits.address = controller(Field::address)->text();
  edits.flat = controller(Field::flat)->text();
  edits.entrance = controller(Field::entrance)->text();
  edits.floor = controller(Field::floor)->text();
  edits.intercom = controller(Field::intercom)->text();
  edits.comments = controller(Field::comment)->text();
  edits.makeUntil = _makeUntil;
  // The edits go into a copy, so the order the page holds keeps its old fields until an answer
  // arrives.
  orders::applyOrderPageEdits(*copy, edits);
  if (!(order->takeawayKind() == 2)) copy->clientAddress = order->clientAddress;  // no field: sent unchanged

  // 2. Busy.
  _busy = true;
  // Cleared here and set back to false on each failure shown below. Without that the Save button
  // would stay disabled after an error.
  _unchanged = true;
  rebuild();
  model.setLastUpdateTime(appClock().now());

  // 3. The guest marks the page changed.
  if (order->clientId && !order->clientId->isEmpty()) {
    const QString clientId = *order->clientId;
    // Pointers to members let one loop handle both marks: the order's flag, the page's flag and
    // the last accepted one. The last field picks the request.
    struct Mark {
      bool s::Order::*field;
      bool OrderMenuPage::*local;
      bool OrderMenuPage::*sent;
      bool blacklist;
    };
    const Mark marks[] = {{&s::Order::blacklist, &OrderMenuPage::_blacklist, &OrderMenuPage::_sentBlacklist, true},
                          {&s::Order::hardGuest, &OrderMenuPage::_hardGuest, &OrderMenuPage::_sentHardGuest, false}};
    for (const Mark& m : marks) {
      const bool local = this->*m.local;
      const bool before = order.get()->*m.field;
      // Marks without a change to send are skipped, so an edit of the comment alone sends no guest
      // request.
      if (!orders::guestMarkToSend(this->*m.sent, local)) continue;
      // The order shows the new mark while the request runs; the earlier value is kept in `before`
      // for a refusal.
      order.get()->*m.field = local;
      bool taken = false;
      if (m.blacklist) {
        auto sending = guestsRepository->addToBlacklist(host, local, clientId);
        taken = co_await std::move(sending);
      } else {
        auto sending = guestsRepository->markAsHardGuest(host, clientId, local);
        taken = co_await std::move(sending);
      }
      if (!taken) {
        // The mark the guest has is unknown: the order shows what it had, the
        // page keeps its edits and may save again.
        order.get()->*m.field = before;
        if (self) {
          self->_busy = false;
          self->_unchanged = false;
          self->rebuild();
          DialogManager::showErrorDialog(kGuestMarkFailed);
        }
        co_return;
      }
      // The coroutine still runs after the page is closed, but `this` is gone then. It ends here,
      // before any member is touched, and the order itself is not sent.
      if (!self) co_return;
      // Stored after each accepted mark, not at the end. If the first mark is taken and the second
      // fails, the next save compares the first with its new value.
      this->*m.sent = local;
    }
  }

  // 4. The order itself.
  if (!self) co_return;
  // In the other modes only the guest marks can be changed, so the order is not sent and the page
  // just closes.
  if (_mode == orders::orderPageRecent) {
    auto updating = ordersRepository->updateOrder(host, *copy, QStringLiteral("updateMakeUntilDateTime"),
                                                  std::nullopt, false, std::nullopt);
    const orders::OrderUpdateAnswer reply = co_await std::move(updating);
    if (isConnectionErrorOf(reply)) {
      // The model is told even if the page is gone; the message and the return to editing need the
      // page.
      model.setCloudConnectionAlive(false);
      model.notify();
      if (self) {
        self->_busy = false;
        self->_unchanged = false;
        self->rebuild();
        DialogManager::showErrorDialog(kSaveFailed);
      }
      co_return;
    }
    // The order takes over the edited fields now that an answer has come, and the version from the
    // answer if there is a numeric one.
    orders::takeOverSavedFields(*order, *copy);
    if (const auto v = updatedVersionOf(std::get<Json>(reply))) order->version = *v;
    // The model gets a copy of its own, not the object that the page holds.
    model.updateInLocalOrders(order->makeCopy());
  }

  // 5. Back to the list.
  if (!self) co_return;
  // Members may be used directly here: the page was tested just above and nothing is awaited in
  // between.
  _busy = false;
  _closePage();
}

// The id is taken by value because the coroutine uses it after waiting, when a caller's reference
// might no longer be valid. Pending edits in the fields are neither sent nor lost.
QCoro::Task<void> OrderMenuPage::markCookingPlaceReady(QString cookingPlaceId) {
  if (_busy || !_order) co_return;
  QPointer<OrderMenuPage> self(this);
  AppStateModel& model = _model;
  const std::shared_ptr<s::Order> order = _order;
  const auto ordersRepository = _ordersRepository;
  beginBusyStep();
  std::optional<QString> failure;
  try {
    // The order as the page holds it: no copy, no version step.
    auto sending = ordersRepository->updateOrder(model.mobileApiHost(), *order,
                                                 QStringLiteral("manualUpdateCookingPlaceReady"), std::nullopt, false,
                                                 cookingPlaceId);
    const orders::OrderUpdateAnswer reply = co_await std::move(sending);
    // On a connection error answerMapOf() has already marked the cloud as unreachable. `failure`
    // stays empty, so no dialog appears and the page just leaves its busy state.
    if (const Json* answer = answerMapOf(model, reply)) {
      const Json& map = *answer;
      const Json* date = json::member(map, "updatedDate");
      // The step counts as taken only with status 200 and a text date; an answer lacking either
      // one changes nothing locally.
      if (!statusIs200(map) || !date || !date->is_string()) {
        failure = kReadyFailed;
      } else if (const auto at = order_card::parseUpdatedDate(map)) {
        std::shared_ptr<s::Order> copy = order->makeCopy();
        copy->cookingPlacesFinishDateTimeMap.set(cookingPlaceId, *at);
        if (const auto v = updatedVersionOf(map)) copy->version = *v;
        // The list is updated even if the page was closed meanwhile; the page's own order follows
        // only while the page exists.
        model.updateInLocalOrders(copy);
        if (self) {
          order->cookingPlacesFinishDateTimeMap.set(cookingPlaceId, *at);
          order->version = copy->version;
        }
      } else {
        // The answer was accepted but its date could not be parsed. The order stays as it was,
        // since it has no finish time to store.
        failure = kReadyTimeUnknown;
      }
    }
  } catch (...) {
    // An exception is turned into a message, so the code still reaches endBusyStep() and the page
    // doesn't stay locked.
    failure = kReadyFailed;
  }
  endBusyStep(self, failure);
}

// Starts a request: further requests and their buttons are blocked until endBusyStep(). save()
// does the same itself, as it also changes _unchanged.
void OrderMenuPage::beginBusyStep() {
  _busy = true;
  rebuild();
  _model.setLastUpdateTime(appClock().now());
}

void OrderMenuPage::endBusyStep(const QPointer<OrderMenuPage>& self, const std::optional<QString>& failure) {
  // The message is shown even if the page has been closed, so a failed request doesn't go
  // unnoticed. Everything after it needs the page.
  if (failure) DialogManager::showErrorDialog(*failure);
  if (!self) return;
  self->_busy = false;
  self->rebuild();
}

// Marks the order as done on a copy and sends that. The page's order keeps its state until the
// answer brings a usable time, so a failure needs no undoing.
QCoro::Task<void> OrderMenuPage::manuallyCompleteOrder() {
  if (_busy || !_order) co_return;
  QPointer<OrderMenuPage> self(this);
  AppStateModel& model = _model;
  const std::shared_ptr<s::Order> order = _order;
  const auto ordersRepository = _ordersRepository;
  beginBusyStep();
  std::optional<QString> failure;
  try {
    std::shared_ptr<s::Order> copy = order->makeCopy();
    copy->orderState = s::Order::stateDone;
    // The copy carries the next version: an order at 7 is sent as 8. After a failure the order is
    // still at 7, so another try sends 8 again.
    copy->version = s::Number(order->version.toInt() + 1);
    auto sending = ordersRepository->updateOrder(model.mobileApiHost(), *copy,
                                                 QStringLiteral("updateFinishedDateTime"), std::nullopt, false,
                                                 std::nullopt);
    const orders::OrderUpdateAnswer reply = co_await std::move(sending);
    if (const Json* answer = answerMapOf(model, reply)) {
      const Json& map = *answer;
      const Json* date = json::member(map, "updatedDate");
      // A missing, non-text or empty date counts as a failed completion; a date that is there but
      // can't be parsed gets the other message below.
      if (!date || !date->is_string() || date->get<std::string>().empty()) {
        failure = kCompleteFailed;
      } else if (const auto at = order_card::parseUpdatedDate(map)) {
        copy->finishedDateTime = *at;
        // The list gets the finished copy first, whether or not the page is open. The page's order
        // then takes the same three values, so the next rebuild() judges the buttons by the new
        // state.
        model.updateInLocalOrders(copy);
        if (self) {
          order->orderState = copy->orderState;
          order->version = copy->version;
          order->finishedDateTime = copy->finishedDateTime;
        }
      } else {
        failure = kCompleteTimeUnknown;
      }
    }
  } catch (...) {
    failure = kCompleteFailed;
  }
  endBusyStep(self, failure);
}

}  // namespace zelmora::ui
