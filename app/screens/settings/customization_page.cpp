/*
 * Shows the device's settings as rows, saves what is picked or typed, and runs the backup restore
 * from the cloud. A tap on a row opens a ChoiceSheet; the choice goes to a coroutine that saves it
 * through the AppStateModel, loads it back into the model and closes that same sheet. Picked
 * sounds and units are also kept in the _chosen fields, from which rebuild() fills the rows, so
 * they show before the save ends. The two storage texts are handled at each edit, without a sheet.
 * Coroutines can outlive the page: after a co_await they reach it only through a checked QPointer,
 * while the model must outlive them.
 */
#include "screens/settings/customization_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/bottom_sheet.h"
#include "components/dialog_manager.h"
#include "components/navigator.h"
#include "components/settings_icons.h"
#include "components/sound_player.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/app_locale.h"
#include "l10n/default_names.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/measurement_item.h"
#include "screens/common/centred_scroll_column.h"
#include "screens/settings/choice_sheet.h"
#include "screens/settings/settings_page.h"
#include "services/checks/check_guards.h"
#include "services/shipments/recognition_storage_settings.h"
#include "state/app_state_model.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

const QString kMeasurementItemKind = QStringLiteral("measurementItem");

// U+202A opens a left-to-right embedding and U+202C closes it; the two must stay paired, or the
// direction would run on into text that follows.
QString languageSheetEntry(const l10n::AppLanguage& language) {
  // Flag and name always read left to right, also in an Arabic interface.
  return QChar(0x202A) + language.flag + u' ' + language.nativeName + QChar(0x202C);
}

// Takes the language from the scope that applies to the widget, not from the saved choice, so the
// row names the language the page is drawn in. Without a scope it falls back to the locale for no
// stored choice.
const l10n::AppLanguage& customizationShownLanguage(const QObject* context) {
  const auto* scope = l10n::LocalizationScope::of(context);
  return l10n::AppLocale::languageForLocale(scope ? scope->locale() : l10n::AppLocale::appLocaleFor(std::nullopt));
}

}  // namespace

// Turns the outcome of the checks restore into a success flag and a text for the user. The flag
// decides in fallbackDataLoading() which dialog appears, and it is true only for
// FallbackRestoreFailure::none.
RestoreReport restoreOutcomeMessage(const checks::FallbackRestoreOutcome& outcome) {
  using checks::FallbackRestoreFailure;
  switch (outcome.failure) {
    case FallbackRestoreFailure::none:
      // With 3 merged out of 5 received the text ends in "3 из 5". Fewer merged than received
      // still counts as success.
      return {true, QStringLiteral("Резервное восстановление завершено. Объединено чеков: %1 из %2.")
                        .arg(outcome.merged)
                        .arg(outcome.received)};
    case FallbackRestoreFailure::noOrganization:
      return {false, QStringLiteral("Чеки не восстановлены: терминал не привязан к организации.")};
    case FallbackRestoreFailure::noApiHost:
      return {false, QStringLiteral(
                         "Чеки не восстановлены: адрес облака ещё не получен. Проверьте подключение к интернету.")};
    case FallbackRestoreFailure::loadFailed:
      return {false, QStringLiteral("Не удалось загрузить резервную копию чеков из облака. Проверьте подключение к "
                                    "интернету и повторите попытку.")};
    case FallbackRestoreFailure::timedOut:
      return {false,
              QStringLiteral("Облако не прислало резервную копию чеков за 60 секунд. Повторите попытку позже.")};
    case FallbackRestoreFailure::localEditRecent:
      return {false, QStringLiteral(
                         "Чеки не восстановлены: чек только что изменён. Повторите попытку через несколько секунд.")};
    case FallbackRestoreFailure::operationsQueued:
      return {false,
              QStringLiteral("Чеки не восстановлены: дождитесь синхронизации операций и повторите попытку.")};
  }
  // Reached only by a value outside the listed cases. The switch has no default, so the compiler
  // can warn when a new enumerator lacks a message; until then it reads as a failed load.
  return {false, QStringLiteral("Не удалось загрузить резервную копию чеков из облака. Проверьте подключение к "
                                "интернету и повторите попытку.")};
}

// Creates the widgets without most of their texts, which come from rebuild(). The order of the
// addLabel(), addRow() and addStorageRow() calls is the order on the screen, since each appends to
// _column.
CustomizationPage::CustomizationPage(AppStateModel& model, QWidget* parent)
    : PageScreen(parent),
      _model(model),
      _player(new SoundPlayer(this)),
      _storageUrl{shipments::RecognitionStorageSetting::publicBaseUrl},
      _bucketSuffix{shipments::RecognitionStorageSetting::bucketSuffix} {
  setObjectName(QStringLiteral("customizationPage"));
  appBar()->setLeading(appBarBackButton(this));

  const CentredScrollColumn form = makeCentredScrollColumn(QMargins(10, 10, 10, 20), 0);
  _column = form.column;
  setBody(form.scroll);

  _note = new QLabel;
  _note->setObjectName(QStringLiteral("customizationNote"));
  _note->setWordWrap(true);
  _note->setFont(theme::font(14));
  _note->setStyleSheet(QStringLiteral("color: %1;").arg(theme::grey.name()));
  _column->addWidget(_note);

  auto addRow = [this](SelectorRow* row) {
    _column->addSpacing(5);
    _column->addWidget(row);
    return row;
  };
  _languageLabel = addLabel("languageLabel");
  // The flag is passed already here because SelectorRow makes its text label only for a non-empty
  // text; with an empty one the later setLeadingText() in rebuild() would do nothing.
  _languageRow = addRow(new SelectorRow(SettingsGlyph::Gear, customizationShownLanguage(this).flag));
  connect(_languageRow, &SelectorRow::tapped, this, [this] { _buildInterfaceLanguageSelection(); });
  _soundLabel = addLabel("notificationSoundLabel");
  _soundRow = addRow(new SelectorRow(SettingsGlyph::MusicNote, {}));
  connect(_soundRow, &SelectorRow::tapped, this, [this] { _buildNotificationSoundSelection(); });
  _beepLabel = addLabel("beepSoundLabel");
  _beepRow = addRow(new SelectorRow(SettingsGlyph::BarcodeReader, {}));
  connect(_beepRow, &SelectorRow::tapped, this, [this] { _buildBeepSoundSelection(); });
  _grammLabel = addLabel("grammUnitLabel");
  _grammRow = addRow(new SelectorRow(SettingsGlyph::Refrigerator, {}));
  connect(_grammRow, &SelectorRow::tapped, this, [this] { _buildMeasurementItemForGramm(); });
  _mlLabel = addLabel("mlUnitLabel");
  _mlRow = addRow(new SelectorRow(SettingsGlyph::Refrigerator, {}));
  connect(_mlRow, &SelectorRow::tapped, this, [this] { _buildMeasurementItemForMl(); });
  addStorageRow(_storageUrl, "objectStoragePublicUrl");
  addStorageRow(_bucketSuffix, "recognitionBucketSuffix");

  _column->addSpacing(20);
  _madeBy = makeMadeByLine(this, Qt::AlignHCenter);
  _column->addWidget(_madeBy);
  _column->addSpacing(20);

  _restoreButton = new QPushButton;
  _restoreButton->setObjectName(QStringLiteral("restoreButton"));
  _restoreButton->setMinimumHeight(48);
  _restoreButton->setCursor(Qt::PointingHandCursor);
  _restoreButton->setFont(theme::font(14, QFont::DemiBold));
  _restoreButton->setIcon(QIcon(settingsGlyphPixmap(SettingsGlyph::Sync, 20, theme::white, 2.0)));
  _restoreButton->setIconSize(QSize(20, 20));
  // The arguments go by number, not by position in the text: red is %1, light grey %2, white %3
  // and the pressed shade %4.
  _restoreButton->setStyleSheet(
      QStringLiteral("QPushButton { color: %3; background: %1; border: none; border-radius: 10px; padding: 0 12px; }"
                     " QPushButton:disabled { background: %2; color: %4; }")
          .arg(theme::red.name(), theme::lightGrey.name(), theme::white.name(), theme::pressedShade.name()));
  connect(_restoreButton, &QPushButton::clicked, this, [this] { fallbackDataLoading(); });
  _column->addWidget(_restoreButton);
  _column->addStretch(1);

  // The page repaints for its own changes, and in a new interface language.
  // Only a new interface language (a session notice) repaints the page.
  select<std::optional<QString>>(model, area::session, [&model] { return model.interfaceLanguage(); });

  _model.loadInterfaceLanguageFromStorage();
  // Must come after all rows, notes and the button exist, as rebuild() uses them without null
  // checks.
  rebuild();
  // A QCoro task starts at once and goes on after its Task object is dropped, so this call
  // repaints the sounds before it returns, if the unit loads suspend, and the units when they
  // arrive.
  loadStoredChoices();
}

// The controllers are members and would be destroyed before QWidget deletes the child widgets,
// leaving the fields with dangling pointers. A field deleted here leaves its parent's child list,
// so it is not deleted twice.
CustomizationPage::~CustomizationPage() {
  // The fields refer to their controllers: they go first.
  delete _storageUrl.field;
  delete _bucketSuffix.field;
}

// Adds the 20-pixel gap as well as the label, so each caption starts a new group. The text stays
// empty until rebuild() or refreshStorageRow() sets it.
QLabel* CustomizationPage::addLabel(const char* objectName) {
  _column->addSpacing(20);
  auto* label = new QLabel;
  label->setObjectName(QString::fromLatin1(objectName));
  label->setWordWrap(true);
  label->setFont(theme::font(14));
  _column->addWidget(label);
  return label;
}

// Fills in a StorageRow whose setting is already chosen: caption, controller, field and note, with
// object names made from one stem, as in "recognitionBucketSuffixField". The callbacks keep the
// address of the row, so it must be a member of the page and not a temporary.
void CustomizationPage::addStorageRow(StorageRow& row, const char* objectName) {
  const QString name = QString::fromLatin1(objectName);
  row.label = addLabel((name + QStringLiteral("Label")).toLatin1().constData());
  row.controller = std::make_unique<keyboard::KeyboardTextController>();
  const auto environment = shipments::environmentRecognitionStorageSetting(row.setting);
  // A value from the environment wins over the stored one. The field then starts empty and is
  // disabled below, and refreshStorageRow() shows the value in the note instead.
  row.controller->setText(
      environment ? QString() : shipments::storedRecognitionStorageSetting(_model.sessionStore(), row.setting).value_or(QString()));
  keyboard::VirtualKeyboardTextFieldOptions o;
  o.controller = row.controller.get();
  StorageRow* target = &row;
  // The callbacks belong to the field's options, not to a Qt connection that ends with the page,
  // so they check the page themselves before using the row inside it.
  QPointer<CustomizationPage> self(this);
  o.onChanged = [self, target](const QString& text, const keyboard::TextValue&) {
    if (!self) return;
    QCoro::Task<void> storing = self->storageTextChanged(target, text);
    // Dropping the Task does not cancel the coroutine; the save goes on by itself.
    Q_UNUSED(storing);
  };
  o.onClear = [self, target] {
    if (!self) return;
    // The controller is emptied first, because storageTextChanged() validates the controller's
    // text and not the text passed to it.
    target->controller->clear();
    QCoro::Task<void> storing = self->storageTextChanged(target, QString());
    Q_UNUSED(storing);
  };
  // What applies while the field is empty.
  const shipments::RecognitionStorageSettings inForce = shipments::RecognitionStorageSettings::resolve(std::nullopt, std::nullopt);
  o.placeholder = row.setting == shipments::RecognitionStorageSetting::publicBaseUrl ? inForce.publicBaseUrl : inForce.bucketSuffix;
  o.enabled = !environment;
  o.fontSize = 16;
  row.field = new keyboard::VirtualKeyboardTextField(o);
  row.field->setObjectName(name + QStringLiteral("Field"));
  _column->addSpacing(5);
  _column->addWidget(row.field);
  row.note = new QLabel;
  row.note->setObjectName(name + QStringLiteral("Note"));
  row.note->setWordWrap(true);
  row.note->setFont(theme::font(13));
  _column->addWidget(row.note);
}

// Sets the caption and picks one of three states for the note, in order: grey with the
// environment's value, red for a rejected text, or hidden. Called at each edit and from rebuild(),
// so the note also follows a change of language.
void CustomizationPage::refreshStorageRow(StorageRow& row) {
  const auto& t = l10n::l10n(this);
  const bool url = row.setting == shipments::RecognitionStorageSetting::publicBaseUrl;
  row.label->setText(url ? t.terminaladacf627b5()    // "Публичный адрес объектного хранилища"
                         : t.terminal70e641e6a4());  // "Суффикс бакета фотографий распознавания"
  // Only this check ignores outer spaces; a field holding nothing but spaces counts as empty and
  // shows no error.
  const QString text = row.controller->text().trimmed();
  if (const auto environment = shipments::environmentRecognitionStorageSetting(row.setting)) {
    row.note->setText(t.terminalef23249160(*environment));  // "Задано переменной окружения: {0}"
    row.note->setStyleSheet(QStringLiteral("color: %1;").arg(theme::grey.name()));
    row.note->show();
  } else if (!text.isEmpty() && !shipments::isValidRecognitionStorageSetting(row.setting, text)) {
    row.note->setText(url ? t.terminal927b6b02d5()    // "Адрес должен начинаться с https:// или http:// …"
                          : t.terminalaf920dccf9());  // "Допустимы только строчные латинские буквы, …"
    row.note->setStyleSheet(QStringLiteral("color: %1;").arg(theme::red.name()));
    row.note->show();
  } else {
    row.note->hide();
  }
}

// Updates the note first, so feedback does not wait for storage. The text comes by value because
// the coroutine may suspend, and neither the row nor the page is touched after the co_await, so no
// page guard is needed here.
QCoro::Task<void> CustomizationPage::storageTextChanged(StorageRow* row, QString text) {
  refreshStorageRow(*row);
  // While the environment sets the value, nothing typed may overwrite the stored setting.
  if (shipments::environmentRecognitionStorageSetting(row->setting)) co_return;
  const shipments::RecognitionStorageSetting setting = row->setting;
  QCoro::Task<bool> storing = shipments::storeRecognitionStorageSetting(_model.sessionStore(), setting, std::move(text));
  co_await std::move(storing);
}

// Copies the saved choices from the model into the _chosen fields in two steps: the sounds load
// without waiting and are painted at once, the units are awaited and painted at the end. A choice
// the model does not have leaves its field as it was.
QCoro::Task<void> CustomizationPage::loadStoredChoices() {
  QPointer<CustomizationPage> self(this);
  AppStateModel& model = _model;
  model.loadNotificationSoundTechnicalNameFromStorage();
  if (const auto& name = model.orderNotificationSoundTechnicalName()) _chosenSound = *name;
  model.loadBeepSoundTechnicalNameFromStorage();
  if (const auto& name = model.beepSoundTechnicalName()) _chosenBeep = *name;
  rebuild();
  co_await model.loadLeftoversMeasurementItemIdForGrammFromStorage();
  // The page may have been closed during the wait; without this check the next lines would write
  // into a destroyed object. The same holds after the second load.
  if (!self) co_return;
  if (model.leftoversMeasurementItemIdForGramm) self->_chosenGramm = *model.leftoversMeasurementItemIdForGramm;
  co_await model.loadLeftoversMeasurementItemIdForMlFromStorage();
  if (!self) co_return;
  if (model.leftoversMeasurementItemIdForMl) self->_chosenMl = *model.leftoversMeasurementItemIdForMl;
  self->rebuild();
}

// Sets every text again from the current language and the _chosen fields, and can be called at any
// time after construction. It reads no storage for sounds and units, so a choice must be put into
// its field before the call.
void CustomizationPage::rebuild() {
  const auto& t = l10n::l10n(this);
  appBar()->setTitle(t.terminal7f17c7c62a());  // "Настройки"
  _note->setText(t.terminal4cde372435());       // "* Выбранные настройки действуют только для текущего устройства."
  _languageLabel->setText(t.interfaceLanguage());
  _soundLabel->setText(t.terminal66bbbf2fd4());  // "Звук уведомления о новом заказе"
  _beepLabel->setText(t.terminalf0ac698a74());   // "Звук при сканировании QR или штрихкода"
  _grammLabel->setText(t.terminal4033a561b2());  // "Ед. измерения в складских остатках (для гр)"
  _mlLabel->setText(t.terminal3494fbdab6());     // "Ед. измерения в складских остатках (для мл)"

  const l10n::AppLanguage& language = customizationShownLanguage(this);
  _languageRow->setLeadingText(language.flag);
  _languageRow->setValue(language.nativeName, false);

  auto soundText = [this, &t](const std::optional<SoundEntry>& entry) {
    const QString text = entry ? entry->name : t.terminalf9be0f4eaf();  // "Звук по умолчанию"
    return l10n::localizeTerminalMessage(this, text);
  };
  // An empty technical name means that nothing was chosen, which also mutes the text.
  _soundRow->setValue(soundText(AppStateModel::getNotificationSoundByTechnicalName(_chosenSound)),
                      _chosenSound.isEmpty());
  _beepRow->setValue(soundText(AppStateModel::getBeepSoundByTechnicalName(_chosenBeep)), _chosenBeep.isEmpty());

  auto unitText = [this, &t](const QString& id) {
    QString name = id.isEmpty() ? QString() : _model.getMeasurementItemNameById(id);
    // Covers both an empty id and an id for which the model has no name.
    if (name.isEmpty()) name = t.terminal469631cb16();  // "По умолчанию"
    return l10n::localizeDefaultName(this, name, kMeasurementItemKind);
  };
  _grammRow->setValue(unitText(_chosenGramm), _chosenGramm.isEmpty());
  _mlRow->setValue(unitText(_chosenMl), _chosenMl.isEmpty());

  refreshStorageRow(_storageUrl);
  refreshStorageRow(_bucketSuffix);

  _restoreButton->setText(t.terminalf54f297729());  // "РЕЗЕРВНОЕ ВОССТАНОВЛЕНИЕ ДАННЫХ"
  // Taken from the flag, so a repaint during a restore, for example after a change of language,
  // keeps the button disabled.
  _restoreButton->setEnabled(!_restoring);
}

// Gives the sheet on screen, or null when none is open, when its route is no longer active or when
// the route holds no ChoiceSheet.
ChoiceSheet* CustomizationPage::openSheet() const {
  if (!_sheet || !_sheet->isActive()) return nullptr;
  auto* panel = _sheet->content();
  return panel ? panel->findChild<ChoiceSheet*>() : nullptr;
}

// Shared by all selector rows. onChosen gets the index and the route of this very sheet, so a slow
// save closes the sheet it came from and not one opened later.
void CustomizationPage::openSheet(const QString& title, const QStringList& entries, std::optional<int> defaultEntry,
                                  std::function<void(int, QPointer<Route>)> onChosen) {
  Navigator* nav = Navigator::of(this);
  // Checked before the sheet is created, since without a navigator nothing would take ownership of
  // it.
  if (!nav) return;
  auto* sheet = new ChoiceSheet(title, entries, defaultEntry);
  Route* route = showModalBottomSheet(nav, sheet, {.fullHeight = false, .dismissible = true});
  _sheet = route;
  QPointer<Route> routeRef(route);
  connect(sheet, &ChoiceSheet::chosen, this, [onChosen = std::move(onChosen), routeRef](int index) {
    // Ignores a press that arrives when the route has stopped being active, for instance while the
    // sheet is going away.
    if (routeRef && routeRef->isActive()) onChosen(index, routeRef);
  });
}

void CustomizationPage::closeSheet(const QPointer<Route>& sheet) {
  // The sheet is dismissible, so the user may have closed it while the save was running; then
  // there is nothing left to pop.
  if (!sheet || !sheet->isActive()) return;
  if (Navigator* nav = sheet->navigator()) nav->popRoute(sheet);
}

// Entries follow the order of AppLocale::languages(), so the chosen index leads straight back to
// the language code. This is the one sheet that marks the current choice; the others pass
// std::nullopt.
void CustomizationPage::_buildInterfaceLanguageSelection() {
  const auto& languages = l10n::AppLocale::languages();
  QStringList entries;
  std::optional<int> current;
  const QString currentCode = customizationShownLanguage(this).code;
  for (int i = 0; i < languages.size(); ++i) {
    entries << languageSheetEntry(languages[i]);
    if (languages[i].code == currentCode) current = i;
  }
  openSheet(l10n::l10n(this).interfaceLanguage(), entries, current, [this](int index, QPointer<Route> sheet) {
    chooseLanguage(l10n::AppLocale::languages().at(index).code, sheet);
  });
}

// Saves first and loads afterwards, because the load takes the language from storage; in the
// reverse order it would find the old one. The load runs even if the page has gone, as the whole
// interface depends on it.
QCoro::Task<void> CustomizationPage::chooseLanguage(QString code, QPointer<Route> sheet) {
  QPointer<CustomizationPage> self(this);
  AppStateModel& model = _model;
  QCoro::Task<void> saving = model.saveInterfaceLanguageToStorage(std::move(code));
  co_await std::move(saving);
  // Notifies when the language changes: the root view rebuilds every screen in it.
  model.loadInterfaceLanguageFromStorage();
  if (self) self->closeSheet(sheet);
}

void CustomizationPage::_buildNotificationSoundSelection() {
  QStringList entries;
  for (const SoundEntry& e : AppStateModel::notificationSounds()) entries << l10n::localizeTerminalMessage(this, e.name);
  openSheet(l10n::l10n(this).terminal66bbbf2fd4(), entries, std::nullopt,  // "Звук уведомления о новом заказе"
            [this](int index, QPointer<Route> sheet) { chooseSound(false, index, sheet); });
}

void CustomizationPage::_buildBeepSoundSelection() {
  QStringList entries;
  for (const SoundEntry& e : AppStateModel::beepSounds()) entries << l10n::localizeTerminalMessage(this, e.name);
  openSheet(l10n::l10n(this).terminalf0ac698a74(), entries, std::nullopt,  // "Звук при сканировании QR или штрихкода"
            [this](int index, QPointer<Route> sheet) { chooseSound(true, index, sheet); });
}

// Handles both sound settings; beep selects the table, the field and the save and load calls,
// which must all belong to the same setting. The sheet lists the same table in the same order, so
// index 0 is its first entry.
QCoro::Task<void> CustomizationPage::chooseSound(bool beep, int index, QPointer<Route> sheet) {
  const auto& table = beep ? AppStateModel::beepSounds() : AppStateModel::notificationSounds();
  if (index < 0 || index >= int(table.size())) co_return;
  const SoundEntry entry = table[std::size_t(index)];
  // Plays a sample right at the press, before the save; an entry without a path is silent but is
  // still saved.
  if (entry.path) _player->play(*entry.path);
  (beep ? _chosenBeep : _chosenSound) = entry.technicalName;
  rebuild();
  QPointer<CustomizationPage> self(this);
  AppStateModel& model = _model;
  std::optional<QString> name = entry.technicalName;
  QCoro::Task<void> saving = beep ? model.saveBeepSoundTechnicalNameToStorage(std::move(name))
                                  : model.saveNotificationSoundTechnicalNameToStorage(std::move(name));
  co_await std::move(saving);
  // Brings the model's value in line with storage, also when the page was closed during the save.
  if (beep) {
    model.loadBeepSoundTechnicalNameFromStorage();
  } else {
    model.loadNotificationSoundTechnicalNameFromStorage();
  }
  if (self) self->closeSheet(sheet);
}

void CustomizationPage::_buildMeasurementItemForGramm() { openUnitSheet(false); }

void CustomizationPage::_buildMeasurementItemForMl() { openUnitSheet(true); }

// Builds names and ids in step, so position i in one belongs to position i in the other. The ids
// are captured by value and still match the buttons if the model's list of units changes while the
// sheet is open.
void CustomizationPage::openUnitSheet(bool ml) {
  const auto& t = l10n::l10n(this);
  QStringList entries;
  QStringList ids;
  const auto units = ml ? _model.getAvailableMeasurementItemsForMl() : _model.getAvailableMeasurementItemsForGramm();
  for (const auto& unit : units) {
    entries << l10n::localizeDefaultName(this, unit->name, kMeasurementItemKind);
    ids << unit->id.value_or(QString());
  }
  const QString title = ml ? t.terminal4e27345219()   // "Единица измерения складских остатков (для мл)"
                           : t.terminal7a7a79ad2c();  // "Единица измерения складских остатков (для гр)"
  // QStringList::value() gives an empty string for an index out of range. A unit without an id
  // also yields an empty string, which the row shows as the default.
  openSheet(title, entries, std::nullopt,
            [this, ids, ml](int index, QPointer<Route> sheet) { chooseUnit(ml, ids.value(index), sheet); });
}

// The row changes at once from id, but what gets saved is the id of the unit found in the model.
// If the lookup finds nothing, std::nullopt is saved.
QCoro::Task<void> CustomizationPage::chooseUnit(bool ml, QString id, QPointer<Route> sheet) {
  (ml ? _chosenMl : _chosenGramm) = id;
  rebuild();
  QPointer<CustomizationPage> self(this);
  AppStateModel& model = _model;
  std::optional<QString> found;
  if (const auto unit = model.getMeasurementItemById(id)) found = unit->id;
  QCoro::Task<void> saving = ml ? model.saveLeftoversMeasurementItemIdForMlToStorage(std::move(found))
                                : model.saveLeftoversMeasurementItemIdForGrammToStorage(std::move(found));
  co_await std::move(saving);
  QCoro::Task<void> loading = ml ? model.loadLeftoversMeasurementItemIdForMlFromStorage()
                                 : model.loadLeftoversMeasurementItemIdForGrammFromStorage();
  co_await std::move(loading);
  if (self) self->closeSheet(sheet);
}

// Restores shifts, then checks, then transactions, each awaited before the next begins. Only the
// checks load returns an outcome, so the final message speaks of checks alone. The work goes on if
// the page is closed.
QCoro::Task<void> CustomizationPage::fallbackDataLoading() {
  // Stops a second run while one is in progress; the flag is set before the first co_await, so no
  // press can slip in between.
  if (_restoring) co_return;
  QPointer<CustomizationPage> self(this);
  AppStateModel& model = _model;
  _restoring = true;
  rebuild();
  // Each load catches its own failures and time-outs.
  co_await model.loadShiftsFallbackFromRemoteAndPerformChanges();
  const checks::FallbackRestoreOutcome outcome = co_await model.loadChecksFallbackFromRemote();
  co_await model.loadTransactionsFallbackFromRemoteAndPerformChanges();
  const RestoreReport report = restoreOutcomeMessage(outcome);
  // The button becomes usable again before the dialog opens, not after it is closed.
  if (self) {
    self->_restoring = false;
    self->rebuild();
  }
  // A refused or failed restore is never silent, even when the page is gone.
  if (!report.success) {
    QCoro::Task<void> shown = DialogManager::showErrorDialog(report.text);
    co_await std::move(shown);
  } else if (self) {
    // This dialog is given the page as context, so success is reported only while the page exists;
    // the error dialog above needs no page.
    QCoro::Task<void> shown = DialogManager::showMaterialSuccessDialog(self.data(), report.text);
    co_await std::move(shown);
  }
}

}  // namespace zelmora::ui
