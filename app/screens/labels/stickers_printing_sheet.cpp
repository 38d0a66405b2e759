#include "screens/labels/stickers_printing_sheet.h"

#include "components/app_bar.h"
#include "components/bottom_sheet.h"
#include "components/device_mode.h"
#include "components/dialog_manager.h"
#include "components/loading_button.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/app_localizations.h"
#include "l10n/localization.h"
#include "screens/labels/sticker_form.h"
#include "services/labels/label_raster.h"
#include "services/labels/sticker_printer_connection.h"
#include "services/labels/sticker_run.h"
#include "state/app_state_model.h"

#include <QPointer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

StickersPrintingSheet::StickersPrintingSheet(AppStateModel& model, QString organizationId, DateTime createdDateTime,
                                             Json producedItems, QWidget* parent)
    : Screen(parent),
      _model(model),
      _organizationId(std::move(organizationId)),
      _createdDateTime(createdDateTime),
      _producedItems(std::move(producedItems)),
      _packing(new keyboard::KeyboardTextController(this)),
      _count(new keyboard::KeyboardTextController(this)),
      _connection(std::make_shared<labels::StickerPrinterConnection>()) {
  setObjectName(QStringLiteral("stickersPrintingSheet"));
  const auto& t = l10n::l10n(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 20);
  column->setSpacing(0);
  auto* bar = new AppBar;
  bar->setTitle(t.terminal92357ac259());  // "Печать маркировок"
  column->addWidget(bar);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(20, 16, 20, 0);
  body->setSpacing(12);
  // "Фасовка (гр/шт)", "Сколько штук"
  body->addWidget(stickerFormField(_packing, StickerIcon::Bag, t.terminal82759ed6ac(), "stickerPackingField"));
  body->addWidget(stickerFormField(_count, StickerIcon::Photo, t.terminalda1e2f87da(), "stickerCountField"));  // "Сколько штук"
  _print = new LoadingButton("stickerPrintButton");
  _print->setMinimumHeight(52);
  connect(_print, &QPushButton::clicked, this, [this] {
    auto run = print();
    Q_UNUSED(run);
  });
  body->addSpacing(8);
  body->addWidget(_print);
  column->addLayout(body);
  column->addStretch(1);
  state().onRelease([connection = _connection] { connection->_closeSocket(); });
  rebuild();
}

StickersPrintingSheet::~StickersPrintingSheet() { _connection->_closeSocket(); }

Route* StickersPrintingSheet::show(QWidget* context, AppStateModel& model, QString organizationId,
                                   DateTime createdDateTime, Json producedItems) {
  Navigator* navigator = context ? Navigator::of(context) : Navigator::root();
  if (!navigator) return nullptr;
  auto* sheet = new StickersPrintingSheet(model, std::move(organizationId), createdDateTime, std::move(producedItems));
  return showModalBottomSheet(navigator, sheet, {.fullHeight = false, .dismissible = true});
}

void StickersPrintingSheet::rebuild() {
  const int size = windowDeviceMode(*this) == QLatin1String("phonePortrait")
                       ? 15
                       : 17;
  _print->setFont(theme::font(size, QFont::DemiBold));
  _print->setState(l10n::l10n(this).terminalb59caedc9d(), _printing);  // "НАПЕЧАТАТЬ"
  _print->setEnabled(!_printing);
}

QCoro::Task<void> StickersPrintingSheet::print() {
  if (_printing) co_return;
  QPointer<StickersPrintingSheet> self(this);
  _printing = true;
  rebuild();

  const Json packing = labels::readStickerNumber(_packing->text());
  const qint64 count = labels::stickerPrintCount(labels::readStickerNumber(_count->text()));
  auto printers = labels::organizationStickerPrinters(_model.devices(), _organizationId);
  std::vector<labels::StickerJob> jobs;
  std::optional<QString> failure;
  try {
    const StateStickerCatalog catalog(_model);
    if (_producedItems.is_array()) {
      for (const Json& item : _producedItems) {
        Json copy = item;
        if (!copy.is_object()) continue;
        copy["quantity"] = packing;
        const auto texts = labels::productionStickerTexts(copy, _createdDateTime, catalog);
        jobs.push_back({labels::_rgbaToTspl1bpp(labels::renderStickerRgba(texts)), count});
      }
    }
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }

  std::optional<QString> message = failure;
  if (!failure && !jobs.empty()) {
    auto running = labels::runStickers(_connection, printers, std::move(jobs));
    const labels::StickerRunResult result = co_await std::move(running);
    message = result.message();
  } else if (!failure && printers.empty()) {
    message = QString::fromUtf8(labels::stickerMessages::noPrinter);
  }
  if (!self) co_return;
  _printing = false;
  rebuild();
  if (message) {
    QCoro::Task<void> shown = DialogManager::showErrorDialog(*message);
    co_return;
  }
  if (Navigator* nav = Navigator::of(this)) {
    if (Route* route = nav->routeOf(this)) nav->popRoute(route);
  }
}

}  // namespace zelmora::ui
