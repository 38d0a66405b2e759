#pragma once
// The one page through which a tap is created, renamed and deleted, and from
// which a keg is connected, poured from (demo cloud) and disconnected. Each
// opened form draws one operation id that every attempt from it sends, so a
// repeat after a failure is the same operation for the cloud.

#include "records/draft_tap.h"
#include "records/sales_fwd.h"
#include "screens/taps/tap_scaffold.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QPushButton>

#include <exception>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zelmora::keyboard {
class KeyboardTextController;
class VirtualKeyboardTextField;
}  // namespace zelmora::keyboard

namespace zelmora::taps {
class TapsRepository;
}

namespace zelmora::ui {

class Route;
class _TapHistory;

class _TapFormPage final : public _TapScaffold {
  Q_OBJECT

 public:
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
  std::exception_ptr error() const { return _error; }

  bool _available() const;
  QString _title() const;
  bool _edit() const { return _mode == u"create" || _mode == u"edit"; }
  bool _connect() const { return _mode == u"connect"; }
  bool _hasChanges() const;
  bool _canSave() const;
  QCoro::Task<void> _submit(bool remove = false);
  QCoro::Task<void> _openAction(QString mode);
  // The map POST /tap sends: creationId (new tap) or _id, organizationId, name.
  Json _tapMap() const;

  keyboard::KeyboardTextController* nameController() const { return _name; }
  QPushButton* saveButton() const { return _save; }
  QPushButton* deleteButton() const { return _delete; }
  _TapHistory* history() const;
  QString errorText() const;

 protected:
  void rebuild() override;

 private:
  void _setBusy(bool busy);
  void _close();
  void _build();
  void _updateControls();
  QWidget* _label(const QString& text, bool required);
  QWidget* _field(const QString& label, keyboard::KeyboardTextController* field, bool number, bool readOnly,
                  bool required);
  QPushButton* _actionButton(const QString& label, const QString& icon, std::function<void()> onPressed,
                             bool destructive);
  QString _kegSummary() const;
  QCoro::Task<void> _askDelete();

  AppStateModel& _model;
  const QString _mode;
  std::shared_ptr<sales::DraftTap> _tap;
  std::shared_ptr<sales::Organization> _organization;
  std::shared_ptr<taps::TapsRepository> _client;
  const QString _host;
  const std::optional<QString> _cloudPrefix;

  keyboard::KeyboardTextController* _name = nullptr;
  bool _busy = false;
  std::exception_ptr _error;
  const QString _operationId;
  QPointer<Route> _route;
  bool _closed = false;

  QScrollArea* _scroll = nullptr;
  QVBoxLayout* _column = nullptr;
  QPointer<keyboard::VirtualKeyboardTextField> _nameField;
  QPointer<_TapHistory> _history;
  QPointer<QPushButton> _save;
  QPointer<QPushButton> _delete;
  QPointer<QPushButton> _submitButton;
  QPointer<QLabel> _errorLabel;
  std::optional<bool> _builtAvailable;
};

}  // namespace zelmora::ui
