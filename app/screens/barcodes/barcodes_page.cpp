/*
 * Lets the user edit the barcodes of one organization's products and send the whole set to the
 * cloud. The page holds the rows as JSON and one view per row, matched by index; a view keeps its
 * own copy of the fields and reports an edit as a complete new row, which the page stores before
 * rebuild() refreshes the widgets from the state. A scan waits in _lastScan until a visible row
 * with a focused barcode field takes it. Loading, choosing an organization and saving are
 * coroutines that check after each wait that the page still exists.
 */
#include "screens/barcodes/barcodes_page.h"

#include "screens/common/centred_scroll_column.h"
#include "utils/json.h"
#include "screens/common/organization_sheet.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/bottom_sheet.h"
#include "components/list_bar_icons.h"
#include "components/loading_button.h"
#include "components/long_list_selector.h"
#include "components/settings_icons.h"
#include "components/sound_player.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/cloud_information.h"
#include "records/organization.h"
#include "screens/scanning/scan_beep.h"
#include "services/catalog/products_repository.h"
#include "services/scanning/scanner_channel.h"
#include "state/app_state_model.h"
#include "utils/clock.h"
#include "utils/technical_name.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

// The organization field's pin.
class BarcodesLocationPin final : public QWidget {
 public:
  explicit BarcodesLocationPin(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(24, 24); }
  void setColor(const QColor& color) {
    _color = color;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath pin;
    pin.moveTo(12, 22);
    pin.cubicTo(6, 15, 5, 12, 5, 9);
    // The left curve ends at (5, 9), where this half circle starts; the sweep of -180 runs
    // clockwise over the top to (19, 9), where the right curve goes on.
    pin.arcTo(QRectF(5, 2, 14, 14), 180, -180);
    pin.cubicTo(19, 12, 18, 15, 12, 22);
    pin.addEllipse(QPointF(12, 9), 2.6, 2.6);
    // With the odd-even rule the small circle inside the outline becomes a hole instead of being
    // filled over.
    pin.setFillRule(Qt::OddEvenFill);
    p.fillPath(pin, _color);
  }

 private:
  QColor _color = theme::grey;
};

QLabel* barcodesLabel(const QString& text, int size, QFont::Weight weight = QFont::Normal) {
  auto* label = new QLabel(text);
  label->setFont(theme::font(size, weight));
  label->setWordWrap(true);
  return label;
}

QLabel* barcodesMessageBox(const char* name, const QColor& color) {
  auto* box = new QLabel;
  box->setObjectName(QString::fromLatin1(name));
  box->setWordWrap(true);
  box->setFont(theme::font(15));
  box->setContentsMargins(12, 10, 12, 10);
  box->setStyleSheet(QStringLiteral("QLabel { color: %2; background: %1; border-radius: 8px; }")
      .arg(color.name(), theme::white.name()));
  return box;
}

QCheckBox* barcodesModeSwitch(const char* name, const QString& text) {
  auto* box = new QCheckBox(text);
  box->setObjectName(QString::fromLatin1(name));
  box->setFont(theme::font(15));
  box->setCursor(Qt::PointingHandCursor);
  box->setStyleSheet(QStringLiteral("QCheckBox { spacing: 10px; }"
                                    "QCheckBox::indicator { width: 24px; height: 24px; }"
                                    "QCheckBox::indicator:checked { background: %1; border: 2px solid %1; border-radius: 12px; }"
                                    "QCheckBox::indicator:unchecked { border: 2px solid %2; border-radius: 12px; }")
                         .arg(theme::green.name(), theme::lightGrey.name()));
  return box;
}

// Digits must come first, then at most one separator: "12", "12," and "12.50" match, ",5" and
// "1.2.3" do not. A trailing separator has to match, or a decimal price could not be typed one
// character at a time.
const QString barcodesPriceRule = QStringLiteral("^[0-9]+([.,]?[0-9]*)?$");

}  // namespace

// ---- BarcodeListItemWidget ----

BarcodeListItemWidget::BarcodeListItemWidget(AppStateModel& model, const Json& row, std::function<void()> onDelete,
                                             ChangeCallback onChange, QWidget* parent)
    : QWidget(parent), _model(model), _onDelete(std::move(onDelete)), _onChange(std::move(onChange)) {
  setObjectName(QStringLiteral("barcodeRow"));
  // The view works on its own copies from here on and does not keep the row. A field the row lacks
  // stays unset, which is different from an empty text: updateParent() stays silent while the
  // barcode is unset.
  _barcode = json::lenientText(row, "barcode");
  _productName = json::lenientText(row, "productName");
  _productId = json::lenientText(row, "productId");
  if (const auto price = row.find("productPrice"); price != row.end() && price->is_number())
    _productPrice = price->get<double>();
  const auto& t = l10n::l10n(this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(6);
  _title = barcodesLabel(_productName.value_or(QString()), 16, QFont::Bold);
  _title->setObjectName(QStringLiteral("barcodeRowProductName"));
  column->addWidget(_title);
  column->addWidget(barcodesLabel(t.terminal5d3bfe16cb(), 14));  // "Штрихкод"

  auto* barcodeLine = new QWidget;
  auto* barcodeRow = new QHBoxLayout(barcodeLine);
  barcodeRow->setContentsMargins(0, 0, 0, 0);
  barcodeRow->setSpacing(8);
  _barcodeText = new keyboard::KeyboardTextController(_barcode.value_or(QString()), this);
  keyboard::VirtualKeyboardTextFieldOptions b;
  b.controller = _barcodeText;
  b.placeholder = t.terminal5d3bfe16cb();  // "Штрихкод"
  b.onChanged = [this](const QString& text, const keyboard::TextValue&) { barcodeChanged(text); };
  // Clearing stores an empty text, not an unset value, so the reported row carries "" as its
  // barcode and the form check refuses it by its isEmpty() test.
  b.onClear = [this] {
    _barcodeText->clear();
    barcodeChanged(QString());
  };
  // A scan that waited for a barcode field is handed over as soon as one has the focus.
  b.onKeyboardShown = [this] { Q_EMIT barcodeFocused(); };
  _barcodeField = new keyboard::VirtualKeyboardTextField(std::move(b));
  _barcodeField->setObjectName(QStringLiteral("barcodeField"));
  barcodeRow->addWidget(_barcodeField, 1);
  _delete = new QPushButton;
  _delete->setObjectName(QStringLiteral("barcodeRowDelete"));
  _delete->setFixedSize(44, 44);
  _delete->setCursor(Qt::PointingHandCursor);
  _delete->setFlat(true);
  _delete->setIcon(QIcon(QPixmap::fromImage([] {
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(theme::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paintBarIcon(p, BarIcon::Trash, QRectF(4, 4, 40, 40), theme::red);
    return image;
  }())));
  _delete->setIconSize(QSize(26, 26));
  _delete->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
  // The view does not remove itself: the page marks the row hidden and then hides this view in its
  // rebuild().
  connect(_delete, &QPushButton::clicked, this, [this] {
    if (_onDelete) _onDelete();
  });
  barcodeRow->addWidget(_delete);
  column->addWidget(barcodeLine);

  _modes = new QWidget;
  auto* modes = new QHBoxLayout(_modes);
  modes->setContentsMargins(0, 4, 0, 4);
  modes->setSpacing(16);
  _createSwitch = barcodesModeSwitch("barcodeCreateSwitch", t.terminalcd20edd612());  // "Создать новый товар"
  _linkSwitch = barcodesModeSwitch("barcodeLinkSwitch", t.terminala3382adbb6());      // "Привязать к существующему"
  modes->addWidget(_createSwitch);
  modes->addWidget(_linkSwitch);
  modes->addStretch(1);
  // Each switch only turns its mode on; the other one turns it off.
  connect(_createSwitch, &QCheckBox::clicked, this, [this] { setLinkMode(false); });
  connect(_linkSwitch, &QCheckBox::clicked, this, [this] { setLinkMode(true); });
  column->addWidget(_modes);

  _createFields = new QWidget;
  auto* fields = new QHBoxLayout(_createFields);
  // Kept clear of the bin's column, under the barcode field.
  fields->setContentsMargins(0, 0, 52, 0);
  fields->setSpacing(8);
  _nameText = new keyboard::KeyboardTextController(_productName.value_or(QString()), this);
  keyboard::VirtualKeyboardTextFieldOptions n;
  n.controller = _nameText;
  n.placeholder = t.terminalc4e414fb0b();  // "Название товара"
  n.onChanged = [this](const QString& text, const keyboard::TextValue&) { productNameChanged(text); };
  n.onClear = [this] {
    _nameText->clear();
    productNameChanged(QString());
  };
  _nameField = new keyboard::VirtualKeyboardTextField(std::move(n));
  _nameField->setObjectName(QStringLiteral("barcodeProductNameField"));
  fields->addWidget(_nameField, 2);
  // Up to 15 significant digits are shown: 1234567.5 stays as it is, while the default of 6 would
  // turn it into 1.23457e+06, a text the price rule does not match.
  _priceText = new keyboard::KeyboardTextController(
      _productPrice ? QString::number(*_productPrice, 'g', 15) : QString(), this);
  keyboard::VirtualKeyboardTextFieldOptions pr;
  pr.controller = _priceText;
  pr.placeholder = t.terminal367e2792c1();  // "Цена"
  pr.numberInputRegex = barcodesPriceRule;
  pr.onChanged = [this](const QString& text, const keyboard::TextValue&) { productPriceChanged(text); };
  pr.onClear = [this] {
    _priceText->clear();
    productPriceChanged(QString());
  };
  _priceField = new keyboard::VirtualKeyboardTextField(std::move(pr));
  _priceField->setObjectName(QStringLiteral("barcodeProductPriceField"));
  fields->addWidget(_priceField, 1);
  column->addWidget(_createFields);

  _pickerBox = new QWidget;
  auto* pickerColumn = new QVBoxLayout(_pickerBox);
  // 52 is the delete button's width of 44 plus the spacing of 8 in the barcode line, so the picker
  // ends level with the barcode field.
  pickerColumn->setContentsMargins(0, 0, 52, 0);
  auto items = std::make_shared<Json>(Json::array());
  for (const auto& product : _model.getProducts(true)) {
    // A product without a realId is left out, because that id becomes the row's productId when the
    // item is chosen.
    if (!product || !product->realId) continue;
    items->push_back({{"itemId", product->realId->toStdString()},
                      {"itemName", product->name.toStdString()},
                      {"type", "product"}});
  }
  LongListSelectorOptions o;
  o.items = items;
  o.title = t.terminal066033ce94();        // "Выбор позиции"
  o.placeholder = t.terminalc139a7f870();  // "Позиция"
  o.icon = BarIcon::BulletList;
  o.onItemSelected = [this](const Json& item) { chooseProduct(item); };
  _picker = new LongListSelectorWidget(std::move(o));
  _picker->setObjectName(QStringLiteral("barcodeProductPicker"));
  pickerColumn->addWidget(_picker);
  column->addWidget(_pickerBox);

  // Comes last because it touches the title, the switches and both input boxes, which must all
  // exist by now.
  layOut();
}

BarcodeListItemWidget::~BarcodeListItemWidget() = default;

// Derives what is shown from the product id and the two mode flags. A row with an id is bound: the
// switches and both input boxes disappear, and only the barcode and the delete button can still be
// used. The title also needs a name. Must run after a change to the id or the mode, since nothing
// else updates these widgets.
void BarcodeListItemWidget::layOut() {
  const bool bound = _productId && _productName;
  _title->setVisible(bound);
  if (bound) _title->setText(*_productName);
  const bool free = !_productId;
  _modes->setVisible(free);
  _createSwitch->setChecked(_createMode);
  _linkSwitch->setChecked(_linkMode);
  _createFields->setVisible(free && _createMode);
  _pickerBox->setVisible(free && _linkMode);
}

// Takes the scan only if this row's barcode field has the focus; otherwise nothing changes and the
// page offers the scan to the next row. Taking it replaces the whole text of the field. The report
// that follows makes the page clear its waiting scan, which is how the page learns that the scan
// was used.
void BarcodeListItemWidget::receiveLastScan(const std::optional<QString>& scan) {
  if (!scan || !_barcodeField->hasKeyboardFocus()) return;
  const QString code = *scan;
  _barcodeText->setText(code);
  barcodeChanged(code, true);
}

// The flag travels through report() to the page's rowChanged(), which refreshes the page at once
// for typed text but later for a scan.
void BarcodeListItemWidget::barcodeChanged(const QString& text, bool fromScanner) {
  _barcode = text;
  report(fromScanner);
}

void BarcodeListItemWidget::productNameChanged(const QString& text) {
  _productName = text;
  report(false);
}

void BarcodeListItemWidget::productPriceChanged(const QString& text) {
  _productPrice = barcodePriceFromText(text);
  report(false);
}

// While the barcode is still unset, a mode change or a chosen product is kept in the view only.
// Nothing is lost by that: the first barcode edit reports all four fields together.
void BarcodeListItemWidget::updateParent() {
  if (_barcode) report(false);
}

// A real change of mode drops the name, id and price, so that a typed name or price is not sent
// along with a product picked later; the barcode stays. Clicking the switch that is already on
// unticks it in Qt, but changed is then false, so the fields are kept and layOut() ticks it again.
void BarcodeListItemWidget::setLinkMode(bool link) {
  const bool changed = link != _linkMode;
  _linkMode = link;
  _createMode = !link;
  if (changed) {
    _productName.reset();
    _productId.reset();
    _productPrice.reset();
    _nameText->clear();
    _priceText->clear();
  }
  layOut();
  updateParent();
}

// Setting the id makes the row bound, so layOut() replaces the picker with the product's name as
// title. The page is told only when the model knows the id.
void BarcodeListItemWidget::chooseProduct(const Json& item) {
  const auto id = json::lenientText(item, "itemId");
  _productName = json::lenientText(item, "itemName");
  _productId = id;
  layOut();
  if (id && _model.getProductByRealId(*id)) updateParent();
}

// Sends the complete state of the view, not just the field that changed, since the page replaces
// its stored row with this one.
void BarcodeListItemWidget::report(bool fromScanner) {
  if (_onChange) _onChange(editedBarcodeRow(_barcode, _productName, _productPrice, _productId), fromScanner);
}

// ---- BarcodesPage ----

BarcodesPage::BarcodesPage(AppStateModel& model, QWidget* parent)
    : PageScreen(parent),
      _model(model),
      _products(std::make_unique<catalog::ProductsRepository>()),
      _player(new SoundPlayer(this)) {
  setObjectName(QStringLiteral("barcodesPage"));
  const auto& t = l10n::l10n(this);
  appBar()->setLeading(appBarBackButton(this));
  appBar()->setTitle(t.terminal487400958c());  // "Штрихкоды товаров"
  const auto token = _model.getTerminalToken();
  // With a terminal token the organization is fixed to the terminal's own, and eventFilter()
  // ignores taps on the field. Without a token it stays unset until the user picks one.
  if (token && !token->isEmpty()) _organizationId = _model.getTerminalOrganization();

  const CentredScrollColumn form = makeCentredScrollColumn(QMargins(16, 16, 16, 24), 10);
  QVBoxLayout* column = form.column;
  setBody(form.scroll);

  column->addWidget(barcodesLabel(t.terminal878a1b0071(), 14));  // "Заведение"
  _organizationField = new QWidget;
  _organizationField->setObjectName(QStringLiteral("barcodesOrganizationField"));
  _organizationField->setMinimumHeight(48);
  // Makes the plain widget draw the background and border given in its style sheet.
  _organizationField->setAttribute(Qt::WA_StyledBackground);
  _organizationField->setStyleSheet(
      QStringLiteral("#barcodesOrganizationField { background: %2; border: 1px solid %1; border-radius: 10px; }")
          .arg(theme::lightGrey.name(), theme::white.name()));
  // A plain QWidget has no click signal, so taps on the field are caught in eventFilter().
  _organizationField->installEventFilter(this);
  auto* orgRow = new QHBoxLayout(_organizationField);
  orgRow->setContentsMargins(12, 8, 12, 8);
  orgRow->setSpacing(8);
  orgRow->addWidget(new BarcodesLocationPin);
  _organizationName = barcodesLabel(QString(), 16);
  _organizationName->setObjectName(QStringLiteral("barcodesOrganizationName"));
  orgRow->addWidget(_organizationName, 1);
  _chevron = new BarIconView(BarIcon::ChevronDown, 22, theme::grey);
  orgRow->addWidget(_chevron);
  column->addWidget(_organizationField);

  column->addSpacing(8);
  column->addWidget(barcodesLabel(t.terminal487400958c(), 20, QFont::Bold));  // "Штрихкоды товаров"
  _rowsBox = new QWidget;
  _rowsLayout = new QVBoxLayout(_rowsBox);
  _rowsLayout->setContentsMargins(0, 0, 0, 0);
  _rowsLayout->setSpacing(0);
  column->addWidget(_rowsBox);

  _add = new QPushButton(t.terminal954a53e8fb());  // "Добавить штрихкод"
  _add->setObjectName(QStringLiteral("barcodesAddButton"));
  _add->setMinimumHeight(44);
  _add->setFont(theme::font(16, QFont::DemiBold));
  _add->setCursor(Qt::PointingHandCursor);
  _add->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 2px solid %1;"
                                     " border-radius: 10px; } QPushButton:disabled { color: %2; border-color: %2; }")
                          .arg(theme::green.name(), theme::lightGrey.name()));
  connect(_add, &QPushButton::clicked, this, [this] { addBarcodeItemStub(); });
  column->addWidget(_add);

  _errorBox = barcodesMessageBox("barcodesErrorBox", theme::red);
  column->addWidget(_errorBox);
  _successBox = barcodesMessageBox("barcodesSuccessBox", theme::green);
  _successBox->setText(t.terminal7533cf564b());  // "Штрихкоды обновлены!"
  column->addWidget(_successBox);

  _save = new LoadingButton("barcodesSaveButton");
  _save->setIcon(QIcon(settingsGlyphPixmap(SettingsGlyph::Barcode, 24, theme::white, devicePixelRatioF())));
  _save->setIconSize(QSize(24, 24));
  connect(_save, &QPushButton::clicked, this, [this] {
    // The same two conditions by which rebuild() enables the button, tested again at the moment of
    // the click.
    if (!_loading && isBarcodeFormValid()) saveBarcodes();
  });
  column->addWidget(_save);
  column->addStretch(1);

  QPointer<BarcodesPage> self(this);
  // The handler holds the page through a QPointer, so a scan that arrives after the page was
  // deleted or disposed does nothing.
  scanning::ScannerChannel::install(this, [self](const QString& code) {
    if (self && !self->isDisposed()) self->onBarcodeScanned(code);
  });
  // The organizations' names may arrive with a sync pass after the page opened.
  listenTo(model, area::session | area::references);
  // Needs all widgets above to exist, since it sets their texts and visibility. Loading starts
  // from the event loop, after the constructor has returned.
  rebuild();
  QTimer::singleShot(0, this, [this] { loadProducts(); });
}

BarcodesPage::~BarcodesPage() = default;

// Reloads the products and builds the rows from them. _loading keeps the add and save buttons
// disabled meanwhile. The page may be closed during any wait, so self is tested after each one,
// and before isDisposed(), which needs a living object.
QCoro::Task<void> BarcodesPage::loadProducts() {
  QPointer<BarcodesPage> self(this);
  CloudInformation info;
  info.cloudPrefix = _model.getCloudPrefix().value_or(QString());
  // A fresh UUID on each load, so this hash does not match one from an earlier load.
  info.latestProductsHash = uuidV4();
  _loading = true;
  rebuild();
  // A products run of the sync pass already under way would turn this one away: it goes first.
  for (int waited = 0; _model.jobStartTimes().count(QStringLiteral("products job")) && waited < 600; ++waited) {
    auto pause = delay(100);
    co_await std::move(pause);
    if (!self || isDisposed()) co_return;
  }
  auto loading = _model.loadProducts(info);
  co_await std::move(loading);
  if (!self || isDisposed()) co_return;
  // Without an organization the rows stay as they are; setOrganization() builds them later from
  // the products loaded here.
  if (_organizationId) _rows = barcodeItemsFromProducts(_model.products(), *_organizationId);
  _loading = false;
  // The views must exist before rebuild(), which shows or hides them by their rows' hidden flag.
  syncRowViews();
  rebuild();
}

// Stores the trimmed code and offers it to the rows. If no barcode field has the focus, the code
// stays in _lastScan until one gets it, a newer scan replaces it, or a row is edited or deleted.
void BarcodesPage::onBarcodeScanned(const QString& text) {
  if (isDisposed()) return;
  playScanBeep(_model, *_player);
  _model.setLastUpdateTime(appClock().now());
  _lastScan = text.trimmed();
  rebuild();
  handOverLastScan();
}

bool BarcodesPage::isBarcodeFormValid() const { return ui::isBarcodeFormValid(_organizationId.has_value(), _rows); }

// Refuses repeated barcodes before anything is sent, then sends the set and waits. There are three
// outcomes: no value means failure and keeps the rows for another try, an empty answer keeps the
// rows and reports success, and a filled answer replaces them. Each path resets _loading before
// its refresh; otherwise the save button would stay disabled.
QCoro::Task<void> BarcodesPage::saveBarcodes() {
  QPointer<BarcodesPage> self(this);
  _loading = true;
  _error = false;
  _errorText.clear();
  // Hidden rows are not compared, so deleting one of two equal rows is enough to clear this error.
  if (const auto duplicate = duplicateBarcodeMessage(_rows)) {
    _errorText = *duplicate;
    _error = true;
    _loading = false;
    rebuild();
    co_return;
  }
  rebuild();
  Json barcodes = Json::array();
  // Deleted rows are included, with their hidden flag set to true.
  for (const Json& row : _rows) barcodes.push_back(row);
  auto sending = _products->updateBarcodes(_model.getCloudApiUrl(), std::move(barcodes), _organizationId.value_or(QString()));
  const std::optional<BarcodeRows> saved = co_await std::move(sending);
  if (!self || isDisposed()) co_return;
  _loading = false;
  if (!saved) {
    // The cloud did not take the set: the rows stay as they are for another try.
    _errorText = QStringLiteral("Не удалось сохранить штрихкоды. Проверьте интернет-соединение и попробуйте снова.");
    _error = true;
    rebuild();
    co_return;
  }
  _success = true;
  // The cloud's rows (products it created now bound) take the place of the sent ones.
  if (!saved->empty()) {
    // replaceRows() ends in rebuild(), which also shows the success box, so no further refresh is
    // needed on this path.
    replaceRows(*saved);
    co_return;
  }
  rebuild();
}

// Adds an unfinished row whose barcode is null. The form is invalid from then on, so saving stays
// disabled until the row is completed or deleted. A success message from an earlier save is taken
// down because the set has changed again.
void BarcodesPage::addBarcodeItemStub() {
  if (_loading || !_organizationId) return;
  _rows.push_back(Json{{"barcode", nullptr}});
  _success = false;
  syncRowViews();
  rebuild();
}

// Falls back to a general label when no organization is chosen or its id is not among the loaded
// ones; a later rebuild() shows the name once it is there.
QString BarcodesPage::getOrganizationNameFromId(const std::optional<QString>& organizationId) const {
  if (organizationId)
    for (const auto& organization : _model.organizations())
      if (organization && organization->id == *organizationId) return organization->spotName;
  return QStringLiteral("Заведение");
}

QCoro::Task<void> BarcodesPage::chooseOrganization() {
  QPointer<BarcodesPage> self(this);
  auto asking = askOrganizationId(this, _model);
  const std::optional<QString> chosen = co_await std::move(asking);
  // No value means that nothing was chosen, and the current organization and its edited rows stay
  // untouched.
  if (!self || isDisposed() || !chosen) co_return;
  setOrganization(*chosen);
}

void BarcodesPage::setOrganization(const QString& organizationId) {
  _organizationId = organizationId;
  // From the products already loaded; what was edited for the last one is dropped.
  replaceRows(barcodeItemsFromProducts(_model.products(), organizationId));
}

// Swaps in a whole new set. The old views go too, even if the number of rows is the same, because
// a view reads its row only when it is created and syncRowViews() would keep the ones that exist.
// deleteLater() leaves them alive until control is back in the event loop.
void BarcodesPage::replaceRows(BarcodeRows rows) {
  _rows = std::move(rows);
  for (auto& view : _views)
    if (view) view->deleteLater();
  _views.clear();
  syncRowViews();
  rebuild();
}

// Stores a row reported by its view. Any edit, typed or scanned, also drops the waiting scan; for
// a scanned one this ends the loop in handOverLastScan(), so that one scan fills one row.
void BarcodesPage::rowChanged(int index, const Json& row, bool fromScanner) {
  if (index < 0 || index >= int(_rows.size())) return;
  _lastScan.reset();
  _rows[std::size_t(index)] = row;
  if (fromScanner) {
    // A scanned change arrives from inside handOverLastScan(), which rebuild() itself may have
    // called, so the refresh is put off to the event loop instead of nesting. The timer is tied to
    // the page and does not fire once the page is gone.
    QTimer::singleShot(0, this, [this] { rebuild(); });
  } else {
    rebuild();
  }
}

// Only marks the row. Erasing it would shift the later rows away from the indexes their views
// captured: after row 1 of rows 0 to 2 is deleted, the last view still reports to index 2. The
// mark is also what tells the cloud of the deletion. The waiting scan is dropped first because
// rebuild() would hand it over.
void BarcodesPage::deleteRow(int index) {
  if (index < 0 || index >= int(_rows.size())) return;
  _lastScan.reset();
  _rows[std::size_t(index)]["hidden"] = true;
  rebuild();
}

// Brings the views up to the number of rows: with 3 rows and 2 views, one view is added for index
// 2. Existing views are not refreshed, so this suits rows added at the end, while replaced rows
// need replaceRows(). If there are more views than rows, or one has been destroyed, all are made
// anew to keep view i on row i.
void BarcodesPage::syncRowViews() {
  // Answered rows replace the sent ones in place: the views are made anew from them.
  if (_views.size() > qsizetype(_rows.size()) ||
      std::any_of(_views.begin(), _views.end(), [](const auto& v) { return !v; })) {
    for (auto& view : _views)
      if (view) view->deleteLater();
    _views.clear();
  }
  while (_views.size() < qsizetype(_rows.size())) {
    const int index = int(_views.size());
    auto* view = new BarcodeListItemWidget(
        _model, _rows[std::size_t(index)], [this, index] { deleteRow(index); },
        [this, index](const Json& row, bool fromScanner) { rowChanged(index, row, fromScanner); }, _rowsBox);
    connect(view, &BarcodeListItemWidget::barcodeFocused, this, [this] { handOverLastScan(); });
    _rowsLayout->addWidget(view);
    _views.push_back(view);
  }
}

void BarcodesPage::handOverLastScan() {
  if (!_lastScan) return;
  // A copy, because the row that takes the scan makes rowChanged() reset _lastScan while
  // receiveLastScan() is still running on its argument.
  const auto scan = _lastScan;
  for (const auto& view : _views) {
    if (!view || !view->isVisible()) continue;
    view->receiveLastScan(scan);
    // Empty now means that a row has taken the scan, so the remaining rows are not asked.
    if (!_lastScan) return;
  }
}

// Sets the widgets from the page's state and can be called at any time after construction. It
// creates no views, so code that adds rows calls syncRowViews() first. It ends by offering a
// waiting scan to the rows.
void BarcodesPage::rebuild() {
  if (isDisposed()) return;
  const auto& t = l10n::l10n(this);
  const bool terminal = [&] {
    const auto token = _model.getTerminalToken();
    return token && !token->isEmpty();
  }();
  _organizationName->setText(getOrganizationNameFromId(_organizationId));
  _organizationName->setStyleSheet(
      QStringLiteral("color: %1;").arg((_organizationId ? (theme::isDarkMode() ? theme::white : theme::black) : theme::grey).name()));
  _chevron->setVisible(!terminal);
  _organizationField->setCursor(terminal ? Qt::ArrowCursor : Qt::PointingHandCursor);
  // Bounded by both sizes, so a difference between views and rows cannot lead to an index past the
  // end of either.
  for (int i = 0; i < int(_views.size()) && i < int(_rows.size()); ++i)
    if (_views[i]) _views[i]->setVisible(!barcodeRowHidden(_rows[std::size_t(i)]));
  _add->setEnabled(!_loading && _organizationId.has_value());
  _errorBox->setVisible(_error);
  if (_error) _errorBox->setText(l10n::localizeTerminalMessage(this, _errorText));
  _successBox->setVisible(_success);
  _save->setState(u"  " + t.terminalcf29c9229a(), _loading);  // "Сохранить штрихкоды", clear of the icon
  _save->setEnabled(!_loading && isBarcodeFormValid());
  handOverLastScan();
}

// Opens the organization choice when the field is released without a terminal token. The release
// is consumed in both cases, so on a terminal a tap has no effect.
bool BarcodesPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _organizationField && event->type() == QEvent::MouseButtonRelease) {
    const auto token = _model.getTerminalToken();
    if (!token || token->isEmpty()) chooseOrganization();
    return true;
  }
  return PageScreen::eventFilter(watched, event);
}

}  // namespace zelmora::ui
