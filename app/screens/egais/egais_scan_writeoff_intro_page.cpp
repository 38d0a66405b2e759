/*
 * Builds the write-off form, holds the user's choices in _setup, _productName and _date, and sends
 * them down one of two paths on confirm. The sheets and text callbacks change that state, and
 * rebuild shows it again in the widgets the constructor made. confirm turns the wall-clock date
 * into an instant, then opens the scanning page for marked goods or files unmarked ones through
 * the repository. _guard remembers a filing that got no answer, so the next try asks first. Once
 * filed, both paths report through _onFiled and take the page off the navigator. The sample
 * picture is painted in code and follows the goods type.
 */
#include "screens/egais/egais_scan_writeoff_intro_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/bottom_sheet.h"
#include "components/date_time_wheel_picker.h"
#include "components/dialog_manager.h"
#include "components/egais/egais_theme.h"
#include "components/loading_button.h"
#include "components/long_list_selector.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/formatting_locale.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/organization.h"
#include "records/product.h"
#include "screens/egais/egais_scan_writeoff_page.h"
#include "state/app_state_model.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/egais_date.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {

// Sets no colour: rebuild colours the captions, so they follow the light or dark theme.
QLabel* egaisCaption(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFont(theme::font(15, QFont::Medium));
  label->setWordWrap(true);
  return label;
}

// The button comes out blank; egaisShowChoice gives it text, font and style on each rebuild. The
// name must be Latin-1, as it becomes the object name through fromLatin1.
QPushButton* egaisSelectField(const char* name, QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setMinimumHeight(48);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

// A missing text shows the placeholder in normal weight and grey; a present one, even if empty,
// counts as a choice and is shown bold in the theme's ink.
void egaisShowChoice(QPushButton* field, const std::optional<QString>& text, const QString& placeholder, bool dark) {
  field->setText(text ? *text : placeholder);
  field->setFont(theme::font(16, text ? QFont::Bold : QFont::Normal));
  const QString ink = text ? (dark ? theme::white.name() : theme::ink.name()) : theme::grey.name();
  field->setStyleSheet(QStringLiteral("QPushButton{text-align:left;padding:0 14px;border-radius:12px;border:1px solid %1;"
                                      "background:%2;color:%3;}")
                           .arg(dark ? egais_theme::stepBorderDark.name() : egais_theme::stepBorder.name(),
                                dark ? theme::darkSurface.name() : theme::white.name(), ink));
}

// A sheet of choices; a tap reports its index and closes the sheet.
Route* egaisChoiceSheet(QWidget* context, const QString& title, const QStringList& shown, const char* name,
                        std::function<void(int)> chosen) {
  // Without a navigator above the context no sheet can open, and the null result tells the caller
  // so.
  Navigator* nav = Navigator::of(context);
  if (!nav) return nullptr;
  const bool dark = theme::isDarkMode();
  auto* content = new QWidget;
  content->setObjectName(QString::fromLatin1(name));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 18, 16, 24);
  column->setSpacing(6);
  auto* heading = new QLabel(title, content);
  heading->setObjectName(QStringLiteral("egaisChoiceTitle"));
  heading->setFont(theme::font(19, QFont::DemiBold));
  heading->setAlignment(Qt::AlignCenter);
  heading->setStyleSheet(QStringLiteral("color:%1;").arg(dark ? theme::white.name() : theme::ink.name()));
  column->addWidget(heading);
  // The rows are wired before the sheet's route exists, so they share this holder, which is filled
  // once the sheet is shown. The QPointer inside turns null if the route is destroyed, and a late
  // tap then pops nothing.
  auto route = std::make_shared<QPointer<Route>>();
  for (int i = 0; i < shown.size(); ++i) {
    auto* row = new QPushButton(shown[i], content);
    row->setObjectName(QStringLiteral("egaisChoice"));
    row->setMinimumHeight(46);
    row->setFont(theme::font(16));
    row->setStyleSheet(QStringLiteral("QPushButton{text-align:left;padding:0 12px;border:none;border-radius:10px;"
                                      "background:%1;color:%2;}")
                           .arg(dark ? egais_theme::noteFillDark.name() : egais_theme::noteFill.name(),
                                dark ? theme::white.name() : theme::ink.name()));
    // The sheet is popped before the choice is reported, so the page rebuilds with the sheet
    // already on its way out. The index is the row's place in the shown list, counted from 0.
    QObject::connect(row, &QPushButton::clicked, row, [i, chosen, route, nav = QPointer<Navigator>(nav)] {
      if (nav && *route) nav->popRoute(*route);
      if (chosen) chosen(i);
    });
    column->addWidget(row);
  }
  *route = showModalBottomSheet(nav, content);
  return *route;
}

// Copies the calendar and clock fields as they stand, with no zone conversion and without seconds:
// the wheel only shows wall time, and zones are dealt with when the act is filed.
QDateTime egaisWheelTime(const DateTime& wall) {
  return QDateTime(QDate(wall.year(), wall.month(), wall.day()), QTime(wall.hour(), wall.minute()));
}

}  // namespace

EgaisScanWriteoffIntroPage::EgaisScanWriteoffIntroPage(AppStateModel& model, std::function<void()> onFiled,
                                                       QWidget* parent)
    : PageScreen(parent), _model(model), _onFiled(std::move(onFiled)),
      _repository(std::make_unique<egais::EgaisRepository>()) {
  setObjectName(QStringLiteral("EgaisScanWriteoffIntroPage"));
  appBar()->setLeading(appBarBackButton(this));
  // The form starts on marked goods, so the product and quantity row stays hidden until another
  // type is chosen.
  _setup.type = egais::egaisMarkedType;
  // A terminal with a non-empty token is tied to its own organization: the field is disabled in
  // rebuild, and both openOrganizationSheet and chooseOrganization refuse to change it.
  const auto terminalToken = _model.getTerminalToken();
  _organizationFixed = terminalToken && !terminalToken->isEmpty();
  if (_organizationFixed) _setup.organizationId = _model.getTerminalOrganization().value_or(QString());
  // Must come after the organization is set, because zone() looks the time zone up by
  // _setup.organizationId.
  _date = egais::egaisWallTime(appClock().nowUtc(), zone());

  _quantity = new keyboard::KeyboardTextController(this);
  _comment = new keyboard::KeyboardTextController(this);

  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("egaisWriteoffSetupScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  auto* outer = new QWidget;
  auto* centre = new QHBoxLayout(outer);
  centre->setContentsMargins(16, 16, 16, 24);
  _content = new QWidget(outer);
  // The form stops widening at 600 pixels on large screens; on narrow ones it fills the width
  // inside the margins.
  _content->setMaximumWidth(600);
  centre->addWidget(_content);
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  // The text fields' callbacks hold this guarded pointer instead of a bare one, so a call that
  // comes after the page is gone does nothing.
  QPointer<EgaisScanWriteoffIntroPage> self(this);

  _sampleCaption = egaisCaption(_content);
  column->addWidget(_sampleCaption);
  _sample = new EgaisSamplePicture(false, _content);
  _sample->setObjectName(QStringLiteral("egaisWriteoffSample"));
  _sample->setFixedHeight(150);
  column->addWidget(_sample);

  _organizationLabel = egaisCaption(_content);
  column->addWidget(_organizationLabel);
  _organizationField = egaisSelectField("egaisWriteoffOrganization", _content);
  connect(_organizationField, &QPushButton::clicked, this, [this] { openOrganizationSheet(); });
  column->addWidget(_organizationField);

  _typeLabel = egaisCaption(_content);
  column->addWidget(_typeLabel);
  _typeField = egaisSelectField("egaisWriteoffType", _content);
  connect(_typeField, &QPushButton::clicked, this, [this] { openTypeSheet(); });
  column->addWidget(_typeField);

  _unmarkedRow = new QWidget(_content);
  _unmarkedRow->setObjectName(QStringLiteral("egaisWriteoffUnmarkedRow"));
  auto* unmarkedLine = new QHBoxLayout(_unmarkedRow);
  unmarkedLine->setContentsMargins(0, 6, 0, 0);
  unmarkedLine->setSpacing(10);
  auto* productBox = new QWidget(_unmarkedRow);
  _productSlot = new QVBoxLayout(productBox);
  _productSlot->setContentsMargins(0, 0, 0, 0);
  unmarkedLine->addWidget(productBox, 3);
  {
    keyboard::VirtualKeyboardTextFieldOptions o;
    o.controller = _quantity;
    // Digits only, and the empty text passes too, so the field can be emptied by hand. Signs,
    // spaces and decimal separators do not match.
    o.numberInputRegex = QStringLiteral("^[0-9]*$");
    o.placeholder = l10n::l10n(this).terminal5ae5e234e7();  // "Кол-во"
    // Every edit goes into _setup and through rebuild, since the confirm button's state depends on
    // it. The product field survives this, because nothing it was made with has changed.
    o.onChanged = [self](const QString& text, const keyboard::TextValue&) {
      if (!self) return;
      self->_setup.quantityText = text;
      self->rebuild();
    };
    // The controller and the copy in _setup are cleared together; clearing just one would leave
    // the shown quantity and the filed one apart.
    o.onClear = [self] {
      if (!self) return;
      self->_quantity->clear();
      self->_setup.quantityText.clear();
      self->rebuild();
    };
    _quantityField = new keyboard::VirtualKeyboardTextField(std::move(o), _unmarkedRow);
    _quantityField->setObjectName(QStringLiteral("egaisWriteoffQuantity"));
    unmarkedLine->addWidget(_quantityField, 2);
  }
  column->addWidget(_unmarkedRow);

  _reasonLabel = egaisCaption(_content);
  column->addWidget(_reasonLabel);
  _reasonField = egaisSelectField("egaisWriteoffReason", _content);
  connect(_reasonField, &QPushButton::clicked, this, [this] { openReasonSheet(); });
  column->addWidget(_reasonField);

  _commentLabel = egaisCaption(_content);
  column->addWidget(_commentLabel);
  {
    keyboard::VirtualKeyboardTextFieldOptions o;
    o.controller = _comment;
    o.placeholder = l10n::l10n(this).terminal829038c9ec();  // "Комментарий"
    o.minLines = 3;
    o.maxLines = 3;
    // Nothing to do on a change: the comment is not part of _setup and is read from its controller
    // when the act is filed or the scanning page opens.
    o.onChanged = [](const QString&, const keyboard::TextValue&) {};
    o.onClear = [self] {
      if (self) self->_comment->clear();
    };
    auto* comment = new keyboard::VirtualKeyboardTextField(std::move(o), _content);
    comment->setObjectName(QStringLiteral("egaisWriteoffComment"));
    column->addWidget(comment);
  }

  _dateLabel = egaisCaption(_content);
  column->addWidget(_dateLabel);
  _wheelSlot = new QVBoxLayout;
  column->addLayout(_wheelSlot);

  _errorLabel = new QLabel(_content);
  _errorLabel->setObjectName(QStringLiteral("egaisWriteoffError"));
  _errorLabel->setWordWrap(true);
  _errorLabel->setFont(theme::font(15, QFont::Medium));
  _errorLabel->setStyleSheet(QStringLiteral("color:%1;").arg(theme::red.name()));
  column->addWidget(_errorLabel);
  _successLabel = new QLabel(_content);
  _successLabel->setObjectName(QStringLiteral("egaisWriteoffSuccess"));
  _successLabel->setWordWrap(true);
  _successLabel->setFont(theme::font(15, QFont::Medium));
  _successLabel->setStyleSheet(QStringLiteral("color:%1;").arg(theme::green.name()));
  column->addWidget(_successLabel);

  _confirm = new LoadingButton("egaisWriteoffConfirm", _content);
  _confirm->setMinimumHeight(52);
  connect(_confirm, &QPushButton::clicked, this, [this] { confirm(); });
  column->addSpacing(6);
  column->addWidget(_confirm);
  column->addStretch(1);

  scroll->setWidget(outer);
  setBody(scroll);
  placeWheel();
  // The organizations' names (references), the light alcohol products (catalog), the language (session).
  listenTo(_model, area::references | area::catalog | area::session);
  rebuild();
}

EgaisScanWriteoffIntroPage::~EgaisScanWriteoffIntroPage() = default;

// Gives an empty string when the organization is not chosen, not known to the model or has no time
// zone of its own. The result is looked up afresh on each call, so it follows the chosen
// organization.
QString EgaisScanWriteoffIntroPage::zone() const {
  const auto organization = _model.getOrganizationById(_setup.organizationId);
  return organization && organization->timezone ? *organization->timezone : QString();
}

// Changes _date alone. The wheel takes its date at construction, so a caller must follow with
// placeWheel to make the new time visible.
void EgaisScanWriteoffIntroPage::resetDateToNow() { _date = egais::egaisWallTime(appClock().nowUtc(), zone()); }

void EgaisScanWriteoffIntroPage::placeWheel() {
  // A new wheel at the page's date: the wheel starts again whenever the organization changes.
  if (_wheel) {
    // The old wheel leaves the layout and is hidden at once, so the two never show side by side,
    // while its deletion waits for the event loop.
    _wheelSlot->removeWidget(_wheel);
    _wheel->hide();
    _wheel->deleteLater();
  }
  _wheel = new DateTimeWheelPicker(egaisWheelTime(_date), l10n::formattingLocale(this), _content);
  _wheel->setObjectName(QStringLiteral("egaisWriteoffWheel"));
  _wheel->setMinimumHeight(180);
  QPointer<EgaisScanWriteoffIntroPage> self(this);
  // Connected after the wheel is built, so its starting value does not count as the user's change.
  // While a filing is under way, turns of the wheel are ignored, so _date keeps the time that was
  // sent.
  connect(_wheel, &DateTimeWheelPicker::dateTimeChanged, this, [self](QDateTime at) {
    if (!self || self->_setup.sending) return;
    self->_date = DateTime::local(at.date().year(), at.date().month(), at.date().day(), at.time().hour(),
                                  at.time().minute());
    self->_dateChanged = true;
  });
  _wheelSlot->addWidget(_wheel);
}

// Sets the date from code with the same effect as turning the wheel: it counts as the user's own
// and survives a change of organization.
void EgaisScanWriteoffIntroPage::setWallDate(const DateTime& wall) {
  if (_setup.sending) return;
  _date = wall;
  _dateChanged = true;
  placeWheel();
}

// An untouched date is read again as the present time in the new organization's zone: at 09:00 UTC
// it goes from 12:00 at UTC+3 to 14:00 at UTC+5. A date the user set keeps its digits, so the same
// 12:00 then stands for 07:00 UTC instead of 09:00. The order matters: the id first, then the
// date, then the wheel.
void EgaisScanWriteoffIntroPage::chooseOrganization(const QString& id) {
  if (_organizationFixed) return;
  _setup.organizationId = id;
  if (!_dateChanged) resetDateToNow();
  placeWheel();
  rebuild();
}

// Product, quantity and reason are kept, so switching to another type and back loses nothing
// already entered.
void EgaisScanWriteoffIntroPage::chooseType(const QString& type) {
  _setup.type = type;
  rebuild();
}

void EgaisScanWriteoffIntroPage::chooseReason(const QString& reason) {
  _setup.reason = reason;
  rebuild();
}

// The id and the name are kept side by side because the filing sends both. After the rebuild the
// keyboard opens on the quantity, the next thing to fill in.
void EgaisScanWriteoffIntroPage::chooseProduct(const QString& id, const QString& name) {
  _setup.productId = id;
  _productName = name;
  rebuild();
  if (_quantityField) _quantityField->showKeyboard();
}

// The quantity stays as typed; only the product has to be chosen again.
void EgaisScanWriteoffIntroPage::clearProduct() {
  _setup.productId.reset();
  _productName.reset();
  rebuild();
}

Route* EgaisScanWriteoffIntroPage::openOrganizationSheet() {
  if (_organizationFixed) return nullptr;
  // The ids are copied along with the names when the sheet opens. A tap's index therefore still
  // finds the right organization if the model's list changes while the sheet is up.
  QStringList ids;
  QStringList names;
  for (const auto& o : _model.organizations()) {
    ids.push_back(o->id);
    names.push_back(o->spotName);
  }
  QPointer<EgaisScanWriteoffIntroPage> self(this);
  return egaisChoiceSheet(this, l10n::l10n(this).terminal878a1b0071(), names, "egaisOrganizationSheet",  // "Заведение"
                          [self, ids](int i) {
                            if (self) self->chooseOrganization(ids[i]);
                          });
}

Route* EgaisScanWriteoffIntroPage::openTypeSheet() {
  QStringList shown;
  // The rows show translated texts, but the tap is mapped back by index to the untranslated value,
  // and that is what _setup keeps. The rows must stay in the order of egaisWriteoffTypes().
  for (const QString& type : egais::egaisWriteoffTypes()) shown.push_back(l10n::localizeTerminalMessage(this, type));
  QPointer<EgaisScanWriteoffIntroPage> self(this);
  return egaisChoiceSheet(this, l10n::l10n(this).terminal814aa815dc(), shown, "egaisTypeSheet",  // "Выбор типа товара"
                          [self](int i) {
                            if (self) self->chooseType(egais::egaisWriteoffTypes()[i]);
                          });
}

Route* EgaisScanWriteoffIntroPage::openReasonSheet() {
  QStringList shown;
  // As with the types, the index leads back to the untranslated reason, so the language does not
  // affect what is filed.
  for (const QString& reason : egais::egaisWriteoffReasons()) shown.push_back(l10n::localizeTerminalMessage(this, reason));
  QPointer<EgaisScanWriteoffIntroPage> self(this);
  return egaisChoiceSheet(this, l10n::l10n(this).terminalb4b67e43cf(), shown, "egaisReasonSheet",  // "Выбор причины"
                          [self](int i) {
                            if (self) self->chooseReason(egais::egaisWriteoffReasons()[i]);
                          });
}

// Shows the whole state again and may run at any time: after a choice, a keystroke, a model notice
// or a filing. Widgets are updated in place, except the product field, which may be replaced.
void EgaisScanWriteoffIntroPage::rebuild() {
  const auto& t = l10n::l10n(this);
  const bool dark = theme::isDarkMode();
  const QString ink = dark ? theme::white.name() : theme::ink.name();
  appBar()->setTitle(t.terminal5b17c06126());  // "Параметры списания"
  const bool unmarked = _setup.unmarked();
  for (QLabel* l : {_sampleCaption, _organizationLabel, _typeLabel, _reasonLabel, _commentLabel, _dateLabel})
    l->setStyleSheet(QStringLiteral("color:%1;").arg(ink));
  _sampleCaption->setText(unmarked ? t.terminal1986412244() : t.terminal2b5ec5e789());  // "Пример сканируемого штрихкода" / "Пример сканируемой марки"
  // The cast holds because the constructor puts nothing but an EgaisSamplePicture into _sample.
  static_cast<EgaisSamplePicture*>(_sample)->setUnmarked(unmarked);
  _organizationLabel->setText(t.terminal878a1b0071());  // "Заведение"
  std::optional<QString> organizationName;
  if (!_setup.organizationId.isEmpty()) {
    // A chosen id missing from the model's list is shown under this general word instead of the
    // placeholder, so the field does not look as if nothing were chosen.
    organizationName = l10n::localizeTerminalMessage(this, QStringLiteral("Заведение"));
    for (const auto& o : _model.organizations())
      if (o->id == _setup.organizationId) {
        organizationName = o->spotName;
        break;
      }
  }
  egaisShowChoice(_organizationField, organizationName, t.terminalcfa929303c(), dark);  // "Выберите заведение"
  _organizationField->setEnabled(!_organizationFixed);
  _typeLabel->setText(t.terminale6c8676786());  // "Тип товара"
  egaisShowChoice(_typeField, _setup.type, t.terminal193df13d37(), dark);  // "Выберите тип"
  _unmarkedRow->setVisible(unmarked);
  // Filled only for unmarked goods; for marked ones the row is hidden and the list is not needed.
  Json productItems = Json::array();
  if (unmarked)
    for (const auto& p : _model.getLightAlcoholProducts()) productItems.push_back(p->toItemMap());
  // Takes a copy of the items, which leaves productItems free to be moved into the new field
  // below. The address of the text table stands for the language: another table means the titles
  // must be made again.
  ProductFieldShown productShown{&t, productItems, _setup.productId, _productName};
  if (!unmarked || (_productField && _productFieldShown == productShown)) {
    // A notice that changes neither the products nor the choice leaves the field and a finger on it.
  } else {
    // The field shows what is chosen at its making: a new one for every choice.
    if (_productField) {
      // The field being replaced may be the very one whose callback led here, through
      // chooseProduct or clearProduct. Deleting it at once would destroy it while its own code
      // still runs, so it is hidden now and deleted later.
      _productSlot->removeWidget(_productField);
      _productField->hide();
      _productField->deleteLater();
    }
    _productFieldShown = std::move(productShown);
    auto items = std::make_shared<Json>(std::move(productItems));
    QPointer<EgaisScanWriteoffIntroPage> self(this);
    LongListSelectorOptions o;
    o.items = items;
    o.title = t.terminal066033ce94();  // "Выбор позиции"
    // A key missing from the item reads as an empty string. The choice runs through chooseProduct,
    // whose rebuild puts a new field in place of this one.
    o.onItemSelected = [self](const Json& item) {
      if (!self) return;
      self->chooseProduct(qs(item.value("itemId", std::string())), qs(item.value("itemName", std::string())));
    };
    o.onClear = [self] {
      if (self) self->clearProduct();
    };
    o.icon = BarIcon::Grid;
    o.selectedItemId = _setup.productId;
    o.selectedItemName = _productName;
    o.placeholder = t.terminalc139a7f870();  // "Позиция"
    o.showClearButton = true;
    o.boldName = true;
    _productField = new LongListSelectorWidget(std::move(o), _unmarkedRow);
    _productField->setObjectName(QStringLiteral("egaisWriteoffProduct"));
    _productSlot->addWidget(_productField);
  }
  _reasonLabel->setText(t.terminal3c3b655377());  // "Причина списания"
  egaisShowChoice(_reasonField, _setup.reason, t.terminalbdb4a8597c(), dark);  // "Выберите причину"
  _commentLabel->setText(t.terminal829038c9ec());  // "Комментарий"
  _dateLabel->setText(t.egaisOperationDate());  // "Дата операции"
  if (_wheel) _wheel->setEnabled(!_setup.sending);
  _errorLabel->setText(_error.value_or(QString()));
  _errorLabel->setVisible(_error.has_value());
  _successLabel->setText(t.terminal926701d860());  // "Списание проведено успешно!"
  _successLabel->setVisible(_setup.success);
  _confirm->setState(unmarked ? t.terminal9d77d6f94c() : t.terminal6a407d46fb(), _setup.sending);  // "СПИСАТЬ" / "Сканировать марки"
  _confirm->setEnabled(_setup.canConfirm());
}

// The readiness check is made here too, as the method is public and can be called without the
// button. Nothing may touch the page after a wait until self has been checked.
QCoro::Task<void> EgaisScanWriteoffIntroPage::confirm() {
  if (!_setup.canConfirm()) co_return;
  QPointer<EgaisScanWriteoffIntroPage> self(this);
  // Worked out before any question or page, so the act carries the date as it stood when confirm
  // was called. For example, 12:00 in a UTC+3 zone becomes 09:00 UTC.
  const DateTime instant = egais::egaisDateInstant(_date, zone());
  if (!_setup.unmarked()) {
    QCoro::Task<void> scanning = _scanMarks(instant);
    co_await std::move(scanning);
    co_return;
  }
  if (_guard.needsConfirmation()) {
    // The last filing got no answer: it may have filed the act already.
    bool yes = false;
    QCoro::Task<bool> asking = DialogManager::showMaterialConfirmationDialog(
        this, l10n::l10n(this).terminal05ed52888a(), [] {});  // "Списание могло уже пройти. Отправить его ещё раз?"
    yes = co_await std::move(asking);
    // The page may be gone or the form changed while the question was open, so both are checked
    // again, self first because the rest reads through it.
    if (!self || !yes || !self->_setup.canConfirm()) co_return;
  }
  QCoro::Task<void> filing = _fileUnmarked(instant);
  co_await std::move(filing);
}

// Opens the scanning page and sleeps until its route closes. A reason must already be chosen,
// since it is dereferenced without a test here.
QCoro::Task<void> EgaisScanWriteoffIntroPage::_scanMarks(DateTime instant) {
  Navigator* nav = Navigator::of(this);
  if (!nav) co_return;
  QPointer<EgaisScanWriteoffIntroPage> self(this);
  auto* page = new EgaisScanWriteoffPage(_model, *_setup.reason, _setup.type, _setup.organizationId, _comment->text(),
                                         instant);
  Route* route = nav->push(page, {.name = QStringLiteral("EgaisScanWriteoffPage")});
  auto closing = route->result();
  const QVariant result = co_await closing;
  // Only a true result means the act was filed. Leaving the scanning page without one gives false,
  // and the form stays open with everything entered.
  if (!self || !result.toBool()) co_return;
  if (_onFiled) _onFiled();
  // Removes this page's own route, found through the navigator, and not simply whatever lies on
  // top.
  if (Navigator* n = Navigator::of(this)) n->popRoute(n->routeOf(this));
}

QCoro::Task<void> EgaisScanWriteoffIntroPage::_fileUnmarked(DateTime instant) {
  QPointer<EgaisScanWriteoffIntroPage> self(this);
  // Set before the first wait, so the rebuild shows the button as busy and disables the wheel
  // while the request runs. The old error goes at the same time.
  _setup.sending = true;
  _error.reset();
  rebuild();
  // Stays empty if the request throws, which leads to the general error below.
  std::optional<egais::EgaisWriteoffResult> result;
  try {
    // The list of marks is empty on this path: the goods are described by product id, name and
    // quantity instead.
    QCoro::Task<egais::EgaisWriteoffResult> sending = _repository->egaisWriteoff(
        _model.mobileApiHost(), _comment->text(), _setup.organizationId, *_setup.reason, Json::array(), _setup.type,
        instant, _setup.productId, _productName, _setup.quantity());
    result = co_await std::move(sending);
  } catch (...) {
    debugLog(u"Could not file an EGAIS write-off: " + zelmora::errorText(std::current_exception()));
  }
  // The page can be closed while the request runs. result lives in the coroutine, but the members
  // do not, so this check comes before any of them is used.
  if (!self) co_return;
  _setup.sending = false;
  const auto& t = l10n::l10n(this);
  if (result && result->outcome == egais::EgaisWriteoffOutcome::filed) {
    _setup.success = true;
    // A confirmed filing settles the earlier doubt, so no question is needed any more.
    _guard.clear();
    rebuild();
    // A short pause keeps the success line on screen before the page leaves; the user may close
    // the page meanwhile, hence the check after it.
    QCoro::Task<void> waiting = delay(1000);
    co_await std::move(waiting);
    if (!self) co_return;
    if (_onFiled) _onFiled();
    if (Navigator* n = Navigator::of(this)) n->popRoute(n->routeOf(this));
    co_return;
  }
  // No answer is not a refusal: the act may exist already, so the guard is set and the next
  // confirm asks first. Other failures leave the guard as it was, so an earlier doubt is not
  // forgotten.
  if (result && result->outcome == egais::EgaisWriteoffOutcome::unknown) {
    _guard.markUnconfirmed();
    _error = t.terminal2fc74aac53();  // "Нет подтверждения списания. Проверьте список списаний ЕГАИС, прежде чем отправлять снова."
  } else {
    _error = t.egaisRequestFailed();  // "Не удалось сохранить данные в ЕГАИС. Повторите попытку."
  }
  rebuild();
}

EgaisSamplePicture::EgaisSamplePicture(bool unmarked, QWidget* parent) : QWidget(parent), _unmarked(unmarked) {}

void EgaisSamplePicture::setUnmarked(bool unmarked) {
  // rebuild calls this on each run, and the early return spares a repaint when the kind has not
  // changed.
  if (_unmarked == unmarked) return;
  _unmarked = unmarked;
  update();
}

void EgaisSamplePicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Pulled in by one pixel so the border's pen is not cut off at the widget's edge.
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  p.setPen(QPen(egais_theme::stepBorder, 1));
  p.setBrush(egais_theme::sampleLabel);
  p.drawRoundedRect(r, 12, 12);
  // A fixed pseudo-random pattern, the same on every paint.
  quint32 seed = 0x2545F491u;
  // A xorshift step on 32 bits: each call stirs the seed and gives its lowest bit. A seed that is
  // not zero never becomes zero, so the pattern does not run dry. Since the seed starts anew on
  // each paint, the bars and cells do not flicker.
  auto bit = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return (seed & 1u) != 0;
  };
  if (_unmarked) {
    // A can's EAN-13 barcode with its digits.
    const double w = std::min(260.0, r.width() - 40);
    const double x0 = r.center().x() - w / 2;
    const double top = r.top() + 22;
    // Leaves room for the digits: in a widget 150 high, r is 148 high and the bars are 86, from 23
    // to 109. The guard bars reach 8 further, to 117, where the text box begins.
    const double h = r.height() - 62;
    const int modules = 95;
    const double m = w / modules;
    p.setPen(Qt::NoPen);
    p.setBrush(theme::black);
    for (int i = 0; i < modules; ++i) {
      // The 95 modules split as 3 + 42 + 5 + 42 + 3. Guards take the even positions, so 0 and 2,
      // 46 and 48, 92 and 94 are dark. The modules between come from the pattern and do not encode
      // the digits printed below.
      const bool guard = i < 3 || i >= modules - 3 || (i >= 45 && i < 50);
      const bool dark = guard ? (i % 2 == 0) : bit();
      if (dark) p.drawRect(QRectF(x0 + i * m, top, m, guard ? h + 8 : h));
    }
    p.setPen(theme::black);
    p.setFont(theme::font(15, QFont::Medium));
    p.drawText(QRectF(x0, top + h + 8, w, 24), Qt::AlignCenter, QStringLiteral("4 600000 000022"));
    return;
  }
  // An excise stamp: the printed band with its DataMatrix and serial.
  const QRectF stamp(r.center().x() - 130, r.top() + 14, 260, r.height() - 28);
  p.setPen(QPen(egais_theme::stampBorder, 1.5));
  p.setBrush(egais_theme::stampFill);
  p.drawRoundedRect(stamp, 6, 6);
  // The code is a square as high as the stamp less 12 on either side: at a height of 150 the stamp
  // is 120, the side 96 and each of the 18 cells about 5.3 wide.
  const double side = stamp.height() - 24;
  const QRectF code(stamp.left() + 12, stamp.top() + 12, side, side);
  const int n = 18;
  const double cell = side / n;
  p.setPen(Qt::NoPen);
  p.setBrush(theme::black);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // The border of a DataMatrix: a solid left column and bottom row, with alternating cells
      // along the top and right. Only the inner 16 by 16 cells draw a bit, as the tests before
      // bit() stop the others.
      const bool finder = x == 0 || y == n - 1;
      const bool clock = (y == 0 && x % 2 == 0) || (x == n - 1 && y % 2 == 1);
      if (finder || clock || (x > 0 && y < n - 1 && x < n - 1 && y > 0 && bit()))
        p.drawRect(QRectF(code.left() + x * cell, code.top() + y * cell, cell, cell));
    }
  // Starts 12 to the right of the code and ends 10 before the stamp's edge: with a side of 96 that
  // leaves 260 - 108 - 22 = 130. Both texts share this box, one held to its top and the other to
  // its bottom.
  const QRectF text(code.right() + 12, stamp.top() + 12, stamp.right() - code.right() - 22, side);
  p.setPen(egais_theme::stampText);
  p.setFont(theme::font(13, QFont::Bold));
  p.drawText(text, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("АЛКОГОЛЬНАЯ\nПРОДУКЦИЯ"));
  p.setFont(theme::font(12));
  p.drawText(text, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("0,75 л\n100 12345678"));
}

}  // namespace zelmora::ui
