/*
 * Shows one shift as a card from which staff book cash in or out, print reports and start closing
 * the shift. _build() makes the lasting widgets once; later methods change state fields and call
 * rebuild(), which rewrites texts, styles and visibility from that state and ends in
 * _refreshActions(). Two flags choose what an open shift offers: the default buttons, the cash
 * form or the close block. Sheets, booking and printing are coroutines that can outlast the card,
 * so what follows a wait reaches it through a QPointer.
 */
#include "screens/current_shift/current_shift_item.h"

#include "components/account_currency.h"
#include "components/bottom_sheet.h"
#include "components/loading_widget.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/default_names.h"
#include "l10n/discount_description.h"
#include "l10n/formatting_locale.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/cloud_information.h"
#include "records/payment_method.h"
#include "records/shift.h"
#include "records/transaction_category.h"
#include "screens/common/button_spinner.h"
#include "screens/current_shift/current_shift_rules.h"
#include "screens/current_shift/current_shift_style.h"
#include "screens/current_shift/shift_block_field.h"
#include "screens/current_shift/shift_card_actions.h"
#include "state/app_state_areas.h"
#include "state/app_state_model.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace shift_rules = current_shift;
namespace shift_style = current_shift_style;

namespace {

// The disabled background is the same colour at alpha 110 of 255, about 43 percent. Both colours
// are written with HexArgb because the plain name() drops the alpha, which would make a disabled
// button look enabled.
QString shiftCardButtonStyle(const QColor& colour, int textSize) {
  QColor faded = colour;
  faded.setAlpha(110);
  return QStringLiteral("QPushButton{background:%1;color:%4;border:none;border-radius:10px;padding:0 12px;"
                        "font-weight:bold;font-size:%3px;}QPushButton:disabled{background:%2;}")
      .arg(colour.name(QColor::HexArgb), faded.name(QColor::HexArgb))
      .arg(textSize).arg(theme::white.name());
}

QPushButton* shiftCardButton(QWidget* parent, const char* name) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setMinimumHeight(shift_style::buttonHeight);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QLabel* shiftCardLabel(QWidget* parent, const char* name, int size, QFont::Weight weight = QFont::Normal) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFont(theme::font(size, weight));
  label->setWordWrap(true);
  return label;
}

// The text is escaped, so a "<" in it is shown and not read as markup. Both values go in with one
// arg() call, so a "%1" inside the text is not taken for a placeholder.
QString shiftCardColouredText(const QString& text, const QColor& colour) {
  return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(colour.name(), text.toHtmlEscaped());
}

// A style sheet set again, even the same one, repolishes and repaints the widget.
void restyle(QWidget* widget, const QString& sheet) {
  if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

// `chosen` changes only the frame, green once a value is picked and grey while the button still
// shows its prompt; `dark` sets the background and text colours.
QString shiftChooserStyle(bool chosen, bool dark) {
  return QStringLiteral("QPushButton{background:%1;color:%2;border:2px solid %3;border-radius:10px;padding:0 14px;"
                        "text-align:center;}")
      .arg(dark ? shift_style::cardBackgroundDark.name() : shift_style::cardBackground.name(), dark ? theme::white.name()
                                                                                  : theme::black.name(),
           chosen ? theme::green.name() : shift_style::frameGrey.name());
}

}  // namespace

// One set of factories shared by all cards, created on first use. While closeShiftBlock is empty
// the close button is disabled and enterCloseShiftMode() returns at once, so it has to be filled
// in before a card can offer closing.
CurrentShiftItem::Parts& CurrentShiftItem::parts() {
  static Parts p;
  return p;
}

// The order matters: _build() hands the two text controllers to the input fields, so they exist
// first, and rebuild() dereferences widgets that _build() makes. _build() leaves most labels and
// buttons without text; the rebuild() call here fills them.
CurrentShiftItem::CurrentShiftItem(AppStateModel& model, ShiftPtr shift, OnShiftClosed onShiftClosed, QWidget* parent)
    : Screen(parent), _model(model), _shift(std::move(shift)), _onShiftClosed(std::move(onShiftClosed)) {
  setObjectName(QStringLiteral("currentShiftItem"));
  _amountText = new keyboard::KeyboardTextController(this);
  _commentsText = new keyboard::KeyboardTextController(this);
  _build();
  // Its widgets repaint themselves when set to something new.
  setRepaintsOnRebuild(false);
  // Rights and tokens, its shift's figures, the payment methods' names.
  listenTo(model, area::session | area::shifts | area::references);
  rebuild();
  // After the first frame: an open card shows totals computed afresh from the local checks.
  QPointer<CurrentShiftItem> alive(this);
  // A zero timer fires when control is back in the event loop. Its context object drops the call
  // if the card is destroyed before that, and the checks inside skip a disposed card, one without
  // a shift and a closed shift. The task is not awaited, as a QCoro task starts at once and runs
  // on after its handle is gone.
  QTimer::singleShot(0, this, [alive] {
    if (!alive || alive->isDisposed() || !alive->_shift || alive->isClosed()) return;
    QCoro::Task<void> recalculating = alive->_model.recalculateCurrentShiftIncome(alive->_shift);
    (void)recalculating;
  });
}

CurrentShiftItem::~CurrentShiftItem() = default;

// The closing time alone decides; a card without a shift counts as not closed.
bool CurrentShiftItem::isClosed() const { return _shift && _shift->closedDateTime.has_value(); }

QString CurrentShiftItem::_currencyCode() const { return accountCurrencyCode(_model); }

// Both are needed: a terminal token and the staff member's right to the cash desk. The result is
// read on each refresh, so a change of rights shows or hides the buttons without a new card.
bool CurrentShiftItem::_canAct() const {
  return _model.getTerminalToken().has_value() && _model.staffHasAccessToKassaAdmin();
}

// Runs once, from the constructor. It makes the fixed widgets for an open and a closed shift alike
// and connects their clicks; which of them are visible is decided later. Banners, table rows and
// the close block are not made here, because their number or presence changes while the card
// lives.
void CurrentShiftItem::_build() {
  const auto& t = l10n::l10n(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(8);

  _banners = new QVBoxLayout;
  _banners->setSpacing(6);
  outer->addLayout(_banners);

  auto* card = new QFrame(this);
  // rebuild() finds the frame by this name and uses it as the style selector, so the name must be
  // the same in all three places; a failed search would hand restyle() a null pointer.
  card->setObjectName(QStringLiteral("shiftCardFrame"));
  outer->addWidget(card);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(6);

  _header = new QPushButton(card);
  _header->setObjectName(QStringLiteral("shiftCardHeader"));
  _header->setFlat(true);
  _header->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;text-align:left;}"));
  auto* headerRow = new QHBoxLayout(_header);
  headerRow->setContentsMargins(0, 0, 0, 0);
  headerRow->setSpacing(10);
  _title = shiftCardLabel(_header, "shiftTitle", shift_style::titleSize, QFont::Bold);
  _title->setWordWrap(false);
  _status = shiftCardLabel(_header, "shiftStatus", shift_style::textSize, QFont::Bold);
  _status->setWordWrap(false);
  _chevron = shiftCardLabel(_header, "shiftChevron", shift_style::textSize);
  _chevron->setWordWrap(false);
  headerRow->addWidget(_title);
  headerRow->addWidget(_status);
  headerRow->addStretch(1);
  headerRow->addWidget(_chevron);
  // Only a closed shift folds. An open one has its body shown at all times, so a click on its
  // header does nothing.
  connect(_header, &QPushButton::clicked, this, [this] {
    if (isClosed()) toggleExpanded();
  });
  column->addWidget(_header);

  _unitName = shiftCardLabel(card, "shiftBusinessUnit", shift_style::textSize);
  column->addWidget(_unitName);
  _collapsedClosed = shiftCardLabel(card, "shiftCollapsedClosed", shift_style::textSize);
  column->addWidget(_collapsedClosed);

  _body = new QWidget(card);
  _body->setObjectName(QStringLiteral("shiftCardBody"));
  auto* body = new QVBoxLayout(_body);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(6);
  _openedLine = shiftCardLabel(_body, "shiftOpenedLine", shift_style::textSize);
  _closedLine = shiftCardLabel(_body, "shiftClosedLine", shift_style::textSize);
  _openedBy = shiftCardLabel(_body, "shiftOpenedBy", shift_style::textSize);
  body->addWidget(_openedLine);
  body->addWidget(_closedLine);
  body->addWidget(_openedBy);
  _paymentTable = new QWidget(_body);
  _paymentTable->setObjectName(QStringLiteral("shiftPaymentTable"));
  // The layout installs itself on the widget given as its parent. _refreshTables() casts
  // table->layout() to QGridLayout without a check, so both tables must keep this layout type.
  new QGridLayout(_paymentTable);
  body->addWidget(_paymentTable);
  _closedTable = new QWidget(_body);
  _closedTable->setObjectName(QStringLiteral("shiftClosedTable"));
  new QGridLayout(_closedTable);
  body->addWidget(_closedTable);

  // The default buttons, two rows of two.
  _defaultButtons = new QWidget(_body);
  _defaultButtons->setObjectName(QStringLiteral("shiftDefaultButtons"));
  auto* grid = new QGridLayout(_defaultButtons);
  grid->setContentsMargins(0, 8, 0, 0);
  grid->setSpacing(10);
  _cashButton = shiftCardButton(_defaultButtons, "cashInOutButton");
  _reportsButton = shiftCardButton(_defaultButtons, "reportsButton");
  _parametersButton = shiftCardButton(_defaultButtons, "parametersButton");
  _closeButton = shiftCardButton(_defaultButtons, "closeShiftButton");
  grid->addWidget(_cashButton, 0, 0);
  grid->addWidget(_reportsButton, 0, 1);
  grid->addWidget(_parametersButton, 1, 0);
  grid->addWidget(_closeButton, 1, 1);
  connect(_cashButton, &QPushButton::clicked, this, [this] { enterTransactionMode(); });
  connect(_reportsButton, &QPushButton::clicked, this, [this] { showReports(); });
  connect(_parametersButton, &QPushButton::clicked, this, [this] { printKktParameters(); });
  connect(_closeButton, &QPushButton::clicked, this, [this] { enterCloseShiftMode(); });
  body->addWidget(_defaultButtons);

  // The cash form.
  _form = new QWidget(_body);
  _form->setObjectName(QStringLiteral("transactionForm"));
  auto* form = new QVBoxLayout(_form);
  form->setContentsMargins(0, 8, 0, 0);
  form->setSpacing(10);
  _typeBox = shiftCardButton(_form, "transactionTypeBox");
  _categoryBox = shiftCardButton(_form, "transactionCategoryBox");
  connect(_typeBox, &QPushButton::clicked, this, [this] { _chooseType(); });
  connect(_categoryBox, &QPushButton::clicked, this, [this] { _chooseCategory(); });
  form->addWidget(_typeBox);
  form->addWidget(_categoryBox);

  _amountIcon = new QLabel(l10n::currencySymbol(_currencyCode()));
  _amountIcon->setObjectName(QStringLiteral("transactionAmountIcon"));
  _amountIcon->setFont(theme::font(20, QFont::Bold));
  // Designated initialisers have to follow the order in which the struct declares its fields.
  // Typed text comes back through onText, so the parsed amount follows the field while the
  // controller keeps the raw text.
  _amountField = makeShiftBlockField(
      {.controller = _amountText,
       // A non-rouble account is not asked for roubles.
       .placeholder = _currencyCode() == u"RUB" ? t.terminal1da51f23eb()  // "Сумма в рублях"
                                                : t.amountLabel(),        // "Сумма"
       .icon = _amountIcon,
       .numberInputRegex = QString::fromLatin1(shift_rules::transactionAmountPattern),
       .objectName = "transactionAmountField",
       .onText = [this](const QString& text) { setAmountText(text); }},
      _form);
  form->addWidget(_amountField);

  _commentIcon = shiftBlockFieldIcon(QStringLiteral("💬"));
  _commentIcon->setObjectName(QStringLiteral("transactionCommentIcon"));
  _commentField = makeShiftBlockField({.controller = _commentsText,
                                       .placeholder = t.terminal829038c9ec(),  // "Комментарий"
                                       .icon = _commentIcon,
                                       .objectName = "transactionCommentField",
                                       .onText = [this](const QString& text) { setCommentText(text); }},
                                      _form);
  form->addWidget(_commentField);

  auto* formButtons = new QHBoxLayout;
  formButtons->setSpacing(10);
  _cancelButton = shiftCardButton(_form, "cancelTransactionButton");
  _executeButton = shiftCardButton(_form, "executeTransactionButton");
  _executeSpinner = addButtonSpinner(_executeButton);
  connect(_cancelButton, &QPushButton::clicked, this, [this] { cancelTransaction(); });
  // The test comes before setLastUpdateTime, so a press that cannot run leaves that time
  // unchanged. The returned task is dropped on purpose of the click handler: the coroutine goes on
  // by itself and reports through the card's state.
  connect(_executeButton, &QPushButton::clicked, this, [this] {
    if (!canExecuteTransaction()) return;
    _model.setLastUpdateTime(appClock().now());
    executeFiscalTransaction();
  });
  formButtons->addWidget(_cancelButton, 1);
  formButtons->addWidget(_executeButton, 1);
  form->addLayout(formButtons);
  body->addWidget(_form);

  // An empty place for the close block. Keeping the holder in the body's layout fixes the block's
  // position between the form and the reports button, however often the block is made and removed.
  _closeBlockHolder = new QWidget(_body);
  _closeBlockHolder->setObjectName(QStringLiteral("closeShiftBlockHolder"));
  auto* holder = new QVBoxLayout(_closeBlockHolder);
  holder->setContentsMargins(0, 0, 0, 0);
  body->addWidget(_closeBlockHolder);

  auto* closedActions = new QHBoxLayout;
  closedActions->addStretch(1);
  _closedReportsButton = shiftCardButton(_body, "closedReportsButton");
  _closedReportsButton->setMinimumWidth(160);
  _closedReportsSpinner = addButtonSpinner(_closedReportsButton);
  connect(_closedReportsButton, &QPushButton::clicked, this, [this] { showReports(); });
  closedActions->addWidget(_closedReportsButton);
  body->addLayout(closedActions);

  column->addWidget(_body);
}

// Rewrites the card from its state, the theme, the language and the window size, and may be called
// as often as needed: styles, banners and tables are replaced only when they differ. Without a
// shift it returns before touching a widget, since the code below dereferences the shift.
void CurrentShiftItem::rebuild() {
  if (!_shift) return;
  const auto& t = l10n::l10n(this);
  const bool dark = theme::isDarkMode();
  // window() returns the card itself when it has no parent window, so the pointer is not null. The
  // size of the whole window, not that of the card, chooses between wide and narrow text sizes.
  const QWidget* top = window();
  const bool wide = shift_rules::isWideLayout(top->width(), top->height());
  const QString code = _currencyCode();
  const QColor textColour = dark ? theme::white : theme::black;
  const QLocale locale = l10n::formattingLocale(this);

  // The id selector keeps the background and radius on this frame alone, while the QLabel rule
  // colours the labels inside it. Text in a coloured span keeps its own colour.
  restyle(findChild<QFrame*>(QStringLiteral("shiftCardFrame")),
          QStringLiteral("#shiftCardFrame{background:%1;border-radius:%2px;}QLabel{color:%3;}")
              .arg((dark ? shift_style::cardBackgroundDark : shift_style::cardBackground).name())
              .arg(shift_style::cardRadius)
              .arg(textColour.name()));

  // Banners, in their order; made again only when they change.
  const std::pair<bool, QString> banners[] = {
      {showChecksWithProductsWarning, t.terminald8bd2a8f94()},  // "Обнаружены чеки с товаром! Перед закрытием их необходимо пробить либо очистить."
      {showClosingChecklistsWarning, t.terminal7a5459e215()},  // "Обнаружены непройденные чек-листы закрытия смены! Перед закрытием их необходимо пройти."
      {showStaffInnWarning, t.terminal165c9610e0()},  // "У сотрудника не указан ИНН. …"
      {showInternetRequiredWarning, t.terminal27828359fb()},  // "Действия с открытой сменой возможны ТОЛЬКО при наличии Интернет-соединения."
  };
  QStringList bannerTexts;
  for (const auto& [shown, text] : banners)
    if (shown) bannerTexts << text;
  // The texts themselves are compared, so a change of language renews the banners as a change of
  // flags does. With one warning shown and a second one set, the lists differ, and both labels are
  // made again in the fixed order.
  if (bannerTexts != _bannerTexts) {
    _bannerTexts = bannerTexts;
    // takeAt() only detaches the item from the layout; neither the item nor its widget is freed by
    // it, so both are deleted here.
    while (QLayoutItem* item = _banners->takeAt(0)) {
      delete item->widget();
      delete item;
    }
  } else {
    // Emptied so that the loop below adds nothing and the labels already shown stay as they are.
    bannerTexts.clear();
  }
  for (const QString& text : bannerTexts) {
    auto* banner = new QLabel(text, this);
    banner->setObjectName(QStringLiteral("shiftWarningBanner"));
    banner->setWordWrap(true);
    banner->setAlignment(Qt::AlignCenter);
    banner->setFont(theme::font(shift_style::textSize, QFont::Bold));
    banner->setStyleSheet(
        QStringLiteral("background:%1;color:%2;border-radius:10px;padding:12px;")
            .arg(theme::red.name(), theme::white.name()));
    _banners->addWidget(banner);
  }

  const bool closed = isClosed();
  _title->setText(shift_rules::shiftTitle(*_shift, t));
  _status->setText(closed ? shiftCardColouredText(t.terminalb6019e7e14(), theme::red)       // "ЗАКРЫТА"
                          : shiftCardColouredText(t.terminalbe4963c83c(), theme::green));  // "ОТКРЫТА"
  _chevron->setVisible(closed);
  _chevron->setText(_isClosedShiftExpanded ? QStringLiteral("▲") : QStringLiteral("▼"));
  _header->setCursor(closed ? Qt::PointingHandCursor : Qt::ArrowCursor);
  _header->setAccessibleName(closed ? _title->text() : QString());
  // A push button takes its size hint from its own text, which is empty here, and not from the
  // labels laid out inside it. Without this minimum the header could become lower than its title.
  _header->setMinimumHeight(_title->sizeHint().height() + 4);
  _unitName->setText(_shift->businessUnitName.value_or(QString()));
  const QString closedText = _shift->closedDateTime ? shift_rules::dateText(*_shift->closedDateTime, locale) : QString();
  // One line serves two labels: _collapsedClosed shows it while the closed card is folded,
  // _closedLine when the body is open.
  const QString closedLine = shiftCardColouredText(t.terminal6d2717e150(), theme::red) + u' ' + closedText.toHtmlEscaped();  // "Закрыта"
  _collapsedClosed->setVisible(closed && !_isClosedShiftExpanded);
  _collapsedClosed->setText(closedLine);

  const bool showBody = !closed || _isClosedShiftExpanded;
  _body->setVisible(showBody);
  // A hidden body is not refreshed. That is enough because toggleExpanded() calls rebuild(), which
  // fills the lines and tables at the moment the body appears.
  if (showBody) {
    _openedLine->setVisible(_shift->startedDateTime.has_value());
    if (_shift->startedDateTime) {
      const QString started = shift_rules::dateText(*_shift->startedDateTime, locale);
      const QString cash = shift_rules::moneyText(sales::valueOr0(_shift->startedCash), code);
      // The coloured first word makes the label rich text, so the plain remainder with the date
      // and the cash is escaped before it is joined on.
      _openedLine->setText(shiftCardColouredText(t.terminal87c42edbac(), theme::green) +  // "Открыта"
                           t.terminal892ab53a5d(started, cash).toHtmlEscaped());  // " {0} с суммой {1}"
    }
    _closedLine->setVisible(closed);
    _closedLine->setText(closedLine);
    const QString closer =
        closed && _shift->closedBy ? t.terminalf43c9d0e8b(*_shift->closedBy) : QString();  // " · Закрыл(-а): {0}"
    _openedBy->setText(t.terminalcd357c4ff4(_shift->startedBy.value_or(QString()), closer));  // "Открыл(-а): {0}{1}"
    _refreshTables();
  }

  const int buttonText = wide ? shift_style::buttonTextWide : shift_style::buttonTextNarrow;
  _cashButton->setText(t.terminaled2c79db2d());       // "ВНЕСЕНИЕ / ИЗЪЯТИЕ"
  _reportsButton->setText(t.terminala69db453c0());    // "ОТЧЕТЫ"
  _parametersButton->setText(t.terminal043e91af52()); // "ПАРАМЕТРЫ"
  _closeButton->setText(t.terminal2cddec4542());      // "ЗАКРЫТЬ СМЕНУ"
  restyle(_cashButton, shiftCardButtonStyle(theme::green, buttonText));
  restyle(_reportsButton, shiftCardButtonStyle(shift_style::purple, buttonText));
  restyle(_parametersButton, shiftCardButtonStyle(shift_style::purple, buttonText));
  restyle(_closeButton, shiftCardButtonStyle(theme::red, buttonText));
  restyle(_cancelButton, shiftCardButtonStyle(shift_style::cancelGrey, buttonText));
  // Only "out" turns the button orange; "in" and a type not yet chosen both give green.
  restyle(_executeButton, shiftCardButtonStyle(_transactionType == u"out" ? shift_style::orange : theme::green, buttonText));
  restyle(_closedReportsButton, shiftCardButtonStyle(shift_style::purple, buttonText));
  _typeBox->setFont(theme::font(wide ? 16 : 14));
  _categoryBox->setFont(theme::font(wide ? 16 : 14));
  _refreshActions();
}

// Computes the rows of both tables anew and lets the shared `fill` lambda decide whether the
// widgets have to change. A table without rows is hidden.
void CurrentShiftItem::_refreshTables() {
  const auto& t = l10n::l10n(this);
  const QString code = _currencyCode();
  const bool dark = theme::isDarkMode();
  auto fill = [dark](QWidget* table, ShownRows& shown, std::vector<shift_rules::ShiftRow> rows) {
    // The theme is compared along with the rows because the colour of the values is written into
    // each label below. `filled` tells a table never drawn from one drawn empty: without it an
    // empty first result could pass for unchanged and the table would not be hidden.
    if (shown.filled && shown.dark == dark && shown.rows == rows) return;
    // The rows are copied and not moved, as the loop below still reads them.
    shown = ShownRows{rows, dark, true};
    auto* grid = static_cast<QGridLayout*>(table->layout());
    while (QLayoutItem* item = grid->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    grid->setContentsMargins(0, 6, 0, 6);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(0, 1);
    int r = 0;
    for (const shift_rules::ShiftRow& row : rows) {
      auto* label = shiftCardLabel(table, "shiftRowLabel", shift_style::textSize, row.bold ? QFont::Bold : QFont::Normal);
      label->setText(row.label);
      // Object names repeat from row to row, so both cells carry the row's key as a property to
      // tell which row they belong to.
      label->setProperty("rowKey", row.key);
      auto* value = shiftCardLabel(table, "shiftRowValue", shift_style::textSize, row.bold ? QFont::Bold : QFont::Normal);
      value->setText(row.value);
      value->setWordWrap(false);
      value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      value->setProperty("rowKey", row.key);
      value->setStyleSheet(QStringLiteral("color:%1;").arg(dark ? theme::white.name() : theme::black.name()));
      grid->addWidget(label, r, 0);
      grid->addWidget(value, r, 1);
      ++r;
    }
    table->setVisible(!rows.empty());
  };
  shift_rules::PaymentRowInputs inputs;
  inputs.currencyCode = code;
  const AppStateModel* model = &_model;
  // The loop does not stop at a match, so with two methods of the same technical name the later
  // one gives the name. No match gives none, and paymentRows() decides what to show then.
  inputs.paymentMethodName = [model](const QString& technicalName) -> std::optional<QString> {
    std::optional<QString> name;
    for (const auto& method : model->paymentMethods())
      if (method && method->technicalName == technicalName) name = method->name;
    return name;
  };
  fill(_paymentTable, _paymentShown, shift_rules::paymentRows(*_shift, t, inputs));
  // An open shift passes an empty list, which clears and hides this table.
  fill(_closedTable, _closedShown,
       isClosed() ? shift_rules::closedShiftRows(*_shift, t, code) : std::vector<shift_rules::ShiftRow>{});
}

// Updates buttons, form and close block without touching the title, banners or tables, which is
// why the input handlers can call it alone. The three visibility flags exclude one another: a
// closed shift shows none of them, close mode wins over the cash form, and the default buttons
// need both modes off and the right to act.
void CurrentShiftItem::_refreshActions() {
  const auto& t = l10n::l10n(this);
  const bool closed = isClosed();
  const bool canAct = _canAct();
  const bool closeBlockShown = !closed && _isCloseShiftMode;
  const bool formShown = !closed && !_isCloseShiftMode && _isTransactionMode;
  const bool defaultShown = !closed && !_isCloseShiftMode && !_isTransactionMode && canAct;

  // The block is made on the first refresh in close mode and then kept, so later rebuilds do not
  // throw away what was entered in it. If the factory returns null, the next refresh tries again.
  if (closeBlockShown && !_closeBlock && parts().closeShiftBlock) {
    _closeBlock = parts().closeShiftBlock(*this);
    if (_closeBlock) _closeBlockHolder->layout()->addWidget(_closeBlock);
  }
  if (!closeBlockShown && _closeBlock) {
    // Deleted later and not at once, because the refresh may have been started from a handler of
    // the block itself. The pointer is cleared immediately, so entering close mode again makes a
    // new block.
    _closeBlock->deleteLater();
    _closeBlock = nullptr;
  }
  _closeBlockHolder->setVisible(closeBlockShown);

  _defaultButtons->setVisible(defaultShown);
  _reportsButton->setEnabled(!_isLoading);
  _parametersButton->setEnabled(!_isLoading);
  _closeButton->setEnabled(bool(parts().closeShiftBlock));

  _form->setVisible(formShown);
  _typeBox->setText(l10n::localizeTerminalMessage(
      t, _transactionType == u"in"    ? QStringLiteral("ВНЕСЕНИЕ")
         : _transactionType == u"out" ? QStringLiteral("ИЗЪЯТИЕ")
                                      : QStringLiteral("Выберите тип")));
  const bool dark = theme::isDarkMode();
  restyle(_typeBox, shiftChooserStyle(!_transactionType.isEmpty(), dark));
  _categoryBox->setText(l10n::localizeDefaultName(t, getTransactionCategoryNameFromId(_transactionCategoryId),
                                                  u"transactionCategory"));
  restyle(_categoryBox, shiftChooserStyle(!_transactionCategoryId.isEmpty(), dark));
  restyle(_amountIcon,
          QStringLiteral("color:%1;").arg((_transactionAmount ? theme::green : theme::grey).name()));
  restyle(_commentIcon,
          QStringLiteral("color:%1;").arg((_transactionComments ? theme::green : theme::grey).name()));
  _cancelButton->setText(t.terminald634739e48());  // "ОТМЕНИТЬ"
  _cancelButton->setVisible(!_isLoading);
  // The caption is blank while loading, which leaves the spinner alone on the button.
  _executeButton->setText(_isLoading ? QString()
                          : _transactionType == u"out" ? t.terminal14b175b5fb()    // "ИЗЪЯТЬ"
                                                       : t.terminal542271359b());  // "ВНЕСТИ"
  _executeSpinner->setVisible(_isLoading);
  // canExecuteTransaction() is false while loading, so the button cannot start a second booking
  // during the first.
  _executeButton->setEnabled(canExecuteTransaction());

  _closedReportsButton->setVisible(closed && _isClosedShiftExpanded && canAct);
  _closedReportsButton->setText(_isLoading ? QString() : t.terminala69db453c0());  // "ОТЧЕТЫ"
  _closedReportsButton->setEnabled(!_isLoading);
  _closedReportsSpinner->setVisible(_isLoading);
}

// Replaces the record but keeps the card's mode when the same shift merely has new figures. For an
// open shift "A" with the cash form in use, a newer open "A" leaves the form open; "A" with a
// closing time, or a shift "B", folds the card and leaves both modes. A null shift is ignored, so
// a card that has a shift does not lose it.
void CurrentShiftItem::setShift(ShiftPtr shift) {
  if (!shift) return;
  // Both comparisons read the old record, so they have to come before _shift is replaced.
  const bool another = !_shift || shift->shiftTechnicalName != _shift->shiftTechnicalName;
  const bool becameClosed = _shift && !isClosed() && shift->closedDateTime.has_value();
  if (another || becameClosed) {
    _isClosedShiftExpanded = false;
    _isCloseShiftMode = false;
    _isTransactionMode = false;
  }
  _shift = std::move(shift);
  markNeedsRebuild();
}

// Rebuilds at once, so spinners and disabled buttons are set before the caller goes on to its
// wait.
void CurrentShiftItem::setLoading(bool loading) {
  _isLoading = loading;
  rebuild();
}

void CurrentShiftItem::toggleExpanded() {
  _isClosedShiftExpanded = !_isClosedShiftExpanded;
  rebuild();
}

// Opens the cash form and clears the four warnings, so banners left from an earlier attempt do not
// stay beside the new one. Fields are not emptied here; that is done on cancelling and after a
// recorded movement.
void CurrentShiftItem::enterTransactionMode() {
  _isTransactionMode = true;
  showStaffInnWarning = showChecksWithProductsWarning = showClosingChecklistsWarning = showInternetRequiredWarning =
      false;
  rebuild();
}

// Does nothing without a factory, as there would be no block to show. Otherwise rebuild() leads to
// _refreshActions(), which sees the flag and makes the block.
void CurrentShiftItem::enterCloseShiftMode() {
  if (!parts().closeShiftBlock) return;
  _model.setLastUpdateTime(appClock().now());
  _isCloseShiftMode = true;
  showStaffInnWarning = showChecksWithProductsWarning = showClosingChecklistsWarning = showInternetRequiredWarning =
      false;
  rebuild();
}

// Clearing the flag is enough: the refresh inside rebuild() removes the block and brings back the
// default buttons if the staff member may act.
void CurrentShiftItem::leaveCloseShiftMode() {
  _isCloseShiftMode = false;
  rebuild();
}

void CurrentShiftItem::chooseTransactionType(const QString& type) {
  _transactionType = type;
  rebuild();
}

void CurrentShiftItem::chooseTransactionCategory(const QString& categoryId) {
  _transactionCategoryId = categoryId;
  rebuild();
}

// Refreshes only the actions, since an amount changes the icon colour and the execute button but
// no title, banner or table. An amount that cannot be read leaves no value.
void CurrentShiftItem::setAmountText(const QString& text) {
  _transactionAmount = shift_rules::readTransactionAmount(text);
  _refreshActions();
}

void CurrentShiftItem::setCommentText(const QString& text) {
  // An empty field is stored as none, so the movement carries no comment rather than an empty one.
  _transactionComments = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
  _refreshActions();
}

// A comment is not required; amount, type and category are. The same test serves the button's
// enabled state, the click handler and the coroutine, so a new condition added here holds in all
// three.
bool CurrentShiftItem::canExecuteTransaction() const {
  return shift_rules::isExecutableAmount(_transactionAmount) && !_transactionType.isEmpty() && !_transactionCategoryId.isEmpty() &&
         !_isLoading;
}

QString CurrentShiftItem::getTransactionCategoryNameFromId(const QString& id) const {
  // Searches all categories, also those not offered on the terminal, and returns the prompt when
  // none matches. The empty id of a cleared form ends in that prompt unless a category has an
  // empty id too.
  for (const auto& category : _model.transactionCategories())
    if (category && category->id == id) return category->name;
  return l10n::l10n(this).terminal5aedda2fbe();  // "Выберите категорию"
}

void CurrentShiftItem::_removeFieldFocus() {
  _amountField->hideKeyboard();
  _commentField->hideKeyboard();
}

// Empties the parsed values together with the controllers behind the fields; clearing one side
// only would let the visible text and the value to be booked drift apart. It repaints nothing, so
// both callers rebuild afterwards.
void CurrentShiftItem::_clearForm() {
  _transactionAmount.reset();
  _transactionComments.reset();
  _amountText->clear();
  _commentsText->clear();
  _transactionType.clear();
  _transactionCategoryId.clear();
}

// Ignored while a booking runs, because that coroutine will itself decide whether the form is
// cleared or kept.
void CurrentShiftItem::cancelTransaction() {
  if (_isLoading) return;
  _clearForm();
  _removeFieldFocus();
  _isTransactionMode = false;
  rebuild();
}

// Shows the sheet, waits, and stores the choice through chooseTransactionType(). The card may be
// destroyed while the sheet is open, so after the wait it is reached only through the QPointer; a
// negative index leaves the earlier type.
QCoro::Task<void> CurrentShiftItem::_chooseType() {
  const auto& t = l10n::l10n(this);
  QPointer<CurrentShiftItem> alive(this);
  QCoro::Task<int> asking = showActionSheet(this, t.terminalc58df88e52(),  // "Тип транзакции"
                                            {t.terminal080d64cd97(), t.terminalc46ebad2da()},  // "ВНЕСЕНИЕ", "ИЗЪЯТИЕ"
                                            t.terminal0ec753be8d());                           // "Отмена"
  const int chosen = co_await std::move(asking);
  if (!alive || chosen < 0) co_return;
  // Depends on the order of the two labels above: index 0 is "in", the other one "out".
  alive->chooseTransactionType(chosen == 0 ? QStringLiteral("in") : QStringLiteral("out"));
}

QCoro::Task<void> CurrentShiftItem::_chooseCategory() {
  const auto& t = l10n::l10n(this);
  QStringList names;
  QStringList ids;
  for (const auto& category : _model.transactionCategories()) {
    // Null categories and those not available on the terminal are skipped before either list
    // grows, so names and ids share their indices. With the second of three categories
    // unavailable, index 1 on the sheet leads to the third category's id.
    if (!category || !category->availableOnTerminal) continue;
    names << l10n::localizeDefaultName(t, category->name, u"transactionCategory");
    // A missing id still takes a place in the list, or the ids after it would move one step away
    // from their names.
    ids << category->id.value_or(QString());
  }
  QPointer<CurrentShiftItem> alive(this);
  QCoro::Task<int> asking = showActionSheet(this, t.terminal4a411400aa(), names,  // "Категория транзакции"
                                            t.terminal0ec753be8d());              // "Отмена"
  const int chosen = co_await std::move(asking);
  if (!alive || chosen < 0 || chosen >= ids.size()) co_return;
  alive->chooseTransactionCategory(ids[chosen]);
}

// Books the entered cash movement: checks the form, blocks it with the loading state, waits for
// the result and then opens or clears it. The checks are repeated here although the button made
// them, because the method can also be called directly.
QCoro::Task<void> CurrentShiftItem::executeFiscalTransaction() {
  if (_isLoading || !_shift || !canExecuteTransaction()) co_return;
  QPointer<CurrentShiftItem> alive(this);
  _removeFieldFocus();
  setLoading(true);
  // Dereferencing the amount relies on the canExecuteTransaction() check above. The movement takes
  // its own copy of the form's values, so nothing done to the fields during the wait alters what
  // is booked.
  shift_rules::CashMovement movement{*_transactionAmount, _transactionType, _transactionCategoryId, _transactionComments};
  // setShift() may replace _shift while the booking runs; this copy keeps the movement on the
  // shift it was started for.
  const ShiftPtr shift = _shift;
  QCoro::Task<shift_rules::CashMovementOutcome> running = shift_rules::executeCashMovement(_model, shift, movement, _channel);
  const shift_rules::CashMovementOutcome outcome = co_await std::move(running);
  if (!alive) co_return;
  // Set directly instead of through setLoading(), which would rebuild the card once here and again
  // at the end.
  alive->_isLoading = false;
  if (outcome == shift_rules::CashMovementOutcome::innMissing) alive->showStaffInnWarning = true;
  // Only a recorded movement leaves the form and empties it. After any other outcome the entries
  // stay, so the staff member can try again without typing them anew; a missing INN also raises
  // its banner.
  if (outcome == shift_rules::CashMovementOutcome::recorded) {
    alive->_isTransactionMode = false;
    alive->_clearForm();
  }
  alive->rebuild();
}

// Offers the report kinds that fit an open or a closed shift and starts the chosen one. The list
// of kinds is kept in the coroutine, so the index still matches the sheet if the shift closes
// while the sheet is open.
QCoro::Task<void> CurrentShiftItem::showReports() {
  if (_isLoading) co_return;
  const auto& t = l10n::l10n(this);
  const std::vector<shift_rules::ReportKind> kinds = shift_rules::reportKinds(!isClosed());
  QStringList labels;
  for (const auto& kind : kinds) labels << l10n::localizeTerminalMessage(t, QString::fromUtf8(kind.label));
  QPointer<CurrentShiftItem> alive(this);
  QCoro::Task<int> asking = showActionSheet(this, t.terminal25ddc6c40a(), labels,  // "Отчеты"
                                            t.terminal0ec753be8d());               // "Отмена"
  const int chosen = co_await std::move(asking);
  if (!alive || alive->isDisposed() || chosen < 0 || chosen >= int(kinds.size())) co_return;
  const QString key = QString::fromLatin1(kinds[std::size_t(chosen)].key);
  // The key "x" has its own method; the other keys are passed on to printShiftReport(). Both test
  // _isLoading again, since another operation may have begun while the sheet was open.
  if (key == u"x") {
    QCoro::Task<void> printing = alive->printXReport();
    co_await std::move(printing);
  } else {
    QCoro::Task<void> printing = alive->printShiftReport(key);
    co_await std::move(printing);
  }
}

namespace {
// Gives the printing functions a way to reach the card without keeping it alive. Once the card is
// destroyed, stillShown answers false and setLoading does nothing. The channel is passed as a
// plain pointer, so the hooks do not extend its life.
shift_rules::CardHooks hooksOfShiftCard(CurrentShiftItem* card, const fiscal_registers::PrintingChannel* channel) {
  QPointer<CurrentShiftItem> alive(card);
  shift_rules::CardHooks hooks;
  hooks.stillShown = [alive] { return alive && !alive->isDisposed(); };
  hooks.setLoading = [alive](bool loading) {
    if (alive) alive->setLoading(loading);
  };
  hooks.channel = channel;
  return hooks;
}
}  // namespace

// Passes the work to the shared printing code, which can switch the spinner and ask about the card
// through the hooks. Nothing of the card is used after the wait, so no QPointer is needed here.
QCoro::Task<void> CurrentShiftItem::printXReport() {
  if (_isLoading) co_return;
  QCoro::Task<void> printing = shift_rules::printXReport(_model, _shift, hooksOfShiftCard(this, _channel));
  co_await std::move(printing);
}

// `kind` is taken by value because a coroutine copies its parameters into its own frame; a
// reference could outlive the caller's string during the wait.
QCoro::Task<void> CurrentShiftItem::printShiftReport(QString kind) {
  if (_isLoading) co_return;
  QCoro::Task<void> printing = shift_rules::printShiftReport(_model, _shift, kind, hooksOfShiftCard(this, _channel));
  co_await std::move(printing);
}

// Follows the same path as the reports: it refuses to start while the card is loading, then leaves
// the loading state to the printing code through the hooks.
QCoro::Task<void> CurrentShiftItem::printKktParameters() {
  if (_isLoading) co_return;
  QCoro::Task<void> printing = shift_rules::printKktParameters(_model, _shift, hooksOfShiftCard(this, _channel));
  co_await std::move(printing);
}

}  // namespace zelmora::ui
