/*
 * Runs the write-off form: it collects an organization, warehouse, reason, date, comment and rows
 * with optional photos, then sends one document per row. Handlers change the page's own fields and
 * call refreshForm, which repaints the widgets from those fields. Two flags steer the page: _busy
 * blocks input while a coroutine works, and _sendingStarted locks the content from the first send
 * on. loadReport fetches the stock report behind the amounts on the rows, and startPhoto and
 * makePhoto borrow the second page of the stack for the camera. sendWriteoffs stores a copy of the
 * form before and after each recorded row, so fill can restore a form whose sending was cut short.
 * Coroutines hold the page through a QPointer and check it after a suspension before touching
 * members.
 */
#include "screens/writeoffs/writeoff_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/bottom_sheet.h"
#include "components/camera_frame_source.h"
#include "components/camera_capture_view.h"
#include "components/dialog_manager.h"
#include "components/loading_button.h"
#include "components/loading_widget.h"
#include "components/long_list_selector.h"
#include "components/navigator.h"
#include "components/stock/stock_form_controls.h"
#include "components/stock/stock_form_parts.h"
#include "components/stock/stock_theme.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/default_names.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/ingredient.h"
#include "records/measurement_item.h"
#include "records/organization.h"
#include "records/preparation.h"
#include "records/product.h"
#include "records/staff_member.h"
#include "records/warehouse.h"
#include "records/writeoff_category.h"
#include "screens/writeoffs/writeoff_item_widget.h"
#include "services/cloud/interceptor_http_client.h"
#include "services/stock/stock_document_submission.h"
#include "services/stock/stock_lists_repositories.h"
#include "services/stock/writeoffs_repository.h"
#include "services/store/storage_cleanup.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"

#include <QCoreApplication>

#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <tuple>

namespace zelmora::ui {

namespace {

// These texts double as the input of localizeTerminalMessage: refreshBottom passes _errorText
// through it at each repaint, so the Russian original is what gets stored in the field.
constexpr const char* kCameraError =
    "Не удалось открыть камеру. Проверьте разрешение на использование камеры и попробуйте снова.";
constexpr const char* kPhotoError = "Не удалось сделать фото. Попробуйте снова.";
constexpr const char* kLeaveQuestion = "Не все списания отправлены. Выйти?";

QLabel* requiredLabel(QWidget* context, const char* russian, bool required) {
  return stockRequiredLabel(l10n::localizeTerminalMessage(context, QString::fromUtf8(russian)), required);
}


// A token that is present but empty counts as not signed in, the same as a missing one.
bool hasToken(const std::optional<QString>& token) { return token && !token->isEmpty(); }

}  // namespace

// The order of the body matters: the organization defaults come first, then the picker lists and
// the kept form, and the widgets last, because they are built from those values. A reopened form
// goes on under the key it was kept by, while a new form gets a fresh key.
WriteoffPage::WriteoffPage(AppStateModel& model, std::function<void()> callback,
                           std::optional<stock::KeptDocument> kept, QWidget* parent)
    : PageScreen(parent),
      _model(model),
      _callback(std::move(callback)),
      _date(appClock().now()),
      _warehouses(std::make_unique<stock::WarehousesRepository>()),
      _kept(std::make_unique<const stock::KeptKeyHold>(
          kept ? kept->key : stock::StockDocumentSubmission::newKeptKey(QString::fromLatin1(keptKind)))) {
  setObjectName(QStringLiteral("WriteoffPage"));
  const bool terminal = hasToken(_model.getTerminalToken());
  // The organization is settled in steps, later ones winning: the first of the staff member's
  // organizations, then the terminal's own when a terminal token is present, then the one in the
  // kept form if it names one.
  if (hasToken(_model.getStaffToken()) && !_model.organizations().empty())
    _organizationId = _model.organizations().front()->id;
  if (terminal) _organizationId = _model.getTerminalOrganization();
  _allowWithoutPhoto = terminal && _model.terminalAllowWriteoffsWithoutPhoto();
  // Must come before buildForm, because makeRowWidget hands both lists to the row widgets it
  // creates.
  buildPickerLists();
  if (kept) fill(kept->document);
  // A new form starts with one blank row. A restored form keeps exactly its own rows, even if
  // there are none.
  if (_rows.empty() && !_restored) _rows.push_back(std::make_shared<stock::WriteoffDraftItem>());

  QPointer<WriteoffPage> self(this);
  auto* back = appBarButton("backButton");
  back->setText(QStringLiteral("←"));
  back->setFont(theme::font(24));
  connect(back, &QPushButton::clicked, this, [self] {
    if (self) self->requestBack();
  });
  appBar()->setLeading(back);
  _cameraAction = appBarButton("writeoffCameraAction");
  _cameraAction->setIcon(QIcon(QStringLiteral(":/assets/images/camera-plus.svg")));
  _cameraAction->setIconSize(QSize(28, 28));
  connect(_cameraAction, &QPushButton::clicked, this, [self] {
    if (!self) return;
    // A QCoro coroutine starts running at the call and goes on after its Task object is dropped,
    // so a click handler can start it and return. The page's other handlers use the same pattern.
    QCoro::Task<void> taking = self->makePhoto();
    Q_UNUSED(taking);
  });
  appBar()->setActions(appBarActionRow(_cameraAction));

  // Both builders add their page to this stack, so it has to exist before they run.
  _stack = new QStackedWidget;
  buildForm();
  buildCameraView();
  setBody(_stack);
  // The photo rule rebuilds the page, and so do the warehouse and the reason coming once loaded (a kept
  // form opened at start-up comes before the lists); other notices of the state do not.
  select<std::tuple<bool, bool, bool>>(_model, [self]() {
    if (!self) return std::tuple<bool, bool, bool>{};
    const AppStateModel& m = self->_model;
    // The flags say whether something is known, not which one it is: a reason that turns from
    // missing to loaded flips the third flag, while a switch between two loaded reasons leaves the
    // tuple equal. The choose methods repaint for such switches themselves.
    return std::tuple<bool, bool, bool>{
        hasToken(m.getTerminalToken()) && m.terminalAllowWriteoffsWithoutPhoto(),
        self->_organizationId && m.getWarehouseByOrganizationId(self->_organizationId) != nullptr,
        m.getWriteoffCategoryById(self->_reasonId) != nullptr};
  });
  // The first paint waits until both builders are done, since refreshForm touches widgets of the
  // form and of the camera view alike.
  refreshForm();
}

WriteoffPage::~WriteoffPage() {
  // Zero means that no closing timer is pending.
  if (_closeTimer) appClock().cancel(_closeTimer);
  _warehouses->client().close();
  // The photos of recorded rows are done with; the others stay for the start-up cleanup.
  for (const auto& row : _rows) {
    // Unsent rows are skipped because their photos are still needed if the kept form is opened
    // again and sent.
    if (!row->sent || !row->photo) continue;
    QCoro::Task<void> deleting = store::StorageCleanup::deletePhoto(row->photo);
    Q_UNUSED(deleting);
  }
  if (_camera) _camera->stop();
}

// Searches under the same kind that the constructor uses for new keys, narrowed to one cloud
// prefix.
std::optional<Json> WriteoffPage::keptForm(const QString& cloudPrefix) {
  return stock::StockDocumentSubmission::keptDocument(QString::fromLatin1(keptKind), cloudPrefix);
}

// Builds the two choice lists once, for all row widgets to share. Ingredients and preparations go
// into one list in that order, and products into a separate one with an explicit type.
void WriteoffPage::buildPickerLists() {
  auto ingredients = std::make_shared<Json>(Json::array());
  for (const auto& ingredient : _model.getIngredients()) ingredients->push_back(ingredient->toItemMap());
  for (const auto& preparation : _model.preparations()) ingredients->push_back(preparation->toItemMap());
  _ingredientItems = std::move(ingredients);
  auto products = std::make_shared<Json>(Json::array());
  for (const auto& product : _model.getProducts(true)) {
    Json item = Json::object();
    // The id offered for a product is its realId, which is also how sendWriteoffs looks products
    // up for the losses. A product without one is listed with an empty id.
    item["itemId"] = u8(product->realId.value_or(QString()));
    item["itemName"] = u8(product->name);
    item["type"] = "product";
    products->push_back(std::move(item));
  }
  _productItems = std::move(products);
}

// ---- the kept form ----------------------------------------------------------------------

Json WriteoffPage::keptHeader() const {
  Json out = Json::object();
  out["organizationId"] = textOrNull(_organizationId);
  out["warehouseId"] = textOrNull(_warehouseId);
  out["reasonId"] = textOrNull(_reasonId);
  out["comment"] = textOrNull(_comment);
  // Written in UTC and turned back to local time by fill, so the moment survives a change of time
  // zone: 14:30 at UTC+3 is stored as 11:30 UTC and reads as 14:30 there again.
  out["documentDate"] = u8(_date.toUtc().toIso8601());
  return out;
}

// Works from its arguments alone and reads no page state, so sendWriteoffs can still call it with
// its own header and rows after the page is gone.
Json WriteoffPage::keptFormJson(const Json& header, const stock::WriteoffRows& rows) {
  Json out = header;
  Json kept = Json::array();
  for (const auto& row : rows) kept.push_back(row->toJson());
  out["rows"] = std::move(kept);
  return out;
}

// Turns the page into the form described by the kept JSON. It runs before any widget exists, so it
// sets fields and repaints nothing.
void WriteoffPage::fill(const Json& kept) {
  try {
    std::optional<QString> organization = json::lenientText(kept, "organizationId");
    // The rows are parsed into a local first. If the array is missing or a row cannot be read, the
    // exception comes before any field has changed, and the page opens as a new form.
    stock::WriteoffRows rows;
    for (const Json& row : json::reqArray(kept, "rows")) rows.push_back(std::make_shared<stock::WriteoffDraftItem>(
                                                                stock::WriteoffDraftItem::fromJson(row)));
    if (const std::optional<QString> date = json::lenientText(kept, "documentDate"))
      if (const std::optional<DateTime> at = DateTime::tryParse(*date)) _date = at->toLocal();
    // A kept form without an organization leaves the default from the constructor in place. The
    // warehouse, reason and comment below are taken over even when they are absent.
    if (organization) _organizationId = organization;
    _warehouseId = json::lenientText(kept, "warehouseId");
    _reasonId = json::lenientText(kept, "reasonId");
    _comment = json::lenientText(kept, "comment");
    _rows = std::move(rows);
    _restored = true;
    // A copy is stored by sendWriteoffs after sending has begun, so a restored form opens in the
    // same state: content locked, the button offering a retry, and leaving subject to the
    // question.
    _sendingStarted = true;
  } catch (...) {
    debugLog(QStringLiteral("Could not read the kept write-off form"));
  }
}

// Stores the current header and rows under this form's key and reports whether that worked. The
// JSON is built before the first suspension, and no member is read afterwards, so the page may go
// while the copy is being written.
QCoro::Task<bool> WriteoffPage::keepForm() {
  const QString prefix = _model.getCloudPrefix().value_or(QString());
  QCoro::Task<bool> keeping =
      stock::StockDocumentSubmission::keepCopy(_kept->key(), prefix, keptFormJson(keptHeader(), _rows));
  const bool kept = co_await std::move(keeping);
  co_return kept;
}

// ---- building --------------------------------------------------------------------------

void WriteoffPage::buildForm() {
  // Builds the form from top to bottom. Most widgets get their texts, visibility and enabled state
  // later from the refresh methods, so what is set here is mainly structure and callbacks.
  const auto& t = l10n::l10n(this);
  QPointer<WriteoffPage> self(this);
  const StockFormFrame frame =
      stockFormFrame(QStringLiteral("writeoffFormScroll"), QStringLiteral("writeoffFormColumn"), 16);
  _scroll = frame.scroll;
  QWidget* canvas = frame.canvas;
  QVBoxLayout* form = frame.form;

  _picker = new StockDocumentDateTimePicker({.initialDateTime = _date,
                                             .isDarkMode = theme::isDarkMode(),
                                             .isEditable = true,
                                             .isCompact = false,
                                             .onChanged = [self](std::optional<DateTime> at) {
                                               if (!self) return;
                                               // An unusable date marks the form invalid but leaves
                                               // the last good value in _date. The date affects
                                               // nothing else on screen, so repainting the bottom
                                               // part is enough.
                                               self->_dateValid = at.has_value();
                                               if (at) self->_date = *at;
                                               self->refreshBottom();
                                             }});
  form->addWidget(_picker);

  form->addWidget(requiredLabel(this, "Заведение", true));
  // Starts closed. refreshHeader opens it when the form is editable and no terminal is signed in.
  _organizationBox = new StockChoiceBox(
      {.icon = StockIcon::House,
       .sheetTitle = t.terminal8834ba9923(),  // "Выбор заведения для списания"
       .openable = false,
       .choices =
           [self] {
             // The list is read from the model when the box asks for it, so it holds what is
             // loaded at that moment and not what was loaded when the form was built.
             std::vector<StockChoice> out;
             if (self)
               for (const auto& o : self->_model.organizations())
                 out.push_back({o->id, self->_model.getOrganizationNameById(o->id)});
             return out;
           },
       .onChosen =
           [self](const StockChoice& c) {
             if (self) self->chooseOrganization(c.id);
           }});
  _organizationBox->setObjectName(QStringLiteral("writeoffOrganizationBox"));
  form->addWidget(_organizationBox);

  // An empty place in the form: the warehouse selector belongs to one organization, so
  // refreshHeader creates it here and replaces it when the organization changes.
  _warehouseSlot = new QVBoxLayout;
  _warehouseSlot->setContentsMargins(0, 0, 0, 0);
  form->addLayout(_warehouseSlot);

  form->addWidget(requiredLabel(this, "Причина списания", true));
  _reasonBox = new StockChoiceBox(
      {.icon = StockIcon::UpDown,
       .sheetTitle = t.terminalb4b67e43cf(),  // "Выбор причины"
       .openable = true,
       .choices =
           [self] {
             std::vector<StockChoice> out;
             if (self)
               for (const auto& c : self->_model.writeoffCategories())
                 out.push_back({c->id,
                                l10n::localizeDefaultName(self, c->name, u"writeoffCategory")});
             return out;
           },
       .onChosen =
           [self](const StockChoice& c) {
             if (self) self->chooseReason(c.id);
           }});
  _reasonBox->setObjectName(QStringLiteral("writeoffReasonBox"));
  form->addWidget(_reasonBox);

  form->addWidget(requiredLabel(this, "Комментарий", false));
  _commentController = new keyboard::KeyboardTextController(this);
  // Done before the field and its callbacks exist, so restoring the comment does not count as
  // typing.
  if (_comment) _commentController->setText(*_comment);
  keyboard::VirtualKeyboardTextFieldOptions co;
  co.controller = _commentController;
  co.placeholder = t.terminal829038c9ec();  // "Комментарий"
  co.prefix = new BarIconView(BarIcon::Document, 20, theme::green);
  // No repaint follows, because the comment is not among the facts that isWriteoffValid checks.
  co.onChanged = [self](const QString& text, const keyboard::TextValue&) {
    if (self) self->_comment = text;
  };
  co.onClear = [self] {
    if (!self) return;
    self->_commentController->setText(QString());
    // A cleared comment is an empty string, unlike the null of a comment that was never typed.
    self->_comment = QString();
  };
  _commentField = new keyboard::VirtualKeyboardTextField(std::move(co));
  _commentField->setObjectName(QStringLiteral("writeoffCommentField"));
  form->addWidget(_commentField);

  auto* heading = new QLabel(t.terminale9ffb07eb4());  // "Состав списания"
  heading->setFont(theme::font(20, QFont::Bold));
  heading->setContentsMargins(0, 12, 0, 0);
  form->addWidget(heading);
  auto* rows = new QWidget;
  rows->setObjectName(QStringLiteral("writeoffRows"));
  // Must be set before the loop below, since makeRowWidget takes the parent for its widget from
  // this layout.
  _rowsLayout = new QVBoxLayout(rows);
  _rowsLayout->setContentsMargins(0, 0, 0, 0);
  _rowsLayout->setSpacing(0);
  form->addWidget(rows);
  for (std::size_t i = 0; i < _rows.size(); ++i) _rowsLayout->addWidget(makeRowWidget(_rows[i], int(i)));

  _addRow = stockAddRowButton(QStringLiteral("writeoffAddRowButton"), t.terminalb21b90d07d());  // "Добавить позицию"
  connect(_addRow, &QPushButton::clicked, this, [this] { addRow(); });
  form->addWidget(_addRow);

  _reportSpinner = new LoadingWidget(22, 4, theme::green);
  form->addWidget(_reportSpinner, 0, Qt::AlignHCenter);
  _retryReport = new QPushButton(t.terminal7c019ae574());  // "Не удалось загрузить остатки. Повторить"
  _retryReport->setObjectName(QStringLiteral("writeoffRetryReport"));
  _retryReport->setFlat(true);
  _retryReport->setCursor(Qt::PointingHandCursor);
  _retryReport->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 8px; }").arg(theme::red.name()));
  connect(_retryReport, &QPushButton::clicked, this, [self] {
    if (!self) return;
    QCoro::Task<void> loading = self->loadReport();
    Q_UNUSED(loading);
  });
  form->addWidget(_retryReport);

  _error = new QLabel;
  _error->setObjectName(QStringLiteral("writeoffError"));
  _error->setWordWrap(true);
  _error->setAlignment(Qt::AlignCenter);
  _error->setFont(theme::font(15));
  _error->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(theme::red.name()));
  form->addWidget(_error);

  _successBox = stockSuccessBox(QStringLiteral("writeoffSuccessBox"));
  form->addWidget(_successBox);

  _progress = new QWidget;
  // The style sheet that refreshBottom applies selects the block by this name, so the two must
  // change together.
  _progress->setObjectName(QStringLiteral("writeoffPhotoProgress"));
  _progress->setAttribute(Qt::WA_StyledBackground, true);
  auto* block = new QVBoxLayout(_progress);
  block->setContentsMargins(14, 12, 14, 12);
  block->setSpacing(8);
  auto* top = new QHBoxLayout;
  _progressIcon = new QLabel;
  _progressIcon->setFixedSize(24, 24);
  top->addWidget(_progressIcon);
  auto* title = new QLabel(t.terminal31e7e5d0ed());  // "Фотографии позиций"
  title->setFont(theme::font(16, QFont::Bold));
  title->setWordWrap(true);  // on a phone's narrowest form the title takes two lines, not a sideways scroll
  top->addWidget(title, 1);
  _progressCounter = new QLabel;
  _progressCounter->setObjectName(QStringLiteral("writeoffPhotoCounter"));
  _progressCounter->setFont(theme::font(16, QFont::Bold));
  top->addWidget(_progressCounter);
  block->addLayout(top);
  _progressBar = new QProgressBar;
  _progressBar->setObjectName(QStringLiteral("writeoffPhotoBar"));
  // The bar counts in thousandths, which lets refreshBottom fill it with whole-number arithmetic
  // for any number of rows.
  _progressBar->setRange(0, 1000);
  _progressBar->setTextVisible(false);
  _progressBar->setFixedHeight(8);
  _progressBar->setStyleSheet(QStringLiteral("QProgressBar { background: %2; border: none; border-radius: 4px; } "
                                             "QProgressBar::chunk { background: %1; border-radius: 4px; }")
                                  .arg(theme::green.name(), theme::lineLight.name()));
  block->addWidget(_progressBar);
  _progressHint = new QLabel;
  _progressHint->setObjectName(QStringLiteral("writeoffPhotoHint"));
  _progressHint->setWordWrap(true);
  _progressHint->setFont(theme::font(14));
  block->addWidget(_progressHint);
  form->addWidget(_progress);

  _send = new LoadingButton("writeoffSendButton");
  _send->setMinimumHeight(52);
  connect(_send, &QPushButton::clicked, this, [self] {
    if (!self) return;
    QCoro::Task<void> sending = self->sendWriteoffs();
    Q_UNUSED(sending);
  });
  form->addWidget(_send);

  _sentCounter = new QLabel;
  _sentCounter->setObjectName(QStringLiteral("writeoffSentCounter"));
  _sentCounter->setAlignment(Qt::AlignCenter);
  _sentCounter->setFont(theme::font(15));
  form->addWidget(_sentCounter);
  form->addStretch(1);

  _scroll->setWidget(canvas);
  _stack->addWidget(_scroll);
}

void WriteoffPage::buildCameraView() {
  // Builds the second page of the stack. Spinner, preview and shutter are all created here, and
  // refreshTitle shows either the spinner or the other two, depending on _busy.
  QPointer<WriteoffPage> self(this);
  _cameraView = new QWidget;
  _cameraView->setObjectName(QStringLiteral("writeoffCameraView"));
  auto* column = new QVBoxLayout(_cameraView);
  column->setContentsMargins(16, 16, 16, 24);
  column->setSpacing(16);
  _cameraSpinner = new LoadingWidget(36, 0, theme::green);
  column->addWidget(_cameraSpinner, 0, Qt::AlignCenter);
  _preview = new CameraCaptureView(QStringLiteral("writeoffCameraPreview"), theme::nearBlack);
  column->addWidget(_preview, 1);
  _shutter = new CameraShutterButton(QStringLiteral("writeoffShutter"), 76);
  _shutter->onPress = [self] {
    if (self) self->_shutterPressed = true;
  };
  // Pressing only marks the button; the picture is started by the release. A cancelled press
  // clears the mark and takes nothing.
  _shutter->onRelease = [self] {
    if (self) self->shutterReleased();
  };
  _shutter->onCancel = [self] {
    if (self) self->_shutterPressed = false;
  };
  column->addWidget(_shutter, 0, Qt::AlignHCenter);
  _stack->addWidget(_cameraView);
}

QWidget* WriteoffPage::shutterButton() const { return _shutter; }
// Null until startPhoto has found a working camera for the first time.
CameraFrameSource* WriteoffPage::camera() const { return _camera.data(); }

// Creates the widget of one row and records it in _rowWidgets; the caller puts it into the layout.
// The callbacks hold the row weakly, so they do not extend its life and do nothing once it is
// gone.
QWidget* WriteoffPage::makeRowWidget(const std::shared_ptr<stock::WriteoffDraftItem>& row, int index) {
  QPointer<WriteoffPage> self(this);
  std::weak_ptr<stock::WriteoffDraftItem> weak = row;
  WriteoffItemWidget::Callbacks callbacks;
  callbacks.onChanged = [self] {
    if (self) self->refreshForm();
  };
  callbacks.onRemove = [self, weak] {
    const auto item = weak.lock();
    if (!self || !item) return;
    // The row is looked up by identity because positions shift: of rows A, B and C, the last sits
    // at 1 and no longer at 2 after A is removed, so the index given at creation cannot be relied
    // on.
    for (std::size_t i = 0; i < self->_rows.size(); ++i)
      if (self->_rows[i] == item) {
        self->removeRow(i);
        return;
      }
  };
  callbacks.onPhoto = [self, weak] {
    const auto item = weak.lock();
    if (!self || !item) return;
    QCoro::Task<void> starting = self->startPhoto(item);
    Q_UNUSED(starting);
  };
  auto* widget = new WriteoffItemWidget(_model, row, index, {_ingredientItems, _productItems}, std::move(callbacks),
                                        _rowsLayout->parentWidget());
  // Widgets are appended in the order of _rows. refreshRows relies on that when it matches amounts
  // to widgets by counting.
  _rowWidgets.push_back(widget);
  return widget;
}

std::vector<WriteoffItemWidget*> WriteoffPage::rowWidgets() const {
  std::vector<WriteoffItemWidget*> out;
  for (const auto& w : _rowWidgets)
    if (w) out.push_back(w.data());
  return out;
}

void WriteoffPage::showEvent(QShowEvent* event) {
  PageScreen::showEvent(event);
  // The route's blocking state is set again here, since the page may have had no route yet when
  // the constructor made its first paint.
  refreshRoute();
  // Qt sends a show event each time the page appears again, but the first report is requested
  // once.
  if (_firstFrame) return;
  _firstFrame = true;
  // A zero delay lets the show event finish first, so loading starts from the event loop with the
  // page already shown.
  appClock().callAfter(0, [self = QPointer<WriteoffPage>(this)] {
    if (!self || self->isDisposed()) return;
    QCoro::Task<void> loading = self->loadReport();
    Q_UNUSED(loading);
  }, this);
}

void WriteoffPage::rebuild() {
  // The photo permission is cached in a field, so it has to be read again here before the repaint
  // uses it.
  _allowWithoutPhoto = hasToken(_model.getTerminalToken()) && _model.terminalAllowWriteoffsWithoutPhoto();
  refreshForm();
  // The report asked for before the venue's warehouse was known comes once it is.
  if (_reportWantsWarehouse && !_reportLoading && _organizationId && _model.getWarehouseByOrganizationId(_organizationId)) {
    // This does not repeat on later rebuilds: with the warehouse now known, loadReport clears
    // _reportWantsWarehouse itself.
    QCoro::Task<void> loading = loadReport();
    Q_UNUSED(loading);
  }
}

// ---- the rules -------------------------------------------------------------------------

bool WriteoffPage::photosRequired() const {
  return stock::writeoffPhotosRequired(hasToken(_model.getTerminalToken()), _allowWithoutPhoto);
}

bool WriteoffPage::allPhotosReady() const { return stock::writeoffAllPhotosReady(_rows); }

bool WriteoffPage::photosValid() const { return stock::writeoffPhotosValid(_rows, photosRequired()); }

stock::WriteoffUnitWeight WriteoffPage::unitWeight() const {
  const AppStateModel* m = &_model;
  // Gives the weight of a unit relative to its root unit. An unknown unit, a missing weight and a
  // weight of zero or below all yield 1, so amounts stay unscaled instead of vanishing. The
  // function keeps a pointer to the model and not to the page.
  return [m](const std::optional<QString>& id) {
    const auto unit = id ? m->getMeasurementItemById(*id) : nullptr;
    const double weight = unit && unit->weightInRoot ? unit->weightInRoot->toDouble() : 0;
    return weight > 0 ? weight : 1.0;
  };
}

std::optional<QString> WriteoffPage::stockWarehouseId() const {
  const auto warehouse = _model.getStockWarehouse(_organizationId, _warehouseId);
  return warehouse ? std::optional<QString>(warehouse->id) : std::nullopt;
}

double WriteoffPage::availableForItem(const stock::WriteoffDraftItem& row) const {
  // The row is found by its address, so it must be one of the objects held in _rows and not a
  // copy. All rows are passed along with its index, and without a report an empty index stands in.
  std::vector<const Json*> maps;
  std::size_t index = 0;
  for (std::size_t i = 0; i < _rows.size(); ++i) {
    if (_rows[i].get() == &row) index = i;
    maps.push_back(&_rows[i]->data);
  }
  const stock::WarehouseReportIndex empty;
  return stock::writeoffAvailableForItem(maps, index, _report ? *_report : empty, unitWeight());
}

std::optional<double> WriteoffPage::availableShown(std::size_t index) const {
  // No value means that no amount is displayed, which differs from zero. That is the case while
  // loading, without a report, when the warehouse allows negative write-offs, and for products.
  // refreshRows applies the same conditions for all rows at once, so a change here belongs there
  // too.
  if (index >= _rows.size() || _reportLoading || !_report) return std::nullopt;
  const auto warehouse = _model.getStockWarehouse(_organizationId, _warehouseId);
  if (warehouse && warehouse->allowNegativeWriteoffs) return std::nullopt;
  if (stock::writeoffText(_rows[index]->data, "type") == u"product") return std::nullopt;
  return availableForItem(*_rows[index]);
}

bool WriteoffPage::isWriteoffValid() const {
  const auto warehouse = _model.getStockWarehouse(_organizationId, _warehouseId);
  // Gathers what the form rule needs and leaves the verdict to the stock service. The report and
  // the rows are passed as pointers into the page, so these facts are good for this one call. The
  // current time is read anew each time, so the verdict belongs to the moment of the call.
  stock::WriteoffFormFacts f;
  f.dateValid = _dateValid;
  f.date = _date;
  f.now = appClock().now();
  f.organizationId = _organizationId;
  f.terminalSignedIn = hasToken(_model.getTerminalToken());
  f.terminalOrganization = _model.getTerminalOrganization();
  f.reasonId = _reasonId;
  f.reportLoading = _reportLoading;
  f.report = _report.get();
  f.warehouseKnown = warehouse != nullptr;
  f.allowNegativeWriteoffs = warehouse && warehouse->allowNegativeWriteoffs;
  f.rows = &_rows;
  f.unitWeight = unitWeight();
  return stock::isWriteoffValid(f);
}

// ---- repainting --------------------------------------------------------------------------

void WriteoffPage::refreshForm() {
  // Repaints everything from the fields and is the usual last step after a change of state. It
  // also updates the route, so blocking follows the same flags as the widgets.
  refreshTitle();
  refreshHeader();
  refreshRows();
  refreshBottom();
  refreshRoute();
}

void WriteoffPage::refreshTitle() {
  const auto& t = l10n::l10n(this);
  // _photoTarget alone decides which page of the stack is visible: set, the camera; null, the
  // form. Within the camera view _busy swaps the preview and shutter for the spinner.
  const bool camera = _photoTarget != nullptr;
  appBar()->setTitle(camera ? t.terminal9c1fad96dd() : t.terminal091b77090e());  // "Сфотографируйте товар" / "Сделать списание"
  _cameraAction->setVisible(camera);
  _cameraAction->setEnabled(camera && !_busy && _camera);
  _stack->setCurrentWidget(camera ? _cameraView : static_cast<QWidget*>(_scroll));
  _cameraSpinner->setVisible(camera && _busy);
  _preview->setVisible(camera && !_busy);
  _shutter->setVisible(camera && !_busy);
}

void WriteoffPage::refreshHeader() {
  const auto& t = l10n::l10n(this);
  // Once sending has begun the documents already carry these values, so the header stays closed
  // after a failed attempt as well.
  const bool editable = !_busy && !_sendingStarted;
  _picker->setEditable(editable);
  const QString name = _organizationId ? _model.getOrganizationNameById(*_organizationId) : QString();
  _organizationBox->setShown(_organizationId ? name : t.terminalcfa929303c(), _organizationId.has_value());  // "Выберите заведение"
  // A signed-in terminal works for its own organization, so the box stays closed there.
  _organizationBox->setOpenable(editable && !hasToken(_model.getTerminalToken()));
  // The selector works in one organization: made again when it changes.
  const QString organization = _organizationId.value_or(QString());
  // The organization a selector was made for is stored on it as a property and compared here. No
  // organization is stored as an empty string, so a form without one does not rebuild the selector
  // at every repaint.
  if (!_warehouseSelector || _warehouseSelector->property("organizationId").toString() != organization) {
    if (_warehouseSelector) _warehouseSelector->deleteLater();
    QPointer<WriteoffPage> self(this);
    _warehouseSelector = new StockWarehouseSelector(_model, organization, _warehouseId, [self](const QString& id) {
      if (self) self->chooseWarehouse(id);
    });
    _warehouseSelector->setProperty("organizationId", organization);
    _warehouseSelector->setObjectName(QStringLiteral("writeoffWarehouseSelector"));
    _warehouseSlot->addWidget(_warehouseSelector);
  } else {
    _warehouseSelector->setWarehouseId(_warehouseId);
  }
  _warehouseSelector->setEnabled(editable);
  const auto category = _model.getWriteoffCategoryById(_reasonId);
  // A reason no longer among the loaded ones shows as not chosen.
  _reasonBox->setShown(category ? l10n::localizeDefaultName(this, category->name, u"writeoffCategory")
                                : t.terminalbdb4a8597c(),  // "Выберите причину"
                       category != nullptr);
  _reasonBox->setOpenable(editable);
  _commentField->setEnabled(editable);
}

void WriteoffPage::refreshRows() {
  const bool locked = _busy || _sendingStarted;
  const std::optional<QString> warehouse = stockWarehouseId();
  // Every row's availability in one pass over the rows.
  std::vector<std::optional<double>> shown(_rows.size());
  if (!_reportLoading && _report) {
    const auto stockWarehouse = _model.getStockWarehouse(_organizationId, _warehouseId);
    if (!(stockWarehouse && stockWarehouse->allowNegativeWriteoffs)) {
      std::vector<const Json*> maps;
      maps.reserve(_rows.size());
      for (const auto& row : _rows) maps.push_back(&row->data);
      // Computed for all rows together, so a repaint does not call availableForItem once per row
      // and walk the whole list each time.
      const std::vector<double> all = stock::writeoffAvailableAmounts(maps, *_report, unitWeight());
      for (std::size_t i = 0; i < _rows.size(); ++i)
        if (stock::writeoffText(_rows[i]->data, "type") != u"product") shown[i] = all[i];
    }
  }
  int index = 0;
  for (const auto& widget : _rowWidgets) {
    // Destroyed widgets are passed over without advancing the index, so the remaining ones keep
    // lining up with _rows.
    if (!widget) continue;
    widget->setIndex(index);
    widget->setWarehouseId(warehouse);
    widget->setAvailable(std::size_t(index) < shown.size() ? shown[std::size_t(index)] : std::nullopt);
    widget->setLocked(locked);
    ++index;
  }
}

void WriteoffPage::refreshBottom() {
  const auto& t = l10n::l10n(this);
  const bool editable = !_busy && !_sendingStarted;
  _addRow->setEnabled(editable);
  _reportSpinner->setVisible(_reportLoading);
  // Offered when nothing is loading and there is no report, which is the state applyReport leaves
  // after a failed or skipped request.
  _retryReport->setVisible(!_reportLoading && !_report);
  _error->setVisible(_errorText.has_value());
  if (_errorText) _error->setText(l10n::localizeTerminalMessage(this, *_errorText));
  _successBox->setVisible(_success);
  _successBox->setText(t.terminalf6cc72c224());  // "Списания проведены!\nБлагодарим за внимательность! 🙏😉"
  const bool form = !_success;
  const bool required = photosRequired();
  // The photo block appears only while photos are required and the write-offs have not all gone
  // through.
  _progress->setVisible(form && required);
  if (form && required) {
    int photos = 0;
    for (const auto& row : _rows)
      if (row->photo) ++photos;
    const int count = int(_rows.size());
    const bool ready = allPhotosReady();
    _progressCounter->setText(QString::number(photos) + QStringLiteral(" / ") + QString::number(count));
    // Whole-number division rounds down: 2 photos for 3 rows give 2000 / 3 = 666 of 1000. An empty
    // list is handled apart to avoid dividing by zero.
    _progressBar->setValue(count == 0 ? 0 : photos * 1000 / count);
    _progressBar->setAccessibleName(t.terminal370ca5c3cc(QString::number(photos), QString::number(count)));  // "Сфотографировано позиций: {0} из {1}"
    _progressHint->setText(ready ? t.terminal7752174ba0() : t.terminal79432aa21e());  // "Все позиции сфотографированы" / "Нажмите на изображение позиции…"
    _progressIcon->setText(ready ? QStringLiteral("✓") : QStringLiteral("📷"));
    _progressIcon->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 18px; }")
                                     .arg(ready ? theme::green.name() : theme::grey.name()));
    _progress->setStyleSheet(QStringLiteral("#writeoffPhotoProgress { background: %1; border-radius: 12px; }")
                                 .arg((ready ? stock_theme::photosDoneFill : stock_theme::photosPendingFill).name()));
  }
  _send->setVisible(form);
  _send->setState(_sendingStarted ? t.terminale23626a147() : t.terminalf55c43d87f(), _busy);  // "Повторить отправку" / "Отправить списания"
  // The same two conditions are checked again at the start of sendWriteoffs, because the form's
  // validity depends on the time and can change after this repaint.
  _send->setEnabled(!_busy && isWriteoffValid() && photosValid());
  _sentCounter->setVisible(form && _sendingStarted);
  if (form && _sendingStarted) {
    int sent = 0;
    for (const auto& row : _rows)
      if (row->sent) ++sent;
    _sentCounter->setText(t.terminal30bcde3944(QString::number(sent), QString::number(_rows.size())));  // "Отправлено: {0} из {1}"
  }
}

void WriteoffPage::refreshRoute() {
  // Leaving goes through the back rule; the route refuses other close requests meanwhile.
  Navigator* nav = Navigator::of(this);
  // No route is found while the page is not on a navigator; the blocking state is then left alone.
  Route* route = nav ? nav->routeOf(this) : nullptr;
  // Success lifts the block although _sendingStarted stays true, so a finished form can be left
  // freely.
  if (route) route->setBlocksPop(_busy || _photoTarget || (_sendingStarted && !_success));
}

void WriteoffPage::setBusy(bool busy) {
  // Where other state changes along with the flag, the coroutines set _busy directly and call
  // refreshForm once at the end.
  _busy = busy;
  refreshForm();
}

// ---- the header's choices ------------------------------------------------------------------

void WriteoffPage::chooseOrganization(const QString& id) {
  if (_busy || _sendingStarted) return;
  _organizationId = id;
  // The amounts belong to the previous organization, so they are dropped before the repaint. The
  // chosen warehouse id is left as it is; sendWriteoffs checks that it belongs to the organization
  // before using it.
  _report.reset();
  refreshForm();
  QCoro::Task<void> loading = loadReport();
  Q_UNUSED(loading);
}

void WriteoffPage::chooseWarehouse(const QString& id) {
  if (_busy || _sendingStarted) return;
  _warehouseId = id;
  refreshForm();
  // The report is per warehouse, so another choice needs another request.
  QCoro::Task<void> loading = loadReport();
  Q_UNUSED(loading);
}

void WriteoffPage::chooseReason(const QString& id) {
  if (_busy || _sendingStarted) return;
  _reasonId = id;
  refreshForm();
}

void WriteoffPage::addRow() {
  if (_busy || _sendingStarted) return;
  _rows.push_back(std::make_shared<stock::WriteoffDraftItem>());
  _rowsLayout->addWidget(makeRowWidget(_rows.back(), int(_rows.size()) - 1));
  refreshForm();
}

void WriteoffPage::removeRow(std::size_t index) {
  if (_busy || _sendingStarted || index >= _rows.size()) return;
  // This copy keeps the row alive after it leaves _rows, so its widget can still be found by
  // comparison.
  const auto row = _rows[index];
  _rows.erase(_rows.begin() + std::ptrdiff_t(index));
  // The widget is hidden at once but deleted later, because the request to remove the row comes
  // from that widget's own callback. The loop has to stop after erase, which invalidates the
  // iterator.
  for (auto it = _rowWidgets.begin(); it != _rowWidgets.end(); ++it) {
    if (*it && (*it)->item() == row) {
      (*it)->hide();
      (*it)->deleteLater();
      _rowWidgets.erase(it);
      break;
    }
  }
  refreshForm();
}

// ---- the stock report ----------------------------------------------------------------------

QCoro::Task<void> WriteoffPage::loadReport() {
  QPointer<WriteoffPage> self(this);
  // Each call takes a new number, and an answer is applied only if its number is still the latest.
  // If request 1 for one organization answers after request 2 for another has started, 1 no longer
  // equals 2 and the late answer is dropped.
  const int request = ++_reportRequest;
  _reportLoading = true;
  _report.reset();
  refreshForm();
  std::optional<Json> answer;
  const auto first = _organizationId ? _model.getWarehouseByOrganizationId(_organizationId) : nullptr;
  // Remembers that the organization was set but its warehouse was not yet loaded, so rebuild can
  // ask again when it arrives.
  _reportWantsWarehouse = _organizationId && !first;
  // Without an organization or a warehouse nothing is requested and the code falls through with an
  // empty answer, which ends the loading state at once.
  if (_organizationId && first) {
    const QString organization = *_organizationId;
    // Prefers the stock warehouse that the model names for the current choice and falls back to
    // the organization's first one.
    const QString warehouse = stockWarehouseId().value_or(first->id);
    QCoro::Task<Json> loading = _warehouses->loadLatestWarehouseReport(_model.getCloudApiUrl(), organization, warehouse);
    const Json report = co_await std::move(loading);
    // A 200 answers its report (an error map counts as a report without lists); anything else is none.
    if (!report.is_null()) answer = report;
  }
  // The page pointer is tested first, since the request number is a member and must not be read
  // once the page is gone.
  if (!self || self->isDisposed() || self->_reportRequest != request) co_return;
  self->applyReport(std::move(answer));
}

void WriteoffPage::applyReport(std::optional<Json> report) {
  // A null report is a valid state: it makes the retry button appear and the amounts on the rows
  // disappear.
  _report = report ? std::make_shared<const stock::WarehouseReportIndex>(*report) : nullptr;
  _reportLoading = false;
  refreshForm();
}

// ---- photos ---------------------------------------------------------------------------

QCoro::Task<void> WriteoffPage::startPhoto(std::shared_ptr<stock::WriteoffDraftItem> row) {
  // Opens the camera view for one row. Nothing in the body suspends, so by the time the call
  // returns either the camera is showing or the error is set.
  if (_busy || _sendingStarted) co_return;
  QPointer<WriteoffPage> self(this);
  if (QWidget* focused = focusWidget()) focused->clearFocus();
  _errorText.reset();
  setBusy(true);
  bool failed = false;
  // The camera is created for the first photo and reused for later ones. One that proves unusable
  // is deleted instead of stored, so the next tap tries again from the start.
  if (!_camera) {
    CameraFrameSource* camera = CameraFrameSource::create(this);
    if (!camera || !camera->available() || camera->cameraCount() < 1) {
      if (camera) camera->deleteLater();
      failed = true;
    } else {
      // The first camera of the platform's list.
      camera->selectCamera(0);
      // Connected where the camera is created and not where it is started; otherwise each
      // reopening would add a connection and deliver every frame once more.
      connect(camera, &CameraFrameSource::frameArrived, this, [self](const QImage& frame) {
        if (self && self->_preview) self->_preview->setFrame(frame);
      });
      _camera = camera;
    }
  }
  if (!self || self->isDisposed()) co_return;
  if (failed) {
    _busy = false;
    _errorText = QString::fromUtf8(kCameraError);
    refreshForm();
    co_return;
  }
  _camera->start();
  // Setting the target is what makes the next repaint switch to the camera, so it comes after the
  // failure exits above, which stay on the form.
  _photoTarget = std::move(row);
  _busy = false;
  refreshForm();
}

void WriteoffPage::shutterReleased() {
  QPointer<WriteoffPage> self(this);
  appClock().callAfter(shutterDelayMs, [self] {
    // Everything is checked again after the delay: meanwhile the page may have closed, the user
    // may have gone back to the form, or the button in the app bar may have started a picture.
    if (!self || self->isDisposed() || self->_busy || !self->_photoTarget) return;
    self->_shutterPressed = false;
    self->_shutter->release();
    QCoro::Task<void> taking = self->makePhoto();
    Q_UNUSED(taking);
  }, this);
}

QCoro::Task<void> WriteoffPage::makePhoto() {
  // Reached from the shutter and from the app bar button; the busy check keeps the two from taking
  // pictures at the same time.
  if (_busy || !_photoTarget || !_camera) co_return;
  QPointer<WriteoffPage> self(this);
  _errorText.reset();
  setBusy(true);
  // The loop works on its own guarded pointer, because the member cannot be read after a
  // suspension in which the page went away.
  QPointer<CameraFrameSource> camera = _camera;
  // The camera's own error gets one more try before the picture counts as failed.
  StillPicture still;
  for (int attempt = 0; attempt < 2 && camera; ++attempt) {
    QCoro::Task<StillPicture> taking = camera->takeStill();
    still = co_await std::move(taking);
    // A success ends the loop, and so does a closed page, for which a second attempt would be
    // useless.
    if (still.ok() || !self || self->isDisposed()) break;
  }
  if (!self || self->isDisposed()) {
    // The picture was taken but no row will receive it, so its file is deleted here.
    if (still.ok()) {
      QCoro::Task<void> deleting = store::StorageCleanup::deletePhoto(still.path);
      Q_UNUSED(deleting);
    }
    co_return;
  }
  if (!still.ok()) {
    // The target stays set, so the camera view remains open for another try. The error label is on
    // the hidden form, which is why a dialog shows the message too.
    self->_busy = false;
    self->_errorText = QString::fromUtf8(kPhotoError);
    self->refreshForm();
    QCoro::Task<void> dialog = DialogManager::showErrorDialog(QString::fromUtf8(kPhotoError));
    Q_UNUSED(dialog);
    co_return;
  }
  // Copied first, because closeCameraView clears _photoTarget and the row is still needed below.
  const std::shared_ptr<stock::WriteoffDraftItem> target = self->_photoTarget;
  const std::optional<QString> previous = target->photo;
  target->photo = still.path;
  self->closeCameraView();
  self->_busy = false;
  for (const auto& widget : self->_rowWidgets)
    if (widget && widget->item() == target) widget->refreshPhoto();
  self->refreshForm();
  // The old file goes only after the new one is attached to the row. The comparison protects the
  // new picture in case both have the same path.
  if (previous && previous != still.path) {
    QCoro::Task<void> deleting = store::StorageCleanup::deletePhoto(previous);
    Q_UNUSED(deleting);
  }
}

// Resets the camera state but does not repaint, so callers follow it with refreshForm. The camera
// object is stopped and kept for the next photo.
void WriteoffPage::closeCameraView() {
  _photoTarget.reset();
  _shutterPressed = false;
  if (_shutter) _shutter->release();
  if (_camera) _camera->stop();
}

void WriteoffPage::requestBack() {
  // Back is ignored during work, returns from the camera to the form, asks before leaving a form
  // that is not fully sent, and otherwise closes the page.
  if (_busy) return;
  if (_photoTarget) {
    closeCameraView();
    refreshForm();
    return;
  }
  Navigator* nav = Navigator::of(this);
  Route* route = nav ? nav->routeOf(this) : nullptr;
  if (!route) return;
  if (_sendingStarted && !_success) {
    QPointer<WriteoffPage> self(this);
    QCoro::Task<bool> asking = DialogManager::showMaterialConfirmationDialog(
        this, QString::fromUtf8(kLeaveQuestion), [self] {
          // The dialog may stay open for a while, so the page and its busy state are checked once
          // more on confirmation, and the navigator and route are looked up anew.
          if (!self || self->_busy) return;
          Navigator* n = Navigator::of(self);
          if (Route* r = n ? n->routeOf(self) : nullptr) n->popRoute(r);
        });
    Q_UNUSED(asking);
    return;
  }
  nav->popRoute(route);
}

// ---- sending --------------------------------------------------------------------------

std::shared_ptr<stock::WriteoffsRepository> WriteoffPage::writeoffsRepository() {
  // Created at the first send and shared, so a sending coroutine keeps its repository alive even
  // if the page goes.
  if (!_writeoffsRepository) _writeoffsRepository = std::make_shared<stock::WriteoffsRepository>();
  return _writeoffsRepository;
}

QCoro::Task<void> WriteoffPage::sendWriteoffs() {
  // Sends the rows one after another and stops at the first failure. A later call continues with
  // the rows that are not yet marked as sent.
  if (_busy || _success || !photosValid() || !isWriteoffValid()) co_return;
  QPointer<WriteoffPage> self(this);
  if (QWidget* focused = focusWidget()) focused->clearFocus();

  // Each row's document is built once; a retry sends the very same one.
  const QString organization = _organizationId.value_or(QString());
  const auto staff = _model.getAuthenticatedStaffMember();
  std::optional<QString> warehouseId;
  // _warehouseId can still name a warehouse of an organization chosen earlier. It is used only if
  // it belongs to the current one; otherwise the organization's first warehouse is taken, or none.
  if (const auto w = _model.getWarehouseById(_warehouseId); w && w->organizationId == _organizationId) {
    warehouseId = w->id;
  } else if (const auto first = _model.getWarehouseByOrganizationId(_organizationId)) {
    warehouseId = first->id;
  }
  stock::WriteoffLossesCatalog catalog;
  const AppStateModel* m = &_model;
  catalog.ingredientById = [m](const QString& id) { return m->getIngredientById(id); };
  catalog.preparationById = [m](const QString& id) { return m->getPreparationById(id); };
  catalog.productByRealId = [m](const QString& id) { return m->getProductByRealId(id); };
  catalog.unitById = [m](const QString& id) { return m->getMeasurementItemById(id); };
  for (const auto& row : _rows) {
    if (row->writeoff) continue;
    // A copy, so the computed losses go into the document and not into the row's own data.
    Json line = row->data;
    const double losses = stock::computeLossesForItem(line, catalog, organization);
    line["losses"] = losses;
    // Each row becomes a document of its own with a single line in its array; all of them share
    // the header values.
    row->writeoff = stock::Writeoff::generateNewWriteoff(
        _reasonId, _model.getCloudPrefix().value_or(QString()), _comment, _date, Json::array({line}),
        sales::Number(losses), organization, staff ? std::optional<QString>(staff->id) : std::nullopt,
        staff ? std::optional<QString>(staff->name) : std::nullopt, warehouseId);
  }
  // Set before the form is kept and not reset on failure: from here on header and rows are locked,
  // so what the user sees matches the documents already built.
  _sendingStarted = true;
  _errorText.reset();
  setBusy(true);

  // Kept before anything goes out: a restart then knows which rows were sent.
  QCoro::Task<bool> keeping = keepForm();
  const bool kept = co_await std::move(keeping);
  if (!self || self->isDisposed()) co_return;
  // Failing to store the copy is logged and does not stop the sending.
  if (!kept) debugLog(QStringLiteral("Could not keep the write-off form before sending"));

  const QString host = _model.getCloudApiUrl();
  const QString prefix = _model.getCloudPrefix().value_or(QString());
  // The frame's own copies: the page may go while a row is on its way.
  const stock::WriteoffRows rows = self->_rows;
  const Json header = self->keptHeader();
  const std::shared_ptr<stock::WriteoffsRepository> repository = self->writeoffsRepository();
  const QString keptKey = self->_kept->key();
  for (const auto& row : rows) {
    // Resumes after a partial failure: if the third of five rows fails, the message says 2 of 5,
    // and the retry skips the first two and begins with the third.
    if (row->sent) continue;
    QCoro::Task<Json> making = repository->makeWriteoff(host, *row->writeoff, row->photo);
    const Json answer = co_await std::move(making);
    // Success is judged by the answer alone: any answer without an "error" key counts as recorded.
    const bool recorded = !answer.contains("error");
    if (!self || self->isDisposed()) {
      // Gone meanwhile: a recorded row is kept as sent before its photo goes, so no restart
      // sends it again without the photo.
      if (recorded) {
        row->sent = true;
        const bool all = std::all_of(rows.begin(), rows.end(), [](const auto& r) { return r->sent; });
        // If this was the last open row there is nothing left to resume, so the copy is removed
        // instead of rewritten.
        if (all) {
          QCoro::Task<void> forgetting = stock::StockDocumentSubmission::forgetCopy(keptKey);
          co_await std::move(forgetting);
        } else {
          QCoro::Task<bool> keeping =
              stock::StockDocumentSubmission::keepCopy(keptKey, prefix, keptFormJson(header, rows));
          co_await std::move(keeping);
        }
        // If the destructor ran while this row was on its way, it saw the row as unsent and left
        // the photo, so the file is removed here.
        QCoro::Task<void> deleting = store::StorageCleanup::deletePhoto(row->photo);
        co_await std::move(deleting);
      }
      // With the page gone no further rows go out; those not yet sent remain in the kept copy.
      co_return;
    }
    if (!recorded) {
      const auto sent = std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r->sent; });
      self->_errorText = QStringLiteral("Отправлено ") + QString::number(sent) + QStringLiteral(" из ") +
                         QString::number(rows.size()) +
                         QStringLiteral(". Не удалось отправить остальные списания. Повторите отправку.");
      self->setBusy(false);
      co_return;
    }
    // Marked before the form is kept again, so the stored copy already says that this row is
    // recorded. Its photo stays until the page is destroyed.
    row->sent = true;
    self->refreshForm();
    QCoro::Task<bool> remembering = self->keepForm();
    co_await std::move(remembering);
    if (!self || self->isDisposed()) co_return;
  }

  // Reached only when every row is marked as sent; the copy is dropped before success is
  // announced.
  QCoro::Task<void> forgetting = stock::StockDocumentSubmission::forgetCopy(keptKey);
  co_await std::move(forgetting);
  if (!self || self->isDisposed()) co_return;
  self->_success = true;
  self->setBusy(false);
  if (self->_callback) self->_callback();
  // The callback runs code from outside the page and may close it, so the pointer is checked
  // before the timer is set.
  if (!self) co_return;
  self->_closeTimer = appClock().callAfter(closeDelayMs, [self] {
    if (!self) return;
    // Cleared once the timer has fired, so the destructor does not cancel a timer that is already
    // over.
    self->_closeTimer = 0;
    Navigator* nav = Navigator::of(self);
    Route* route = nav ? nav->routeOf(self) : nullptr;
    // The page closes itself only while it is on top; if something has been opened above it, it
    // stays.
    if (route && nav->top() == route) nav->popRoute(route);
  }, self);
}

}  // namespace zelmora::ui
