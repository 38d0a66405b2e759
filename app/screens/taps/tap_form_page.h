/*
 * Declares the tap form: a single widget class whose fixed mode string makes it a create, edit,
 * connect, sale or finish form. Long-lived state, such as the text controllers, the chosen keg and
 * the busy flag, is held in members, while the widgets are rebuilt from it by _build. The public
 * coroutines start the work, and _busy and _closed keep them from overlapping or from touching a
 * page that has ended. Read accessors expose the state and the current buttons.
 */
#pragma once
// The one page through which a tap is created, renamed and deleted, and from
// which a keg is connected, poured from (demo cloud) and disconnected. Each
// opened form draws one operation id that every attempt from it sends, so a
// repeat after a failure is the same operation for the cloud.

#include "keyboard/keyboard_fwd.h"
#include "records/draft_tap.h"
#include "records/sales_fwd.h"
#include "records/tap_keg.h"
#include "screens/taps/tap_scaffold.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QPushButton>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zelmora::taps {
class TapsRepository;
}

namespace zelmora::ui {

class BarcodeProductScanSheet;
class DateTimeWheelPicker;
class Route;
class SoundPlayer;
class _TapHistory;

// One instance serves one mode for its whole life; going from editing to connecting a keg means
// pushing another instance that shares the tap, organization and repository.
class _TapFormPage final : public _TapScaffold {
  Q_OBJECT

 public:
  // The tap is null for a form that creates one. The model is kept by reference and has to outlive
  // the page.
  _TapFormPage(AppStateModel& model, QString mode, std::shared_ptr<sales::DraftTap> tap,
               std::shared_ptr<sales::Organization> organization, std::shared_ptr<taps::TapsRepository> client,
               QString host, std::optional<QString> cloudPrefix, QWidget* parent = nullptr);
  ~_TapFormPage() override;

  // The route the form closes (and refuses back navigation on while busy).
  void attachRoute(Route* route);

  const QString& mode() const { return _mode; }
  const std::shared_ptr<sales::DraftTap>& tap() const { return _tap; }
  const QString& operationId() const { return _operationId; }
  bool busy() const { return _busy; }
  // Null while there is no failure; set from a caught exception and cleared when the next attempt
  // starts.
  std::exception_ptr error() const { return _error; }

  bool _available() const;
  QString _title() const;
  // True for creating as well as for editing, so code meant for existing taps alone has to compare
  // _mode itself or test _tap.
  bool _edit() const { return _mode == u"create" || _mode == u"edit"; }
  bool _connect() const { return _mode == u"connect"; }
  bool _hasChanges() const;
  // Requires a changed, non-empty name within the length limit and an idle page. It says nothing
  // about the keg modes, whose submit button follows the busy flag.
  bool _canSave() const;
  // The task may be dropped by the caller: failures are caught inside and kept in _error, so they
  // have to be read from there and not from the task.
  QCoro::Task<void> _submit(bool remove = false);
  QCoro::Task<void> _openAction(QString mode);
  // The map POST /tap sends: creationId (new tap) or _id, organizationId, name.
  Json _tapMap() const;

  keyboard::KeyboardTextController* nameController() const { return _name; }
  QPushButton* saveButton() const { return _save; }
  QPushButton* deleteButton() const { return _delete; }
  QPushButton* submitButton() const { return _submitButton; }
  // Defined in the source file because reading a QPointer needs the complete type, and _TapHistory
  // is only declared here. The button accessors can be inline since QPushButton is included.
  _TapHistory* history() const;
  // Empty when no error label is laid out, even if error() holds an exception.
  QString errorText() const;

  // Keg connection.
  QCoro::Task<void> _loadImportedKegs();
  QCoro::Task<void> _selectBusinessUnit();
  Route* _selectImportedKeg();
  void _chooseImportedKeg(const sales::ImportedTapKeg& keg);
  QWidget* _importedKegMark(const sales::ImportedTapKeg& keg);
  Route* _selectIngredient();
  void _scanKegWithCamera();
  QCoro::Task<std::optional<QString>> _scanImportedKeg(QString code);
  void _resetKeg();
  // The legal entities of the form's organization, in the state's order.
  std::vector<std::pair<QString, QString>> _businessUnitCandidates() const;
  // When this is true, the constructor leaves the hardware scanner alone.
  bool _demoCloud() const;
  // The hardware scanner's text, as the channel hands it over.
  QCoro::Task<void> _onHardwareScan(QString code);

  // Keg operations.
  QCoro::Task<void> _selectWriteoffReason();
  QCoro::Task<void> _selectWriteoffCountry();
  bool _reasonCase() const;

  const std::vector<sales::ImportedTapKeg>& importedKegs() const { return _importedKegs; }
  const std::optional<sales::ImportedTapKeg>& selectedKeg() const { return _selectedKeg; }
  bool kegsLoaded() const { return _kegsLoaded; }
  const std::optional<QString>& businessUnitId() const { return _businessUnitId; }
  const std::optional<QString>& ingredientId() const { return _ingredientId; }
  const std::optional<QString>& ingredientName() const { return _ingredientName; }
  bool ingredientFromGtin() const { return _ingredientFromGtin; }
  const std::optional<DateTime>& expiresDateTime() const { return _expiresDateTime; }
  const std::optional<QString>& scanMessage() const { return _scanMessage; }
  const std::optional<QString>& reason() const { return _reason; }
  const std::optional<QString>& destinationCountryCode() const { return _destinationCountryCode; }
  void setReason(std::optional<QString> reason);
  void setDestinationCountryCode(std::optional<QString> code);
  void setExpiresDateTime(std::optional<DateTime> at);
  keyboard::KeyboardTextController* quantityController() const { return _quantity; }
  keyboard::KeyboardTextController* commentController() const { return _comment; }
  keyboard::KeyboardTextController* kegCostController() const { return _kegCost; }
  keyboard::KeyboardTextController* buyerInnController() const { return _buyerInn; }
  keyboard::KeyboardTextController* stateContractIdController() const { return _stateContractId; }
  BarcodeProductScanSheet* scanSheet() const;
  QPushButton* cameraButton() const { return _cameraButton; }
  DateTimeWheelPicker* expiryWheel() const;

 protected:
  void rebuild() override;

 private:
  void _setBusy(bool busy);
  // Can be called repeatedly; the first call does the work and later ones return at once.
  void _close();
  void _build();
  // Switches the existing controls in place. It is what typing calls, because _build would replace
  // the field being typed in.
  void _updateControls();
  QWidget* _label(const QString& text, bool required);
  QWidget* _field(const QString& label, keyboard::KeyboardTextController* field, bool number, bool readOnly,
                  bool required);
  QPushButton* _actionButton(const QString& label, const QString& icon, std::function<void()> onPressed,
                             bool destructive);
  QString _kegSummary() const;
  QCoro::Task<void> _askDelete();
  // `_selector`: the choice (or the placeholder in grey), an optional clear and a chevron.
  QWidget* _selector(const std::optional<QString>& value, const QString& placeholder, const QString& icon,
                     std::function<void()> onTap, std::function<void()> onClear, bool singleLine,
                     const QString& name);
  // Two widgets side by side, two thirds and one third (or alone).
  QWidget* _pair(QWidget* wide, QWidget* narrow, bool wideFirst);
  void _buildConnect(QVBoxLayout* column);
  void _buildOperation(QVBoxLayout* column);
  // The connect and operation work of `_submit`.
  QCoro::Task<void> _connectWork();
  QCoro::Task<void> _operationWork();
  // Called from _close and again from the destructor, so it has to cope with a second call.
  void _releaseScanner();

  AppStateModel& _model;
  const QString _mode;
  // Replaced by a freshly loaded object after a keg form reports a change; pointers to the old keg
  // should not be kept beyond that.
  std::shared_ptr<sales::DraftTap> _tap;
  std::shared_ptr<sales::Organization> _organization;
  std::shared_ptr<taps::TapsRepository> _client;
  const QString _host;
  // The cloud the form was opened for. _available compares it with the model's current one.
  const std::optional<QString> _cloudPrefix;

  // The controllers are created in the constructor as children of the page, so they stay valid
  // across rebuilds.
  keyboard::KeyboardTextController* _name = nullptr;
  keyboard::KeyboardTextController* _quantity = nullptr;
  std::optional<QString> _reason;
  keyboard::KeyboardTextController* _comment = nullptr;
  keyboard::KeyboardTextController* _kegCost = nullptr;
  keyboard::KeyboardTextController* _buyerInn = nullptr;
  keyboard::KeyboardTextController* _stateContractId = nullptr;
  std::optional<QString> _destinationCountryCode;
  // Preset in the constructor if the organization has exactly one legal entity; with none or
  // several it starts empty.
  std::optional<QString> _businessUnitId;
  std::optional<QString> _ingredientId;
  std::optional<QString> _ingredientName;
  bool _ingredientFromGtin = false;
  std::optional<DateTime> _expiresDateTime;
  std::vector<sales::ImportedTapKeg> _importedKegs;
  std::optional<sales::ImportedTapKeg> _selectedKeg;
  // Keeps the camera button disabled until it turns true.
  bool _kegsLoaded = false;
  std::optional<QString> _scanMessage;
  SoundPlayer* _player = nullptr;
  QPointer<BarcodeProductScanSheet> _scanSheet;
  bool _scannerInstalled = false;
  bool _busy = false;
  std::exception_ptr _error;
  const QString _operationId;
  // Null until attachRoute is called, and again once the route is destroyed, hence the checks
  // before its use.
  QPointer<Route> _route;
  // Set by _close and by the destructor and never reset. Coroutines test it after a wait, since a
  // closed page may still exist for a while.
  bool _closed = false;

  QScrollArea* _scroll = nullptr;
  // Points into the current content, so it changes with each build, unlike _scroll, which stays.
  QVBoxLayout* _column = nullptr;
  // These are QPointers because the widgets are deleted with the old content; a missing or deleted
  // one reads as null and is skipped.
  QPointer<keyboard::VirtualKeyboardTextField> _nameField;
  QPointer<_TapHistory> _history;
  // The same button as _submitButton except in edit mode, where it is the save button in the row
  // of actions.
  QPointer<QPushButton> _save;
  QPointer<QPushButton> _delete;
  QPointer<QPushButton> _submitButton;
  QPointer<QLabel> _errorLabel;
  QPointer<QPushButton> _cameraButton;
  QPointer<DateTimeWheelPicker> _expiryWheel;
  // The availability the current layout was made for; rebuild compares it with the present value
  // to decide whether a new layout is needed.
  std::optional<bool> _builtAvailable;
};

}  // namespace zelmora::ui
