/*
 * Lets the user pick an organization, a raw material, a packing size with its unit and a number of
 * stickers, then renders one sticker and sends it to that organization's label printers. Choices
 * are stored in members, and rebuild() copies them into the widgets; the raw material selector is
 * replaced as a whole by rebuildSelector(). The typed numbers stay in their text controllers until
 * print() reads them. The pickers and the print run are coroutines that can outlast the page, so
 * each checks a QPointer after its co_await before touching a member. The printer connection is
 * shared with a release callback and is closed from the destructor as well.
 */
#include "screens/labels/stickers_ingredients_printing_page.h"

#include "components/device_mode.h"
#include "screens/common/centred_scroll_column.h"
#include "screens/common/organization_sheet.h"
#include "utils/json.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/bottom_sheet.h"
#include "components/dialog_manager.h"
#include "components/list_bar_icons.h"
#include "components/loading_button.h"
#include "components/long_list_selector.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/app_localizations.h"
#include "l10n/default_names.h"
#include "l10n/localization.h"
#include "records/measurement_item.h"
#include "records/organization.h"
#include "screens/labels/labels_theme.h"
#include "screens/labels/sticker_form.h"
#include "records/ingredient.h"
#include "services/labels/label_raster.h"
#include "services/labels/sticker_printer_connection.h"
#include "services/labels/sticker_run.h"
#include "state/app_state_model.h"
#include "utils/clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

// A tappable row of the form: an icon, a text, and a chevron when it opens a choice.
QPushButton* stickerChoiceField(StickerIcon icon, QLabel*& text, QWidget** chevron, const char* name) {
  // `text` is an output: it receives the label that the caller fills in later. A null `chevron`
  // means the row gets none.
  auto* field = new QPushButton;
  field->setObjectName(QString::fromLatin1(name));
  field->setMinimumHeight(52);
  field->setCursor(Qt::PointingHandCursor);
  field->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 10px; }")
                           .arg(labels_theme::choiceFieldFill.name(QColor::HexArgb)));
  auto* row = new QHBoxLayout(field);
  row->setContentsMargins(10, 6, 10, 6);
  row->setSpacing(8);
  auto* iconLabel = stickerIconLabel(icon);
  // The icon, text and chevron let mouse events through, so a press anywhere on the row reaches
  // the button beneath them.
  iconLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(iconLabel);
  text = new QLabel;
  text->setAttribute(Qt::WA_TransparentForMouseEvents);
  text->setFont(theme::font(17));
  row->addWidget(text, 1);
  if (chevron) {
    auto* view = new BarIconView(BarIcon::ChevronDown, 20, theme::grey);
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(view);
    *chevron = view;
  }
  return field;
}

}  // namespace

StickersIngredientsPrintingPage::StickersIngredientsPrintingPage(AppStateModel& model, QWidget* parent)
    : PageScreen(parent),
      _model(model),
      _packing(new keyboard::KeyboardTextController(this)),
      _count(new keyboard::KeyboardTextController(this)),
      _connection(std::make_shared<labels::StickerPrinterConnection>()) {
  setObjectName(QStringLiteral("stickersIngredientsPrintingPage"));
  const auto& t = l10n::l10n(this);
  appBar()->setLeading(appBarBackButton(this));
  appBar()->setTitle(t.terminal92357ac259());  // "Печать маркировок"
  // With a terminal token the organization is the terminal's own, or empty if it has none. Without
  // a token it stays empty until the user picks one.
  if (_model.getTerminalToken()) _organizationId = _model.getTerminalOrganization().value_or(QString());

  QScrollArea* scroll = makeVerticalPageScrollArea();
  auto* outer = new QWidget;
  outer->setAutoFillBackground(false);
  auto* centre = new QHBoxLayout(outer);
  centre->setContentsMargins(16, 16, 16, 24);
  auto* content = new QWidget;
  // The form grows to at most 600 pixels; in a wider window the layout centres it, and in a
  // narrower one it fills the width between the margins.
  content->setMaximumWidth(600);
  centre->addWidget(content);
  _column = new QVBoxLayout(content);
  _column->setContentsMargins(0, 0, 0, 0);
  _column->setSpacing(8);
  scroll->setWidget(outer);
  setBody(scroll);

  _column->addWidget(requiredFieldLabel(t.terminal878a1b0071()));  // "Заведение"
  _organizationField = stickerChoiceField(StickerIcon::PlaceMark, _organizationName, &_organizationChevron,
                                          "stickerOrganizationField");
  connect(_organizationField, &QPushButton::clicked, this, [this] {
    // The field stays enabled even when the organization is fixed, so the click itself has to be
    // refused here.
    if (!organizationChoosable()) return;
    // Dropping the task doesn't cancel it: the coroutine carries on by itself after the handler
    // returns.
    auto asking = askOrganization();
    Q_UNUSED(asking);
  });
  _column->addWidget(_organizationField);

  _column->addSpacing(8);
  _column->addWidget(requiredFieldLabel(t.terminala814ade5c0()));  // "Сырьё"
  // Remembers the selector's place before anything is added below it. A label, the organization
  // field, a spacer and a label come first, so the index is 4; spacers count as layout items too.
  _selectorIndex = _column->count();
  rebuildSelector();

  _column->addSpacing(8);
  _column->addWidget(requiredFieldLabel(t.terminal435822c464()));  // "Фасовка"
  // Packing and count share one filter, which accepts "12", "12." and "0,5" but not ".5" or "-1".
  auto numberField = [](keyboard::KeyboardTextController* controller, StickerIcon icon, const QString& placeholder,
                        const char* name) {
    return stickerFormField(controller, icon, placeholder, name, QString::fromLatin1(kNumberFilter));
  };
  auto* packingRow = new QHBoxLayout;
  packingRow->setSpacing(10);
  // The stretch factors 3 and 2 split the row's width between the packing field and its unit.
  packingRow->addWidget(numberField(_packing, StickerIcon::Bag, t.terminal435822c464(), "stickerPackingField"), 3);  // "Фасовка"
  _unitField = stickerChoiceField(StickerIcon::Resize, _unitName, nullptr, "stickerUnitField");
  connect(_unitField, &QPushButton::clicked, this, [this] {
    auto asking = askUnit();
    Q_UNUSED(asking);
  });
  packingRow->addWidget(_unitField, 2);
  _column->addLayout(packingRow);

  _column->addSpacing(8);
  _column->addWidget(requiredFieldLabel(t.terminalc31695b77a()));  // "Кол-во маркировок"
  _column->addWidget(numberField(_count, StickerIcon::Photo, t.terminalc31695b77a(), "stickerCountField"));

  _column->addSpacing(16);
  _print = new LoadingButton("stickerPrintButton");
  _print->setMinimumHeight(52);
  connect(_print, &QPushButton::clicked, this, [this] {
    auto run = print();
    Q_UNUSED(run);
  });
  _column->addWidget(_print);

  _note = new QLabel(t.terminald439072906());  // "Маркировка отправлена на печать.\nБлагодарим за соблюдение норм! 🙏😉"
  _note->setObjectName(QStringLiteral("stickerPrintedNote"));
  _note->setAlignment(Qt::AlignCenter);
  _note->setWordWrap(true);
  _note->setFont(theme::font(16, QFont::Medium));
  _note->setStyleSheet(
      QStringLiteral("QLabel { background: %1; color: %2; border-radius: 12px; padding: 14px; }")
          .arg(theme::green.name(), theme::white.name()));
  _column->addSpacing(8);
  _column->addWidget(_note);
  _column->addStretch(1);

  // The callback owns a share of the connection and doesn't capture the page, so it can run
  // without the page being alive.
  state().onRelease([connection = _connection] { connection->_closeSocket(); });
  // Has to come last, because rebuild() uses the print button, the note and both choice rows
  // without checking for null. It also hides the note, as nothing has been printed yet.
  rebuild();
}

// Closes the socket explicitly: the release callback holds a share of the connection, so dropping
// the page's pointer need not destroy it.
StickersIngredientsPrintingPage::~StickersIngredientsPrintingPage() { _connection->_closeSocket(); }

// A terminal token ties the page to the terminal's organization; the click handler, the chevron
// and the cursor all follow this one test.
bool StickersIngredientsPrintingPage::organizationChoosable() const { return !_model.getTerminalToken().has_value(); }

// Creates a new selector from the model's present ingredients and the stored choice, since both
// are handed over when the widget is constructed. The first call inserts it at the remembered
// index, and later calls swap it in at the place of the old one.
void StickersIngredientsPrintingPage::rebuildSelector() {
  const auto& t = l10n::l10n(this);
  auto items = std::make_shared<Json>(Json::array());
  for (const auto& ingredient : _model.getIngredients())
    if (ingredient) items->push_back(ingredient->toItemMap());
  LongListSelectorOptions o;
  o.items = items;
  o.title = t.terminalfc5a5d044c();        // "Выбор сырья"
  o.placeholder = t.terminala814ade5c0();  // "Сырьё"
  o.icon = BarIcon::Grid;
  o.selectedItemId = _itemId;
  o.selectedItemName = _itemName;
  o.showChevron = true;
  o.boldName = true;
  // The selector's callback may come after the page is gone, so it holds a guarded pointer instead
  // of `this`.
  QPointer<StickersIngredientsPrintingPage> self(this);
  o.onItemSelected = [self](const Json& item) {
    if (self) self->chooseItem(item);
  };
  auto* selector = new LongListSelectorWidget(std::move(o));
  selector->setObjectName(QStringLiteral("stickerItemSelector"));
  if (_selector) {
    delete _column->replaceWidget(_selector, selector);  // the old item is ours to free
    // The old selector leaves the screen at once but is deleted from the event loop, so code of
    // its own that is still running doesn't return into a freed object.
    _selector->hide();
    _selector->deleteLater();
  } else {
    _column->insertWidget(_selectorIndex, selector);
  }
  _selector = selector;
}

// Takes the unit from the item along with its name and id, so a unit picked earlier is
// overwritten; a different unit has to be chosen after the raw material.
void StickersIngredientsPrintingPage::chooseItem(const Json& item) {
  _itemName = json::lenientText(item, "itemName");
  _itemId = json::lenientText(item, "itemId");
  _measurementItemId = json::lenientText(item, "measurementItemId");
  // The selector shows the choice once the sheet that reported it is gone.
  QPointer<StickersIngredientsPrintingPage> self(this);
  QMetaObject::invokeMethod(
      this, [self] {
        if (self) self->rebuildSelector();
      },
      Qt::QueuedConnection);
  rebuild();
}

void StickersIngredientsPrintingPage::chooseUnit(const QString& measurementItemId) {
  _measurementItemId = measurementItemId;
  rebuild();
}

void StickersIngredientsPrintingPage::chooseOrganization(const QString& organizationId) {
  _organizationId = organizationId;
  rebuild();
}

QCoro::Task<void> StickersIngredientsPrintingPage::askOrganization() {
  QPointer<StickersIngredientsPrintingPage> self(this);
  auto asking = askOrganizationId(this, _model);
  // The page can be destroyed while the sheet is open, so `self` is tested before the result is
  // used. Closing without a choice keeps the previous organization.
  const std::optional<QString> chosen = co_await std::move(asking);
  if (!self || !chosen) co_return;
  chooseOrganization(*chosen);
}

QCoro::Task<void> StickersIngredientsPrintingPage::askUnit() {
  QPointer<StickersIngredientsPrintingPage> self(this);
  const auto& t = l10n::l10n(this);
  Json item = Json::object();
  item["type"] = "ingredient";
  item["itemId"] = textOrNull(_itemId);
  std::vector<QString> ids;
  QStringList names;
  // A unit without an id is left out of both lists, which keeps their indexes equal. With units A,
  // one lacking an id, and B, the sheet shows A and B, and choice 1 leads to B's id.
  for (const auto& unit : _model.getAvailableMeasurementItemsForItem(&item)) {
    if (!unit || !unit->id) continue;
    ids.push_back(*unit->id);
    names.push_back(l10n::localizeDefaultName(this, unit->name, u"measurementItem"));
  }
  auto asking = showActionSheet(this, t.terminalf0da59cd72(), names, t.terminal0ec753be8d());  // "Единица измерения"
  const int chosen = co_await std::move(asking);
  // An index outside the list, negative ones included, counts as no choice and leaves the unit
  // unchanged.
  if (!self || chosen < 0 || chosen >= int(ids.size())) co_return;
  chooseUnit(ids[std::size_t(chosen)]);
}

// Brings the widgets in line with the members; every change to a choice or to the printing flags
// has to be followed by this call to become visible. The raw material selector is not covered
// here.
void StickersIngredientsPrintingPage::rebuild() {
  const auto& t = l10n::l10n(this);
  QString organizationName;
  for (const auto& organization : _model.organizations()) {
    // An empty stored id is never matched, so an organization whose own id is empty can't be
    // picked by accident.
    if (organization && !_organizationId.isEmpty() && organization->id == _organizationId) {
      organizationName = organization->spotName;
      break;
    }
  }
  // No selection, an unknown id and a match without a name all end in the grey placeholder.
  const bool noOrganization = organizationName.isEmpty();
  _organizationName->setText(noOrganization ? t.terminal878a1b0071() : organizationName);  // "Заведение"
  _organizationName->setStyleSheet(noOrganization ? QStringLiteral("color: %1;").arg(theme::grey.name()) : QString());
  _organizationChevron->setVisible(organizationChoosable());
  _organizationField->setCursor(organizationChoosable() ? Qt::PointingHandCursor : Qt::ArrowCursor);

  std::shared_ptr<sales::MeasurementItem> unit =
      _measurementItemId ? _model.getMeasurementItemById(*_measurementItemId) : nullptr;
  // The label is reused, so both branches set text, font and colour; otherwise the look of the
  // previous state would remain.
  if (unit) {
    _unitName->setText(l10n::localizeDefaultName(this, unit->name, u"measurementItem"));
    _unitName->setFont(theme::font(17, QFont::Bold));
    _unitName->setStyleSheet(QString());
  } else {
    _unitName->setText(t.terminalbf5df12543());  // "Ед. изм."
    _unitName->setFont(theme::font(17));
    _unitName->setStyleSheet(QStringLiteral("color: %1;").arg(theme::grey.name()));
  }
  // The window mode is read on each rebuild, so the button's text size follows a changed layout at
  // the next call.
  const int size =
      windowDeviceMode(*this) == QLatin1String("phonePortrait") ? 15 : 17;
  _print->setFont(theme::font(size, QFont::DemiBold));
  _print->setState(t.terminalb59caedc9d(), _printing);  // "НАПЕЧАТАТЬ"
  _print->setEnabled(!_printing);
  // Only print() changes this flag, so after a successful run the note stays up through later
  // choices until the next run starts.
  _note->setVisible(_printed);
}

// Runs one print from the form's present values. The busy flag is set before the first co_await,
// so a second call during the run returns at once. Printing and lookup errors end up in `message`,
// which decides between the note and the error dialog.
QCoro::Task<void> StickersIngredientsPrintingPage::print() {
  if (_printing) co_return;
  QPointer<StickersIngredientsPrintingPage> self(this);
  _printing = true;
  // Takes down the note of the previous run, so it can't be mistaken for the outcome of this one.
  _printed = false;
  rebuild();

  // The choices and typed numbers are read before the coroutine suspends; editing the form during
  // the run doesn't affect the stickers being printed.
  Json item = Json::object();
  item["itemName"] = textOrNull(_itemName);
  item["itemId"] = textOrNull(_itemId);
  item["measurementItemId"] = textOrNull(_measurementItemId);
  const Json quantity = labels::readStickerNumber(_packing->text());
  item["quantity"] = quantity;
  const qint64 count = labels::stickerPrintCount(labels::readStickerNumber(_count->text()));
  auto printers = labels::organizationStickerPrinters(_model.devices(), _organizationId);

  std::optional<QString> message;
  // The try block spans rendering as well as the awaited run, so a standard exception from either
  // still reaches the code below that unlocks the form.
  try {
    const StateStickerCatalog catalog(_model);
    const auto texts = labels::rawMaterialStickerTexts(item, quantity, appClock().now(), catalog);
    // The sticker is rendered and converted once, and the number of copies travels with the
    // bitmap: a count of 50 still makes a single job.
    std::vector<labels::StickerJob> jobs{{labels::_rgbaToTspl1bpp(labels::renderStickerRgba(texts)), count}};
    auto running = labels::runStickers(_connection, printers, std::move(jobs));
    const labels::StickerRunResult result = co_await std::move(running);
    message = result.message();
  } catch (const std::exception& e) {
    message = QString::fromUtf8(e.what());
  }
  // If the page was destroyed during the run, its members are gone, so the coroutine ends here and
  // shows no error dialog.
  if (!self) co_return;
  _printing = false;
  // No message means success, so the note and the error dialog exclude each other.
  _printed = !message;
  rebuild();
  // The dialog isn't awaited: print() completes while it may still be open, with the form already
  // unlocked by the rebuild above.
  if (message) QCoro::Task<void> shown = DialogManager::showErrorDialog(*message);
}

}  // namespace zelmora::ui
