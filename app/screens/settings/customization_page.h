#pragma once
// The preferences of this one device: interface language, the new-order and
// scan sounds, the units of the leftovers list, where recognition photos are
// read back (a value the environment sets is shown, not edited); and the restore of checks,
// shifts and cash transactions from the cloud's fallback copies, which ends
// with a message saying what the check restore did.

#include "components/page_screen.h"
#include "keyboard/keyboard_fwd.h"
#include "screens/common/screen_forward.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace zelmora::checks {
struct FallbackRestoreOutcome;
}

namespace zelmora::shipments {
enum class RecognitionStorageSetting;
}

namespace zelmora::ui {

class ChoiceSheet;
class Route;
class SelectorRow;
class SoundPlayer;

// What the restore tells the user: the Russian text and whether it is a success.
struct RestoreReport {
  bool success = false;
  QString text;
};
RestoreReport restoreOutcomeMessage(const checks::FallbackRestoreOutcome& outcome);

class CustomizationPage final : public PageScreen {
  Q_OBJECT

 public:
  explicit CustomizationPage(AppStateModel& model, QWidget* parent = nullptr);
  ~CustomizationPage() override;

  SelectorRow* languageRow() const { return _languageRow; }
  SelectorRow* notificationSoundRow() const { return _soundRow; }
  SelectorRow* beepSoundRow() const { return _beepRow; }
  SelectorRow* grammUnitRow() const { return _grammRow; }
  SelectorRow* mlUnitRow() const { return _mlRow; }
  QPushButton* restoreButton() const { return _restoreButton; }
  // The object storage's public address and the recognition bucket suffix:
  // each valid or emptied text is stored as typed; an invalid one shows its error.
  keyboard::VirtualKeyboardTextField* storageUrlField() const { return _storageUrl.field; }
  keyboard::VirtualKeyboardTextField* bucketSuffixField() const { return _bucketSuffix.field; }
  QLabel* storageUrlNote() const { return _storageUrl.note; }
  QLabel* bucketSuffixNote() const { return _bucketSuffix.note; }
  bool isRestoring() const { return _restoring; }
  const QString& chosenNotificationSound() const { return _chosenSound; }
  const QString& chosenBeepSound() const { return _chosenBeep; }
  const QString& chosenGrammUnit() const { return _chosenGramm; }
  const QString& chosenMlUnit() const { return _chosenMl; }
  // The sheet opened last (null once closed).
  ChoiceSheet* openSheet() const;

  // Each opens its row's sheet.
  void _buildInterfaceLanguageSelection();
  void _buildNotificationSoundSelection();
  void _buildBeepSoundSelection();
  void _buildMeasurementItemForGramm();
  void _buildMeasurementItemForMl();
  // The restore: shifts, checks, cash transactions, one after the other.
  QCoro::Task<void> fallbackDataLoading();

 protected:
  void rebuild() override;

 private:
  QLabel* addLabel(const char* objectName);
  void openSheet(const QString& title, const QStringList& entries, std::optional<int> defaultEntry,
                 std::function<void(int, QPointer<Route>)> onChosen);
  QCoro::Task<void> loadStoredChoices();
  QCoro::Task<void> chooseLanguage(QString code, QPointer<Route> sheet);
  QCoro::Task<void> chooseSound(bool beep, int index, QPointer<Route> sheet);
  // The sheet of stock units for grams, or for millilitres when ml is set.
  void openUnitSheet(bool ml);
  QCoro::Task<void> chooseUnit(bool ml, QString id, QPointer<Route> sheet);
  void closeSheet(const QPointer<Route>& sheet);

  struct StorageRow {
    shipments::RecognitionStorageSetting setting;
    std::unique_ptr<keyboard::KeyboardTextController> controller;
    QLabel* label = nullptr;
    keyboard::VirtualKeyboardTextField* field = nullptr;
    QLabel* note = nullptr;  // the environment's value, or the error of an invalid text
  };
  void addStorageRow(StorageRow& row, const char* objectName);
  void refreshStorageRow(StorageRow& row);
  QCoro::Task<void> storageTextChanged(StorageRow* row, QString text);

  AppStateModel& _model;
  SoundPlayer* _player;
  bool _restoring = false;
  QString _chosenGramm;
  QString _chosenMl;
  QString _chosenSound;
  QString _chosenBeep;
  QPointer<Route> _sheet;

  QLabel* _note;
  QLabel* _languageLabel;
  QLabel* _soundLabel;
  QLabel* _beepLabel;
  QLabel* _grammLabel;
  QLabel* _mlLabel;
  SelectorRow* _languageRow;
  SelectorRow* _soundRow;
  SelectorRow* _beepRow;
  SelectorRow* _grammRow;
  SelectorRow* _mlRow;
  StorageRow _storageUrl;
  StorageRow _bucketSuffix;
  QLabel* _madeBy = nullptr;
  QPushButton* _restoreButton;
  class QVBoxLayout* _column;
};

}  // namespace zelmora::ui
