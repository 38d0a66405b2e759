/*
 * Builds the reservation editor once and then repaints it from ReservationAddPageState, which
 * holds the values, the text controllers and the rules. Taps and typing go to that state; its
 * notices and those of the app model lead back to rebuild(), which picks the spinner, error or
 * form page and refreshes each section. Sections that are costly or hold input keep a snapshot of
 * what they last showed and are remade when it differs. Choices that need a sheet, a dialog or
 * another page are coroutines that check the page still exists after each wait before they write
 * to the state.
 */
#include "screens/reservation_add/reservation_add_page.h"

#include "components/account_currency.h"
#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/bottom_sheet.h"
#include "components/device_mode.h"
#include "components/dialog_manager.h"
#include "components/elided_label.h"
#include "components/loading_button.h"
#include "components/loading_widget.h"
#include "components/navigator.h"
#include "components/reservations/reservation_price_text.h"
#include "components/segmented_control.h"
#include "components/theme.h"
#include "components/pull_to_refresh.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/modifier_option.h"
#include "records/organization.h"
#include "records/product.h"
#include "records/reservation.h"
#include "screens/check_editor/current_check_widget.h"
#include "screens/checks/operation_history_view.h"
#include "screens/common/centred_scroll_column.h"
#include "screens/order_menu/product_page.h"
#include "screens/orders/spot_orders_page.h"
#include "screens/reservation_add/reservation_date_time_sheet.h"
#include "screens/reservation_add/reservation_prepayments_section.h"
#include "services/reservations/reservations_repository.h"
#include "state/app_state_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <cmath>

namespace zelmora::ui {

// The reference leads to one function-local static shared by the whole program, so assigning it
// sets the maker for every page. It starts empty, and rebuildSeat() then leaves the seat button
// out. A maker set later is picked up by the next rebuild().
std::function<QWidget*(ReservationSeatButtonInputs)>& reservationSeatButtonMaker() {
  static std::function<QWidget*(ReservationSeatButtonInputs)> maker;
  return maker;
}


namespace {

constexpr int kColumnWidth = 616;
const QColor kEditorGrey = theme::tabLabelGrey;

// HexArgb writes the alpha in front of the colour, which the translucent badge and divider need:
// an alpha of 0.2 becomes the leading 33. The plain name() would drop it and paint them solid.
QString colorCss(const QColor& c) { return c.name(QColor::HexArgb); }

// The label has no parent until a layout takes it. It wraps by default, so callers that need one
// line, such as badges and prices, switch wrapping off themselves.
QLabel* editorLabel(const QString& text, int size, QFont::Weight weight, const QColor& color, const char* name = nullptr) {
  auto* label = new QLabel(text);
  if (name) label->setObjectName(QString::fromLatin1(name));
  label->setFont(theme::font(size, weight));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(colorCss(color)));
  label->setWordWrap(true);
  return label;
}

QString greenButtonCss() {
  return QStringLiteral("QPushButton { background: %1; color: %3; border: none; border-radius: 10px; }"
                        "QPushButton:disabled { background: %2; color: %3; }")
      .arg(theme::green.name(), theme::lightGrey.name(), theme::white.name());
}

QColor textColor() { return theme::isDarkMode() ? theme::white : theme::black; }
QColor boxColor() { return theme::isDarkMode() ? theme::darkSurface : theme::fieldFill; }

// Empties a box for a section to be filled again. It reaches widgets placed straight in the
// layout; those inside a nested layout would stay behind as children of the box, so sections add
// one whole card, block or button at a time.
void clearLayout(QWidget* box) {
  if (!box || !box->layout()) return;
  QLayout* layout = box->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // deleteLater() waits for the event loop, so the old widget is hidden at once or it would
      // show beside its replacement. The delay also lets a button be cleared away while its own
      // click is still being handled.
      w->hide();
      w->deleteLater();
    }
    // takeAt() hands over the layout item, which is separate from the widget it held, so it is
    // freed here.
    delete item;
  }
}

// Gives size, font and cursor but no colours; stylePicker() adds those on each repaint because
// they follow the value and the theme.
QPushButton* pickerButton(const char* name) {
  auto* button = new QPushButton;
  button->setObjectName(QString::fromLatin1(name));
  button->setCursor(Qt::PointingHandCursor);
  button->setMinimumHeight(44);
  button->setFont(theme::font(16, QFont::DemiBold));
  return button;
}

// A sheet set again restyles the widget and its children: only a new one is set.
void setSheet(QWidget* widget, const QString& sheet) {
  if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

// The one colour serves both text and border, so a picker shows by colour whether it holds a
// value. Going through setSheet() makes a repaint with the same colours cost no restyling.
void stylePicker(QPushButton* button, const QColor& color) {
  setSheet(button, QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %1; "
                                  "border-radius: 10px; padding: 0 12px; text-align: left; }")
                       .arg(colorCss(color), colorCss(boxColor())));
}

// "dd.MM.yy HH:mm" of a wall-clock value.
QString wallText(const DateTime& v, const char* form = "dd.MM.yy HH:mm") {
  const QDateTime shown(QDate(v.year(), v.month(), v.day()), QTime(v.hour(), v.minute()), Qt::UTC);
  return QLocale(QLocale::Russian).toString(shown, QString::fromUtf8(form));
}

}  // namespace

// _state is made in the initializer list because buildForm() takes text controllers from it and
// the listeners refer to it. The body then builds three stacked pages, subscribes, schedules the
// load of an existing reservation and paints once.
ReservationAddPage::ReservationAddPage(AppStateModel& model, ReservationAddInputs inputs, QWidget* parent)
    : PageScreen(parent), _model(model), _state(std::make_unique<ReservationAddPageState>(model, std::move(inputs))) {
  setObjectName(QStringLiteral("reservationAddPage"));
  _state->start();
  // This is set before the fields exist, which closeKeyboards() allows for by testing each
  // pointer.
  _state->dropFocus = [this] { closeKeyboards(); };
  appBar()->setLeading(appBarBackButton(this));

  auto* body = new QWidget;
  _stack = new QStackedLayout(body);
  _spinnerPage = new QWidget;
  auto* spinnerColumn = new QVBoxLayout(_spinnerPage);
  spinnerColumn->addWidget(new LoadingWidget(36), 0, Qt::AlignCenter);
  _stack->addWidget(_spinnerPage);

  QScrollArea* errorScroll = makeVerticalPageScrollArea();
  _errorPage = errorScroll;
  auto* errorBox = new QWidget;
  auto* errorColumn = new QVBoxLayout(errorBox);
  _loadError = editorLabel(QString(), 18, QFont::Normal, kEditorGrey, "reservationLoadError");
  _loadError->setAlignment(Qt::AlignCenter);
  // Equal stretches above and below keep the message in the middle of the scroll area.
  errorColumn->addStretch(1);
  errorColumn->addWidget(_loadError);
  errorColumn->addStretch(1);
  errorScroll->setWidget(errorBox);
  // The error page sits in a scroll area so that it can be pulled down, and the pull runs the same
  // load that failed.
  _refresh = std::make_unique<PullToRefresh>(errorScroll, [this]() -> QCoro::Task<void> {
    QPointer<ReservationAddPage> self(this);
    auto loading = _state->loadReservation();
    co_await std::move(loading);
    (void)self;
  });
  _stack->addWidget(_errorPage);

  CentredScrollColumn form = makeCentredScrollColumn(QMargins(16, 16, 16, 24), 12);
  _formPage = form.scroll;
  // The form stops growing at 616 pixels, so on a wide screen it stays a readable column.
  if (QWidget* inner = form.column->parentWidget()) inner->setMaximumWidth(kColumnWidth);
  buildForm(form.column);
  _stack->addWidget(_formPage);
  setBody(body);

  // state() is the screen's own holder of subscriptions and release steps, not the reservation
  // state in _state. Whatever changes in _state arrives here as one full rebuild().
  state().keep(listen(*_state, [this] { rebuild(); }));
  state().onRelease([this] { _state->dispose(); });
  // A new reservation's default type follows tables, venues and rights that come after it opened.
  state().keep(listen(model, area::references | area::floorPlan | area::session,
                      [this] { _state->followDefaultType(); }));
  // The form reads the organizations and zones (references), tables and halls (floor plan), the due
  // state (reservations), tokens and rights (session) and the products of the preorder (catalog).
  listenTo(model, area::references | area::floorPlan | area::reservations | area::session | area::catalog);
  if (_state->reservationId) {
    QPointer<ReservationAddPage> self(this);
    // A zero timer fires when control returns to the event loop, so the load starts after the
    // constructor has finished and open() has pushed the page. The QPointer covers a page closed
    // before that.
    QTimer::singleShot(0, this, [self] {
      if (!self) return;
      QCoro::Task<void> loading = self->_state->loadReservation();
      (void)loading;
    });
  }
  // Paints the starting state at once; the load scheduled above has not begun yet.
  rebuild();
}

// Members are destroyed after this body ends, so _state still exists for both calls.
ReservationAddPage::~ReservationAddPage() {
  dispose();  // the subscriptions to the editor's state go before the state
  _state->dispose();
}

// Without a navigator no page is created and the caller gets null; otherwise the answer is the
// pushed route.
Route* ReservationAddPage::open(Navigator* navigator, AppStateModel& model, ReservationAddInputs inputs) {
  if (!navigator) return nullptr;
  return navigator->push(new ReservationAddPage(model, std::move(inputs)), {.name = QStringLiteral("/reservationAdd")});
}

QString ReservationAddPage::title() const {
  const auto& t = l10n::l10n(this);
  const ReservationAddPageState& s = *_state;
  const bool order = s.reservationType == QLatin1String("order");
  if (s.isNew()) return order ? t.terminald095603e6e()    // "Новый заказ"
                              : t.terminalb480e0cfb3();   // "Новое бронирование"
  // A reservation that is not loaded yet, or has no number, gets the plain booking heading
  // whatever its type. With number 15 an order reads "Заказ № 15" and a booking "Бронирование №
  // 15".
  if (!s.reservation || !s.reservation->reservationNumber || s.reservation->reservationNumber->isEmpty())
    return t.terminal9609e5d56c();  // "Бронирование"
  return (order ? t.terminalc7b64dd683()     // "Заказ"
                : t.terminal9609e5d56c()) +  // "Бронирование"
         QStringLiteral(" № ") + *s.reservation->reservationNumber;
}

// ---- Building ----

void ReservationAddPage::buildForm(QVBoxLayout* column) {
  // Sections are added in the order they appear on screen. The details, history, preorder rows and
  // seat boxes start empty and are filled by their rebuild methods; each gets a layout here
  // because clearLayout() does nothing without one and the rebuild methods add into it.
  buildGeneral(column);
  _details = new QWidget;
  _details->setObjectName(QStringLiteral("reservationDetails"));
  new QVBoxLayout(_details);
  _details->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(_details);
  _history = new QWidget;
  _history->setObjectName(QStringLiteral("reservationHistory"));
  new QVBoxLayout(_history);
  _history->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(_history);

  _preorder = new QWidget;
  _preorder->setObjectName(QStringLiteral("reservationPreorder"));
  auto* preorderColumn = new QVBoxLayout(_preorder);
  preorderColumn->setContentsMargins(0, 0, 0, 0);
  preorderColumn->setSpacing(8);
  _preorderRows = new QWidget;
  _preorderRows->setObjectName(QStringLiteral("preorderRows"));
  new QVBoxLayout(_preorderRows);
  _preorderRows->layout()->setContentsMargins(0, 0, 0, 0);
  preorderColumn->addWidget(_preorderRows);
  auto* preorderButtons = new QWidget;
  auto* buttonsRow = new QHBoxLayout(preorderButtons);
  // Rows kept in _rows are turned from horizontal to vertical by rebuild() on a phone. A new row
  // that should stack there has to be added to the list too.
  _rows.push_back(buttonsRow);
  buttonsRow->setContentsMargins(0, 0, 0, 0);
  buttonsRow->setSpacing(10);
  _preorderButton = new QPushButton;
  _preorderButton->setObjectName(QStringLiteral("preorderButton"));
  _preorderButton->setCursor(Qt::PointingHandCursor);
  _preorderButton->setMinimumHeight(44);
  _preorderButton->setFont(theme::font(15, QFont::DemiBold));
  connect(_preorderButton, &QPushButton::clicked, this, [this] {
    QCoro::Task<void> opening = openPreorder();
    (void)opening;
  });
  buttonsRow->addWidget(_preorderButton);
  CurrentCheckWidgetInputs printInputs;
  printInputs.reservationPrint = [this](QString action) { return _state->recordPreorderPrinting(std::move(action)); };
  // Printing starts disabled; rebuildPreorder() brings the flag in line with the state once the
  // buttons are shown.
  printInputs.printDisabled = true;
  _print = new CurrentCheckWidget(_model, printInputs);
  _print->setObjectName(QStringLiteral("preorderPrintButtons"));
  buttonsRow->addWidget(_print, 1);
  preorderColumn->addWidget(preorderButtons);
  column->addWidget(_preorder);

  _prepayments = new QWidget;
  _prepayments->setObjectName(QStringLiteral("reservationPrepayments"));
  new QVBoxLayout(_prepayments);
  _prepayments->layout()->setContentsMargins(0, 0, 0, 0);
  _prepaymentsSection = new ReservationPrepaymentsSection(_model, *_state);
  _prepayments->layout()->addWidget(_prepaymentsSection);
  column->addWidget(_prepayments);

  _saveError = editorLabel(QString(), 15, QFont::Normal, theme::white, "reservationSaveError");
  // Replaces the sheet editorLabel() set, since this label needs a filled red box and not just a
  // text colour.
  _saveError->setStyleSheet(
      QStringLiteral("color: %2; background: %1; border-radius: 10px; padding: 12px;")
          .arg(theme::red.name(), theme::white.name()));
  column->addWidget(_saveError);

  _buttons = new QWidget;
  _buttons->setObjectName(QStringLiteral("reservationButtons"));
  auto* row = new QHBoxLayout(_buttons);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  // The seat button is remade whenever its inputs change, so it lives in its own slot and can be
  // replaced without disturbing the send button beside it.
  _seatSlot = new QWidget;
  auto* seatRow = new QHBoxLayout(_seatSlot);
  seatRow->setContentsMargins(0, 0, 0, 0);
  row->addWidget(_seatSlot);
  _send = new LoadingButton("reservationSendButton");
  _send->setMinimumHeight(48);
  connect(_send, &QPushButton::clicked, this, [this] { save(); });
  row->addWidget(_send, 1);
  column->addWidget(_buttons);
  column->addStretch(1);
}

void ReservationAddPage::buildGeneral(QVBoxLayout* outer) {
  const auto& t = l10n::l10n(this);
  _general = new QWidget;
  _general->setObjectName(QStringLiteral("reservationGeneral"));
  auto* column = new QVBoxLayout(_general);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(editorLabel(t.terminalc850ebec42(), 20, QFont::Bold, textColor(), "generalHeading"));  // "Общая информация"

  _type = new SegmentedControl({t.terminal9086cd5ed2(),    // "Бронь"
                                t.terminalc7b64dd683()});  // "Заказ"
  _type->setObjectName(QStringLiteral("reservationType"));
  // Segment 0 is a booking and segment 1 an order; rebuild() uses the same mapping the other way
  // round. When chooseType() answers false the control already stands on the tapped segment, and
  // rebuild() moves it back to the type the state holds.
  connect(_type, &SegmentedControl::currentChanged, this, [this](int index) {
    if (!_state->chooseType(index == 0 ? QStringLiteral("reservation") : QStringLiteral("order"))) rebuild();
  });
  column->addWidget(_type);

  auto* orgLabel = editorLabel(t.terminal878a1b0071() +  // "Заведение"
                                   QStringLiteral("<span style=\"color:%1\"> *</span>").arg(theme::red.name()),
                               15, QFont::DemiBold, textColor(), "organizationLabel");
  // Rich text is needed for the red asterisk, so the translated word in front of it is read as
  // markup as well.
  orgLabel->setTextFormat(Qt::RichText);
  column->addWidget(orgLabel);
  _organization = pickerButton("organizationTile");
  connect(_organization, &QPushButton::clicked, this, [this] {
    QCoro::Task<void> choosing = chooseOrganization();
    (void)choosing;
  });
  column->addWidget(_organization);

  auto* period = new QWidget;
  auto* periodRow = new QHBoxLayout(period);
  _rows.push_back(periodRow);
  periodRow->setContentsMargins(0, 0, 0, 0);
  periodRow->setSpacing(10);
  auto* startColumn = new QVBoxLayout;
  startColumn->setSpacing(4);
  _startLabel = editorLabel(QString(), 14, QFont::DemiBold, textColor(), "startLabel");
  startColumn->addWidget(_startLabel);
  _startButton = pickerButton("startButton");
  connect(_startButton, &QPushButton::clicked, this, [this] {
    QCoro::Task<void> picking = pickDateTime(true);
    (void)picking;
  });
  startColumn->addWidget(_startButton);
  periodRow->addLayout(startColumn, 1);
  // The end column is a widget, unlike the start column which is a bare layout, because rebuild()
  // has to hide it as a whole for an order.
  _endColumn = new QWidget;
  auto* endColumn = new QVBoxLayout(_endColumn);
  endColumn->setContentsMargins(0, 0, 0, 0);
  endColumn->setSpacing(4);
  endColumn->addWidget(editorLabel(t.terminal4e895fd70d(), 14, QFont::DemiBold, textColor(), "endLabel"));  // "Конец"
  auto* endRow = new QHBoxLayout;
  endRow->setSpacing(4);
  _endButton = pickerButton("endButton");
  connect(_endButton, &QPushButton::clicked, this, [this] {
    QCoro::Task<void> picking = pickDateTime(false);
    (void)picking;
  });
  endRow->addWidget(_endButton, 1);
  _allDay = pickerButton("allDayToggle");
  _allDay->setText(t.terminal7bd841568f());  // "Весь день"
  connect(_allDay, &QPushButton::clicked, this, [this] { _state->toggleAllDay(); });
  endRow->addWidget(_allDay);
  endColumn->addLayout(endRow);
  periodRow->addWidget(_endColumn, 1);
  column->addWidget(period);

  _endBeforeStart = editorLabel(t.terminal0dd530818c(), 14, QFont::Normal, theme::red, "endBeforeStart");  // "Окончание бронирования должно быть позже начала."
  column->addWidget(_endBeforeStart);

  // The field callbacks below capture this raw pointer, so _state must remain the same object for
  // as long as the fields can report.
  ReservationAddPageState* s = _state.get();
  // Builds the status mark at the end of a guest field and stores it in the member passed by
  // reference. Page 0 is blank, 1 a spinner and 2 a check mark; rebuild() selects them by these
  // numbers, so the order of the addWidget() calls matters. The fixed size keeps the field from
  // shifting as the mark changes.
  auto marker = [](QWidget*& holder) {
    holder = new QWidget;
    holder->setFixedSize(24, 24);
    auto* stack = new QStackedLayout(holder);
    stack->addWidget(new QWidget);
    stack->addWidget(new LoadingWidget(18));
    auto* mark = new QLabel(QStringLiteral("✓"));
    mark->setAlignment(Qt::AlignCenter);
    mark->setFont(theme::font(18, QFont::Bold));
    mark->setStyleSheet(QStringLiteral("color: %1;").arg(theme::green.name()));
    stack->addWidget(mark);
    return holder;
  };
  auto* guests = new QWidget;
  auto* guestsRow = new QHBoxLayout(guests);
  _rows.push_back(guestsRow);
  guestsRow->setContentsMargins(0, 0, 0, 0);
  guestsRow->setSpacing(10);
  {
    keyboard::VirtualKeyboardTextFieldOptions o;
    o.controller = s->guestPhoneController();
    o.placeholder = t.terminal6c81bc8579();  // "Телефон гостя"
    // Lets through digits, plus, spaces, brackets and hyphens. The star also accepts an empty
    // text, so the last character can be deleted.
    o.numberInputRegex = QStringLiteral("^[+0-9 ()-]*$");
    auto* prefix = editorLabel(QStringLiteral("+7"), 17, QFont::Normal, textColor(), "phonePrefix");
    prefix->setWordWrap(false);
    o.prefix = prefix;
    o.suffix = marker(_phoneMarker);
    // The flag tells the state which field the search came from, and rebuild() uses it to put the
    // spinner in that field: true here, false in the name field.
    o.onChanged = [s](const QString&, const keyboard::TextValue&) { s->searchGuests(true); };
    o.onClear = [s] { s->clearPhone(); };
    _phone = new keyboard::VirtualKeyboardTextField(o);
    _phone->setObjectName(QStringLiteral("guestPhoneField"));
    guestsRow->addWidget(_phone, 1);
  }
  {
    keyboard::VirtualKeyboardTextFieldOptions o;
    o.controller = s->guestNameController();
    o.placeholder = t.terminal855273a10d();  // "Имя гостя"
    o.suffix = marker(_nameMarker);
    o.onChanged = [s](const QString&, const keyboard::TextValue&) { s->searchGuests(false); };
    // The controller is emptied before the search, because searchGuests() receives no text and so
    // has to find the name in the state.
    o.onClear = [s] {
      s->guestNameController()->clear();
      s->searchGuests(false);
    };
    _name = new keyboard::VirtualKeyboardTextField(o);
    _name->setObjectName(QStringLiteral("guestNameField"));
    guestsRow->addWidget(_name, 1);
  }
  column->addWidget(guests);

  _suggestions = new QWidget;
  _suggestions->setObjectName(QStringLiteral("guestSuggestions"));
  auto* suggestionsColumn = new QVBoxLayout(_suggestions);
  suggestionsColumn->setContentsMargins(0, 0, 0, 0);
  suggestionsColumn->setSpacing(4);
  column->addWidget(_suggestions);

  _countRow = new QWidget;
  auto* countRow = new QHBoxLayout(_countRow);
  _rows.push_back(countRow);
  countRow->setContentsMargins(0, 0, 0, 0);
  countRow->setSpacing(10);
  {
    keyboard::VirtualKeyboardTextFieldOptions o;
    o.controller = s->guestCountController();
    o.placeholder = t.terminalc432ac1b00();  // "Количество гостей"
    o.numberInputRegex = QStringLiteral("^[0-9]*$");
    // The typed count is already in the controller; repaint() is asked for so that whatever is
    // worked out from it, such as the send button, can follow.
    o.onChanged = [s](const QString&, const keyboard::TextValue&) { s->repaint(); };
    o.onClear = [s] {
      s->guestCountController()->clear();
      s->repaint();
    };
    _count = new keyboard::VirtualKeyboardTextField(o);
    _count->setObjectName(QStringLiteral("guestCountField"));
    countRow->addWidget(_count, 1);
  }
  _table = pickerButton("tablePicker");
  connect(_table, &QPushButton::clicked, this, [this] {
    QCoro::Task<void> choosing = chooseTable();
    (void)choosing;
  });
  countRow->addWidget(_table, 1);
  column->addWidget(_countRow);

  {
    keyboard::VirtualKeyboardTextFieldOptions o;
    o.controller = s->commentsController();
    o.placeholder = t.terminal829038c9ec();  // "Комментарий"
    // Equal minimum and maximum keep the comment box at three lines however much is typed.
    o.minLines = 3;
    o.maxLines = 3;
    o.onChanged = [s](const QString&, const keyboard::TextValue&) { s->repaint(); };
    o.onClear = [s] {
      s->commentsController()->clear();
      s->repaint();
    };
    _comments = new keyboard::VirtualKeyboardTextField(o);
    _comments->setObjectName(QStringLiteral("commentsField"));
    column->addWidget(_comments);
  }
  outer->addWidget(_general);
}

// ---- Repainting ----

void ReservationAddPage::rebuild() {
  // Paints everything from the current state and can run at any time. The title and the block on
  // leaving come before the early returns, so they are also right while the spinner or the error
  // page shows.
  const auto& t = l10n::l10n(this);
  ReservationAddPageState& s = *_state;
  appBar()->setTitle(title());
  // The page cannot be popped while a save or a seating runs. During construction there may be no
  // navigator or route to find yet, and then nothing is set.
  if (Navigator* nav = Navigator::of(this))
    if (Route* route = nav->routeOf(this)) route->setBlocksPop(s.isSaving || s.isSeating);

  // Loading is tested before the error, so a retry after a failed load shows the spinner even if
  // the old error is still held. On either return the form widgets keep what they last showed.
  if (s.isLoading) {
    _stack->setCurrentWidget(_spinnerPage);
    return;
  }
  if (s.loadError) {
    _loadError->setText(l10n::localizeTerminalMessage(this, *s.loadError));
    _stack->setCurrentWidget(_errorPage);
    return;
  }
  _stack->setCurrentWidget(_formPage);

  const bool editable = s.canEditReservation();
  const bool order = s.reservationType == QLatin1String("order");
  const bool only = s.inputs().prepaymentsOnly;
  // Side by side on a tablet, one under the other on a phone.
  const bool narrow = isShownOnPhone(*this);
  for (QBoxLayout* row : _rows) row->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  // A reservation that can no longer be edited hides these inputs, and rebuildDetails() shows a
  // read-only card instead. In prepayments-only mode neither appears.
  _general->setVisible(editable && !only);
  // Disabling the parent disables every input in the section, so a locked form needs no flag on
  // each field.
  _general->setEnabled(!s.formLocked());
  if (editable && !only) {
    _type->setCurrentIndex(order ? 1 : 0);
    // A booking needs tables, so its segment is switched off for an organization without them. The
    // order segment is left as it is.
    if (QPushButton* seg = _type->segment(0)) {
      const bool tables = s.organizationHasTables();
      seg->setEnabled(tables);
    }
    // The text follows the organization found and the colour follows the chosen id. An id the
    // model does not know therefore shows the prompt in the normal text colour.
    const auto organization = s.selectedOrganizationId ? _model.getOrganizationById(*s.selectedOrganizationId) : nullptr;
    QString orgText = organization ? organization->spotName : t.terminalcfa929303c();  // "Выберите заведение"
    if (s.canChooseOrganization()) orgText += QStringLiteral("  ▾");
    _organization->setText(QStringLiteral("🏢  ") + orgText);
    stylePicker(_organization, s.selectedOrganizationId ? textColor() : kEditorGrey);
    // When the organization is fixed the arrow sign and the hand cursor go, but the button still
    // takes clicks; chooseOrganization() turns them away itself.
    _organization->setCursor(s.canChooseOrganization() ? Qt::PointingHandCursor : Qt::ArrowCursor);

    _startLabel->setText(order ? t.terminal0011621b7a()    // "Дата и время"
                               : t.terminalcb26bdc6c6());  // "Начало"
    // A set time is shown in green and a missing one as a grey prompt, so an unfilled picker
    // stands out.
    auto showValue = [&](QPushButton* button, const std::optional<DateTime>& value) {
      button->setText(QStringLiteral("📅  ") + (value ? wallText(*value) : t.terminalfe4b0c80f0()));  // "Выбрать"
      stylePicker(button, value ? theme::green : kEditorGrey);
    };
    showValue(_startButton, s.startDateTime);
    // An all-day booking shows the end as not chosen, even when the state still holds an end time.
    showValue(_endButton, s.isAllDay ? std::nullopt : s.endDateTime);
    stylePicker(_allDay, s.isAllDay ? theme::green : kEditorGrey);
    // An order has a single time and no table or guest count, so the end column here and the count
    // row below are hidden for it.
    _endColumn->setVisible(!order);
    _endBeforeStart->setVisible(s.endBeforeStart());
    _countRow->setVisible(!order);
    _table->setText(QStringLiteral("▦  ") + s.tableText(t.terminalfe240dd316()) + QStringLiteral("  ▾"));  // "Без стола"
    stylePicker(_table, textColor());

    auto setMarker = [](QWidget* holder, int page) {
      if (auto* stack = qobject_cast<QStackedLayout*>(holder->layout())) stack->setCurrentIndex(page);
    };
    // guestFound may be unset, which counts as not found. While a search runs the old answer is
    // ignored, so no check mark stands beside a spinner.
    const bool found = s.guestFound.value_or(false) && !s.isSearchingGuests;
    // The spinner goes to the field that was typed in and the check mark to both. A running search
    // by phone gives page 1 here and 0 for the name; once it ends with a guest found, both become
    // 2.
    setMarker(_phoneMarker, s.searchByPhone && s.isSearchingGuests ? 1 : found ? 2 : 0);
    setMarker(_nameMarker, s.isSearchingGuests && !s.searchByPhone ? 1 : found ? 2 : 0);
    rebuildSuggestions();
  }
  rebuildDetails();
  rebuildHistory();
  rebuildPreorder();
  _prepaymentsSection->rebuild();

  // An error has to be both present and marked for showing. In prepayments-only mode it stays
  // hidden together with the send button.
  _saveError->setVisible(s.showSaveError && s.saveError && !only);
  if (s.saveError) _saveError->setText(l10n::localizeTerminalMessage(this, *s.saveError));

  _buttons->setVisible(!only);
  // An existing reservation that cannot be edited has nothing to send, but the row stays because
  // the seat button may still be in it.
  _send->setVisible(s.isNew() || editable);
  _send->setEnabled(s.sendEnabled());
  const bool phone = windowDeviceMode(*this) == QLatin1String("phonePortrait");
  if (s.isNew()) {
    _send->setState(order ? t.terminal3b95acbe6f()    // "Создать заказ"
                          : t.terminald455c95f6d(),   // "Создать бронирование"
                    s.isSaving);
    setSheet(_send, greenButtonCss());
  } else {
    // For an existing reservation the label itself says whether there is anything to save. The
    // second argument of setState() passes on whether a save is running, as it does for a new one.
    const bool changes = s.hasReservationChanges();
    _send->setState(changes ? QStringLiteral("✓ ") + t.terminalfb0ff404da()  // "СОХРАНИТЬ ИЗМЕНЕНИЯ"
                            : t.terminald01d0f8782(),                        // "ИЗМЕНЕНИЙ НЕТ"
                    s.isSaving);
    _send->setFont(theme::font(phone ? 13 : 16, QFont::DemiBold));
    // The grey sheet has no rule for the disabled state, so the button looks the same whether or
    // not sendEnabled() allows it.
    setSheet(_send, changes ? greenButtonCss()
                            : QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                                             "border-radius: 10px; }")
                                  .arg(kEditorGrey.name(), theme::white.name()));
  }
  rebuildSeat();
}

void ReservationAddPage::rebuildSuggestions() {
  ReservationAddPageState& s = *_state;
  // The same list leaves the buttons in place; otherwise a repaint arriving between press and
  // release would delete the one under the finger and lose the tap.
  if (_suggestionsShown == s.guestSuggestions) return;
  _suggestionsShown = s.guestSuggestions;
  clearLayout(_suggestions);
  for (const Json& row : s.guestSuggestions) {
    // A row without a phone or a name still gets its button, with an empty text in that place.
    const QString phone = json::optString(row, "phone").value_or(QString());
    const QString name = json::optString(row, "name").value_or(QString());
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("guestSuggestion"));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    auto* rowLayout = new QHBoxLayout(button);
    rowLayout->setContentsMargins(12, 0, 12, 0);
    // The labels lie over the button, but a plain QLabel lets mouse events through to its parent,
    // so a tap on the text still clicks.
    rowLayout->addWidget(editorLabel(phone, 15, QFont::DemiBold, textColor()));
    rowLayout->addStretch(1);
    auto* nameLabel = editorLabel(name, 15, QFont::Normal, kEditorGrey);
    nameLabel->setWordWrap(false);
    rowLayout->addWidget(nameLabel);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 8px; }")
                              .arg(colorCss(boxColor())));
    // The row is copied into the handler, because the state's list may have been replaced by the
    // time the button is tapped.
    connect(button, &QPushButton::clicked, this, [this, row] {
      QCoro::Task<void> choosing = _state->chooseSuggestion(row);
      (void)choosing;
    });
    _suggestions->layout()->addWidget(button);
  }
  _suggestions->setVisible(!s.guestSuggestions.empty());
}

void ReservationAddPage::rebuildDetails() {
  ReservationAddPageState& s = *_state;
  // This and the test in rebuildHistory() differ in canEditReservation(), so at most one of the
  // two sections shows a history block at a time.
  const bool show = !s.isNew() && s.reservation && !s.canEditReservation() && !s.inputs().prepaymentsOnly;
  // Stays at its default when the card is hidden. All hidden states therefore compare equal, and
  // the card is cleared once and not again on each repaint.
  DetailsShown shown;
  if (show) {
    // The reservation goes in as JSON, so a change made inside the same object is noticed too.
    // Theme, texts and the due flag are in the snapshot because they alter the card without
    // altering the reservation. A new element on the card that depends on something else needs a
    // member here.
    shown = {true,          s.reservation->toJson(), _model.reservationIsDue(*s.reservation),
             s.isHistoryLoading, s.reservationHistory, theme::isDarkMode(), &l10n::l10n(this)};
  }
  _details->setVisible(show);
  if (_detailsShown == shown) return;
  _detailsShown = std::move(shown);
  clearLayout(_details);
  if (!show) return;
  const auto& t = l10n::l10n(this);
  const sales::Reservation& r = *s.reservation;
  const bool order = r.isOrder();
  const bool due = _model.reservationIsDue(r);
  const QString status = r.status.value_or(QString());
  QString statusText;
  QColor color = theme::green;
  // The comma sets the text and the colour in one branch. Branches without a colour, seated and
  // completed among them, keep the green set above, and so does an unknown or missing status.
  if (status == u"draft") statusText = t.terminal39704f311a(), color = theme::amber;  // "Черновик"
  else if (status == u"confirmed") statusText = t.terminale28b08112b(), color = theme::grey;           // "Подтверждено"
  else if (status == u"seated") statusText = order ? t.terminal327e10ccb8() : t.terminal214b46bf83();  // "Чек открыт" / "Гости за столом"
  else if (status == u"completed") statusText = t.terminal016bc923f7();                               // "Завершено"
  else if (status == u"cancelled") statusText = t.terminal5ebee19fe9(), color = theme::grey;          // "Отменено"
  else if (status == u"no_show") statusText = t.terminal104069beaf(), color = theme::grey;            // "Гости не пришли"
  else statusText = t.terminalfa06d22ecf();                                                           // "Статус не указан"
  // Being due overrides the status colour and text, except that a draft stays recognizable: a due
  // draft order reads "Черновик · Пора открыть чек", while a confirmed one reads just "Пора
  // открыть чек".
  if (due) {
    const QString dueText = order ? t.terminala28726bd0f()    // "Пора открыть чек"
                                  : t.terminalfafa432960();   // "Пора посадить гостей"
    statusText = status == u"draft" ? t.terminal4bde3dbd11(dueText) : dueText;  // "Черновик · {0}"
    color = theme::orange;
  }
  auto* card = new QWidget;
  card->setObjectName(QStringLiteral("reservationDetailsCard"));
  card->setAttribute(Qt::WA_StyledBackground);
  // The sheet is tied to the card's object name; without that selector the border would be
  // repeated around the child widgets. WA_StyledBackground above makes a plain widget paint it.
  card->setStyleSheet(QStringLiteral("#reservationDetailsCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                          .arg(colorCss(boxColor()), colorCss(color)));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(8);
  auto* header = new QHBoxLayout;
  QColor badgeColor = color;
  // The badge uses the status colour as a faint tint behind text of the same colour, a little
  // stronger in dark mode so that it can still be seen.
  badgeColor.setAlphaF(theme::isDarkMode() ? 0.18 : 0.08);
  // A booking shows its table here; without a table name only the sign remains.
  const QString badgeText = order ? t.terminalc7b64dd683() : r.tableName.value_or(QString());  // "Заказ"
  auto* badge = editorLabel((order ? QStringLiteral("🛍 ") : QStringLiteral("▦ ")) + badgeText, 15, QFont::Bold, color,
                            "detailsBadge");
  badge->setWordWrap(false);
  badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 6px 10px;")
                           .arg(colorCss(color), colorCss(badgeColor)));
  header->addWidget(badge);
  auto* titles = new QVBoxLayout;
  QString heading = order ? t.terminalc7b64dd683() : t.terminal9086cd5ed2();  // "Заказ" / "Бронь"
  if (r.reservationNumber && !r.reservationNumber->isEmpty()) heading += QStringLiteral(" № ") + *r.reservationNumber;
  titles->addWidget(editorLabel(heading, 15, QFont::DemiBold, kEditorGrey, "detailsTitle"));
  titles->addWidget(editorLabel(statusText, 15, QFont::DemiBold, color, "detailsStatus"));
  header->addLayout(titles, 1);
  column->addLayout(header);
  const QString guest = r.guestName && !r.guestName->isEmpty() ? *r.guestName : t.terminal285aa03586();  // "Гость не указан"
  column->addWidget(editorLabel(guest, 22, QFont::Bold, textColor(), "detailsGuest"));
  auto detail = [&](const QString& icon, const QString& text, const char* name) {
    column->addWidget(editorLabel(icon + QStringLiteral("  ") + text, 15, QFont::Normal, textColor(), name));
  };
  if (r.guestPhone && !r.guestPhone->isEmpty()) detail(QStringLiteral("☎"), *r.guestPhone, "detailsPhone");
  auto* line = new QWidget;
  line->setFixedHeight(1);
  QColor lineColor = color;
  lineColor.setAlphaF(0.2);
  line->setStyleSheet(QStringLiteral("background: %1;").arg(colorCss(lineColor)));
  column->addWidget(line);
  // Start and end both go through the state's wallClockOf(), so they are in the same terms before
  // their days are compared below.
  const DateTime start = s.wallClockOf(r.startDateTime);
  QString period = wallText(start, "dd.MM.yy · HH:mm");
  if (r.endDateTime) {
    const DateTime end = s.wallClockOf(*r.endDateTime);
    // The end repeats the date only when it falls on another day: 19:00 to 21:30 ends in
    // "19:00–21:30", while 23:00 to 01:00 prints the date before both times.
    const bool sameDay = end.year() == start.year() && end.month() == start.month() && end.day() == start.day();
    period += QStringLiteral("–") + wallText(end, sameDay ? "HH:mm" : "dd.MM.yy · HH:mm");
  }
  detail(QStringLiteral("📅"), period, "detailsPeriod");
  if (!order) {
    if (r.hallName && !r.hallName->isEmpty()) detail(QStringLiteral("▦"), *r.hallName, "detailsHall");
    if (r.guestCount) detail(QStringLiteral("👥"), t.terminal295ea99d75(QString::number(*r.guestCount)), "detailsGuests");  // "Гостей: {0}"
  }
  detail(QStringLiteral("🏢"), r.organizationName ? *r.organizationName : t.terminalc9586244d3(),  // "Заведение не указано"
         "detailsOrganization");
  if (r.checkHumanName && !r.checkHumanName->isEmpty())
    detail(QStringLiteral("🧾"), t.terminal77ed661fc3(*r.checkHumanName), "detailsCheck");  // "Чек № {0}"
  // The test is for a value being present, so a remainder of zero still gets its line. The amount
  // is in cents: 150050 is passed on as 1500.5. Once any part has been applied or refunded, the
  // label speaks of a remainder and no longer of a prepayment made.
  if (const auto available = r.availablePrepaymentCents()) {
    const bool used = r.appliedPrepaymentCents() > 0 || r.refundedPrepaymentCents() > 0;
    const QString amount = reservation_price::moneyText(double(*available) / 100.0, accountCurrencySymbol(_model));
    detail(QStringLiteral("💳"),
           (used ? t.terminaldcd5c5eb24()        // "Остаток предоплаты"
                 : t.terminala41e81e221()) +     // "Внесена предоплата"
               QStringLiteral(": ") + amount,
           "detailsPrepayment");
  }
  if (r.comments && !r.comments->isEmpty()) {
    column->addWidget(editorLabel(t.terminal829038c9ec(), 12, QFont::Normal, kEditorGrey));  // "Комментарий"
    column->addWidget(editorLabel(*r.comments, 15, QFont::Normal, textColor(), "detailsComments"));
  }
  // Either part may be missing, and the dot between them is added when both are there. This time
  // is turned to the terminal's local time, unlike the period above, which uses wallClockOf().
  if (r.statusChangedStaffName || r.statusChangedDateTime) {
    QString text = r.statusChangedStaffName.value_or(QString());
    if (r.statusChangedStaffName && r.statusChangedDateTime) text += QStringLiteral(" · ");
    if (r.statusChangedDateTime) text += wallText(r.statusChangedDateTime->toLocal(), "dd.MM.yy · HH:mm");
    column->addWidget(editorLabel(text, 12, QFont::Normal, kEditorGrey, "detailsStatusChanged"));
  }
  if (r.syncError && !r.syncError->isEmpty())
    column->addWidget(editorLabel(l10n::localizeTerminalMessage(this, *r.syncError), 14, QFont::Normal, theme::red, "detailsSyncError"));
  column->addWidget(historyBlock());
  _details->layout()->addWidget(card);
}

// Makes the block for both the read-only card and the editable form. It has three states in this
// order: loading, not asked for yet, and loaded, which may be empty.
QWidget* ReservationAddPage::historyBlock() {
  const auto& t = l10n::l10n(this);
  ReservationAddPageState& s = *_state;
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("historyBlock"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  if (s.isHistoryLoading) {
    column->addWidget(new LoadingWidget(24), 0, Qt::AlignCenter);
    return box;
  }
  // History is fetched on request and not with the reservation. An unset history offers the
  // button, whereas a loaded one without entries shows the empty text.
  if (!s.reservationHistory) {
    auto* button = new QPushButton(t.terminalc1c86dae60());  // "ПОСМОТРЕТЬ ИСТОРИЮ"
    button->setObjectName(QStringLiteral("loadHistoryButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    button->setFont(theme::font(15, QFont::DemiBold));
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1; "
                                         "border-radius: 10px; }")
                              .arg(theme::green.name()));
    connect(button, &QPushButton::clicked, this, [this] {
      QCoro::Task<void> loading = _state->loadHistory();
      (void)loading;
    });
    column->addWidget(button);
    return box;
  }
  column->addWidget(editorLabel(t.terminald5fec7479b(), 18, QFont::Bold, textColor(), "historyHeading"));  // "История"
  // The state turns the raw history into display entries with the current texts, and the list is
  // then moved into the view.
  std::vector<Json> entries = s.historyEntries(&t);
  if (entries.empty()) {
    column->addWidget(editorLabel(t.terminal934fc811d9(), 15, QFont::Normal, kEditorGrey, "historyEmpty"));  // "История пока пуста."
  } else {
    auto* view = new OperationHistory(kEditorGrey, theme::isDarkMode(), windowDeviceMode(*this), std::move(entries));
    view->setObjectName(QStringLiteral("reservationOperationHistory"));
    column->addWidget(view);
  }
  return box;
}

void ReservationAddPage::rebuildHistory() {
  ReservationAddPageState& s = *_state;
  const bool show = !s.isNew() && s.reservation && s.canEditReservation() && !s.inputs().prepaymentsOnly;
  // The visibility is part of the snapshot, so the block is also cleared when the section goes
  // from shown to hidden.
  HistoryShown shown{show, s.isHistoryLoading, s.reservationHistory};
  _history->setVisible(show);
  if (_historyShown == shown) return;
  _historyShown = std::move(shown);
  clearLayout(_history);
  if (show) _history->layout()->addWidget(historyBlock());
}

QString ReservationAddPage::priceText(double unit, double multiplier, bool byWeight) const {
  // The per-gram suffix is passed for goods sold by weight; for others it is empty.
  return reservation_price::preorderPriceText(unit, multiplier, accountCurrencySymbol(_model),
                                              byWeight ? l10n::l10n(this).terminal43e3fb7f2f() : QString());  // "/г"
}

// Makes the price of a preorder line or, when `option` is given, of one of its modifiers. A price
// that cannot be edited becomes a single label; otherwise the unit price is a field with the total
// beside it.
QWidget* ReservationAddPage::priceCell(const std::shared_ptr<sales::Product>& line,
                                       const std::shared_ptr<sales::ModifierOption>& option) {
  ReservationAddPageState& s = *_state;
  const double unit = option ? (option->addPrice ? option->addPrice->toDouble() : 0.0)
                             : (line->price ? line->price->toDouble() : 0.0);
  // A modifier counts once per unit of its line: with a line quantity of 2 and an applied quantity
  // of 3 the multiplier is 6, so a unit price of 10 totals 60. A missing price counts as 0 and a
  // missing quantity as 1.
  double multiplier = line->quantity ? line->quantity->toDouble() : 1.0;
  if (option) multiplier *= option->appliedQuantity ? option->appliedQuantity->toDouble() : 1.0;
  const bool phone = windowDeviceMode(*this) == QLatin1String("phonePortrait");
  if (!s.canEditReservation()) {
    auto* label = editorLabel(priceText(unit, multiplier, line->sellByWeight), 15, QFont::Normal, textColor(), "preorderPrice");
    label->setWordWrap(false);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMaximumWidth(phone ? 156 : 200);
    return label;
  }
  // The editable price: the unit price in a field, beside it the multiplier and the total.
  auto* cell = new QWidget;
  cell->setObjectName(QStringLiteral("preorderPriceCell"));
  auto* row = new QHBoxLayout(cell);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  // The cell is the controller's parent, so both go together when the rows are cleared. A
  // controller kept anywhere else would have to be freed separately.
  auto* controller = new keyboard::KeyboardTextController(reservation_price::quantityText(unit), cell);
  auto* total = editorLabel(QString(), 14, QFont::Normal, kEditorGrey, "preorderPriceTotal");
  total->setWordWrap(false);
  const QString sign = accountCurrencySymbol(_model);
  // Writes straight into the total label, so typing updates the sum without remaking the row and
  // losing the field being edited. The multiplier is copied in and stays as it was when the row
  // was made.
  auto showTotal = [total, multiplier, sign](double value) {
    total->setText(reservation_price::editorTotalText(value, multiplier, sign));
  };
  showTotal(unit);
  QPointer<ReservationAddPage> self(this);
  keyboard::VirtualKeyboardTextFieldOptions o;
  o.controller = controller;
  o.numberInputRegex = QStringLiteral("^[0-9.,]*$");
  o.enabled = s.priceInputEnabled();
  o.fontSize = 15;
  o.showClearButton = false;
  auto* unitLabel = editorLabel(line->sellByWeight ? sign + l10n::l10n(this).terminal43e3fb7f2f() : sign, 15,  // "/г"
                                QFont::Normal, kEditorGrey);
  unitLabel->setWordWrap(false);
  o.suffix = unitLabel;
  // The shared pointers keep the line and option alive for as long as the field can report, even
  // if the state drops them.
  o.onChanged = [self, line, option, showTotal](const QString& text, const keyboard::TextValue&) {
    if (!self) return;
    // Text that does not yet read as a price is left in the field, while the state and the total
    // keep the last valid value.
    const auto value = reservation_price::editorPriceValue(text);
    if (!value) return;
    showTotal(*value);
    if (option) self->_state->setOptionPrice(option, *value);
    else self->_state->setLinePrice(line, *value);
  };
  o.onClear = [self, line, option, controller] {
    if (!self) return;
    controller->setText(QStringLiteral("0"));
    if (option) self->_state->setOptionPrice(option, 0);
    else self->_state->setLinePrice(line, 0);
  };
  auto* field = new keyboard::VirtualKeyboardTextField(o);
  field->setObjectName(QStringLiteral("preorderPriceField"));
  field->setFixedWidth(phone ? 110 : 130);
  row->addWidget(field);
  row->addWidget(total);
  return cell;
}

// A line inside a constructor group is a part of a dish: it has no picture, a smaller badge, less
// indent for its modifiers and no reaction to a tap.
QWidget* ReservationAddPage::preorderRow(const std::shared_ptr<sales::Product>& line, bool inGroup) {
  const auto& t = l10n::l10n(this);
  const bool phone = windowDeviceMode(*this) == QLatin1String("phonePortrait");
  auto* row = new QPushButton;
  row->setObjectName(QStringLiteral("preorderLine"));
  row->setFlat(true);
  row->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; text-align: left; }"));
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(2);
  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  if (!inGroup) {
    auto* image = new QLabel;
    image->setFixedSize(46, 46);
    image->setPixmap(QPixmap::fromImage(ProductPage::placeholderBowl(46)));
    top->addWidget(image);
  }
  const auto label = ReservationAddPageState::productQuantityLabel(*line);
  // On a phone the quantity badge is left out to leave room for the name and the price.
  if (label && !phone) {
    const QString text = line->sellByWeight ? t.terminal00e7f9b49a(*label) : *label;  // "{0} г"
    auto* badge = editorLabel(text, inGroup ? 12 : 14, QFont::Bold, theme::white, "preorderQuantity");
    badge->setWordWrap(false);
    badge->setStyleSheet(QStringLiteral("color: %2; background: %1; border-radius: 6px; padding: 2px 6px;")
                             .arg(theme::green.name(), theme::white.name()));
    top->addWidget(badge);
  }
  auto* name = new ElidedLabel(line->name);
  name->setObjectName(QStringLiteral("preorderLineName"));
  name->setFont(theme::font(15, QFont::DemiBold));
  name->setStyleSheet(QStringLiteral("color: %1;").arg(colorCss(textColor())));
  top->addWidget(name, 1);
  top->addWidget(priceCell(line, nullptr));
  column->addLayout(top);
  for (const auto& option : ReservationAddPageState::appliedModifierOptions(*line)) {
    auto* optionRow = new QHBoxLayout;
    // 54 is the 46-pixel picture plus the 8 of spacing in the top row, so modifiers line up with
    // what follows the picture. Group rows have no picture and are indented by 8.
    optionRow->setContentsMargins(inGroup ? 8 : 54, 0, 0, 0);
    QString text = option->name;
    const double applied = option->appliedQuantity ? option->appliedQuantity->toDouble() : 0;
    // The count is written from above 1: an applied quantity of 2 adds " × 2", while 1 or a
    // missing one leaves the bare name.
    if (applied > 1) text += QStringLiteral(" × ") + reservation_price::quantityText(applied);
    auto* optionName = editorLabel(text.toUpper(), 13, QFont::Normal, kEditorGrey, "preorderOption");
    optionRow->addWidget(optionName, 1);
    optionRow->addWidget(priceCell(line, option));
    column->addLayout(optionRow);
  }
  // A push button sizes itself by its own text and icon and not by a layout placed inside it, so
  // the height is taken from the column. This has to come after the modifiers are added, or their
  // rows would be cut off.
  row->setMinimumHeight(column->sizeHint().height());
  if (!inGroup) {
    QPointer<ReservationAddPage> self(this);
    // The product is looked up when tapped, so the page opens with what the catalog holds at that
    // moment. A line without a realId, or whose product is gone, does nothing.
    connect(row, &QPushButton::clicked, this, [self, line] {
      if (!self || !line->realId) return;
      if (auto product = self->_model.getProductByRealId(*line->realId))
        ProductPage::open(Navigator::of(self.data()), self->_model, product);
    });
  }
  return row;
}

void ReservationAddPage::rebuildPreorder() {
  const auto& t = l10n::l10n(this);
  ReservationAddPageState& s = *_state;
  const bool only = s.inputs().prepaymentsOnly;
  _preorder->setVisible(!only);
  if (only) return;
  const bool editable = s.canEditReservation();
  PreorderShown shown{s.productsOrdered, editable, s.priceInputEnabled(), windowDeviceMode(*this)};
  // Rows are remade when the lines, the right to edit, the price lock or the window mode differ
  // from the last time. Any other notice leaves the price fields alone, with their cursor and
  // text.
  if (_preorderShown != shown) {
    _preorderShown = std::move(shown);
    clearLayout(_preorderRows);
    // An empty preorder ends with the cleared box and no card; the buttons below are updated
    // either way.
    if (!s.productsOrdered.empty()) {
      auto* card = new QWidget;
      card->setObjectName(QStringLiteral("preorderCard"));
      card->setAttribute(Qt::WA_StyledBackground);
      card->setStyleSheet(QStringLiteral("#preorderCard { background: %1; border-radius: 12px; }").arg(colorCss(boxColor())));
      auto* column = new QVBoxLayout(card);
      column->setContentsMargins(12, 12, 12, 12);
      column->setSpacing(4);
      column->addWidget(editorLabel(t.terminal8a47cf2641(), 18, QFont::Bold, textColor(), "preorderHeading"));  // "Предзаказ"
      // Ordinary lines come first and then the constructor groups, each under a heading with its
      // number.
      for (const auto& line : s.plainLines()) column->addWidget(preorderRow(line, false));
      for (const auto& [id, lines] : s.getGroupedConstructorProducts()) {
        auto* heading = new QHBoxLayout;
        auto* image = new QLabel;
        image->setFixedSize(46, 46);
        image->setPixmap(QPixmap::fromImage(ProductPage::placeholderBowl(46)));
        heading->addWidget(image);
        heading->addWidget(editorLabel(t.terminal53be6b4852(id), 15, QFont::Bold, textColor(), "constructorHeading"), 1);  // "Конструктор №{0}:"
        column->addLayout(heading);
        for (const auto& line : lines) column->addWidget(preorderRow(line, true));
      }
      _preorderRows->layout()->addWidget(card);
    }
  }
  _preorderButton->setVisible(editable);
  const bool hasMap = s.hasPreorderMap();
  _preorderButton->setText(hasMap ? QStringLiteral("✎  ") + t.terminaldb5865dcf7()     // "ИЗМЕНИТЬ"
                                  : QStringLiteral("🛒  ") + t.terminal8407681466());  // "ДОБАВИТЬ ПРЕДЗАКАЗ"
  // Adding and changing use the same button and the same openPreorder(); hasPreorderMap() decides
  // just the wording.
  _preorderButton->setEnabled(!s.preorderButtonDisabled());
  setSheet(_preorderButton, QStringLiteral("QPushButton { color: %3; background: %1; border: none; "
                                                "border-radius: 10px; padding: 0 16px; }"
                                                "QPushButton:disabled { background: %2; }")
                                     .arg(theme::orange.name(), kEditorGrey.name(), theme::white.name()));
  const bool print = s.showsPrintButtons();
  _print->setVisible(print);
  // Inputs are handed over again when the flag has changed. They start from a copy of the present
  // ones, so the print callback set in buildForm() is kept.
  if (print && _print->inputs().printDisabled != s.printDisabled()) {
    CurrentCheckWidgetInputs inputs = _print->inputs();
    inputs.printDisabled = s.printDisabled();
    _print->setInputs(inputs);
  }
}

void ReservationAddPage::rebuildSeat() {
  ReservationAddPageState& s = *_state;
  // The button needs a loaded reservation and a registered maker; a reservation that has not been
  // saved yet cannot be seated.
  const bool show = !s.isNew() && s.reservation && reservationSeatButtonMaker() && !s.inputs().prepaymentsOnly;
  SeatShown shown;
  // isSaving is part of the snapshot because the button receives its disabled flag when it is
  // made: the start and the end of a save each lead to a new button.
  if (show) shown = {true, s.reservation->toJson(), s.isSaving};
  _seatSlot->setVisible(show);
  if (_seatShown == shown) return;
  _seatShown = std::move(shown);
  clearLayout(_seatSlot);
  // clearLayout() has just scheduled the old button for deletion, so the pointer is reset before
  // any return can leave it dangling.
  _seat = nullptr;
  if (!show) return;
  ReservationSeatButtonInputs inputs;
  inputs.reservation = s.reservation;
  inputs.repository = s.reservationsRepositoryPtr();
  inputs.disabled = s.isSaving;
  QPointer<ReservationAddPage> self(this);
  // With the page gone this answers false, so the button is told not to go on. The callbacks below
  // do nothing in that case.
  inputs.beforeSeating = [self] { return self && self->beforeSeating(); };
  inputs.onBusy = [self](bool busy) {
    if (self) self->seatingBusy(busy);
  };
  inputs.onSeated = [self] {
    if (self) self->seated();
  };
  // A maker may answer null; the slot then stays empty until the snapshot changes.
  _seat = reservationSeatButtonMaker()(std::move(inputs));
  if (_seat) _seatSlot->layout()->addWidget(_seat);
}

// ---- Actions ----

void ReservationAddPage::showError(const QString& message) {
  // The dialog is not awaited. A QCoro task starts at once and goes on after its handle is
  // dropped, so the caller continues while the dialog is open.
  QCoro::Task<void> shown = DialogManager::showErrorDialog(message);
  (void)shown;
}

void ReservationAddPage::closeKeyboards() {
  for (auto* field : {_phone, _name, _count, _comments})
    if (field) field->hideKeyboard();
}

bool ReservationAddPage::beforeSeating() {
  // Asked by the seat button before it starts. A refusal is shown to the user here, so the button
  // needs no more than the yes or no.
  if (const auto refusal = _state->seatingRefusal()) {
    showError(*refusal);
    return false;
  }
  return true;
}

// Sets the flag that rebuild() reads to block leaving the page until the seating is over.
void ReservationAddPage::seatingBusy(bool busy) { _state->setSeating(busy); }

void ReservationAddPage::seated() {
  // The opener is told first, while the page is still there, and the page closes afterwards.
  if (_state->inputs().onChanged) _state->inputs().onChanged();
  QPointer<ReservationAddPage> self(this);
  // This runs inside the seat button's own callback, so closing waits for the next turn of the
  // event loop and the button is not torn down while it is still calling. The page pops its own
  // route by name and not whichever is on top.
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    if (Navigator* nav = Navigator::of(self.data()))
      if (Route* route = nav->routeOf(self.data())) nav->popRoute(route);
  });
}

void ReservationAddPage::save() {
  // One call serves both forms of the send button: despite its name, createReservation() is also
  // what saves changes to an existing reservation.
  QCoro::Task<void> saving = _state->createReservation();
  (void)saving;
}

QCoro::Task<void> ReservationAddPage::chooseOrganization() {
  ReservationAddPageState& s = *_state;
  // The button stays clickable when the choice is fixed, so the rule is enforced here.
  if (!s.canChooseOrganization() || s.formLocked()) co_return;
  QPointer<ReservationAddPage> self(this);
  // Names and ids are filled side by side, and a null organization is skipped in both, so the
  // index the sheet returns fits both lists. As copies they also stay the same if the model
  // changes while the sheet is open.
  QStringList names;
  std::vector<QString> ids;
  for (const auto& organization : _model.organizations()) {
    if (!organization) continue;
    names << organization->spotName;
    ids.push_back(organization->id);
  }
  auto asking = showActionSheet(this, l10n::l10n(this).terminal878a1b0071(), names, QString());  // "Заведение"
  const int chosen = co_await std::move(asking);
  // The page may have closed during the wait, so `self` is tested before any member is used. A
  // negative index means nothing was chosen.
  if (!self || chosen < 0 || chosen >= int(ids.size())) co_return;
  const QString id = ids[std::size_t(chosen)];
  // Changing the organization can cost the user the preorder, so the state says when to ask first.
  // Agreement counts from either the dialog's answer or its callback; without it the old
  // organization stays.
  if (_state->organizationChangeNeedsConfirmation(id)) {
    bool apply = false;
    auto confirming = DialogManager::showMaterialConfirmationDialog(
        this, QStringLiteral("При смене заведения предзаказ будет удалён. Продолжить?"), [&apply] { apply = true; });
    const bool yes = co_await std::move(confirming);
    if (!self || !(yes || apply)) co_return;
  }
  _state->selectOrganization(id);
}

QCoro::Task<void> ReservationAddPage::chooseTable() {
  ReservationAddPageState& s = *_state;
  // Tables belong to an organization, so there is nothing to offer until one is chosen.
  if (!s.selectedOrganizationId || s.formLocked()) co_return;
  QPointer<ReservationAddPage> self(this);
  const auto& t = l10n::l10n(this);
  // The choices are held across the wait, so the index still points at the row the user saw even
  // if the floor plan changes meanwhile. The text passed in names the choice of no table.
  const auto choices = s.tableChoices(t.terminalfe240dd316());  // "Без стола"
  QStringList labels;
  for (const auto& c : choices) labels << c.label;
  auto asking = showActionSheet(this, t.terminal2fb4465c33(), labels, QString());  // "Стол"
  const int chosen = co_await std::move(asking);
  if (!self || chosen < 0 || chosen >= int(choices.size())) co_return;
  _state->selectTable(choices[std::size_t(chosen)].id);
}

QCoro::Task<void> ReservationAddPage::pickDateTime(bool isStart) {
  ReservationAddPageState& s = *_state;
  if (!s.selectedOrganizationId || s.formLocked()) co_return;
  QPointer<ReservationAddPage> self(this);
  // The state supplies the starting value, so the rules for a time that is not set yet stay in one
  // place.
  const DateTime initial = s.pickerInitialValue(isStart);
  auto picking = ReservationDateTimeSheet::pick(this, !isStart, initial);
  const std::optional<DateTime> value = co_await std::move(picking);
  // Closing the sheet without a choice gives no value, and the time already set is kept.
  if (!self || !value) co_return;
  if (isStart) _state->applyPickedStart(*value);
  else _state->applyPickedEnd(*value);
}

QCoro::Task<void> ReservationAddPage::openPreorder() {
  ReservationAddPageState& s = *_state;
  // A disabled button or a reservation that cannot be edited ends quietly; the refusal below is
  // for cases the user can be told about.
  if (s.preorderButtonDisabled() || !s.canEditReservation()) co_return;
  if (const auto refusal = s.preorderRefusal()) {
    showError(*refusal);
    co_return;
  }
  QPointer<ReservationAddPage> self(this);
  auto reservation = s.reservationForPreorderPage();
  // The preorder is edited on the orders page, which gets a reservation made by the state and the
  // same repository. No route means the page did not open.
  Route* route = SpotOrdersPage::openReservationPreorder(Navigator::of(this), _model, reservation,
                                                         s.reservationsRepositoryPtr());
  if (!route) co_return;
  // Waits until that page is closed, which may take long, so this page's existence is tested again
  // before the result is used.
  const QVariant result = co_await route->result();
  if (!self) co_return;
  // Closing without saving may yield an empty or different result. Just a non-null reservation is
  // taken over, and otherwise the preorder stays as it was.
  if (result.canConvert<std::shared_ptr<sales::Reservation>>()) {
    auto saved = result.value<std::shared_ptr<sales::Reservation>>();
    if (saved) _state->applyPreorderResult(saved);
  }
}

}  // namespace zelmora::ui
