/*
 * Lets the user enter who gives a gift certificate, who receives it and a message, and suggests
 * known guests while a phone is typed. The text controllers hold the values, and the purchase is
 * put together from them whenever it is needed. An edit refreshes the validity marks, reports the
 * new value and, for a phone, starts a delayed cloud lookup; choosing a suggestion fills phone and
 * name at once. Each phone has its own lookup state with a generation number, which is raised by
 * every edit or choice so that late answers can be recognised and dropped. A shared alive token
 * does the same for answers that arrive after the form is gone.
 */
#include "screens/product_selector/gift_certificate_purchase_fields.h"

#include "components/loading_widget.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/localization.h"
#include "screens/check_guest/guest_cloud_answer.h"
#include "services/guests/guests_repository.h"
#include "state/app_state_model.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {

enum GiftFieldIcon { giftPhoneIcon, giftPersonIcon, giftBoxIcon };

// The small grey icons in front of the fields.
QPixmap giftFieldIconPixmap(int kind, int size, const QColor& color, qreal ratio) {
  // The pixmap is allocated in device pixels and then told its ratio, so all drawing below uses
  // logical units: size 20 at ratio 2 gives 40 by 40 pixels, still drawn as 20 by 20.
  QPixmap pixmap(QSize(size, size) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(theme::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  // Pen width and all shapes are fractions of the size, so the icon keeps its proportions at any
  // size; at 24 the line is 2 wide.
  QPen pen(color, s / 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (kind) {
    case giftPhoneIcon: {
      p.drawRoundedRect(QRectF(s * 0.28, s * 0.08, s * 0.44, s * 0.84), s * 0.08, s * 0.08);
      p.drawLine(QPointF(s * 0.44, s * 0.8), QPointF(s * 0.56, s * 0.8));
      break;
    }
    case giftPersonIcon: {
      p.drawEllipse(QPointF(s * 0.5, s * 0.32), s * 0.17, s * 0.17);
      QPainterPath body;
      body.moveTo(s * 0.16, s * 0.9);
      body.cubicTo(s * 0.16, s * 0.58, s * 0.84, s * 0.58, s * 0.84, s * 0.9);
      p.drawPath(body);
      break;
    }
    // Any other kind, giftBoxIcon included, draws the box: body, lid, ribbon and the two loops of
    // the bow.
    default: {
      p.drawRect(QRectF(s * 0.16, s * 0.4, s * 0.68, s * 0.5));
      p.drawRect(QRectF(s * 0.1, s * 0.28, s * 0.8, s * 0.12));
      p.drawLine(QPointF(s * 0.5, s * 0.28), QPointF(s * 0.5, s * 0.9));
      p.drawEllipse(QRectF(s * 0.3, s * 0.1, s * 0.2, s * 0.18));
      p.drawEllipse(QRectF(s * 0.5, s * 0.1, s * 0.2, s * 0.18));
      break;
    }
  }
  return pixmap;
}

// Anything but a string under the key gives an empty text, so one odd field in a cloud answer does
// not throw.
QString giftSuggestionText(const Json& map, const char* key) {
  if (!map.is_object()) return QString();
  const auto it = map.find(key);
  return it != map.end() && it->is_string() ? qs(it->get<std::string>()) : QString();
}

// One suggested guest: the phone on the left, the name on the right.
class GiftSuggestionCard final : public QPushButton {
 public:
  GiftSuggestionCard(const QString& phone, const QString& name, QWidget* parent) : QPushButton(parent) {
    setObjectName(QStringLiteral("giftSuggestion"));
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    setMinimumHeight(40);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    auto* phoneLabel = new QLabel(phone);
    phoneLabel->setFont(theme::font(15, QFont::Medium));
    auto* nameLabel = new QLabel(name);
    nameLabel->setFont(theme::font(15));
    nameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    nameLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme::darkGreyText.name()));
    for (QLabel* l : {phoneLabel, nameLabel}) {
      // The labels lie on top of the button; letting the mouse through makes a tap on the text
      // reach the button itself.
      l->setAttribute(Qt::WA_TransparentForMouseEvents);
      l->setAutoFillBackground(false);
    }
    phoneLabel->setStyleSheet(QStringLiteral("background: transparent;"));
    row->addWidget(phoneLabel);
    row->addStretch(1);
    row->addWidget(nameLabel);
    setStyleSheet(QStringLiteral(
        "QPushButton#giftSuggestion { background: %1; border-radius: 8px; border: none; }"
        "QPushButton#giftSuggestion:pressed { background: %2; }").arg(theme::fieldFill.name(), theme::lineLight.name()));
  }
};

}  // namespace

// The lookup of one phone together with the widgets that show it. The widgets start out null and
// are set while the constructor lays out the form; the functions that refresh them rely on that.
struct GiftCertificatePurchaseFields::PhoneSide {
  Lookup state;
  // Identifies the newest lookup; an answer that carries an older number is ignored.
  quint64 generation = 0;
  // 0 means that no delayed lookup is scheduled.
  Clock::TimerId timer = 0;
  LoadingWidget* spinner = nullptr;
  QPushButton* retry = nullptr;
  QWidget* suggestionsBox = nullptr;
  QVBoxLayout* suggestionsLayout = nullptr;
};

GiftCertificatePurchaseFields::GiftCertificatePurchaseFields(AppStateModel& model,
                                                             const sales::GiftCertificatePurchase& purchase,
                                                             OnChanged onChanged, QWidget* parent)
    : QWidget(parent),
      _model(model),
      _onChanged(std::move(onChanged)),
      _sender(std::make_unique<PhoneSide>()),
      _recipient(std::make_unique<PhoneSide>()) {
  const auto& t = l10n::l10n(this);
  // The order must be that of the `Field` values, since the index alone links a text to its
  // controller. The controllers are made before any field because `_makeField` takes them from the
  // array.
  const QString texts[fieldCount] = {purchase.senderPhone, purchase.senderName, purchase.recipientPhone,
                                     purchase.message, purchase.recipientName};
  for (int i = 0; i < fieldCount; ++i) _controllers[i] = new keyboard::KeyboardTextController(texts[i], this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(8);
  auto sideLabel = [](const QString& text, const char* name) {
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(theme::font(16, QFont::DemiBold));
    return label;
  };
  // Starts hidden; `_rebuildSuggestions` shows the box once there are guests to list. It needs the
  // layout made here, so this has to run for both sides before any lookup.
  auto suggestions = [](PhoneSide& side, const char* name) {
    side.suggestionsBox = new QWidget;
    side.suggestionsBox->setObjectName(QString::fromLatin1(name));
    side.suggestionsLayout = new QVBoxLayout(side.suggestionsBox);
    side.suggestionsLayout->setContentsMargins(0, 0, 0, 0);
    side.suggestionsLayout->setSpacing(4);
    side.suggestionsBox->hide();
    return side.suggestionsBox;
  };

  _fromLabel = sideLabel(t.giftFrom(), "giftFromLabel");  // "От:"
  column->addWidget(_fromLabel);
  // A plain QBoxLayout, because its direction can be switched later; `resizeEvent` does that
  // through `_rows`.
  auto* senderRow = new QBoxLayout(QBoxLayout::LeftToRight);
  senderRow->setSpacing(8);
  // With stretch factors 2 and 3 the phone gets about two fifths of the row and the name the rest.
  senderRow->addWidget(_makePhoneColumn(senderPhone), 2);
  senderRow->addWidget(_makeField(senderName, t.giftSenderName(), giftPersonIcon, nullptr, 1), 3, Qt::AlignTop);
  _rows[0] = senderRow;
  column->addLayout(senderRow);
  column->addWidget(suggestions(*_sender, "giftSenderSuggestions"));

  _toLabel = sideLabel(t.giftTo(), "giftToLabel");  // "Кому:"
  column->addWidget(_toLabel);
  auto* recipientRow = new QBoxLayout(QBoxLayout::LeftToRight);
  recipientRow->setSpacing(8);
  recipientRow->addWidget(_makePhoneColumn(recipientPhone), 2);
  _rows[1] = recipientRow;
  recipientRow->addWidget(_makeField(recipientName, t.giftRecipientName(), giftPersonIcon, nullptr, 1), 3,
                          Qt::AlignTop);
  column->addLayout(recipientRow);
  column->addWidget(suggestions(*_recipient, "giftRecipientSuggestions"));

  column->addWidget(_makeField(message, t.giftMessage(), giftBoxIcon, nullptr, 3));
  _messageLimit = new QLabel(t.giftMessageLimit());  // "Не более 1000 символов"
  _messageLimit->setObjectName(QStringLiteral("giftMessageLimit"));
  _messageLimit->setFont(theme::font(13));
  _messageLimit->setStyleSheet(QStringLiteral("color: %1;").arg(theme::red.name()));
  column->addWidget(_messageLimit);
  // Comes last, as it touches both side labels, the limit label, the spinners and the retry
  // buttons. It makes a purchase passed in already filled show its validity at once.
  _repaint();
}

GiftCertificatePurchaseFields::~GiftCertificatePurchaseFields() {
  // The member is the token's owner; once it is reset, the weak copies held by running requests
  // expire.
  _alive.reset();  // answers still on their way are dropped
  // A scheduled callback captures `this`, so it must not outlive the form.
  for (PhoneSide* side : {_sender.get(), _recipient.get()})
    if (side->timer) appClock().cancel(side->timer);
}

keyboard::VirtualKeyboardTextField* GiftCertificatePurchaseFields::_makeField(Field index, const QString& placeholder,
                                                                              int iconKind, QWidget* suffix,
                                                                              int maxLines) {
  keyboard::VirtualKeyboardTextFieldOptions o;
  // The controller belongs to the form, not to the field, so `value` can read a text without going
  // through the widget.
  o.controller = _controllers[index];
  o.placeholder = placeholder;
  auto* icon = new QLabel;
  icon->setPixmap(giftFieldIconPixmap(iconKind, 20, theme::grey, devicePixelRatioF()));
  o.prefix = icon;
  o.suffix = suffix;
  o.maxLines = maxLines;
  o.fontSize = 15;
  o.onChanged = [this, index](const QString&, const keyboard::TextValue&) { _onEdited(index); };
  // Clearing takes the same path as typing: emptying a phone also drops a name that came from a
  // suggestion and cancels the lookup.
  o.onClear = [this, index] {
    _controllers[index]->clear();
    _onEdited(index);
  };
  auto* f = new keyboard::VirtualKeyboardTextField(std::move(o));
  // Indexed by `Field`, in the same order as the initial texts in the constructor.
  static const char* const names[fieldCount] = {"giftSenderPhone", "giftSenderName", "giftRecipientPhone",
                                                "giftMessage", "giftRecipientName"};
  f->setObjectName(QString::fromLatin1(names[index]));
  _fields[index] = f;
  return f;
}

QWidget* GiftCertificatePurchaseFields::_makePhoneColumn(Field phoneField) {
  PhoneSide& side = _side(phoneField);
  // Has to exist before the field is made below, since it is handed over as the field's suffix.
  side.spinner = new LoadingWidget(16, 4);
  side.spinner->hide();
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(_makeField(phoneField, l10n::l10n(this).giftPhone(), giftPhoneIcon, side.spinner, 1));
  side.retry = new QPushButton(l10n::l10n(this).giftLookupRetry());  // "Ошибка поиска. Повторить"
  side.retry->setObjectName(phoneField == senderPhone ? QStringLiteral("giftSenderLookupRetry")
                                                      : QStringLiteral("giftRecipientLookupRetry"));
  side.retry->setFont(theme::font(13, QFont::Medium));
  side.retry->setCursor(Qt::PointingHandCursor);
  side.retry->setStyleSheet(QStringLiteral("QPushButton { color: %2; background: %1; border: none;"
                                           " border-radius: 6px; padding: 6px 10px; }")
                                .arg(theme::red.name(), theme::white.name()));
  side.retry->hide();
  connect(side.retry, &QPushButton::clicked, this, [this, phoneField] { retryLookup(phoneField); });
  column->addWidget(side.retry, 0, Qt::AlignLeft);
  return box;
}

// Everything except recipientPhone leads to the sender, so callers must pass one of the two phone
// fields, not a name or the message.
GiftCertificatePurchaseFields::PhoneSide& GiftCertificatePurchaseFields::_side(Field phoneField) {
  return phoneField == recipientPhone ? *_recipient : *_sender;
}
const GiftCertificatePurchaseFields::PhoneSide& GiftCertificatePurchaseFields::_side(Field phoneField) const {
  return phoneField == recipientPhone ? *_recipient : *_sender;
}

const GiftCertificatePurchaseFields::Lookup& GiftCertificatePurchaseFields::lookupState(Field phoneField) const {
  return _side(phoneField).state;
}

// Takes the texts exactly as typed; nothing is trimmed or normalised here.
sales::GiftCertificatePurchase GiftCertificatePurchaseFields::value() const {
  sales::GiftCertificatePurchase p;
  p.senderPhone = _controllers[senderPhone]->text();
  p.senderName = _controllers[senderName]->text();
  p.recipientPhone = _controllers[recipientPhone]->text();
  p.message = _controllers[message]->text();
  p.recipientName = _controllers[recipientName]->text();
  return p;
}

// Runs the same steps as typing would, including the name reset and, for a phone, a new lookup.
void GiftCertificatePurchaseFields::editField(Field index, const QString& text) {
  _controllers[index]->setText(text);
  _onEdited(index);
}

void GiftCertificatePurchaseFields::_onEdited(Field index) {
  // A name filled from a chosen guest belongs to that phone: a new phone clears
  // it, and an edit of either leaves the name the user's own.
  const bool phone = index == senderPhone || index == recipientPhone;
  // The message has no suggestion behind it and skips this step.
  if (phone || index == senderName || index == recipientName) {
    const bool sender = index == senderPhone || index == senderName;
    bool& fromSuggestion = sender ? _senderFromSuggestion : _recipientFromSuggestion;
    // Say a chosen guest filled in the name and the user then deletes one digit of the phone: the
    // name is cleared and the flag drops. A name typed after that survives further phone edits,
    // because the flag is already false.
    if (phone && fromSuggestion) _controllers[sender ? senderName : recipientName]->clear();
    fromSuggestion = false;
  }
  _repaint();
  // Copied to a local before the callback runs: the callback may destroy the form, and then no
  // member may be read any more, not even `_alive`.
  const std::weak_ptr<const bool> alive = _alive;
  _notify();
  if (alive.expired()) return;  // the caller let the form go
  // Only after the check, because the lookup writes to members and schedules a timer on this form.
  if (phone) _lookup(index);
}

void GiftCertificatePurchaseFields::_lookup(Field phoneField) {
  PhoneSide& side = _side(phoneField);
  // Each keystroke cancels the waiting timer, so the cloud is asked only once typing has paused
  // for the full delay.
  if (side.timer) appClock().cancel(side.timer);
  side.timer = 0;
  // Raised even if the text turns out too short, so an answer to the earlier, longer number is
  // dropped too.
  const quint64 generation = ++side.generation;
  const QString text = _controllers[phoneField]->text().trimmed();
  // Drops old suggestions and an old failure at once, so they never stand beside a number they do
  // not belong to.
  side.state = Lookup{};
  // The spinner already runs during the delay, before anything has been sent.
  side.state.loading = text.size() >= lookupMinLength;
  _rebuildSuggestions(phoneField);
  _repaint();
  if (text.size() < lookupMinLength) return;
  side.timer = appClock().callAfter(
      lookupDelayMs,
      [this, phoneField, generation, text] {
        // Reset first, since this timer has now fired; otherwise a later edit or the destructor
        // would try to cancel it.
        _side(phoneField).timer = 0;
        _ask(phoneField, generation, text);
      },
      this);
}

void GiftCertificatePurchaseFields::_ask(Field phoneField, quint64 generation, QString text) {
  // Created at the first lookup and shared by both phones. The coroutine holds its own reference,
  // so the repository stays alive until the answer is in, even if the form goes first.
  if (!_guests) _guests = std::make_shared<guests::GuestsRepository>();
  // Not awaited: the answer is used only while the form is shown and no newer
  // keystroke or choice came in between.
  [](GiftCertificatePurchaseFields* self, std::weak_ptr<const bool> alive,
     std::shared_ptr<guests::GuestsRepository> repository, QString host, Field phoneField, quint64 generation,
     QString text) -> QCoro::Task<void> {
    // The lambda captures nothing and takes all it needs as parameters: these are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    QCoro::Task<Json> asking = guestCloudAnswer(repository->fetchGuestSuggestions(std::move(host), std::move(text)),
                                                QStringLiteral("Could not read the guest suggestions: "));
    const Json answer = co_await std::move(asking);
    // Must precede any use of `self`, which may be a dangling pointer after the wait.
    if (alive.expired()) co_return;
    PhoneSide& side = self->_side(phoneField);
    // For example, lookup 4 is on its way when another digit is typed, which makes the generation
    // 5; the answer to 4 ends here and leaves the newer state alone.
    if (side.generation != generation) co_return;
    side.state = Lookup{};
    if (answer.is_object()) {
      const auto list = answer.find("suggestions");
      if (list != answer.end() && list->is_array()) {
        for (const Json& guest : *list) {
          // Entries that are not objects are skipped; an object without a phone or name still
          // becomes a row, with that text empty.
          if (!guest.is_object()) continue;
          side.state.suggestions.emplace_back(giftSuggestionText(guest, "phone"), giftSuggestionText(guest, "name"));
        }
      }
    }
    const auto status = answer.is_object() ? answer.find("statusCode") : answer.end();
    // Compared as a double, so 200 and 200.0 both pass. An answer that is no object or has no
    // numeric statusCode counts as failed and brings up the retry button.
    const bool ok = answer.is_object() && status != answer.end() && status->is_number() && status->get<double>() == 200;
    side.state.failed = !ok;
    side.state.loading = false;
    self->_rebuildSuggestions(phoneField);
    self->_repaint();
  }(this, _alive, _guests, _model.getCloudApiUrl(), phoneField, generation, std::move(text));
}

void GiftCertificatePurchaseFields::selectSuggestion(Field phoneField, int row) {
  PhoneSide& side = _side(phoneField);
  // A row outside the current list is ignored, so an outdated index changes nothing.
  if (row < 0 || row >= int(side.state.suggestions.size())) return;
  if (side.timer) appClock().cancel(side.timer);
  side.timer = 0;
  // Besides stopping the timer, the choice outdates a request already sent, whose answer would
  // otherwise open the list again.
  ++side.generation;
  // Copied out of the list, so the pair does not depend on the state that is emptied further down.
  const auto [phone, name] = side.state.suggestions[size_t(row)];
  // Falls back to the phone as the cloud wrote it when it cannot be normalised.
  _controllers[phoneField]->setText(sales::GiftCertificatePurchase::normalizePhone(phone).value_or(phone));
  const Field nameField = phoneField == senderPhone ? senderName : recipientName;
  _controllers[nameField]->setText(name);
  (phoneField == senderPhone ? _senderFromSuggestion : _recipientFromSuggestion) = true;
  // An empty state closes the list and hides spinner and retry through the two calls below.
  side.state = Lookup{};
  _rebuildSuggestions(phoneField);
  _repaint();
  _fields[phoneField]->hideKeyboard();
  _fields[phoneField]->clearFocus();
  // Stands last because the callback may destroy the form; nothing after it touches a member.
  _notify();
}

void GiftCertificatePurchaseFields::_rebuildSuggestions(Field phoneField) {
  PhoneSide& side = _side(phoneField);
  while (QLayoutItem* item = side.suggestionsLayout->takeAt(0)) {
    // Deleted later, not at once: after a choice this runs inside the click handler of one of
    // these very cards. The layout item itself is not a widget and can go immediately.
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  int row = 0;
  for (const auto& [phone, name] : side.state.suggestions) {
    auto* card = new GiftSuggestionCard(phone, name, side.suggestionsBox);
    // The row is captured by value and points into `suggestions`; it stays right because cards and
    // list are always renewed together.
    connect(card, &QPushButton::clicked, this, [this, phoneField, row] { selectSuggestion(phoneField, row); });
    side.suggestionsLayout->addWidget(card);
    ++row;
  }
  // Hidden when empty, so the form keeps no gap for it.
  side.suggestionsBox->setVisible(!side.state.suggestions.empty());
}

// Brings everything that depends on the texts or the lookup states up to date. It neither notifies
// nor starts a lookup, so it can be called at any point once the widgets exist.
void GiftCertificatePurchaseFields::_repaint() {
  const sales::GiftCertificatePurchase current = value();
  auto colour = [](QLabel* label, bool valid) {
    label->setStyleSheet(QStringLiteral("color: %1;").arg((valid ? theme::green : theme::red).name()));
    // Keeps the result readable as a property as well, apart from the colour.
    label->setProperty("valid", valid);
  };
  colour(_fromLabel, current.senderValid());
  colour(_toLabel, current.recipientValid());
  // The text is not cut; a message of exactly the maximum length still hides the warning.
  _messageLimit->setVisible(current.message.size() > sales::GiftCertificatePurchase::maxMessageLength);
  for (Field f : {senderPhone, recipientPhone}) {
    PhoneSide& side = _side(f);
    side.spinner->setVisible(side.state.loading);
    side.retry->setVisible(side.state.failed);
  }
}

void GiftCertificatePurchaseFields::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A narrow panel puts each name under its phone, so the placeholders stay whole.
  const auto direction = width() < narrowWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
  // The direction is set only when it differs, so resizing within the same width class does not
  // trigger another layout pass. The null check covers a row that has not been made yet.
  for (QBoxLayout* row : _rows)
    if (row && row->direction() != direction) row->setDirection(direction);
}

void GiftCertificatePurchaseFields::_notify() {
  // Hands over a fresh snapshot; a form made without a callback just skips this.
  if (_onChanged) _onChanged(value());
}

}  // namespace zelmora::ui
