#pragma once
// The sheet that prints the stickers of one production document on every
// label printer of its organization: the packing the stickers state and how
// many of each item, then print.

#include "components/screen.h"
#include "keyboard/keyboard_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/date_time.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <memory>

namespace zelmora::labels {
class StickerPrinterConnection;
}

namespace zelmora::ui {

class LoadingButton;
class Route;

class StickersPrintingSheet final : public Screen {
  Q_OBJECT

 public:
  // `producedItems`: the document's list of item maps.
  StickersPrintingSheet(AppStateModel& model, QString organizationId, DateTime createdDateTime, Json producedItems,
                        QWidget* parent = nullptr);
  ~StickersPrintingSheet() override;

  // Opens the sheet on the navigator of `context`.
  static Route* show(QWidget* context, AppStateModel& model, QString organizationId, DateTime createdDateTime,
                     Json producedItems);

  bool printing() const { return _printing; }
  keyboard::KeyboardTextController* packing() const { return _packing; }
  keyboard::KeyboardTextController* count() const { return _count; }
  LoadingButton* printButton() const { return _print; }
  QCoro::Task<void> print();

 private:
  void rebuild();

  AppStateModel& _model;
  QString _organizationId;
  DateTime _createdDateTime;
  Json _producedItems;
  bool _printing = false;
  keyboard::KeyboardTextController* _packing;
  keyboard::KeyboardTextController* _count;
  LoadingButton* _print = nullptr;
  std::shared_ptr<labels::StickerPrinterConnection> _connection;
};

}  // namespace zelmora::ui
