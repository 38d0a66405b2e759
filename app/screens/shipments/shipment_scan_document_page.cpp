/*
 * Runs one page with two faces kept in a stack: an introduction offering photo, QR and manual
 * entry, and the shipment form. The data lives in _form; widgets report edits to it, and
 * refreshForm() paints its state back. Photos are uploaded one by one and then sent as a
 * recognition request, while the form goes out through save(). Both set _isLoading, which blocks a
 * second start, and both check a guarded pointer after waiting, since the page may be gone. The
 * hub subclass shows the introduction under the operations list and opens the form as a page of
 * its own.
 */
#include "screens/shipments/shipment_scan_document_page.h"

#include "components/account_currency.h"
#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/bottom_sheet.h"
#include "components/date_wheel_picker.h"
#include "components/device_mode.h"
#include "components/loading_button.h"
#include "components/loading_widget.h"
#include "components/long_list_selector.h"
#include "components/navigator.h"
#include "components/stock/stock_form_controls.h"
#include "components/stock/stock_form_parts.h"
#include "components/theme.h"
#include "components/url_launcher.h"
#include "engine/plugins/file_selector_plugin.h"
#include "engine_bridge.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/default_names.h"
#include "l10n/formatting_locale.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/business_unit.h"
#include "records/counteragent.h"
#include "records/ingredient.h"
#include "records/measurement_item.h"
#include "records/organization.h"
#include "records/shipment_category.h"
#include "records/staff_member.h"
#include "screens/check_scan/check_scan_page.h"
#include "screens/shipments/recognition_operations_list.h"
#include "screens/shipments/shipment_item_widget.h"
#include "services/cloud/presigned_upload.h"
#include "services/shipments/recognition_operations_repository.h"
#include "services/shipments/recognition_photos.h"
#include "services/shipments/recognition_prefill.h"
#include "services/shipments/recognition_storage_settings.h"
#include "services/shipments/shipment_costs.h"
#include "services/shipments/shipment_saving.h"
#include "state/app_state_model.h"
#include "utils/number_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>

namespace zelmora::ui {

using shipments::ShipmentCosts;

namespace {

constexpr const char* kRxUploadFailed = "Не удалось загрузить документ. Попробуйте позже.";
const QColor kRxPurple = theme::purple;
const QColor kRxBlue = theme::blue;
// Needs a digit first, then allows one dot or comma with any number of digits after it: "12",
// "12," and "12,5" pass, ".5" does not. The unfinished "12," has to pass, because the text goes
// through that state while it is typed.
constexpr auto kRxNumberPattern = "^[0-9]+([.,]?[0-9]*)?$";
// As above but with two decimals at most: "150,50" passes and "150,505" does not.
constexpr auto kRxDeliveryPattern = "^[0-9]+([.,]?[0-9]{0,2})?$";

// One picker for the whole process, empty until setImagePicker() installs one. Installing an empty
// function brings the engine's file dialog back.
std::function<QString(QWidget*)>& rxImagePicker() {
  static std::function<QString(QWidget*)> picker;
  return picker;
}

// An installed picker takes precedence over the file dialog. An empty path means that nothing was
// chosen or that there is no engine or dialog plugin; uploadPhoto() treats these alike and adds no
// photo.
QString rxPickImage(QWidget* context) {
  if (rxImagePicker()) return rxImagePicker()(context);
  if (engine::AppContext* app = appEngine()) {
    if (const auto* plugin = app->plugin<engine::FileSelectorPlugin>()) {
      return plugin->openFile(context, QString(),
                              {QStringLiteral("(*.jpg *.jpeg *.png *.heic *.heif *.webp)")});
    }
  }
  return {};
}

// The pictures of the reception tiles, drawn here.
enum class RxTileIcon { Photo, Qr, Pencil, Document, Plane };

// The shapes are laid out on a 24 by 24 grid, scaled to the largest square that fits the box and
// centred in it. In a box of 48 by 60 the side is 48, so at(12, 12) lies 24 pixels right of and
// below the square's corner. Painter state is saved and restored, so the pen and brush do not leak
// to the caller.
void rxPaintTileIcon(QPainter& p, RxTileIcon icon, const QRectF& box, const QColor& color) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const double s = std::min(box.width(), box.height());
  const QPointF o(box.center().x() - s / 2, box.center().y() - s / 2);
  const auto at = [&](double x, double y) { return QPointF(o.x() + x * s / 24, o.y() + y * s / 24); };
  // The stroke grows with the icon but stays at 1.5 or more: 34 pixels give about 2.8, and
  // anything under 18 pixels gets the minimum.
  QPen pen(color, std::max(1.5, s / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (icon) {
    case RxTileIcon::Photo:
      p.drawRoundedRect(QRectF(at(3, 5), at(21, 19)), s / 10, s / 10);
      p.drawEllipse(at(9, 10), s / 12, s / 12);
      p.drawPolyline(QPolygonF(QList<QPointF>{at(4, 18), at(10, 13), at(14, 16), at(17, 13), at(20, 16)}));
      break;
    case RxTileIcon::Qr:
      for (const auto& corner : {at(3, 3), at(14, 3), at(3, 14)}) p.drawRect(QRectF(corner, QSizeF(s * 7 / 24, s * 7 / 24)));
      p.setBrush(color);
      p.drawRect(QRectF(at(15, 15), QSizeF(s / 8, s / 8)));
      p.drawRect(QRectF(at(19, 19), QSizeF(s / 12, s / 12)));
      break;
    case RxTileIcon::Pencil:
      p.drawLine(at(5, 19), at(17, 7));
      p.drawLine(at(15, 5), at(19, 9));
      p.drawPolyline(QPolygonF(QList<QPointF>{at(4, 20), at(5, 16), at(8, 19), at(4, 20)}));
      break;
    case RxTileIcon::Document:
      p.drawPolyline(QPolygonF(QList<QPointF>{at(14, 3), at(6, 3), at(6, 21), at(18, 21), at(18, 7), at(14, 3), at(14, 7), at(18, 7)}));
      p.drawLine(at(9, 12), at(15, 12));
      p.drawLine(at(9, 16), at(15, 16));
      break;
    case RxTileIcon::Plane:
      p.drawPolygon(QPolygonF(QList<QPointF>{at(3, 11), at(21, 3), at(14, 21), at(11, 13)}));
      p.drawLine(at(11, 13), at(21, 3));
      break;
  }
  p.restore();
}

class RxTileIconView final : public QWidget {
 public:
  RxTileIconView(RxTileIcon icon, QColor color, int size, QWidget* parent = nullptr)
      : QWidget(parent), _icon(icon), _color(std::move(color)) {
    setFixedSize(size, size);
    // Presses pass through to the button the icon sits on; otherwise the middle of a tile would
    // not react.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void setColor(const QColor& color) {
    _color = color;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    rxPaintTileIcon(p, _icon, rect(), _color);
  }

 private:
  RxTileIcon _icon;
  QColor _color;
};

// The given alpha replaces the colour's own, which is not read.
QString rxColourWithAlpha(const QColor& c, double alpha) {
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

QLabel* rxTitleLabel(const char* name) {
  auto* label = new QLabel;
  label->setObjectName(QString::fromLatin1(name));
  label->setFont(theme::font(22, QFont::Bold));
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

// The label starts hidden and without a parent. The refresh methods decide when it shows, by which
// time a layout has given it one.
QLabel* rxBoxLabel(const char* name, const QColor& fill, int size = 16) {
  auto* label = new QLabel;
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  label->setFont(theme::font(size, QFont::Medium));
  label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 12px; padding: 12px; }")
                           .arg(fill.name(), theme::white.name()));
  label->hide();
  return label;
}

// A thumbnail at 240 × 240 at most, whatever the file's size.
QPixmap rxDecodedAt(const QString& path, int side) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  QSize size = reader.size();
  // Just larger pictures are reduced, and during decoding, so a big photo need not be held in
  // memory at full size: 4000 by 3000 at side 240 is read as 240 by 180. If the format cannot tell
  // its size beforehand, the picture is read whole.
  if (size.isValid() && (size.width() > side || size.height() > side)) {
    size.scale(side, side, Qt::KeepAspectRatio);
    reader.setScaledSize(size);
  }
  return QPixmap::fromImage(reader.read());
}

// Limits the width alone and derives the height from it: 4000 by 3000 at 1600 becomes 1600 by
// 1200. The product is taken in 64 bits so that it cannot overflow an int, and the height is kept
// at 1 or more so that a very flat picture does not vanish.
QPixmap rxDecodedWide(const QString& path, int width) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  QSize size = reader.size();
  if (size.isValid() && size.width() > width) {
    reader.setScaledSize(QSize(width, std::max(1, int(qint64(size.height()) * width / size.width()))));
  }
  return QPixmap::fromImage(reader.read());
}

// The form keeps "not chosen" as an empty string, while several calls expect no value at all; this
// converts the first into the second.
std::optional<QString> rxTextOrNone(const QString& text) {
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

// What an unfinished photo request has achieved so far. The number of links is also the index of
// the next photo to upload, so links are added strictly in photo order. It is dropped once the
// cloud accepts the request, or replaced when the photos differ.
struct ShipmentScanDocumentPage::PendingRequest {
  QStringList paths;  // the photos it was made for
  QString technicalId;
  QStringList links;  // uploaded so far, in photo order
};

void ShipmentScanDocumentPage::setImagePicker(std::function<QString(QWidget*)> picker) {
  rxImagePicker() = std::move(picker);
}

ShipmentScanDocumentPage::ShipmentScanDocumentPage(AppStateModel& model, Options options, QWidget* parent)
    : PageScreen(parent),
      _model(model),
      _options(std::move(options)),
      _recognition(std::make_unique<stock::RecognitionOperationsRepository>()),
      _number(std::make_unique<keyboard::KeyboardTextController>()),
      _nds(std::make_unique<keyboard::KeyboardTextController>()),
      _delivery(std::make_unique<keyboard::KeyboardTextController>()),
      _hour(std::make_unique<keyboard::KeyboardTextController>()),
      _minute(std::make_unique<keyboard::KeyboardTextController>()) {
  setObjectName(QStringLiteral("ShipmentScanDocumentPage"));
  appBar()->setLeading(appBarBackButton(this));
  // The form's values must be ready before buildForm(), which reads the date for the wheel and
  // makes an editor for each line.
  initForm();
  _stack = new QStackedWidget;
  _stack->setObjectName(QStringLiteral("shipmentPageStack"));
  QWidget* introduction = buildIntroduction();
  if (_options.showOperations) {
    // On the hub the introduction's parts scroll under the operations.
    QWidget* parts = _introScroll->takeWidget();
    // The scroll area owns its content and would delete it too, so the parts are taken out above
    // before the area goes. The operations list then receives them.
    delete _introScroll;
    _introScroll = nullptr;
    _operationsList = new RecognitionOperationsList(_model, parts);
    introduction = _operationsList;
  }
  // The order matters: rebuild() selects index 0 for the introduction and 1 for the form, and
  // resetFormView() puts a new form back at 1.
  _stack->addWidget(introduction);
  _stack->addWidget(buildForm());
  setBody(_stack);
  rebuild();
}

ShipmentScanDocumentPage::~ShipmentScanDocumentPage() {
  // Zero means that no closing timer is waiting.
  if (_finishTimer) appClock().cancel(_finishTimer);
  // A restored shipment left unsent is let go; one sent without a known
  // outcome stays kept for the shipments page to resolve.
  if (_options.keptShipment && !_sentOnce && !QCoreApplication::closingDown()) {
    QCoro::Task<void> forgetting = stock::StockDocumentSubmission::forgetCopy(_options.keptShipment->key);
    Q_UNUSED(forgetting);
  }
}

// Fills _form from the first source that applies: a kept shipment, then nothing but the current
// time, then a recognition operation. A kept shipment therefore wins if both are given. Kept and
// recognised data open the form straight away.
void ShipmentScanDocumentPage::initForm() {
  const DateTime now = appClock().now();
  if (_options.keptShipment) {
    fillFromKept(_options.keptShipment->document);
    _isFormMode = true;
  } else if (!_options.recognitionOperation) {
    // The hub stays on its introduction even if the options ask for the form, since it opens
    // manual entry as a separate page.
    _isFormMode = _options.startInForm && !_options.showOperations;
    _form.shipmentDate = now;
    _form.hour = QString::number(now.hour());
    _form.minute = QString::number(now.minute());
  } else {
    // The operation's results: what the cloud recognised, for the staff to check.
    const stock::RecognitionOperation& op = *_options.recognitionOperation;
    _isFromRecognition = true;
    if (const auto id = stock::RecognitionOperation::objectId(op.businessUnit)) _form.businessUnitId = *id;
    if (const auto id = stock::RecognitionOperation::objectId(op.category)) _form.shipmentCategoryId = *id;
    // The id is taken even when the model does not know the supplier; the name is then left empty.
    // When the operation's supplier is not an object, both stay unset.
    if (op.counteragent.is_object()) {
      _form.counteragentId = stock::RecognitionOperation::objectId(op.counteragent);
      const auto supplier = _model.getCounteragentById(_form.counteragentId);
      _form.counteragentName = supplier ? std::optional<QString>(supplier->name) : std::nullopt;
    }
    if (const auto id = stock::RecognitionOperation::objectId(op.organization)) _form.organizationId = *id;
    if (op.documentNumber) _form.documentNumber = *op.documentNumber;
    if (op.shipmentDate) {
      // Shown and saved in local time, as the shipment's card shows it later.
      const DateTime at = op.shipmentDate->toLocal();
      _form.shipmentDate = at;
      _form.hour = QString::number(at.hour());
      _form.minute = QString::number(at.minute());
    }
    QPointer<ShipmentScanDocumentPage> self(this);
    // Tells the prefill whether a unit may be used with an ingredient, by looking for it among the
    // units the model offers. An unknown ingredient is passed on as null, so the model decides
    // what is available without one.
    const shipments::OffersUnit offers = [self](const std::optional<QString>& ingredientId, const QString& unitId) {
      if (!self) return false;
      const auto ingredient = ingredientId ? self->_model.getIngredientById(*ingredientId) : nullptr;
      for (const auto& unit : self->getAvailableMeasurementItemsForIngredient(ingredient.get()))
        if (unit->id == unitId) return true;
      return false;
    };
    for (const Json& row : getRecognitionIngredients()) _form.shipmentItems.push_back(shipments::recognisedShipmentLine(row, offers));
    // Comes after all the lines are in, because the tax shown further down is read from the form.
    _form.recalculateShipmentNds();
    _isFormMode = true;
  }
  // The text controllers hold their own copies, so whichever branch ran, its values have to be
  // pushed into them here. Without this the fields would be blank while _form was filled.
  _number->setText(_form.documentNumber);
  _hour->setText(_form.hour);
  _minute->setText(_form.minute);
  _nds->setText(_form.shipmentNds);
  _delivery->setText(_form.deliveryCost);
}

// Turns the JSON of a saved attempt back into form values. Missing members read as empty text, and
// a date that cannot be parsed leaves the form's date, hour and minute as they were.
void ShipmentScanDocumentPage::fillFromKept(const Json& kept) {
  const Json shipment = kept.value("shipment", Json::object());
  const auto text = [&shipment](const char* key) { return json::lenientText(shipment, key).value_or(QString()); };
  _form.documentNumber = text("documentNumber");
  _form.organizationId = text("organizationId");
  _form.warehouseId = json::lenientText(shipment, "warehouseId");
  _form.businessUnitId = text("businessUnitId");
  _form.counteragentId = rxTextOrNone(text("counteragentId"));
  if (const auto supplier = _model.getCounteragentById(_form.counteragentId)) _form.counteragentName = supplier->name;
  _form.shipmentCategoryId = text("shipmentCategoryId");
  if (const auto at = DateTime::tryParse(text("shipmentDate"))) {
    _form.shipmentDate = *at;
    _form.hour = QString::number(at->hour());
    _form.minute = QString::number(at->minute());
  }
  if (const Json* lines = json::member(shipment, "ingredients"); lines && lines->is_array()) _form.shipmentItems = *lines;
  if (const auto nds = ShipmentCosts::number(shipment, "shipmentNds")) _form.shipmentNds = numberText(*nds);
  // Zero or less is left out, so the field stays empty instead of showing 0.
  if (const auto delivery = ShipmentCosts::number(shipment, "shipmentDeliveryCost"); delivery && *delivery > 0)
    _form.deliveryCost = numberText(*delivery);
  const Json* included = json::member(shipment, "shipmentDeliveryIncludedInTotal");
  // The two flags have opposite defaults. Delivery counts as included unless the copy holds an
  // explicit false, whereas payment from the till needs an explicit true.
  _form.deliveryIncludedInTotal = !(included && included->is_boolean() && !included->get<bool>());
  const Json* paid = json::member(shipment, "paidFromKassa");
  _form.paidFromKassa = paid && paid->is_boolean() && paid->get<bool>();
  // A restored form has no operation object, so the operation's id and number are kept apart;
  // save() uses them to keep the shipment tied to the operation it came from.
  _restoredRecognitionId = json::lenientText(shipment, "recognitionResultId");
  _restoredRecognitionNumber = json::lenientText(shipment, "recognitionOperationNumber");
  if (const Json* photo = json::member(kept, "photoPath"); photo && photo->is_string())
    _lastPhotoPath = qs(photo->get<std::string>());
}

// ---- the introduction ----------------------------------------------------------------------

QWidget* ShipmentScanDocumentPage::buildIntroduction() {
  _introScroll = new QScrollArea;
  _introScroll->setObjectName(QStringLiteral("shipmentIntroductionScroll"));
  _introScroll->setWidgetResizable(true);
  _introScroll->setFrameShape(QFrame::NoFrame);
  auto* canvas = new QWidget;
  auto* centre = new QHBoxLayout(canvas);
  centre->setContentsMargins(20, 16, 20, 40);
  _intro = new QWidget;
  _intro->setObjectName(QStringLiteral("shipmentIntroduction"));
  _intro->setMaximumWidth(600);
  centre->addStretch(1);
  // The strong middle stretch gives the column nearly all the width until it reaches its 600 pixel
  // limit; the side stretches then share the rest. In a space of 1000 pixels, margins leave 960
  // and each side gets about 180.
  centre->addWidget(_intro, 100);
  centre->addStretch(1);
  auto* column = new QVBoxLayout(_intro);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);

  // The guide.
  auto* guide = new QWidget;
  guide->setObjectName(QStringLiteral("shipmentReceptionGuide"));
  guide->setAttribute(Qt::WA_StyledBackground);
  guide->setStyleSheet(QStringLiteral("#shipmentReceptionGuide { background: %1; border: 1px solid %2; border-radius: 14px; }")
                           .arg(rxColourWithAlpha(theme::green, 0.08), rxColourWithAlpha(theme::green, 0.3)));
  auto* guideRow = new QHBoxLayout(guide);
  guideRow->setContentsMargins(14, 14, 14, 14);
  guideRow->setSpacing(12);
  guideRow->addWidget(new RxTileIconView(RxTileIcon::Document, theme::green, 32), 0, Qt::AlignTop);
  auto* guideTexts = new QVBoxLayout;
  guideTexts->setSpacing(6);
  _guideTitle = new QLabel;
  _guideTitle->setFont(theme::font(18, QFont::Bold));
  _guideTitle->setWordWrap(true);
  _guideText = new QLabel;
  _guideText->setFont(theme::font(15));
  _guideText->setWordWrap(true);
  _guideInfo = new QLabel;
  _guideInfo->setFont(theme::font(14, QFont::DemiBold));
  _guideInfo->setWordWrap(true);
  _guideInfo->setStyleSheet(QStringLiteral("color: %1;").arg(theme::green.name()));
  guideTexts->addWidget(_guideTitle);
  guideTexts->addWidget(_guideText);
  guideTexts->addWidget(_guideInfo);
  guideRow->addLayout(guideTexts, 1);
  column->addWidget(guide);

  _success = rxBoxLabel("shipmentSaveSuccess", theme::green);
  column->addWidget(_success);
  _uploadErrorLabel = rxBoxLabel("shipmentUploadError", theme::red);
  column->addWidget(_uploadErrorLabel);

  // The three ways in.
  auto* tiles = new QHBoxLayout;
  tiles->setSpacing(10);
  QPointer<ShipmentScanDocumentPage> self(this);
  const auto tile = [&](RxTileIcon icon, const QColor& color, const char* name, const char* title, const char* subtitle,
                        std::function<void()> press) {
    auto* button = new QPushButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(130);
    // refreshIntroduction() reads this property back to tint the tile when it is selected, so the
    // colour is stored with the button instead of in a second list.
    button->setProperty("tileColor", color);
    auto* inner = new QVBoxLayout(button);
    inner->setContentsMargins(8, 12, 8, 12);
    inner->setSpacing(6);
    inner->addWidget(new RxTileIconView(icon, color, 34), 0, Qt::AlignHCenter);
    auto* t = new QLabel(l10n::localizeTerminalMessage(this, QString::fromUtf8(title)));
    t->setObjectName(QStringLiteral("tileTitle"));
    t->setFont(theme::font(16, QFont::DemiBold));
    t->setAlignment(Qt::AlignCenter);
    t->setWordWrap(true);
    // The labels cover the button, so they must let presses through, as the icon does.
    t->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* sub = new QLabel(l10n::localizeTerminalMessage(this, QString::fromUtf8(subtitle)));
    sub->setObjectName(QStringLiteral("tileSubtitle"));
    sub->setFont(theme::font(12));
    sub->setAlignment(Qt::AlignCenter);
    sub->setWordWrap(true);
    sub->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(t);
    inner->addWidget(sub);
    inner->addStretch(1);
    connect(button, &QPushButton::clicked, this, [press = std::move(press)] { press(); });
    tiles->addWidget(button, 1);
    return button;
  };
  _photoTile = tile(RxTileIcon::Photo, theme::green, "shipmentPhotoTile", "По фото", "Все страницы документа", [self] {
    if (!self) return;
    // A QCoro task starts as soon as it is called and runs on after its handle is dropped, so
    // nothing waits for it here. The coroutine itself has to notice that the page has gone.
    QCoro::Task<void> picking = self->uploadPhoto();
    Q_UNUSED(picking);
  });
  _qrTile = tile(RxTileIcon::Qr, kRxPurple, "shipmentQrTile", "QR-код", "Кассовый чек", [self] {
    if (self) self->openCheckScan();
  });
  _manualTile = tile(RxTileIcon::Pencil, kRxBlue, "shipmentManualTile", "Вручную", "Заполнить данные", [self] {
    if (self) self->openManualEntry();
  });
  column->addLayout(tiles);

  // The photos waiting to be sent.
  _photoBox = new QWidget;
  _photoBox->setObjectName(QStringLiteral("shipmentPhotoBox"));
  auto* photoColumn = new QVBoxLayout(_photoBox);
  photoColumn->setContentsMargins(0, 0, 0, 0);
  photoColumn->setSpacing(8);
  auto* photoHead = new QHBoxLayout;
  photoHead->addWidget(new RxTileIconView(RxTileIcon::Photo, theme::green, 22));
  _photoTitle = new QLabel;
  _photoTitle->setObjectName(QStringLiteral("shipmentPhotoTitle"));
  _photoTitle->setFont(theme::font(16, QFont::DemiBold));
  photoHead->addWidget(_photoTitle, 1);
  photoColumn->addLayout(photoHead);
  auto* strip = new QScrollArea;
  strip->setObjectName(QStringLiteral("shipmentPhotoStrip"));
  strip->setFrameShape(QFrame::NoFrame);
  strip->setWidgetResizable(true);
  strip->setFixedHeight(96);
  strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* stripCanvas = new QWidget;
  _thumbRow = new QHBoxLayout(stripCanvas);
  _thumbRow->setContentsMargins(0, 0, 0, 0);
  _thumbRow->setSpacing(8);
  // This stretch stays the last item of the row and holds the thumbnails to the left.
  // refreshPhotos() relies on it when it empties the row and inserts before it.
  _thumbRow->addStretch(1);
  strip->setWidget(stripCanvas);
  photoColumn->addWidget(strip);
  _send = new LoadingButton("shipmentSendButton");
  _send->setMinimumHeight(52);
  connect(_send, &QPushButton::clicked, this, [self] {
    if (!self) return;
    QCoro::Task<void> sending = self->createRecognitionRequest();
    Q_UNUSED(sending);
  });
  photoColumn->addWidget(_send);
  _photoBox->hide();
  column->addWidget(_photoBox);

  _introSpinner = new LoadingWidget(28, 0, theme::green);
  _introSpinner->setObjectName(QStringLiteral("shipmentIntroSpinner"));
  _introSpinner->hide();
  column->addWidget(_introSpinner, 0, Qt::AlignHCenter);
  column->addStretch(1);
  _introScroll->setWidget(canvas);
  return _introScroll;
}

// Paints the whole introduction from the page's flags and photos. It changes no data, so it can be
// called after any change, and it sets the texts anew each time so that they follow the language
// and theme.
void ShipmentScanDocumentPage::refreshIntroduction() {
  const auto& t = l10n::l10n(this);
  const bool dark = theme::isDarkMode();
  const QString textColour = dark ? theme::white.name() : theme::ink.name();
  _guideTitle->setText(t.terminalaf9eeff2d5());  // "Как принять поставку"
  _guideTitle->setStyleSheet(QStringLiteral("color: %1;").arg(textColour));
  _guideText->setText(t.terminal38ec724f7a());  // "Добавьте фотографии всех страниц документа, …"
  _guideText->setStyleSheet(QStringLiteral("color: %1;").arg(textColour));
  _guideInfo->setText(t.terminal819f6f17a7());  // "1 операция распознавания = 1 поставка."
  _success->setText(t.terminaled98a9af26());    // "Поставка сохранена.\nБлагодарим за продуктивность! 🙏😉"
  // The message waits for loading to end, so a new request started after a save hides it while it
  // runs.
  _success->setVisible(_isSaved && !_isLoading);
  _uploadErrorLabel->setVisible(_uploadError.has_value());
  if (_uploadError) _uploadErrorLabel->setText(l10n::localizeTerminalMessage(this, *_uploadError));
  const bool havePhotos = !_photos.empty();
  for (QPushButton* tile : {_photoTile, _qrTile, _manualTile}) {
    tile->setEnabled(!_isLoading);
    const QColor colour = tile->property("tileColor").value<QColor>();
    // Having photos marks the photo tile as the way chosen; the other tiles have no selected
    // state.
    const bool selected = tile == _photoTile && havePhotos;
    tile->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border: %2px solid %3; border-radius: 14px; }"
                       "QPushButton:disabled { background: %4; }"
                       "QLabel { color: %5; background: transparent; border: none; }")
            .arg(selected ? rxColourWithAlpha(colour, 0.12) : (dark ? theme::darkSurface.name() : theme::white.name()),
                 selected ? QStringLiteral("2") : QStringLiteral("1"),
                 selected ? colour.name() : rxColourWithAlpha(dark ? theme::white : theme::black, 0.12),
                 dark ? theme::darkBackground.name() : theme::fieldFill.name(), textColour));
  }
  refreshPhotos();
  _send->setState(t.terminal76dcf737a6(), _isLoading);  // "Отправить"
  _send->setEnabled(!_isLoading && havePhotos);
  // With photos on the page the send button shows the progress itself, so the separate spinner is
  // needed just when that button is hidden, for instance while the first photo is picked.
  _introSpinner->setVisible(_isLoading && !havePhotos);
}

void ShipmentScanDocumentPage::refreshPhotos() {
  const auto& t = l10n::l10n(this);
  _photoBox->setVisible(!_photos.empty());
  _photoTitle->setText(t.terminal7aa2cef5ea(qint64(_photos.size())));  // "Фотографии · {0}"
  QStringList paths;
  for (const Json& photo : _photos) paths.push_back(json::lenientText(photo, "filePath").value_or(QString()));
  // Decoding pictures is costly and this method runs on every refresh, so the thumbnails are
  // rebuilt only if the list of paths changed. The count in the title is updated before this exit.
  if (paths == _thumbPaths) return;
  _thumbPaths = paths;
  // One item is always left: the stretch at the end.
  while (_thumbRow->count() > 1) {
    QLayoutItem* item = _thumbRow->takeAt(0);
    delete item->widget();
    delete item;
  }
  QPointer<ShipmentScanDocumentPage> self(this);
  for (int i = 0; i < paths.size(); ++i) {
    auto* thumb = new QPushButton;
    thumb->setObjectName(QStringLiteral("shipmentPhotoThumb_%1").arg(i));
    thumb->setFixedSize(80, 80);
    thumb->setCursor(Qt::PointingHandCursor);
    thumb->setIconSize(QSize(76, 76));
    const QPixmap picture = rxDecodedAt(paths[i], 240);
    // The expanding mode makes the shorter side 240: a picture decoded at 240 by 180 becomes 320
    // by 240. A file that cannot be decoded still gets a button, just without a picture, so it can
    // be opened and removed.
    if (!picture.isNull()) thumb->setIcon(QIcon(picture.scaled(240, 240, Qt::KeepAspectRatioByExpanding)));
    thumb->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 10px; background: %2; }")
                             .arg(theme::lightGrey.name(), theme::pressedShade.name()));
    // The captured index stays right because any change in the paths makes all the thumbnails
    // anew.
    connect(thumb, &QPushButton::clicked, this, [self, i] {
      if (self) self->showImage(i);
    });
    _thumbRow->insertWidget(i, thumb);
  }
}

// The stretch has no widget, so the cast gives null for it and it is skipped.
std::vector<QPushButton*> ShipmentScanDocumentPage::thumbnails() const {
  std::vector<QPushButton*> out;
  for (int i = 0; i < _thumbRow->count(); ++i)
    if (auto* b = qobject_cast<QPushButton*>(_thumbRow->itemAt(i)->widget())) out.push_back(b);
  return out;
}

// Opens one photo in a bottom sheet with a delete button. An index outside the list gives null and
// opens nothing. The picture is decoded at 1600 pixels wide at most and then fitted to the screen.
Route* ShipmentScanDocumentPage::showImage(int index) {
  if (index < 0 || index >= int(_photos.size())) return nullptr;
  const QString path = json::lenientText(_photos[std::size_t(index)], "filePath").value_or(QString());
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("shipmentPhotoView"));
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(16, 12, 16, 16);
  auto* head = new QHBoxLayout;
  head->addStretch(1);
  auto* remove = new QPushButton;
  remove->setObjectName(QStringLiteral("shipmentPhotoDelete"));
  remove->setFixedSize(40, 40);
  remove->setCursor(Qt::PointingHandCursor);
  remove->setEnabled(!_isLoading);  // the request walks these photos
  remove->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 20px; background: %1; }"
                                       "QPushButton:disabled { background: %2; }")
                            .arg(rxColourWithAlpha(theme::red, 0.12), rxColourWithAlpha(theme::grey, 0.2)));
  auto* bin = new BarIconView(BarIcon::Trash, 22, theme::red, remove);
  bin->move(9, 9);
  bin->setAttribute(Qt::WA_TransparentForMouseEvents);
  head->addWidget(remove);
  layout->addLayout(head);
  auto* picture = new QLabel;
  picture->setObjectName(QStringLiteral("shipmentPhotoFull"));
  picture->setAlignment(Qt::AlignCenter);
  const QPixmap full = rxDecodedWide(path, 1600);
  // The picture may take 70 percent of each side of the window: for 1920 by 1080 that is 1344 by
  // 756, with the aspect ratio kept inside it.
  const QSize room = window() ? window()->size() * 0.7 : QSize(800, 600);
  if (!full.isNull()) picture->setPixmap(full.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  picture->setProperty("decodedWidth", full.width());
  layout->addWidget(picture, 1);
  Route* route = showModalBottomSheet(Navigator::of(this), content, {});
  QPointer<ShipmentScanDocumentPage> self(this);
  QPointer<Route> sheet(route);
  // The photo is looked up by path rather than by the index it was opened with, since the list may
  // have changed while the sheet was open. If the same file was added twice, the first entry goes.
  // The sheet is closed before the page is checked, so it goes away even if the page no longer
  // exists.
  connect(remove, &QPushButton::clicked, content, [self, sheet, path] {
    if (sheet && sheet->navigator()) sheet->navigator()->popRoute(sheet);
    if (!self) return;
    for (std::size_t i = 0; i < self->_photos.size(); ++i) {
      if (json::lenientText(self->_photos[i], "filePath") == path) {
        self->removePhoto(int(i));
        break;
      }
    }
  });
  return route;
}

// Keeps the order numbers running from 1 without gaps: removing the second of three photos leaves
// 1 and 2, not 1 and 3. The path that accompanies a save moves to the last remaining photo, or to
// none. Nothing is removed during loading, which covers a sheet opened before the request began.
void ShipmentScanDocumentPage::removePhoto(int index) {
  if (_isLoading || index < 0 || index >= int(_photos.size())) return;
  _photos.erase(_photos.begin() + index);
  int order = 1;
  for (Json& photo : _photos) photo["order"] = order++;
  _lastPhotoPath = _photos.empty() ? std::nullopt : json::lenientText(_photos.back(), "filePath");
  refreshIntroduction();
}

QCoro::Task<void> ShipmentScanDocumentPage::uploadPhoto() {
  // A medium haptic tick belongs here; terminals have no vibration motor.
  if (_isLoading) co_return;
  QPointer<ShipmentScanDocumentPage> self(this);
  // Set before the picker opens, so that a second press while the dialog is up returns at the
  // first check. Every way out below must clear it, including the exception, or the tiles would
  // stay disabled.
  setLoading(true);
  QString path;
  try {
    path = rxPickImage(this);
  } catch (...) {
    if (self) self->setLoading(false);
    throw;
  }
  if (!self) co_return;
  if (path.isEmpty()) {
    setLoading(false);
    co_return;
  }
  const QString extension = shipments::getFileExtensionFromPath(path);
  // Judged by the file name alone; the content is not opened for this.
  const QString reported = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
  Json photo = Json::object();
  photo["filePath"] = u8(path);
  // Counted before the photo is added, so with two photos present the new one gets 3.
  photo["order"] = _photos.size() + 1;
  photo["mimeType"] = u8(shipments::getImageMimeType(reported, extension));
  photo["extension"] = u8(extension);
  _photos.push_back(std::move(photo));
  _lastPhotoPath = path;
  setLoading(false);
}

// Uploads the photos in order and then asks the cloud to start one DOCUMENT operation with their
// links. A failed upload ends the attempt with a message and keeps what was achieved, so pressing
// the button again goes on from there.
QCoro::Task<void> ShipmentScanDocumentPage::createRecognitionRequest() {
  if (_isLoading || _photos.empty()) co_return;
  QPointer<ShipmentScanDocumentPage> self(this);
  // A message from the last attempt must not stay up while the new one runs.
  _uploadError.reset();
  setLoading(true);
  // Sent as the photos stand now; they cannot be removed until it ends.
  const Json photos = _photos;
  QStringList paths;
  for (const Json& photo : photos) paths.push_back(json::lenientText(photo, "filePath").value_or(QString()));
  // The same photos again after an unfinished request: its id and its uploads.
  if (!_pending || _pending->paths != paths) {
    _pending = std::make_unique<PendingRequest>();
    _pending->paths = paths;
    _pending->technicalId = shipments::makeTechnicalId(appClock().nowUtc().millisecondsSinceEpoch());
  }
  const QString technicalId = _pending->technicalId;
  QStringList links = _pending->links;
  const QString host = _model.getCloudApiUrl();
  const QString prefix = _model.getCloudPrefix().value_or(QString());
  const shipments::RecognitionStorageSettings storage = shipments::recognitionStorageSettings(_model.sessionStore());
  // Shared by both upload failures. _pending is left alone on purpose: it is what lets the next
  // press carry on.
  const auto failUpload = [self] {
    if (!self) return;
    self->_hasError = true;
    self->_errorMessage = QString::fromUtf8(kRxUploadFailed);
    self->_uploadError = QString::fromUtf8(kRxUploadFailed);
    self->setLoading(false);
  };
  // Starts after the photos already stored. If the third of three uploads failed, links holds two
  // entries, so the next attempt begins at i = 2 and asks for key number 3 under the same id. If
  // all were stored and just the final request failed, the loop does not run at all.
  for (std::size_t i = std::size_t(links.size()); i < photos.size(); ++i) {
    const Json& photo = photos[i];
    const QString key = shipments::recognitionObjectKey(
        technicalId, int(i + 1), json::lenientText(photo, "extension").value_or(QStringLiteral("unknown")));
    std::optional<Json> reply;
    try {
      QCoro::Task<std::optional<Json>> asking = _recognition->loadUploadPresignedKey(host, key);
      reply = co_await std::move(asking);
    } catch (...) {
      reply.reset();
    }
    // Time has passed since the call, and the page may have been closed. From here on members may
    // be touched only after this check, and it is repeated after each wait.
    if (!self) co_return;
    const std::optional<QString> presigned = reply ? json::lenientText(*reply, "presignedUrl") : std::nullopt;
    if (!presigned || presigned->isEmpty()) {
      failUpload();
      co_return;
    }
    cloud::PresignedUpload upload;
    const QString type = json::lenientText(photo, "mimeType").value_or(QStringLiteral("application/octet-stream"));
    QCoro::Task<cloud::PresignedUploadResult> putting =
        upload.putFile(QUrl(*presigned), json::lenientText(photo, "filePath").value_or(QString()), type.toUtf8());
    const cloud::PresignedUploadResult stored = co_await std::move(putting);
    if (!self) co_return;
    if (!stored.stored()) {
      failUpload();
      co_return;
    }
    links.push_back(shipments::recognitionPhotoLink(*reply, storage, prefix, key));
    // Recorded after every photo instead of at the end, so a later failure loses nothing that was
    // stored. The id is compared first so that the links cannot land in a request made for other
    // photos.
    if (self->_pending && self->_pending->technicalId == technicalId) self->_pending->links = links;
  }
  stock::RecognitionOperation operation;
  operation.cloudPrefix = prefix;
  operation.technicalId = technicalId;
  // At this point there is one link for each photo, in photo order.
  Json sourceLinks = Json::array();
  for (const QString& link : links) sourceLinks.push_back(u8(link));
  operation.sourceImageLinks = std::move(sourceLinks);
  // With nobody signed in, the operation goes out without a staff member.
  if (const auto& staff = _model.getAuthenticatedStaffMember()) {
    operation.staffId = staff->id;
    operation.staffName = staff->name;
  }
  operation.type = QStringLiteral("DOCUMENT");
  QCoro::Task<bool> starting = _recognition->startRecognitionOperation(host, operation);
  const bool accepted = co_await std::move(starting);
  if (!self) co_return;
  if (!accepted) {
    self->setLoading(false);  // the photos, the id and the uploads stay for another try
    co_return;
  }
  // Cleared only after acceptance, so the next request, even with the same photos, gets an id of
  // its own.
  self->_pending.reset();
  self->_recognitionRequestCreated(true);
}

// Starts a CHECK operation from the text of a scanned receipt code. There is nothing to upload, so
// no progress is kept: each attempt makes a new technical id. A refusal just ends loading, and the
// code has to be scanned again.
QCoro::Task<void> ShipmentScanDocumentPage::createRecognitionRequestForCheck(QString code) {
  if (_isLoading) co_return;
  QPointer<ShipmentScanDocumentPage> self(this);
  setLoading(true);
  stock::RecognitionOperation operation;
  operation.cloudPrefix = _model.getCloudPrefix().value_or(QString());
  operation.technicalId = shipments::makeTechnicalId(appClock().nowUtc().millisecondsSinceEpoch());
  operation.fnsCheckString = code;
  operation.type = QStringLiteral("CHECK");
  QCoro::Task<bool> starting = _recognition->startRecognitionOperation(_model.getCloudApiUrl(), operation);
  const bool accepted = co_await std::move(starting);
  if (!self) co_return;
  if (!accepted) {
    self->setLoading(false);
    co_return;
  }
  self->_recognitionRequestCreated(false);
}

// The hub stays open for further shipments, so it drops the photos just sent and reloads its list.
// A check request passes false, which leaves photos that are still waiting untouched. Outside the
// hub the page closes after a short delay instead.
void ShipmentScanDocumentPage::_recognitionRequestCreated(bool clearImages) {
  _isLoading = false;
  if (_options.showOperations && clearImages) {
    _photos = Json::array();
    _lastPhotoPath.reset();
  }
  setLoading(false);
  if (_options.showOperations) {
    reloadOperations();
    return;
  }
  finishAfter(requestCloseDelayMs);
}

// Calls onFinished after the delay and then closes the page. A page without that callback stays
// open. The timer's number is kept so the destructor can cancel it.
void ShipmentScanDocumentPage::finishAfter(qint64 delayMs) {
  QPointer<ShipmentScanDocumentPage> self(this);
  _finishTimer = appClock().callAfter(delayMs, [self] {
    if (!self) return;
    self->_finishTimer = 0;
    if (!self->_options.onFinished) return;
    self->_options.onFinished();
    // The callback may itself have closed or deleted this page, so its existence is checked again
    // before the route is looked up.
    if (!self) return;
    Navigator* nav = Navigator::of(self);
    if (Route* route = nav ? nav->routeOf(self) : nullptr) nav->popRoute(route);
  }, this);
}

RecognitionOperationsList* ShipmentScanDocumentPage::operationsList() const { return _operationsList.data(); }

void ShipmentScanDocumentPage::reloadOperations() {
  if (!_operationsList) return;
  QCoro::Task<void> loading = _operationsList->loadRecognitionOperations(true);
  Q_UNUSED(loading);
}

void ShipmentScanDocumentPage::openCheckScan() {
  if (_isLoading) return;
  QPointer<ShipmentScanDocumentPage> self(this);
  // The callback comes later, from the scanner page, so it goes through the guarded pointer rather
  // than this.
  check_scan::openCheckScanPage(this, _model, [self](const QString& code) {
    if (!self) return;
    QCoro::Task<void> sending = self->createRecognitionRequestForCheck(code);
    Q_UNUSED(sending);
  });
}

// A plain page just turns to its own form. The hub has to keep its operations list, so it pushes a
// second page that starts in the form and reports back when it is finished.
void ShipmentScanDocumentPage::openManualEntry() {
  if (_isLoading) return;
  if (!_options.showOperations) {
    _isFormMode = true;
    rebuild();
    return;
  }
  Navigator* nav = Navigator::of(this);
  if (!nav) return;
  QPointer<ShipmentScanDocumentPage> self(this);
  Options manual;
  manual.startInForm = true;
  // The pushed page runs this after its save, shortly before it closes: the hub reloads its
  // operations and passes the news to whoever opened the hub. The cast is needed because the hub's
  // callback belongs to the subclass.
  manual.onFinished = [self] {
    if (!self) return;
    self->reloadOperations();
    if (auto* hub = qobject_cast<RecognitionOperationsPage*>(self.data()); hub && hub->onShipmentSaved())
      hub->onShipmentSaved()();
  };
  auto* page = new ShipmentScanDocumentPage(_model, std::move(manual));
  nav->push(page, {.name = objectName() + QStringLiteral("/manual")});
}

// The single way to change the loading flag that also repaints, so buttons and spinners do not lag
// behind it.
void ShipmentScanDocumentPage::setLoading(bool loading) {
  _isLoading = loading;
  // A save in flight keeps the page: its answer belongs to this form.
  holdStockFormPage(this, loading && _isFormMode);
  rebuild();
}

void ShipmentScanDocumentPage::rebuild() {
  const auto& t = l10n::l10n(this);
  appBar()->setTitle(_options.showOperations ? t.terminalebe6d1746d()    // "Приём поставок"
                                             : t.terminalddad45284f());  // "Принять поставку"
  // In the hub the form is never chosen, whatever _isFormMode says.
  const bool form = _isFormMode && !_options.showOperations;
  if (_stack) {
    _stack->setCurrentIndex(form ? 1 : 0);
    // Just the visible side is refreshed; the other catches up when it is next shown.
    if (form) refreshForm();
    else refreshIntroduction();
  }
}

// ---- the form ------------------------------------------------------------------------------

keyboard::VirtualKeyboardTextField* ShipmentScanDocumentPage::field(keyboard::KeyboardTextController* controller,
                                                                    const QString& placeholder,
                                                                    std::optional<QString> pattern,
                                                                    std::function<void(const QString&)> changed,
                                                                    const char* name) {
  // Clearing through the field's button must reach the form as well, so onClear empties the
  // controller and then reports an empty text as if it had been typed. Without a pattern any text
  // is accepted.
  keyboard::VirtualKeyboardTextFieldOptions o;
  o.controller = controller;
  o.placeholder = placeholder;
  o.numberInputRegex = std::move(pattern);
  o.onChanged = [changed](const QString& text, const keyboard::TextValue&) { changed(text); };
  o.onClear = [controller, changed] {
    controller->clear();
    changed(QString());
  };
  o.fontSize = 16;
  auto* f = new keyboard::VirtualKeyboardTextField(o);
  f->setObjectName(QString::fromLatin1(name));
  f->setFixedHeight(38 + 16);
  return f;
}

// Builds the form once, top to bottom, from the current _form. Things that change later, such as
// the warehouse and supplier selectors, the totals and the warnings, get an empty place here and
// are filled by refreshForm().
QWidget* ShipmentScanDocumentPage::buildForm() {
  const auto& t = l10n::l10n(this);
  _formScroll = new QScrollArea;
  _formScroll->setObjectName(QStringLiteral("shipmentFormScroll"));
  _formScroll->setWidgetResizable(true);
  _formScroll->setFrameShape(QFrame::NoFrame);
  auto* canvas = new QWidget;
  auto* centre = new QHBoxLayout(canvas);
  centre->setContentsMargins(20, 16, 20, 40);
  auto* columnWidget = new QWidget;
  columnWidget->setObjectName(QStringLiteral("shipmentFormColumn"));
  columnWidget->setMaximumWidth(600);
  centre->addStretch(1);
  centre->addWidget(columnWidget, 100);
  centre->addStretch(1);
  auto* form = new QVBoxLayout(columnWidget);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(10);
  QPointer<ShipmentScanDocumentPage> self(this);

  // 1: where the values came from.
  _recognitionBanner = new QWidget;
  _recognitionBanner->setObjectName(QStringLiteral("shipmentRecognitionBanner"));
  auto* bannerColumn = new QVBoxLayout(_recognitionBanner);
  bannerColumn->setContentsMargins(0, 0, 0, 0);
  _recognitionText = rxBoxLabel("shipmentRecognitionText", theme::green);
  bannerColumn->addWidget(_recognitionText);
  // Shown only once it has a parent: a parentless label shown is a window of
  // its own, which takes the activation (and with it every field's focus) from the terminal's.
  _recognitionText->show();
  _pdfLink = new QPushButton;
  _pdfLink->setObjectName(QStringLiteral("shipmentPdfLink"));
  _pdfLink->setFlat(true);
  _pdfLink->setCursor(Qt::PointingHandCursor);
  _pdfLink->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; }").arg(theme::green.name()));
  connect(_pdfLink, &QPushButton::clicked, this, [self] {
    if (self) self->openPdfLink();
  });
  bannerColumn->addWidget(_pdfLink, 0, Qt::AlignHCenter);
  form->addWidget(_recognitionBanner);

  // 2–6: the date and time.
  auto* general = rxTitleLabel("shipmentGeneralTitle");
  general->setText(t.terminalc850ebec42());  // "Общая информация"
  form->addWidget(general);
  form->addWidget(stockRequiredLabel(t.terminal8ce7b9bb2e()));  // "Дата поставки"
  const DateTime& d = _form.shipmentDate;
  _dateWheel = new DateWheelPicker(QDate(d.year(), d.month(), d.day()), l10n::formattingLocale(this));
  _dateWheel->setObjectName(QStringLiteral("shipmentDateWheel"));
  _dateWheel->setFixedHeight(80);
  // The wheel reports a date without a time; chooseDate() joins it with the time the form holds.
  connect(_dateWheel, &DateWheelPicker::dateChanged, this, [this](QDate date) { chooseDate(date); });
  form->addWidget(_dateWheel);
  auto* times = new QHBoxLayout;
  times->setSpacing(10);
  const auto timeColumn = [&](const QString& label, keyboard::KeyboardTextController* controller, QString* target,
                              const char* name) {
    auto* c = new QVBoxLayout;
    c->setSpacing(4);
    c->addWidget(stockRequiredLabel(label));
    // target points into _form, a member of the page, so it is valid only while the page lives.
    // The check of self has to come before the write.
    auto* f = field(controller, label, QString::fromLatin1(kRxNumberPattern), [self, target](const QString& text) {
      if (!self) return;
      *target = text;
      self->refreshForm();
    }, name);
    c->addWidget(f);
    times->addLayout(c, 1);
    return f;
  };
  _hourField = timeColumn(t.terminal9ce65a67b3(), _hour.get(), &_form.hour, "shipmentHourField");        // "Час"
  _minuteField = timeColumn(t.terminal47e71575fe(), _minute.get(), &_form.minute, "shipmentMinuteField");  // "Минута"
  form->addLayout(times);
  _dateWarning = new QLabel(t.terminal6328f5d83c());  // "Дата поставки недействительна! Укажите дату поставки."
  _dateWarning->setObjectName(QStringLiteral("shipmentDateWarning"));
  _dateWarning->setWordWrap(true);
  _dateWarning->setAlignment(Qt::AlignCenter);
  _dateWarning->setFont(theme::font(15, QFont::Bold));
  _dateWarning->setStyleSheet(QStringLiteral("color: %1;").arg(theme::red.name()));
  form->addWidget(_dateWarning);

  // 7–13: the document and its parties.
  form->addWidget(stockRequiredLabel(t.terminal57290c5d7f()));  // "№ УПД / ТТН"
  _numberField = field(_number.get(), t.terminal57290c5d7f(), std::nullopt, [self](const QString& text) {
    if (!self) return;
    self->_form.documentNumber = text;
    self->refreshForm();
  }, "shipmentDocumentNumberField");
  form->addWidget(_numberField);

  // A required box whose sheet lists `choices` of the model and hands the pick to `chosen`.
  const auto choiceBox = [&](const QString& title, const char* name, std::function<std::vector<StockChoice>()> choices,
                             void (ShipmentScanDocumentPage::*chosen)(const QString&)) {
    form->addWidget(stockRequiredLabel(title));
    // The choices are a function and not a list, so they are read from the model when asked for
    // and include records that arrived after the form was built.
    auto* box = new StockChoiceBox({.icon = StockIcon::House,
                                    .sheetTitle = title,
                                    .openable = true,
                                    .choices = std::move(choices),
                                    .onChosen = [self, chosen](const StockChoice& c) {
                                      if (self) (self.data()->*chosen)(c.id);
                                    }});
    box->setObjectName(QString::fromLatin1(name));
    form->addWidget(box);
    return box;
  };
  _organizationBox = choiceBox(
      t.terminal878a1b0071(), "shipmentOrganizationBox",  // "Заведение"
      [self] {
        std::vector<StockChoice> out;
        if (self)
          for (const auto& o : self->_model.organizations()) out.push_back({o->id, o->spotName});
        return out;
      },
      &ShipmentScanDocumentPage::chooseOrganization);
  // Just a slot: the selector depends on the organization, so refreshForm() makes it and replaces
  // it whenever that changes. It finds the slot by this object name.
  auto* warehouseSlot = new QWidget;
  warehouseSlot->setObjectName(QStringLiteral("shipmentWarehouseSlot"));
  auto* warehouseLayout = new QVBoxLayout(warehouseSlot);
  warehouseLayout->setContentsMargins(0, 0, 0, 0);
  form->addWidget(warehouseSlot);

  _businessUnitBox = choiceBox(
      t.terminal76f196c802(), "shipmentBusinessUnitBox",  // "Юрлицо"
      [self] {
        std::vector<StockChoice> out;
        if (self)
          for (const auto& u : self->_model.businessUnits()) out.push_back({u->id, u->name});
        return out;
      },
      &ShipmentScanDocumentPage::chooseBusinessUnit);

  form->addWidget(stockRequiredLabel(t.terminal62086dd9c0()));  // "Поставщик"
  auto* supplierSlot = new QWidget;
  supplierSlot->setObjectName(QStringLiteral("shipmentSupplierSlot"));
  _supplierSlot = new QVBoxLayout(supplierSlot);
  _supplierSlot->setContentsMargins(0, 0, 0, 0);
  form->addWidget(supplierSlot);

  form->addWidget(stockRequiredLabel(t.terminal19c85838e6()));  // "Категория"
  _categoryBox = new StockChoiceBox(
      {.icon = StockIcon::UpDown,
       .sheetTitle = t.terminal26d7a07b4e(),  // "Категория поставки"
       .openable = true,
       .choices =
           [self] {
             std::vector<StockChoice> out;
             if (self)
               for (const auto& c : self->_model.shipmentCategories())
                 out.push_back({c->id, l10n::localizeDefaultName(self, c->name, u"shipmentCategory")});
             return out;
           },
       .onChosen = [self](const StockChoice& c) {
         if (self) self->chooseCategory(c.id);
       }});
  _categoryBox->setObjectName(QStringLiteral("shipmentCategoryBox"));
  form->addWidget(_categoryBox);

  _paidSwitch = new QPushButton(t.terminal0f9b87b331());  // "Оплачена из кассы"
  _paidSwitch->setObjectName(QStringLiteral("shipmentPaidSwitch"));
  _paidSwitch->setCheckable(true);
  _paidSwitch->setCursor(Qt::PointingHandCursor);
  _paidSwitch->setMinimumHeight(40);
  _paidSwitch->setFont(theme::font(16));
  // toggled also fires when the code sets the state, which is why refreshForm() blocks signals
  // around its own setChecked().
  connect(_paidSwitch, &QPushButton::toggled, this, [this](bool on) {
    _form.paidFromKassa = on;
    refreshForm();
  });
  form->addWidget(_paidSwitch);

  // 14–16: the lines.
  auto* items = rxTitleLabel("shipmentItemsTitle");
  items->setText(t.terminal4ee034f9fb());  // "Состав поставки"
  form->addWidget(items);
  auto* lines = new QWidget;
  lines->setObjectName(QStringLiteral("shipmentLines"));
  _linesLayout = new QVBoxLayout(lines);
  _linesLayout->setContentsMargins(0, 0, 0, 0);
  _linesLayout->setSpacing(8);
  form->addWidget(lines);
  // An editor takes its parent from _linesLayout, so this has to come after that layout is set up.
  // Entered, recognised and restored lines all arrive this way.
  for (std::size_t i = 0; i < _form.shipmentItems.size(); ++i) _linesLayout->addWidget(makeLineEditor(i));
  _addLine = new QPushButton;
  _addLine->setObjectName(QStringLiteral("shipmentAddLineButton"));
  _addLine->setMinimumHeight(44);
  _addLine->setCursor(Qt::PointingHandCursor);
  _addLine->setFont(theme::font(16, QFont::Medium));
  _addLine->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1; "
                                         "border-radius: 10px; } QPushButton:disabled { color: %2; border-color: %2; }")
                              .arg(theme::green.name(), theme::lightGrey.name()));
  // The spinner sits in a layout on the button itself; refreshForm() empties the button's text
  // while the spinner shows, so the two do not overlap.
  auto* spinnerRow = new QHBoxLayout(_addLine);
  spinnerRow->setContentsMargins(0, 0, 0, 0);
  _addSpinner = new LoadingWidget(18, 0, theme::green);
  spinnerRow->addWidget(_addSpinner, 0, Qt::AlignCenter);
  connect(_addLine, &QPushButton::clicked, this, [this] { addShipmentItemStub(); });
  form->addWidget(_addLine);

  // 17–19: the totals.
  _total = rxTitleLabel("shipmentTotal");
  form->addWidget(_total);
  auto* ndsRow = new QHBoxLayout;
  auto* ndsLabel = new QLabel(t.terminalaa8d94a9b1());  // "В т.ч. НДС: "
  ndsLabel->setFont(theme::font(16, QFont::DemiBold));
  ndsRow->addWidget(ndsLabel);
  // The typed tax goes straight into the form. No refresh follows, since no other part of the form
  // is painted from it.
  _ndsField = field(_nds.get(), t.terminal51a9f2fb87(), QString::fromLatin1(kRxNumberPattern), [self](const QString& text) {  // "НДС"
    if (self) self->_form.shipmentNds = text;
  }, "shipmentNdsField");  // "НДС"
  ndsRow->addWidget(_ndsField, 1);
  form->addLayout(ndsRow);
  auto* deliveryHead = new QHBoxLayout;
  _deliveryTitle = new QLabel;
  _deliveryTitle->setFont(theme::font(16, QFont::DemiBold));
  deliveryHead->addWidget(_deliveryTitle);
  auto* info = new QPushButton(QStringLiteral("i"));
  info->setObjectName(QStringLiteral("shipmentDeliveryInfo"));
  info->setFixedSize(24, 24);
  info->setFont(theme::font(14, QFont::Bold));
  info->setStyleSheet(QStringLiteral("QPushButton { border: 1.5px solid %1; border-radius: 12px; color: %1; }")
                          .arg(theme::grey.name()));
  info->setToolTip(t.terminal73a59239ab());  // "Доставка всегда распределяется по себестоимости ингредиентов. …"
  connect(info, &QPushButton::clicked, info, [info] { QToolTip::showText(info->mapToGlobal(QPoint(0, 24)), info->toolTip(), info); });
  deliveryHead->addWidget(info);
  deliveryHead->addStretch(1);
  form->addLayout(deliveryHead);
  auto* deliveryRow = new QHBoxLayout;
  deliveryRow->setSpacing(8);
  _deliveryField = field(_delivery.get(), t.terminaldcbcbc1d19(), QString::fromLatin1(kRxDeliveryPattern),  // "Доставка"
                         [self](const QString& text) {
                           if (!self) return;
                           // The delivery cost is spread over the lines, so a change here alters
                           // them too. The editors are brought up to date before the totals and
                           // warnings are painted.
                           self->_form.setDeliveryText(text);
                           self->syncLines();
                           self->refreshForm();
                         }, "shipmentDeliveryField");  // "Доставка"
  deliveryRow->addWidget(_deliveryField, 1);
  _deliveryToggle = new QPushButton;
  _deliveryToggle->setObjectName(QStringLiteral("shipment-delivery-in-total"));
  _deliveryToggle->setCheckable(true);
  _deliveryToggle->setCursor(Qt::PointingHandCursor);
  _deliveryToggle->setMinimumHeight(38);
  _deliveryToggle->setFont(theme::font(14, QFont::DemiBold));
  _deliveryToggle->setToolTip(t.terminal73c7b5f150());  // "Учитывать в сумме док-та"
  _deliveryToggle->setAccessibleName(t.terminal73c7b5f150());
  // clicked fires for presses but not for setChecked(), so refreshForm() can set the state without
  // coming back here. The press has already flipped the button by itself; the refresh then sets it
  // from the form, which has the last word.
  connect(_deliveryToggle, &QPushButton::clicked, this, [this] { toggleDeliveryIncluded(); });
  deliveryRow->addWidget(_deliveryToggle);
  form->addLayout(deliveryRow);

  // 20–23: what went wrong, the warnings, the save.
  _saveError = rxBoxLabel("shipmentSaveError", theme::red);
  form->addWidget(_saveError);
  _overpriced = rxBoxLabel("shipmentOverpriced", theme::red);
  form->addWidget(_overpriced);
  _underpriced = rxBoxLabel("shipmentUnderpriced", theme::orange);
  form->addWidget(_underpriced);
  _confirm = new LoadingButton("shipmentConfirmButton");
  _confirm->setMinimumHeight(52);
  connect(_confirm, &QPushButton::clicked, this, [self] {
    if (!self) return;
    QCoro::Task<void> saving = self->save();
    Q_UNUSED(saving);
  });
  form->addWidget(_confirm);
  form->addStretch(1);
  _formScroll->setWidget(canvas);
  // Lines that syncLines() passed over are caught up here as they scroll into view.
  connect(_formScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { refreshStaleLines(); });
  return _formScroll;
}

void ShipmentScanDocumentPage::resetFormView() {
  // A fresh form for the next shipment: the wheel, the pickers and the lines start over.
  QWidget* old = _formScroll;
  // These belong to the old form and go away with it. If they were kept, refreshForm() would find
  // that they still match the chosen values and leave the new slots empty; old line editors and
  // stale indices would likewise be taken for the new lines.
  _warehouseSelector = nullptr;
  _supplier = nullptr;
  _staleLines.clear();
  _lineEditors.clear();
  _lineMaps.clear();
  _stack->insertWidget(1, buildForm());
  if (old) {
    _stack->removeWidget(old);
    // Deleted once control is back in the event loop, not in the middle of whatever called this.
    old->deleteLater();
  }
}

// Makes the editor for one line and registers it under that line's index. The form's lines,
// _lineMaps and _lineEditors are matched by position, and the callbacks capture the index, so
// positions must not shift while the editors live.
QWidget* ShipmentScanDocumentPage::makeLineEditor(std::size_t index) {
  if (_lineMaps.size() <= index) _lineMaps.resize(index + 1);
  if (_lineEditors.size() <= index) _lineEditors.resize(index + 1);
  // A copy, not a view of the form's line: syncLines() compares the two to find out what this
  // editor has not yet been shown.
  _lineMaps[index] = std::make_shared<Json>(_form.shipmentItems[index]);
  QPointer<ShipmentScanDocumentPage> self(this);
  ShipmentItemWidget::Inputs in;
  in.line = _lineMaps[index];
  in.warehouseId = _form.warehouseId;
  in.organizationId = rxTextOrNone(_form.organizationId);
  if (_options.recognitionOperation) in.recognitionOperationId = _options.recognitionOperation->id;
  in.onChanged = [self, index](Json line) {
    if (self) self->lineChanged(index, std::move(line));
  };
  in.onRemove = [self, index](const std::shared_ptr<Json>&) {
    if (self) self->lineRemoved(index);
  };
  auto* editor = new ShipmentItemWidget(_model, std::move(in), _linesLayout->parentWidget());
  editor->setObjectName(QStringLiteral("shipmentLine_%1").arg(index));
  _lineEditors[index] = editor;
  return editor;
}

// Ordered as the lines are. An entry is null if its editor no longer exists, so positions still
// match.
std::vector<ShipmentItemWidget*> ShipmentScanDocumentPage::lineEditors() const {
  std::vector<ShipmentItemWidget*> out;
  for (const auto& e : _lineEditors) out.push_back(e.data());
  return out;
}

void ShipmentScanDocumentPage::syncLines() {
  // The spread and the recalculation touch every line. An editor on the screen
  // gets its line at once; one out of sight when it scrolls into view (a form
  // of hundreds of lines would otherwise rebuild them all on every keystroke).
  const QRect shown = _formScroll ? _formScroll->viewport()->rect() : QRect();
  for (std::size_t i = 0; i < _lineEditors.size() && i < _form.shipmentItems.size(); ++i) {
    if (!_lineEditors[i] || !_lineMaps[i]) continue;
    // Compares the contents, so a line the recalculation left as it was does not rebuild its
    // editor.
    if (*_lineMaps[i] == _form.shipmentItems[i]) continue;
    ShipmentItemWidget* editor = _lineEditors[i];
    const QRect at(editor->mapTo(_formScroll->viewport(), QPoint(0, 0)), editor->size());
    // The band reaches 200 pixels beyond the view on both sides. With a view 600 high, an editor
    // at 700 is updated now and one at 900 waits. While the form is not visible there is no
    // scrolling to wait for, so changed lines are updated at once.
    if (!_formScroll->isVisible() || at.intersects(shown.adjusted(0, -200, 0, 200))) {
      *_lineMaps[i] = _form.shipmentItems[i];
      editor->setLine(_lineMaps[i]);
    } else {
      // A set of indices, so a line changed many times out of sight is rebuilt once, with the
      // values the form holds by then.
      _staleLines.insert(i);
    }
  }
}

void ShipmentScanDocumentPage::refreshStaleLines() {
  if (_staleLines.empty() || !_formScroll) return;
  const QRect shown = _formScroll->viewport()->rect().adjusted(0, -200, 0, 200);
  for (auto it = _staleLines.begin(); it != _staleLines.end();) {
    const std::size_t i = *it;
    ShipmentItemWidget* editor = i < _lineEditors.size() ? _lineEditors[i].data() : nullptr;
    // The index may have outlived its editor or its line; it is forgotten then, or it would be
    // tried on each scroll.
    if (!editor || i >= _form.shipmentItems.size()) {
      it = _staleLines.erase(it);
      continue;
    }
    const QRect at(editor->mapTo(_formScroll->viewport(), QPoint(0, 0)), editor->size());
    // Still out of sight, so it stays in the set. The iterator moves by hand because the other
    // branches erase.
    if (!at.intersects(shown)) {
      ++it;
      continue;
    }
    *_lineMaps[i] = _form.shipmentItems[i];
    editor->setLine(_lineMaps[i]);
    it = _staleLines.erase(it);
  }
}

// A change in one line can move the tax and the shares of the other lines. The form recalculates
// first, and the tax field, the other editors and the totals then follow from its result.
void ShipmentScanDocumentPage::lineChanged(std::size_t index, Json line) {
  _form.replaceLine(index, std::move(line));
  _nds->setText(_form.shipmentNds);
  syncLines();
  refreshForm();
}

void ShipmentScanDocumentPage::lineRemoved(std::size_t index) {
  _form.removeLine(index);
  _nds->setText(_form.shipmentNds);
  // The editor is hidden but keeps its place in the list, so the indices captured by the editors
  // after it still point to themselves.
  if (index < _lineEditors.size() && _lineEditors[index]) _lineEditors[index]->hide();
  syncLines();
  refreshForm();
}

void ShipmentScanDocumentPage::addShipmentItemStub() {
  if (_isLoading) return;
  _form.addShipmentItemStub();
  // Counts on the new line being the last one, which is the place this editor gets in the column
  // too.
  _linesLayout->addWidget(makeLineEditor(_form.shipmentItems.size() - 1));
  refreshForm();
}

void ShipmentScanDocumentPage::toggleDeliveryIncluded() {
  if (_isLoading) return;
  _form.deliveryIncludedInTotal = !_form.deliveryIncludedInTotal;
  refreshForm();
}

void ShipmentScanDocumentPage::chooseOrganization(const QString& id) {
  _form.organizationId = id;
  refreshForm();
}

void ShipmentScanDocumentPage::chooseWarehouse(const QString& id) {
  _form.warehouseId = id;
  refreshForm();
}

void ShipmentScanDocumentPage::chooseBusinessUnit(const QString& id) {
  _form.businessUnitId = id;
  refreshForm();
}

// Looks the picked item up again among the model's suppliers and takes the id and name from that
// record. If the id is missing or unknown, no supplier id is left, so an old choice cannot pass
// for the new one.
void ShipmentScanDocumentPage::chooseSupplier(const Json& item) {
  const std::optional<QString> chosen = json::lenientText(item, "itemId");
  _form.counteragentId.reset();
  for (const auto& c : _model.counteragents()) {
    if (chosen && c->id == *chosen) {
      _form.counteragentId = c->id;
      _form.counteragentName = c->name;
      break;
    }
  }
  refreshForm();
}

void ShipmentScanDocumentPage::chooseCategory(const QString& id) {
  _form.shipmentCategoryId = id;
  refreshForm();
}

void ShipmentScanDocumentPage::chooseDate(QDate date) {
  if (_isLoading) return;  // a turn while saving is not taken
  const DateTime& d = _form.shipmentDate;
  // Keeps the kind of time the form already has. A UTC date rebuilt as local, or the other way
  // round, would stand for another moment although it shows the same numbers. The time of day is
  // carried over down to the microsecond.
  const auto make = d.isUtc() ? &DateTime::utc : &DateTime::local;
  _form.shipmentDate = make(date.year(), date.month(), date.day(), d.hour(), d.minute(), d.second(),
                            d.millisecond(), d.microsecond());
  refreshForm();
}

bool ShipmentScanDocumentPage::openPdfLink() {
  const auto& op = _options.recognitionOperation;
  if (!op || !op->preprocessedPdfLink) return false;
  const std::optional<QUrl> url = shipments::openableCloudLink(*op->preprocessedPdfLink);
  if (!url) return false;  // only the cloud's https links
  return openExternalUrl(*url);
}

Json ShipmentScanDocumentPage::getRecognitionIngredients() const {
  // Recognised rows may name a unit instead of giving its id. The function passed along looks the
  // name up in the model, and an unknown name gives no id.
  return shipments::getRecognitionIngredients(_options.recognitionOperation.get(), [this](const QString& name) {
    const auto unit = _model.getMeasurementItemByName(name, false);
    return unit ? std::optional<QString>(unit->id) : std::nullopt;
  });
}

std::vector<std::shared_ptr<sales::MeasurementItem>> ShipmentScanDocumentPage::getAvailableMeasurementItemsForIngredient(
    const catalog::Ingredient* ingredient) const {
  return _model.getAvailableMeasurementItemsForIngredient(ingredient);
}

QString ShipmentScanDocumentPage::getBusinessUnitNameFromId(const QString& id) const {
  for (const auto& unit : _model.businessUnits())
    if (unit->id == id) return unit->name;
  return l10n::l10n(this).terminal76f196c802();  // "Юрлицо"
}

// Three outcomes: no value if there is no hint for this line, 0 if there is a hint but its
// difference could not be computed, and otherwise the difference itself.
std::optional<double> ShipmentScanDocumentPage::getPreviousCostDiff(std::optional<double> cost,
                                                                    std::optional<double> previousCost,
                                                                    std::optional<double> tax,
                                                                    std::optional<double> quantity,
                                                                    const std::optional<QString>& ingredientName,
                                                                    const std::optional<QString>& measurementItemId) const {
  const std::optional<ShipmentPriceHint> hint = shipmentPriceHint(
      _model, {.name = ingredientName, .measurementItemId = measurementItemId, .cost = cost, .tax = tax,
               .quantity = quantity, .previousCost = previousCost});
  if (!hint) return std::nullopt;
  return hint->computed ? hint->difference : 0.0;
}

namespace {

template <typename Compare>
bool rxAnyLinePriced(const AppStateModel& model, const Json& lines, Compare beyond) {
  // Filled at the first line that needs it, so a form without earlier prices does no look-up.
  std::optional<ShipmentIngredientsByName> ingredients;  // one look-up for all the lines, not one per line
  for (const Json& line : lines) {
    // Hidden lines are no longer part of the shipment and must not raise a warning.
    if (ShipmentCosts::isHidden(line)) continue;
    const auto cost = ShipmentCosts::number(line, "cost");
    const auto previous = ShipmentCosts::number(line, "previousCost");
    // Without an earlier price, or with one of zero, there is nothing to compare with.
    if (!cost || !previous || *previous == 0) continue;
    if (!ingredients) ingredients = shipmentIngredientsByName(model);
    const std::optional<ShipmentPriceHint> hint = shipmentPriceHint(
        model,
        {.name = json::lenientText(line, "ingredientName"),
         .measurementItemId = json::lenientText(line, "measurementItemId"), .cost = cost,
         .tax = ShipmentCosts::number(line, "tax"), .quantity = ShipmentCosts::number(line, "quantity"),
         .previousCost = previous},
        &*ingredients);
    // A difference that could not be computed counts as 0 and so raises neither warning. The first
    // line beyond the limit ends the search.
    if (hint && beyond(hint->computed ? hint->difference : 0.0)) return true;
  }
  return false;
}

}  // namespace

bool ShipmentScanDocumentPage::areShipmentItemsOverpriced() const {
  // Strictly more than 50: a difference of exactly 50 does not warn, 50.1 does. The low side
  // mirrors it at -50.
  return rxAnyLinePriced(_model, _form.shipmentItems, [](double d) { return d > 50; });
}

bool ShipmentScanDocumentPage::areShipmentItemsUnderpriced() const {
  return rxAnyLinePriced(_model, _form.shipmentItems, [](double d) { return d < -50; });
}

// Judged against the current time, so the same form can give another answer later without an edit.
bool ShipmentScanDocumentPage::isShipmentValid() const { return _form.isShipmentValid(appClock().now()); }

// Paints the form from _form and the page's flags; handlers change the data first and then call
// this. Simple widgets just get new values, while the two selectors are replaced if their choice
// changed. It does not touch the text fields' contents, so typing is not disturbed.
void ShipmentScanDocumentPage::refreshForm() {
  if (!_formScroll) return;
  const auto& t = l10n::l10n(this);
  const bool dark = theme::isDarkMode();
  const QString currency = accountCurrencySymbol(_model);
  QPointer<ShipmentScanDocumentPage> self(this);

  // 1: the operation's banner.
  const auto& op = _options.recognitionOperation;
  _recognitionBanner->setVisible(_isFromRecognition && op);
  if (_isFromRecognition && op) {
    _recognitionText->setText(t.terminal0417fbacb3(op->operationNumberText().value_or(QStringLiteral("null"))));  // "Поставка из операции распознавания №{0}. Обязательно проверьте (!) правильность данных."
    _pdfLink->setVisible(op->preprocessedPdfLink.has_value());
    _pdfLink->setText(t.terminal52d67d3a36());  // "Посмотреть PDF-файл"
    _pdfLink->setFont(theme::font(windowDeviceMode(*this) == QStringLiteral("phonePortrait") ? 16 : 18, QFont::Bold));
  }

  // 6: the date warning.
  _dateWarning->setVisible(_form.showsDateWarning(appClock().now()));

  // 8–12: the chosen parties.
  QString organizationName = t.terminal878a1b0071();  // "Заведение"
  bool organizationChosen = false;
  for (const auto& o : _model.organizations()) {
    if (o->id == _form.organizationId) {
      organizationName = o->spotName;
      organizationChosen = true;
      break;
    }
  }
  // An id the model does not know shows the box's title as not chosen, just as an empty one does.
  _organizationBox->setShown(organizationName, organizationChosen);
  const QString shownOrganization = _warehouseSelector ? _warehouseSelector->property("organizationId").toString() : QString();
  // The selector remembers in a property which organization it was made for. Another organization
  // needs another list of warehouses, so it is made anew; for the same one it is kept, and an
  // ordinary edit does not rebuild it.
  if (!_warehouseSelector || shownOrganization != _form.organizationId) {
    QWidget* slot = _formScroll->findChild<QWidget*>(QStringLiteral("shipmentWarehouseSlot"));
    delete _warehouseSelector;
    _warehouseSelector = new StockWarehouseSelector(_model, _form.organizationId, _form.warehouseId,
                                                    [self](const QString& id) {
                                                      if (self) self->chooseWarehouse(id);
                                                    }, slot);
    _warehouseSelector->setProperty("organizationId", _form.organizationId);
    slot->layout()->addWidget(_warehouseSelector);
  }
  _businessUnitBox->setShown(getBusinessUnitNameFromId(_form.businessUnitId), !_form.businessUnitId.isEmpty());
  // The key joins the id and the name, so a change of either replaces the selector; with no
  // supplier at all it is just "|".
  const QString supplierKey = _form.counteragentId.value_or(QString()) + u'|' + _form.counteragentName.value_or(QString());
  if (!_supplier || _supplier->property("chosen").toString() != supplierKey) {
    delete _supplier;
    auto suppliers = std::make_shared<Json>(Json::array());
    // Counterparties with no type are offered along with the declared suppliers; any other type is
    // left out.
    for (const auto& c : _model.counteragents())
      if (!c->type || *c->type == u"supplier") suppliers->push_back(c->toItemMap());
    LongListSelectorOptions o;
    o.items = std::move(suppliers);
    o.title = t.terminal841d37f118();  // "Выбор поставщика"
    o.placeholder = QStringLiteral("Поставщик");
    o.icon = BarIcon::Person;
    o.selectedItemId = _form.counteragentId;
    o.selectedItemName = _form.counteragentName;
    o.showChevron = true;
    o.onItemSelected = [self](const Json& item) {
      if (self) self->chooseSupplier(item);
    };
    _supplier = new LongListSelectorWidget(std::move(o));
    _supplier->setObjectName(QStringLiteral("shipmentSupplierSelector"));
    _supplier->setProperty("chosen", supplierKey);
    _supplierSlot->addWidget(_supplier);
  }
  QString categoryName = QStringLiteral("Категория");
  bool categoryChosen = false;
  for (const auto& c : _model.shipmentCategories()) {
    if (c->id == _form.shipmentCategoryId) {
      categoryName = c->name;
      categoryChosen = true;
      break;
    }
  }
  _categoryBox->setShown(l10n::localizeDefaultName(this, categoryName, u"shipmentCategory"), categoryChosen);
  {
    // Without the block, setting the state here would fire toggled, whose handler calls this
    // method again. That would happen, for instance, after the form's value was reset by something
    // other than a press.
    QSignalBlocker quiet(_paidSwitch);
    _paidSwitch->setChecked(_form.paidFromKassa);
  }
  _paidSwitch->setText((_form.paidFromKassa ? QStringLiteral("☑  ") : QStringLiteral("☐  ")) + t.terminal0f9b87b331());  // "Оплачена из кассы"
  _paidSwitch->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; color: %1; }")
                                 .arg(dark ? theme::white.name() : theme::ink.name()));

  // 16–19.
  _addLine->setEnabled(!_isLoading);
  _addLine->setText(_isLoading ? QString() : t.terminald8ee76414b());  // "Добавить ингредиент"
  _addSpinner->setVisible(_isLoading);
  _total->setText(t.terminal4f45dbf12e(numberText(_form.getTotalCost()), currency));  // "Итого сумма: {0} {1}"
  _deliveryTitle->setText(t.terminal168492f8ed(currency));                          // "Услуги доставки ({0})"
  _deliveryField->setEnabled(!_isLoading);
  const bool included = _form.deliveryIncludedInTotal;
  // The choice means nothing without a delivery cost, so the button shows only above zero.
  _deliveryToggle->setVisible(_form.shipmentDeliveryCost() > 0);
  _deliveryToggle->setEnabled(!_isLoading);
  _deliveryToggle->setChecked(included);
  _deliveryToggle->setText(included ? QStringLiteral("✓ ") + t.terminal49bf1b8261()    // "В сумме док-та"
                                    : QStringLiteral("✕ ") + t.terminal2ecefeacdb());  // "Вне суммы док-та"
  _deliveryToggle->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                                                "border-radius: 10px; padding: 0 12px; }")
                                     .arg(included ? theme::green.name() : theme::red.name(), theme::white.name()));

  // 20–23.
  _saveError->setVisible(_hasError && _errorMessage);
  if (_errorMessage) _saveError->setText(l10n::localizeTerminalMessage(this, *_errorMessage));
  _overpriced->setText(t.terminal770d559329());   // "Внимание! Слишком высокая цена …"
  _overpriced->setVisible(areShipmentItemsOverpriced());
  _underpriced->setText(t.terminal02daf92857());  // "Внимание! Слишком низкая цена …"
  _underpriced->setVisible(areShipmentItemsUnderpriced());
  _confirm->setState(t.terminal7c946f15ec(), _isLoading);  // "Сохранить поставку"
  // The same two conditions are checked again in save(), since validity depends on the clock and
  // may have changed since this refresh.
  _confirm->setEnabled(isShipmentValid() && !_isLoading);
}

// Sends the shipment and, if it was stored, resets the page for the next one. Any other reply
// keeps all the entered values, shows the matching message and leaves the form open for another
// try.
QCoro::Task<void> ShipmentScanDocumentPage::save() {
  // A medium haptic tick belongs here; terminals have no vibration motor.
  if (_isLoading || !isShipmentValid()) co_return;
  const std::optional<DateTime> completed = _form.completedShipmentDate();
  // The date, hour and minute may not make up a moment; this leaves before loading starts, so
  // there is nothing to undo.
  if (!completed) co_return;
  QPointer<ShipmentScanDocumentPage> self(this);
  setLoading(true);
  _form.shipmentDate = *completed;
  shipments::ShipmentForm::SaveContext context;
  context.cloudPrefix = _model.getCloudPrefix().value_or(QString());
  // The id is taken from the warehouse the model finds for the organization and the choice, not
  // straight from the form. If it finds none, the context goes without one.
  if (const auto warehouse = _model.getStockWarehouse(rxTextOrNone(_form.organizationId), _form.warehouseId))
    context.warehouseId = warehouse->id;
  if (const auto& staff = _model.getAuthenticatedStaffMember()) {
    context.staffId = staff->id;
    context.staffName = staff->name;
  }
  // A shipment restored after a restart has no operation object, so the id and number read back
  // from the copy are used instead.
  if (_options.recognitionOperation) {
    context.recognitionResultId = _options.recognitionOperation->id;
    context.recognitionOperationNumber = _options.recognitionOperation->operationNumberText();
  } else {
    context.recognitionResultId = _restoredRecognitionId;
    context.recognitionOperationNumber = _restoredRecognitionNumber;
  }
  const Json shipment = _form.buildShipment(context, *completed);
  // Made once and kept, so another try after a failure goes through the same object, and a kept
  // shipment is adopted just once.
  if (!_saving) {
    _saving = std::make_unique<shipments::ShipmentSaving>();
    if (_options.keptShipment) _saving->adopt(*_options.keptShipment);  // sent under its own key, after a look-up
  }
  // Set before the wait begins. If the page is closed while the answer is on its way, the
  // destructor must already see that the shipment was sent, or it would forget the copy.
  _sentOnce = true;
  QCoro::Task<shipments::ShipmentSaveReply> saving =
      _saving->save(_model.getCloudApiUrl(), context.cloudPrefix, shipment, _lastPhotoPath);
  const shipments::ShipmentSaveReply reply = co_await std::move(saving);
  if (!self) co_return;
  if (reply != shipments::ShipmentSaveReply::Saved) {
    self->_hasError = true;
    self->_errorMessage = shipments::shipmentSaveErrorText(reply);
    self->_isSaved = false;
    self->setLoading(false);
    co_return;
  }
  // The form is emptied first, because resetFormView() builds new widgets from it; the other way
  // round, the saved lines would appear in the fresh form.
  self->_form.clearAfterSave(*completed);
  for (auto* c : {self->_number.get(), self->_hour.get(), self->_minute.get(), self->_nds.get(), self->_delivery.get()})
    c->clear();
  self->resetFormView();
  self->_hasError = false;
  self->_errorMessage.reset();
  // The mode and the saved flag are set before setLoading(), whose repaint then turns to the
  // introduction with the success message. The page closes after the delay, if it was given an
  // onFinished.
  self->_isFormMode = false;
  self->_isSaved = true;
  self->setLoading(false);
  self->finishAfter(savedCloseDelayMs);
}

// ---- the hub ------------------------------------------------------------------------------

RecognitionOperationsPage::RecognitionOperationsPage(AppStateModel& model, std::function<void()> onShipmentSaved,
                                                     QWidget* parent)
    : ShipmentScanDocumentPage(model, {.showOperations = true}, parent), _onShipmentSaved(std::move(onShipmentSaved)) {
  // Replaces the name set by the base constructor, which has already built the whole page. No
  // onFinished is passed, so the hub does not close by itself; its own callback runs when a page
  // opened for manual entry reports a saved shipment.
  setObjectName(QStringLiteral("RecognitionOperationsPage"));
}

}  // namespace zelmora::ui
