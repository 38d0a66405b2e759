#pragma once
// The marking-code check of the product selector: every code that reaches
// the selector (scanner, camera panel, a hand-over from the grid or the
// camera sheet, the keg of a tap sale) is read, matched to the product,
// checked on the fiscal register and with the marking service at once, and
// ends with a verdict in the state members below. The selector hosts one
// and draws it with MarkingPanel and CheckedCodesList.

#include "records/checked_km_code.h"
#include "records/sales_fwd.h"
#include "records/tap_sale.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::catalog {
class ProductsRepository;
}

namespace zelmora::ui {

class SoundPlayer;

// What the hosting selector lends the check.
struct MarkingCheckHooks {
  // The selector is still shown; results that come back later are dropped otherwise.
  std::function<bool()> shown;
  // Loads a catalog product as the selector's line; the selector then calls
  // loadProduct with its new line. By default the check loads a copy itself.
  std::function<void(std::shared_ptr<sales::Product>)> reloadProduct;
  // The selector's onAction with action "close".
  std::function<QCoro::Task<void>()> close;
  // The tap choice ("Выберите кран"): the tap picked, or null when dismissed.
  std::function<QCoro::Task<std::shared_ptr<sales::DraftTap>>(sales::DraftTapList)> chooseTap;
  // An error dialog; by default DialogManager's.
  std::function<QCoro::Task<void>(QString)> showError;
  // The members changed: repaint.
  std::function<void()> changed;
};

class MarkingCodeCheck final : public QObject {
  Q_OBJECT

 public:
  using LinePtr = std::shared_ptr<sales::Product>;
  using CodePtr = std::shared_ptr<sales::CheckedKmCode>;

  // `hasCheckInput`: the selector edits a given check (a preorder), not the current one.
  MarkingCodeCheck(AppStateModel& state, bool hasCheckInput, QObject* parent = nullptr);
  ~MarkingCodeCheck() override;

  MarkingCheckHooks& hooks() { return _hooks; }

  // ---- State members ----
  std::vector<CodePtr> scannedCodes;
  std::optional<sales::TapSaleLine> tapSaleLine;
  CodePtr kegCode;
  std::optional<QString> codeUnderCheck;
  bool isCheckingCode = false;
  std::optional<bool> codeCheckPassed;  // none: no verdict shown
  std::optional<QString> codeCheckMessage;
  bool ignoreMarkCheckError = false;
  bool isSaving = false;
  LinePtr productBeingEdited;

  // A new line in the selector: back to idle, no codes, verdict, message or
  // keg; the ignore flag from the line. A line of the check whose codes all
  // name one keg with a pour starts confirmed with its first code.
  void loadProduct(LinePtr line);

  bool tapSaleEnabled() const;
  bool markingOnly() const;
  // A copy of the line carrying the checked codes (the keg code once per whole unit).
  LinePtr productWithScannedMarks() const;

  // Processes one code (after rule C1 or C6); the outcome is in the members.
  QCoro::Task<void> proceedWithScannedBarcode(QString code, std::optional<sales::TapSaleLine> tapSale = std::nullopt);
  // Marking-only mode: stores the codes of a line already in the check.
  QCoro::Task<void> saveMarkingCodes();
  // Finds the tap of a draught line and checks its keg's code.
  QCoro::Task<void> prepareConnectedKeg(bool chooseTap = false, std::optional<QString> kegId = std::nullopt);

  // The selector's scanner handler: dropped while a scan is processed; the
  // 37-character rebuild applies; the scan flag is always cleared after.
  QCoro::Task<void> onHardwareScan(QString text);
  // The panel camera's detection (texts already made by rule C6).
  QCoro::Task<void> onCameraCodes(std::vector<QString> texts);

  // Buttons of the panel and the list.
  void ignoreCheckError();
  void removeScannedCode(int index);

  // What the panel shows (Russian; the panel cleans and translates it).
  bool showsStatusLine() const;
  QString statusLineText() const;
  bool statusLineIsGrey() const { return isCheckingCode; }
  bool showsIgnoreButton() const;
  bool showsChooseTapButton() const;
  bool showsProgress() const;
  bool showsCamera() const;
  bool hasCurrentCheck() const;

  void setBeepPlayer(SoundPlayer* player) { _beepPlayer = player; }

 Q_SIGNALS:
  // The members changed (also told to hooks().changed).
  void changed();

 private:
  std::shared_ptr<sales::Check> _currentCheck() const;
  bool _shown() const { return !_hooks.shown || _hooks.shown(); }
  void _changed();
  // A scanned code that failed: logged after `failure`, and a code check in progress ends.
  static void _failScan(const QPointer<MarkingCodeCheck>& alive, const QString& failure);
  void _fail(const QString& text);
  void _reload(LinePtr product);
  QCoro::Task<void> _showError(QString text);

  AppStateModel& _state;
  bool _hasCheckInput = false;
  MarkingCheckHooks _hooks;
  std::unique_ptr<catalog::ProductsRepository> _productsRepository;
  SoundPlayer* _beepPlayer = nullptr;
};

namespace marking_panel_texts {
inline constexpr const char* kegMismatch = "Марка не соответствует выбранному кегу.";
inline constexpr const char* productMismatch = "Марка не соответствует выбранному товару.";
inline constexpr const char* noKegRegister = "Для разливного пива настройте АТОЛ или ШТРИХ/POSCENTER для юр. лица товара.";
inline constexpr const char* chooseTapTitle = "Выберите кран";
inline constexpr const char* chooseTapForDrink = "Выберите кран для этого напитка.";
inline constexpr const char* noConnectedKeg = "Нет подключённого кега для ингредиента этого напитка.";
inline constexpr const char* checkRecipe = "Проверьте техкарту напитка: нужен один ингредиент с объёмом в мл или литрах.";
inline constexpr const char* chooseConnectedKeg = "Выберите подключённый кег для напитка.";
inline constexpr const char* scanMarkedProduct = "Это маркированный товар. Отсканируйте QR-код маркировки.";
inline constexpr const char* codeBeingChecked = "Код проверяется: ";
inline constexpr const char* errorPrefix = "Ошибка: ";
inline constexpr const char* chooseTapButton = "ВЫБРАТЬ КРАН";
}  // namespace marking_panel_texts

}  // namespace zelmora::ui
