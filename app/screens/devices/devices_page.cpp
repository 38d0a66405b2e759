/*
 * Draws the devices screen in two panels and turns taps into calls on a shared page state that
 * does the searching. The state calls back through onRebuild, and the page's rebuild compares a
 * snapshot of its inputs with the last one before it makes new widgets. The bound list has its own
 * rebuild: it matches cards to devices by their JSON, while the found cards are matched by device
 * pointer. The two text fields and the found scroll area outlive the blocks around them, so they
 * are moved out before an old block is retired. Coroutines here hold a QPointer to their widget
 * and check it after an await.
 */
#include "screens/devices/devices_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/bottom_sheet.h"
#include "components/device_item/device_item.h"
#include "components/loading_widget.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "screens/common/restricted_page.h"
#include "state/app_state_model.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

using l10n::localizeTerminalMessage;

namespace {

// Out of the tree at once (no stale children for lookups), freed once the event that may be
// running inside it has returned.
void retire(QWidget* widget) {
  // Null is accepted, so callers can pass a block that was not built yet or a QPointer that has
  // already been cleared.
  if (!widget) return;
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}

// The label is made without a parent; the layout it is added to hands it to the widget that owns
// that layout.
QLabel* heading(const QString& text) {
  auto* label = new QLabel(text.toUpper());
  label->setFont(theme::font(18, QFont::Light));
  label->setWordWrap(true);
  return label;
}

// The name becomes the object name. rebuild looks up the buttons of the left panel by it to switch
// them on and off, so a name changed at a call has to be changed there too.
QPushButton* pageButton(const char* name, const QString& text, const QColor& color, bool enabled) {
  auto* b = new QPushButton(text);
  b->setObjectName(QString::fromLatin1(name));
  b->setCursor(Qt::PointingHandCursor);
  b->setFont(theme::font(14, QFont::DemiBold));
  b->setMinimumHeight(40);
  b->setEnabled(enabled);
  // The arguments go to the markers by number, not by place: %1 is the given color, %2 the
  // disabled background and %3 the text color, although %3 stands first.
  b->setStyleSheet(QStringLiteral("QPushButton { color: %3; background: %1; border: none; border-radius: 10px; padding: 8px 16px; }"
                                  "QPushButton:disabled { background: %2; }")
                       .arg(color.name(), theme::lightGrey.name(), theme::white.name()));
  return b;
}

// Centered at the top by default; the bound list sets its own left alignment on its empty text
// afterwards.
QLabel* greyText(const char* name, const QString& text, int size) {
  auto* label = new QLabel(text);
  label->setObjectName(QString::fromLatin1(name));
  label->setFont(theme::font(size));
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::grey.name()));
  return label;
}

QScrollArea* plainScroll() {
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  // The content follows the width of the viewport, and with the horizontal bar off the labels wrap
  // instead of scrolling sideways.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  return scroll;
}

}  // namespace

// ---- DevicesListWithRefresher ----

DevicesListWithRefresher::DevicesListWithRefresher(AppStateModel& model, bool busy, QWidget* parent)
    : QWidget(parent), _model(model), _busy(busy) {
  setObjectName(QStringLiteral("devicesListWithRefresher"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  _indicator = new LoadingWidget(28);
  _indicator->setObjectName(QStringLiteral("devicesRefreshIndicator"));
  _indicator->hide();
  outer->addWidget(_indicator, 0, Qt::AlignHCenter);
  _scroll = plainScroll();
  _scroll->setObjectName(QStringLiteral("devicesBoundScroll"));
  // Presses that the cards do not accept travel up to the viewport, so the pull gesture is watched
  // there and not on the scroll area.
  _scroll->viewport()->installEventFilter(this);
  outer->addWidget(_scroll, 1);
  auto* content = new QWidget;
  _column = new QVBoxLayout(content);
  _column->setContentsMargins(0, 8, 0, 40);
  _column->setSpacing(8);
  _column->addStretch(1);  // stays last, under the cards
  _scroll->setWidget(content);
  content->setAutoFillBackground(false);  // on the page's own background
  // A change of the device list shows at once; other notices pass it by.
  _subscription = listen(model, area::devices, [this] { rebuild(); });
  // What the model already holds is shown first. The reload queued below is tied to this widget
  // and does not run if the widget is destroyed before then.
  rebuild();
  // After the first frame.
  QTimer::singleShot(0, this, [this] { loadDevices(); });
}

DevicesListWithRefresher::~DevicesListWithRefresher() = default;

void DevicesListWithRefresher::setBusy(bool busy) {
  // Kept for the cards that rebuild makes later. Those on show are told right away, and a card
  // that is already gone is passed over.
  _busy = busy;
  for (auto& [device, card] : _cards)
    if (card) card->setBusy(busy);
}

// Starts at once and runs on even when the caller drops the task, which eventFilter and the card
// callbacks do. After the await no member may be touched until self has been checked, because the
// list can be destroyed while the model reloads.
QCoro::Task<void> DevicesListWithRefresher::loadDevices() {
  QPointer<DevicesListWithRefresher> self(this);
  AppStateModel& model = _model;
  // Keeps the pull gesture from starting another reload while this one runs; calls from the page
  // or a card do not look at it.
  _refreshing = true;
  _indicator->show();
  QCoro::Task<void> refresh = model.refreshDevices();
  co_await refresh;
  if (!self) co_return;
  _refreshing = false;
  _indicator->hide();
  // The model's notice may already have rebuilt the list. Then the comparison in rebuild finds
  // nothing new and returns.
  rebuild();
}

// Only watches: the event goes on to the base class and is not consumed, so taps and scrolling
// work as before.
bool DevicesListWithRefresher::eventFilter(QObject* watched, QEvent* event) {
  // Pulling the list down from its top reloads it.
  if (watched == _scroll->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      // The start is stored only while the list stands at its top; -1 marks a press that cannot
      // become a pull.
      _pressY = _scroll->verticalScrollBar()->value() == 0 ? static_cast<QMouseEvent*>(event)->position().toPoint().y() : -1;
    } else if (event->type() == QEvent::MouseButtonRelease) {
      const int y = static_cast<QMouseEvent*>(event)->position().toPoint().y();
      // The finger has to move down by more than 80 pixels: pressed at 20 and released at 101
      // reloads, released at 100 does not. An empty list does not react to the pull.
      if (_pressY >= 0 && y - _pressY > 80 && !_cards.empty() && !_refreshing) loadDevices();
      _pressY = -1;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Brings the column to the model's order while reusing as many cards as it can. Afterwards the
// layout holds the cards in that order or the empty text, followed by the stretch.
void DevicesListWithRefresher::rebuild() {
  // A card stays while its device reads the same (a reload brings new objects of the same
  // devices): the list under the finger neither moves nor changes its buttons.
  const auto& devices = _model.devices();
  std::vector<Json> shown;
  shown.reserve(devices.size());
  // A null device still gets an entry, so that shown and devices keep the same indexes.
  for (const auto& device : devices) shown.push_back(device ? device->toJson() : Json());
  // The flag matters for an empty model: on the first call both lists are empty and therefore
  // equal, and without it the empty text would not be made.
  if (_builtOnce && shown == _builtDevices) return;
  _builtOnce = true;
  QScrollBar* bar = _scroll->verticalScrollBar();
  const int scrolled = bar->value();

  // old[k] was built from _builtDevices[k]. The two vectors are matched by index in the loop and
  // replaced together after it, so they must keep the same length and order.
  std::vector<QPointer<DeviceItem>> old = std::move(_builtCards);
  // Two devices can have equal JSON. A card that is taken cannot serve the second one, which then
  // finds another card or gets a new one.
  std::vector<bool> taken(old.size(), false);
  std::vector<QPointer<DeviceItem>> cards;
  std::map<sales::PrinterDevice*, QPointer<DeviceItem>> byDevice;
  QPointer<DevicesListWithRefresher> self(this);
  for (size_t i = 0; i < devices.size(); ++i) {
    QPointer<DeviceItem> card;
    for (size_t k = 0; k < old.size() && !card; ++k) {
      if (!taken[k] && old[k] && _builtDevices[k] == shown[i]) {
        taken[k] = true;
        card = old[k];
      }
    }
    if (!card) {
      // Serves as both callbacks of the card, so either one leads to a reload. The weak pointer
      // covers a call that comes after the list is gone.
      auto reload = [self] {
        if (self) self->loadDevices();
      };
      card = new DeviceItem(_model, devices[i], _busy, reload, reload);
    }
    card->setBusy(_busy);
    // Only a card out of its place moves; the others stay in the layout untouched.
    if (_column->indexOf(card) != int(i)) {
      // With A, B and C shown and B gone from the model, C moves from index 2 to 1 and pushes B's
      // card to 2, where it stays until it is retired below. A new card has index -1 and so is
      // inserted here as well.
      _column->removeWidget(card);
      _column->insertWidget(int(i), card);
    }
    // A layout leaves hidden widgets out of its sizes. The card is shown now so that the
    // activation below already counts it.
    card->show();
    cards.push_back(card);
    byDevice[devices[i].get()] = card;
  }
  // Cards that no device claimed leave last, after the others have found their places.
  for (size_t k = 0; k < old.size(); ++k)
    if (!taken[k]) retire(old[k]);
  _builtCards = std::move(cards);
  _builtDevices = std::move(shown);
  _cards = std::move(byDevice);
  // Made when the list becomes empty and retired when cards return, so the text and the cards do
  // not stay in the column together.
  if (devices.empty() && !_empty) {
    _empty = greyText("devicesBoundEmpty", l10n::l10n(this).terminal0c3473c842(), 16);  // "Ещё нет привязанных устройств."
    _empty->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    _column->insertWidget(0, _empty);
  } else if (!devices.empty() && _empty) {
    retire(_empty);
    _empty = nullptr;
  }
  // The list keeps its place when a card above the view comes or goes.
  _scroll->widget()->layout()->activate();
  // The bar's range depends on the height of the content, so the layout is brought up to date
  // first. A saved position of 300 with a new maximum of 120 becomes 120.
  bar->setValue(std::min(scrolled, bar->maximum()));
}

// ---- DevicesPage ----

DevicesPage::DevicesPage(AppStateModel& model, QWidget* parent) : PageScreen(parent), _model(model) {
  setObjectName(QStringLiteral("devicesPage"));
  // Shared on purpose: a running search holds its own reference, so the state can outlive this
  // page.
  _state = DevicesPageState::create(model);
  // Without access the constructor ends here and the panels, the list and the fields stay null.
  // That is why rebuild and resizeEvent check _restricted before they do anything with them.
  if (!model.staffHasAccessToDevices()) {
    _restricted = true;
    appBar()->hide();
    setBody(new RestrictedPage(true, QStringLiteral("У Вас нет доступа к этому разделу приложения. Запросите доступ у администратора Вашего заведения.")));
    return;
  }
  const auto& t = l10n::l10n(this);
  appBar()->setLeading(appBarBackButton(this));
  appBar()->setTitle(t.terminal7ab03d602e());  // "Устройства"
  auto* body = new QWidget;
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  _left = new QWidget;
  _left->setObjectName(QStringLiteral("devicesBoundPanel"));
  // Makes the panel paint its styled background, which the border set in rebuild belongs to.
  _left->setAttribute(Qt::WA_StyledBackground, true);
  _leftColumn = new QVBoxLayout(_left);
  _leftColumn->setContentsMargins(16, 12, 16, 0);
  _leftColumn->setSpacing(10);
  _right = new QWidget;
  _right->setObjectName(QStringLiteral("devicesNetworkPanel"));
  _rightColumn = new QVBoxLayout(_right);
  _rightColumn->setContentsMargins(16, 12, 16, 0);
  _rightColumn->setSpacing(10);
  row->addWidget(_left);
  // The right panel takes the width that is left; the left one gets a fixed width in rebuild.
  row->addWidget(_right, 1);
  setBody(body);

  _boundList = new DevicesListWithRefresher(model, false);
  _leftColumn->addWidget(_boundList, 1);

  _addressText = new keyboard::KeyboardTextController(this);
  keyboard::VirtualKeyboardTextFieldOptions a;
  a.controller = _addressText;
  a.placeholder = t.terminal4b31c90578();  // "IPv4 адрес"
  auto* searchIcon = new QLabel(QStringLiteral("⌕"));
  searchIcon->setFont(theme::font(20));
  a.prefix = searchIcon;
  // Typing goes straight into the state without a rebuild. The search reads the text from there,
  // not from the field.
  a.onChanged = [this](const QString& text, const keyboard::TextValue&) { _state->addressText = text; };
  // The state's copy is emptied too, because an address left there would still be used by the next
  // manual search.
  a.onClear = [this] {
    _addressText->clear();
    _state->addressText.clear();
  };
  a.fontSize = 15;
  // Made once and owned by the page. buildManualForm borrows both fields for its form, and rebuild
  // takes them back before that form is retired.
  _addressField = new keyboard::VirtualKeyboardTextField(a, this);
  _addressField->setObjectName(QStringLiteral("devicesAddressField"));
  _addressField->setFixedWidth(200);
  _addressField->hide();
  _portText = new keyboard::KeyboardTextController(this);
  keyboard::VirtualKeyboardTextFieldOptions p;
  p.controller = _portText;
  p.placeholder = t.terminal84543ec4ee();  // "Порт"
  p.numberInputRegex = QStringLiteral("^[0-9]+([.,]?[0-9]*)?$");
  p.showClearButton = false;
  p.onChanged = [this](const QString& text, const keyboard::TextValue&) { _state->portText = text; };
  p.onClear = [this] { _portText->clear(); };
  p.fontSize = 15;
  _portField = new keyboard::VirtualKeyboardTextField(p, this);
  _portField->setObjectName(QStringLiteral("devicesPortField"));
  // Wide enough for the placeholder and any five-digit port (a port is at most 65535).
  QStringList fiveDigits;
  for (char16_t digit = u'0'; digit <= u'9'; ++digit) fiveDigits << QString(5, QChar(digit));
  // Digits may differ in width in a font, so ten samples from 00000 to 99999 are measured instead
  // of one.
  _portField->setFixedWidth(_portField->widthToHold(fiveDigits));
  _portField->hide();

  // Not in a layout yet; the first rebuild adds it to the right column, where it stays.
  _foundScroll = plainScroll();
  _foundScroll->setObjectName(QStringLiteral("devicesFoundScroll"));

  QPointer<DevicesPage> self(this);
  _state->onRebuild = [self] {
    if (self) self->rebuild();
  };
  // Lets the state end an auto-repair with a reload of the bound list. The captures live in the
  // closure stored in the state, so nothing captured is read after the await.
  _state->loadDevices = [self]() -> QCoro::Task<void> {
    if (!self || !self->_boundList) co_return;
    QCoro::Task<void> load = self->_boundList->loadDevices();
    co_await load;
  };
  // The bound devices (the found ones are filtered against them) and the rights; the search
  // itself comes through the page state.
  listenTo(model, area::devices | area::session);
  // The page may not have its final size yet; resizeEvent builds again when it changes.
  rebuild();
}

DevicesPage::~DevicesPage() {
  // A search still running changes nothing from now on.
  if (_state) {
    // Running coroutines own the state as well and check this flag before they add a device, clear
    // a search flag or ask for a rebuild.
    _state->mounted = false;
    _state->onRebuild = nullptr;
  }
}

// On a phone the bound panel takes the full width while it is the one on show. Otherwise it gets
// 0.4 of the width when wide and 0.5 when not, less 15: a wide 1280 gives 512 - 15 = 497, a narrow
// 800 gives 385.
double DevicesPage::getLeftPanelSize(const QString& deviceMode, bool wide, double screenWidth, bool networkPanel) {
  const bool phone = deviceMode == u"phonePortrait" || deviceMode == u"phoneLandscape";
  if (phone && !networkPanel) return screenWidth;
  return (wide ? 0.4 : 0.5) * screenWidth - 15;
}

// Landscape counts as wide at any size, portrait only when its shorter side is over 1000: 1200 by
// 1920 is wide, 800 by 1280 is not.
bool DevicesPage::isWide(double width, double height) { return std::min(width, height) > 1000 || width > height; }

// Gives the Russian source text, which buildManualForm passes on to be localized. An absent or
// unknown type gives a null string.
QString DevicesPage::getDeviceTypeName(const std::optional<QString>& type) {
  if (type == u"POS_PRINTER") return QStringLiteral("Принтер чеков");
  if (type == u"ATOL") return QStringLiteral("Фискальный регистратор АТОЛ");
  if (type == u"SHTRIKH") return QStringLiteral("Фискальный регистратор ШТРИХ");
  if (type == u"BANK_TERMINAL") return QStringLiteral("Банковский терминал");
  return {};
}

// On a phone this swaps the visible panel. Elsewhere both stay visible, though the flag is part of
// the compared shape and still causes a build.
void DevicesPage::setNetworkPanel(bool on) {
  _networkPanel = on;
  rebuild();
}

// Leaving manual mode keeps the address, port, type and protocol in the state, so the form shows
// the same choices when it is opened again.
void DevicesPage::setManualMode(bool on) {
  _state->manualMode = on;
  rebuild();
}

// The type decides which candidate list a manual search fills, and BANK_TERMINAL also brings up
// the protocol selector.
void DevicesPage::chooseDeviceType(const QString& type) {
  _state->deviceType = type;
  rebuild();
}

void DevicesPage::chooseBankProtocol(const QString& protocol) {
  _state->bankProtocol = protocol;
  rebuild();
}

void DevicesPage::startFullDiscovery() {
  if (_state->busy()) return;
  // The task is dropped and the coroutine runs on by itself, holding its own reference to the
  // state.
  _state->fullDiscovery();
}

void DevicesPage::startManualSearch() {
  if (_state->busy()) return;
  _state->manualSearch();
}

void DevicesPage::startAutoRepair() {
  if (_state->busy()) return;
  _state->autoRepair();
}

void DevicesPage::reloadBound() {
  if (_boundList) _boundList->loadDevices();
}

QList<DeviceItem*> DevicesPage::foundCards() const {
  QList<DeviceItem*> out;
  if (!_foundContent) return out;
  // While the page is on show only visible cards count. While it is hidden isVisible is false for
  // its children too, so then they are all returned.
  for (DeviceItem* card : _foundContent->findChildren<DeviceItem*>())
    if (card->isVisible() || !isVisible()) out.push_back(card);
  return out;
}

void DevicesPage::resizeEvent(QResizeEvent* event) {
  PageScreen::resizeEvent(event);
  // Width and height are part of the compared shape: a new size leads to a build, a repeated one
  // to none.
  if (!_restricted) rebuild();
}

QCoro::Task<void> DevicesPage::pickDeviceType() {
  QPointer<DevicesPage> self(this);
  const auto types = AppStateModel::getDeviceTypes();
  QStringList names;
  // The names keep the order of types, so the index that the sheet returns can be used on that
  // list directly.
  for (const auto& choice : types) names.push_back(localizeTerminalMessage(this, choice.name));
  const auto& t = l10n::l10n(this);
  QCoro::Task<int> asking = showActionSheet(this, t.terminal96f14abc4f(), names, t.terminal0ec753be8d());  // "Выбор типа устройства для поиска"
  const int chosen = co_await asking;
  // The page may be gone by the time the sheet closes, and an index outside the list, such as a
  // negative one, leaves the type as it was.
  if (self && chosen >= 0 && chosen < int(types.size())) self->chooseDeviceType(types[size_t(chosen)].type);
}

QCoro::Task<void> DevicesPage::pickBankProtocol() {
  QPointer<DevicesPage> self(this);
  const auto protocols = AppStateModel::getDeviceBankProtocols();
  QStringList names;
  for (const auto& choice : protocols) names.push_back(localizeTerminalMessage(this, choice.name));
  const auto& t = l10n::l10n(this);
  QCoro::Task<int> asking = showActionSheet(this, t.terminal738ef0cdab(), names, t.terminal0ec753be8d());  // "Выбор протокола соединения"
  const int chosen = co_await asking;
  // The same rule as for the type: without a valid index the protocol stays unchanged.
  if (self && chosen >= 0 && chosen < int(protocols.size())) self->chooseBankProtocol(protocols[size_t(chosen)].type);
}

// Builds a new form around the two lasting text fields. rebuild has to park them on the page
// first, or they would still belong to the old form.
QWidget* DevicesPage::buildManualForm(bool wide) {
  auto* form = new QWidget;
  form->setObjectName(QStringLiteral("devicesManualForm"));
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  const int size = wide ? 16 : 14;
  auto selector = [&](const char* name, const QString& icon, const QString& text, bool chosen) {
    auto* b = new QPushButton(icon + QStringLiteral("  ") + text);
    b->setObjectName(QString::fromLatin1(name));
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(theme::font(size, chosen ? QFont::Bold : QFont::Normal));
    b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; color: %1; background: transparent; border: 1px solid %2;"
                                    " border-radius: 12px; padding: 8px 12px; }")
                         .arg((chosen ? (theme::isDarkMode() ? theme::white : theme::black) : theme::grey).name(),
                              theme::lightGrey.name()));
    return b;
  };
  const auto& type = _state->deviceType;
  const QString typeIcon = !type ? QStringLiteral("▾") : type == u"BANK_TERMINAL" ? QStringLiteral("▭") : QStringLiteral("⎙");
  const QString typeText = type ? localizeTerminalMessage(this, getDeviceTypeName(type))
                                : localizeTerminalMessage(this, QStringLiteral("Тип устройства"));
  auto* typeSelect = selector("devicesTypeSelect", typeIcon, typeText, type.has_value());
  connect(typeSelect, &QPushButton::clicked, this, [this] { pickDeviceType(); });
  column->addWidget(typeSelect);
  // The protocol is asked for only with bank terminals; for the other types scanNetwork does not
  // read it.
  if (type == u"BANK_TERMINAL") {
    const auto& protocol = _state->bankProtocol;
    const QString text = protocol ? localizeTerminalMessage(this, DeviceItem::getBankProtocolName(protocol))
                                  : localizeTerminalMessage(this, QStringLiteral("Протокол связи"));
    auto* protocolSelect = selector("devicesProtocolSelect", QStringLiteral("◉"), text, protocol.has_value());
    connect(protocolSelect, &QPushButton::clicked, this, [this] { pickBankProtocol(); });
    column->addWidget(protocolSelect);
  }
  auto* fields = new QWidget;
  auto* row = new QHBoxLayout(fields);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  // rebuild hid both fields explicitly while they were parked, and a widget hidden that way stays
  // hidden when its new parent is shown.
  _addressField->show();
  _portField->show();
  row->addWidget(_addressField);
  row->addWidget(_portField);
  row->addStretch(1);
  column->addWidget(fields);
  return form;
}

QWidget* DevicesPage::buildActions(bool wide) {
  auto* block = new QWidget;
  block->setObjectName(QStringLiteral("devicesActions"));
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  const auto& t = l10n::l10n(this);
  // Disabled buttons are the visible side of the busy rule; the start methods check it again
  // themselves.
  const bool busy = _state->busy();
  QPointer<DevicesPage> self(this);
  if (!_state->manualMode) {
    auto* all = pageButton("devicesDiscoverAll", t.terminal8d010d2f8c(), theme::green, !busy);  // "ОБНАРУЖИТЬ ВСЕ УСТРОЙСТВА"
    auto* byAddress = pageButton("devicesFindByAddress", t.terminal8d79cb4c5f(), theme::orange, !busy);  // "НАЙТИ ПО АДРЕСУ И/ИЛИ ПОРТУ"
    connect(all, &QPushButton::clicked, this, [self] {
      if (self) self->startFullDiscovery();
    });
    connect(byAddress, &QPushButton::clicked, this, [self] {
      if (self) self->setManualMode(true);
    });
    if (wide) {
      auto* row = new QHBoxLayout;
      row->setSpacing(10);
      row->addWidget(all);
      row->addWidget(byAddress);
      row->addStretch(1);
      column->addLayout(row);
    } else {
      column->addWidget(all);
      column->addWidget(byAddress, 0, Qt::AlignHCenter);
    }
  } else {
    auto* cancel = pageButton("devicesCancelManual", t.terminald634739e48(), theme::grey, !busy);  // "ОТМЕНИТЬ"
    auto* search = pageButton("devicesSearch", t.terminalbfdd833116(), theme::green, !busy);        // "ИСКАТЬ"
    connect(cancel, &QPushButton::clicked, this, [self] {
      if (self) self->setManualMode(false);
    });
    connect(search, &QPushButton::clicked, this, [self] {
      if (self) self->startManualSearch();
    });
    QWidget* form = buildManualForm(wide);
    if (wide) {
      auto* row = new QHBoxLayout;
      row->setSpacing(10);
      row->addWidget(cancel, 0, Qt::AlignTop);
      row->addWidget(form, 1);
      row->addWidget(search, 0, Qt::AlignTop);
      column->addLayout(row);
    } else {
      column->addWidget(cancel, 0, Qt::AlignLeft);
      column->addWidget(form);
      column->addWidget(search, 0, Qt::AlignLeft);
    }
  }
  // The progress is part of this block. It comes and goes with the build that follows a change of
  // busy, so nothing has to remove it.
  if (busy) {
    column->addWidget(new LoadingWidget(32), 0, Qt::AlignHCenter);
    column->addWidget(greyText("devicesSearchProgress", t.terminal9e2b71e66f(), 14));  // "Идёт поиск новых устройств и обновление подключенных..."
  }
  return block;
}

void DevicesPage::rebuildFound(bool wide, bool landscape) {
  const auto shown = _state->getFilteredDevices();
  const bool busy = _state->busy();
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("devicesFoundContent"));
  QPointer<DevicesPage> self(this);
  std::map<sales::PrinterDevice*, QPointer<DeviceItem>> kept;
  // During a search the grid is used even with nothing found, so the empty text does not stand
  // under the progress.
  if (busy || !shown.empty()) {
    auto* grid = new QGridLayout(content);
    // The lower margin leaves 300 pixels under the last card, so it can be scrolled well above the
    // edge.
    grid->setContentsMargins(0, 0, 0, 300);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // Both conditions are needed: 1200 by 1920 is wide but portrait and keeps one column.
    const int columns = wide && landscape ? 2 : 1;
    for (size_t i = 0; i < shown.size(); ++i) {
      const auto& device = shown[i];
      QPointer<DeviceItem> card;
      // The state keeps the same device objects between rebuilds, so the address is enough to find
      // the card. Devices made by a new search get new cards.
      if (const auto it = _foundCards.find(device.get()); it != _foundCards.end() && it->second) card = it->second;
      if (!card) {
        // The callback holds the device's shared pointer, so the comparison below still works when
        // the state has dropped the device from its list.
        auto bound = [self, device] {
          if (!self) return;
          self->reloadBound();
          // The last card's binding takes a phone back to the bound devices.
          const auto now = self->_state->getFilteredDevices();
          // With A, B and C on show, binding C switches to the bound panel and binding A does not;
          // an empty list switches as well.
          if (now.empty() || now.back() == device) self->setNetworkPanel(false);
        };
        auto unbound = [self] {
          if (self) self->reloadBound();
        };
        card = new DeviceItem(_model, device, busy, bound, unbound);
      }
      card->setBusy(busy);
      // Cards fill the rows from the left: with two columns, index 3 goes to row 1, column 1.
      grid->addWidget(card, int(i) / columns, int(i) % columns, Qt::AlignTop);
      kept[device.get()] = card;
    }
    for (int c = 0; c < columns; ++c) grid->setColumnStretch(c, 1);
    // The stretch goes to the row after the last card and takes the spare height, so the cards
    // stay at the top.
    grid->setRowStretch(grid->rowCount(), 1);
  } else {
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 20, 0, 0);
    // "Устройств в сети не обнаружено. \n Дождитесь результатов поиска либо запустите его, нажав на кнопку."
    column->addWidget(greyText("devicesFoundEmpty", l10n::l10n(this).terminald4694c98d1(), 16));  // "Устройств в сети не обнаружено. \n Дождитесь результатов поиска либо запустите его, нажав на кнопку."
    column->addStretch(1);
  }
  // The device behind an old key may already be freed. The key is compared by address and must not
  // be read through.
  for (auto& [device, card] : _foundCards)
    if (card && !kept.count(device)) retire(card);
  _foundCards = std::move(kept);
  // The kept cards move to the new content before the old one goes.
  QWidget* old = _foundScroll->takeWidget();
  _foundScroll->setWidget(content);
  // setWidget turns the background fill on, so this has to come after it.
  content->setAutoFillBackground(false);
  _foundContent = content;
  retire(old);
}

// The one place that draws the page: setters, state callbacks and resizes end up here. It sizes
// the panels, keeps or renews the block above the bound list, then builds the network panel anew.
void DevicesPage::rebuild() {
  if (_restricted || !_left) return;
  const double width = this->width();
  const double height = this->height();
  const QString mode = AppStateModel::getDeviceMode(width, height);
  const bool phone = mode == u"phonePortrait" || mode == u"phoneLandscape";
  const bool wide = isWide(width, height);
  const bool busy = _state->busy();
  const auto& t = l10n::l10n(this);
  const bool dark = theme::isDarkMode();
  // The texts are compared by the address of the localization object, so another object counts as
  // a change.
  Shape shape{int(width), int(height), busy, _networkPanel, _state->manualMode, dark, _state->deviceType, _state->bankProtocol, &t, {}};
  // Devices are compared by pointer: adding or removing one causes a build, a changed field inside
  // a device does not.
  for (const auto& device : _state->getFilteredDevices()) shape.found.push_back(device.get());
  if (_builtShape == shape) return;
  // Stored before the widgets are touched, so a nested call with the same inputs returns at once.
  _builtShape = std::move(shape);

  // On a phone exactly one panel is visible, elsewhere both are.
  _left->setVisible(!phone || !_networkPanel);
  _right->setVisible(!phone || _networkPanel);
  // The width rule goes negative for tiny windows: a half share of 20 is 10 - 15 = -5, which
  // becomes 0.
  if (!phone || !_networkPanel) _left->setFixedWidth(std::max(0, int(getLeftPanelSize(mode, wide, width, _networkPanel))));
  const QString leftStyle = dark || (phone && !_networkPanel)
                                ? QString()
                                : QStringLiteral("#devicesBoundPanel { border-right: 1px solid %1; }").arg(theme::lightGrey.name());
  // Setting a style sheet makes Qt restyle the panel and its children even when the text is the
  // same.
  if (_left->styleSheet() != leftStyle) _left->setStyleSheet(leftStyle);

  // Bound panel: heading and buttons above the list, made anew only when their texts or the
  // layout change (a new block above the list would move it); a search only disables them.
  const LeftShape left{phone, dark, &t};
  QPointer<DevicesPage> self(this);
  if (!_leftTop || _builtLeft != left) {
    _builtLeft = left;
    retire(_leftTop);
    auto* leftTop = new QWidget;
    auto* lt = new QVBoxLayout(leftTop);
    lt->setContentsMargins(0, 0, 0, 0);
    lt->setSpacing(10);
    lt->addWidget(heading(t.terminal745fcab3c8()));  // "Привязанные устройства"
    auto* repair = pageButton("devicesAutoRepair", t.terminala29101f421(), theme::green, !busy);  // "ЗАПУСТИТЬ АВТОПОЧИНКУ"
    connect(repair, &QPushButton::clicked, this, [self] {
      if (self) self->startAutoRepair();
    });
    lt->addWidget(repair, 0, Qt::AlignLeft);
    if (phone) {
      auto* show = pageButton("devicesShowNetwork", t.terminal033b8464a9(), theme::orange, !busy);  // "ПОСМОТРЕТЬ УСТРОЙСТВА В СЕТИ"
      connect(show, &QPushButton::clicked, this, [self] {
        if (self) self->setNetworkPanel(true);
      });
      lt->addWidget(show, 0, Qt::AlignLeft);
    }
    _leftColumn->insertWidget(0, leftTop);
    _leftTop = leftTop;
  }
  // The block may have been kept from a time with another busy value. devicesShowNetwork exists
  // only on phones, so a lookup can give null.
  for (const char* name : {"devicesAutoRepair", "devicesShowNetwork"})
    if (auto* b = _leftTop->findChild<QPushButton*>(QString::fromLatin1(name))) b->setEnabled(!busy);
  _boundList->setBusy(busy);

  // Network panel.
  _addressField->setParent(this);
  _addressField->hide();
  _portField->setParent(this);
  _portField->hide();
  retire(_rightTop);
  auto* rightTop = new QWidget;
  auto* rt = new QVBoxLayout(rightTop);
  rt->setContentsMargins(0, 0, 0, 0);
  rt->setSpacing(10);
  rt->addWidget(heading(t.terminal7c71effd3b()));  // "Устройства в сети"
  rt->addWidget(buildActions(wide));
  if (phone && !busy) {
    auto* back = pageButton("devicesShowBound", t.terminal106eeb27e6(), theme::orange, true);  // "ПОКАЗАТЬ ПРИВЯЗАННЫЕ УСТРОЙСТВА"
    connect(back, &QPushButton::clicked, this, [self] {
      if (self) self->setNetworkPanel(false);
    });
    rt->addWidget(back, 0, Qt::AlignLeft);
  }
  // The scroll area is added once. Later builds find it in the column and insert their new block
  // above it.
  if (_rightColumn->count() == 0) _rightColumn->addWidget(_foundScroll, 1);
  _rightColumn->insertWidget(0, rightTop);
  _rightTop = rightTop;
  rebuildFound(wide, width > height);
}

}  // namespace zelmora::ui
