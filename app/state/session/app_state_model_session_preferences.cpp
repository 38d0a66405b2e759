// Device preferences, sounds, the layout class, the top date bar, shared
// selections, tax labels and device choices.

#include "l10n/app_locale.h"
#include "state/app_state_model.h"
#include "state/session/app_state_model_session.h"
#include "services/session/session_keys.h"
#include "services/session/session_store.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <algorithm>

namespace zelmora {

namespace k = session::keys;

using session::key;

namespace {
// Holds the device's own settings and the selections that pages share, together with fixed tables
// of sounds, tax labels and device kinds. Stored preferences work in pairs: a save method writes
// to the store, and a load method copies the stored value into a member. Setters for shared
// selections change the member and then notify the session area, so that pages redraw after the
// new value is in place. The left panel width has one key for tabletLandscape and another for all
// other layout classes.
const char* leftPanelKey(const QString& deviceMode) {
  return deviceMode == QStringLiteral("tabletLandscape") ? k::leftPanelWidth : k::leftPanelWidthPortrait;
}

// Returns a copy of the first entry with that technical name. A missing name and an unknown one
// both give an empty result, so a caller who must tell them apart has to test the name itself.
std::optional<SoundEntry> findSound(const std::vector<SoundEntry>& table, const std::optional<QString>& name) {
  if (!name) return std::nullopt;
  for (const SoundEntry& e : table) {
    if (e.technicalName == *name) return e;
  }
  return std::nullopt;
}

bool sameInstant(const std::optional<DateTime>& a, const std::optional<DateTime>& b) {
  // Two empty values are equal, and an empty one never equals a set one. The return also guards
  // the dereferences below.
  if (!a || !b) return !a && !b;
  // A UTC value and a local one count as different even if == matches them, so switching between
  // the two is still treated as a change.
  return *a == *b && a->isUtc() == b->isUtc();
}
}  // namespace

// ---- Interface language ----

void AppStateSession::loadInterfaceLanguageFromStorage() {
  const std::optional<QString> stored = _sessionStore->text(key(k::interfaceLanguage));
  // The member keeps what supportedLanguage returns, not the raw stored text. Comparing that
  // result means a reload with the same outcome sends no notification.
  const std::optional<QString> code = l10n::AppLocale::supportedLanguage(stored);
  if (code == _interfaceLanguage) return;
  _interfaceLanguage = code;
  self().notify(area::session);
}

// Writes to the store only. The language in use changes when loadInterfaceLanguageFromStorage runs
// next.
QCoro::Task<void> AppStateSession::saveInterfaceLanguageToStorage(QString code) {
  co_await _sessionStore->putText(key(k::interfaceLanguage), std::move(code));
}

// ---- Sounds ----

void AppStateSession::loadBeepSoundTechnicalNameFromStorage() {
  _beepSoundTechnicalName = _sessionStore->text(key(k::beepSoundTechnicalName));
}

// The member is left as it is, so a load must follow before the new choice is visible there.
QCoro::Task<void> AppStateSession::saveBeepSoundTechnicalNameToStorage(std::optional<QString> name) {
  co_await _sessionStore->putText(key(k::beepSoundTechnicalName), std::move(name));
}

void AppStateSession::loadNotificationSoundTechnicalNameFromStorage() {
  _orderNotificationSoundTechnicalName = _sessionStore->text(key(k::orderNotificationSoundTechnicalName));
}

QCoro::Task<void> AppStateSession::saveNotificationSoundTechnicalNameToStorage(std::optional<QString> name) {
  co_await _sessionStore->putText(key(k::orderNotificationSoundTechnicalName), std::move(name));
}

const std::vector<SoundEntry>& AppStateSession::beepSounds() {
  // Built once and returned by reference for the life of the program. The no_sound entry has no
  // path, which is how silence is expressed.
  static const std::vector<SoundEntry> table = {
      {QStringLiteral("no_sound"), QStringLiteral("Без звука"), std::nullopt},
      {QStringLiteral("standard"), QStringLiteral("Стандартный звук"), QStringLiteral("scan_beep.mp3")},
  };
  return table;
}

const std::vector<SoundEntry>& AppStateSession::notificationSounds() {
  // The lambda runs once, on the first call, and later calls share the finished table.
  static const std::vector<SoundEntry> table = [] {
    std::vector<SoundEntry> t = {{QStringLiteral("no_sound"), QStringLiteral("Без звука"), std::nullopt}};
    const std::pair<const char*, const char*> named[] = {
        {"apple", "В стиле iOS"},
        {"android", "В стиле Android"},
        {"petuh", "Петух"},
        {"bell", "Звоночек"},
        {"hello", "Hello"},
        {"airport", "Аэропорт"},
        {"light", "Мягкое уведомление"},
        {"mario", "В стиле Mario"},
        {"positive", "Позитив"},
        {"system", "В системном стиле"},
    };
    for (const auto& [technical, name] : named) {
      const QString technicalName = QString::fromUtf8(technical);
      // The file name is derived from the technical name: "bell" becomes
      // "order_notification_bell.mp3". Changing a technical name therefore changes the sound file
      // that is looked for, and a stored choice under the old name is no longer found.
      t.push_back({technicalName, QString::fromUtf8(name),
                   QStringLiteral("order_notification_") + technicalName + QStringLiteral(".mp3")});
    }
    return t;
  }();
  return table;
}

std::optional<SoundEntry> AppStateSession::getBeepSoundByTechnicalName(const std::optional<QString>& name) {
  return findSound(beepSounds(), name);
}

std::optional<SoundEntry> AppStateSession::getNotificationSoundByTechnicalName(const std::optional<QString>& name) {
  return findSound(notificationSounds(), name);
}

std::optional<QString> AppStateSession::optionalSoundPath(
    const QString& defaultPath, const std::optional<QString>& technicalName,
    const std::function<std::optional<SoundEntry>(const std::optional<QString>&)>& lookup) {
  // Only a choice that was never made falls back to the default. A name the lookup does not know
  // gives no path, and so does "no_sound", whose entry exists but has an empty path.
  if (!technicalName) return defaultPath;
  const std::optional<SoundEntry> entry = lookup ? lookup(technicalName) : std::nullopt;
  if (!entry) return std::nullopt;
  return entry->path;
}

// ---- Layout ----

QString AppStateSession::getDeviceMode(double width, double height) {
  const double shortest = std::min(width, height);
  // Strictly wider than high, so a square window counts as portrait.
  const bool landscape = width > height;
  // The shorter side decides between tablet and phone, so turning a device does not change its
  // class. 1280 by 800 gives tabletLandscape, 800 by 1280 tabletPortrait, and 800 by 360 has a
  // shorter side of 360 and gives phoneLandscape.
  if (shortest > 600) return landscape ? QStringLiteral("tabletLandscape") : QStringLiteral("tabletPortrait");
  if (shortest < 600 && landscape) return QStringLiteral("phoneLandscape");
  return QStringLiteral("phonePortrait");
}

void AppStateSession::loadLeftPanelWidthFromStorage(const QString& deviceMode) {
  // Needs to run again when the layout class changes, because the member holds the width of one
  // class at a time.
  _leftPanelWidth = _sessionStore->real(key(leftPanelKey(deviceMode)));
}

QCoro::Task<void> AppStateSession::saveLeftPanelWidthToStorage(QString deviceMode) {
  const QString name = key(leftPanelKey(deviceMode));
  // The width comes from the member and not from an argument. An empty one removes the entry, so
  // the next load finds no width.
  if (_leftPanelWidth) {
    co_await _sessionStore->put(name, store::Value(*_leftPanelWidth));
  } else {
    co_await _sessionStore->remove(name);
  }
}

// ---- Top date bar ----

DateTime AppStateSession::getTopMenuSelectedDateTimeBegin() const {
  // While no date is chosen, today is worked out anew on each call, so the default moves on by
  // itself after midnight. The local calendar day is used.
  if (_topMenuSelectedDateTimeBegin) return *_topMenuSelectedDateTimeBegin;
  const DateTime now = appClock().now().toLocal();
  return DateTime::local(now.year(), now.month(), now.day());
}

DateTime AppStateSession::getTopMenuSelectedDateTimeEnd() const {
  if (_topMenuSelectedDateTimeEnd) return *_topMenuSelectedDateTimeEnd;
  const DateTime now = appClock().now().toLocal();
  // The last millisecond of the day, so the default period covers one whole local day together
  // with the begin value.
  return DateTime::local(now.year(), now.month(), now.day(), 23, 59, 59, 999);
}

void AppStateSession::setTopMenuSelectedDateTimeBegin(std::optional<DateTime> instant) {
  // Choosing the same date again must not throw the kitchen list back to its first page.
  if (sameInstant(_topMenuSelectedDateTimeBegin, instant)) return;
  _topMenuSelectedDateTimeBegin = instant;
  self().resetKitchenPagination(area::session);  // the bars of other pages show the period too
}

void AppStateSession::setTopMenuSelectedDateTimeEnd(std::optional<DateTime> instant) {
  if (sameInstant(_topMenuSelectedDateTimeEnd, instant)) return;
  _topMenuSelectedDateTimeEnd = instant;
  // The member is set before this call, so whatever reacts to the reset already sees the new end
  // of the period.
  self().resetKitchenPagination(area::session);
}

// The number is kept without a range check, and listeners are notified even if it is unchanged.
void AppStateSession::setSelectedTimeRange(int kind) {
  _selectedTimeRange = kind;
  self().notify(area::session);
}

// ---- Shared selections and progress flags ----

void AppStateSession::setSelectedFinanceModule(const QString& module) {
  _selectedFinanceModule = module;
  self().notify(area::session);
}

// The content is copied into the object that _statistics already points to, so the pointer must be
// set before the first call. The pointer itself stays the same.
void AppStateSession::setStatistics(const Json& statistics) {
  *_statistics = statistics;
  self().notify(area::session);
}

void AppStateSession::setDeliveryStatistics(const Json& statistics) {
  *_deliveryStatistics = statistics;
  self().notify(area::session);
}

// Also true while a scanned QR code is being processed, so setPrecheckLoading(false) alone does
// not guarantee false here.
bool AppStateSession::getPrecheckLoading() const { return _precheckLoading || self().processingScannedQr(); }

void AppStateSession::setPrecheckLoading(bool loading) {
  _precheckLoading = loading;
  self().notify(area::session);
}

void AppStateSession::setFiscalLoadingForCheckTechnicalName(std::optional<QString> technicalName) {
  _fiscalLoadingForCheckTechnicalName = std::move(technicalName);
  self().notify(area::session);
}

// ---- Tax labels and device choices ----

QString AppStateSession::getNds(int code) {
  // These are numeric codes and not rates: code 4 is shown as "20%" and code 5 as "5%". An unknown
  // code gives a dash, so there is always something to display.
  switch (code) {
    case 1:
      return QStringLiteral("Без НДС");
    case 2:
      return QStringLiteral("0%");
    case 3:
      return QStringLiteral("10%");
    case 4:
      return QStringLiteral("20%");
    case 5:
      return QStringLiteral("5%");
    case 6:
      return QStringLiteral("7%");
    default:
      return QStringLiteral("-");
  }
}

QString AppStateSession::getTaxationType(int code) {
  // Unlike the tax rate labels, an unknown code gives an empty string here.
  switch (code) {
    case 1:
      return QStringLiteral("ОСН");
    case 2:
      return QStringLiteral("УСН (доходы)");
    case 3:
      return QStringLiteral("УСН (доходы-расходы)");
    case 4:
      return QStringLiteral("ПСН");
    case 5:
      return QStringLiteral("ЕСН");
    default:
      return QString();
  }
}

Json AppStateSession::getTaxTypes() {
  // The values are fractions to calculate with, for example 0.2 for "20%", and must not be mixed
  // up with the codes that getNds takes.
  return Json::array({Json{{"name", "Без НДС"}, {"value", 0}}, Json{{"name", "5%"}, {"value", 0.05}},
                      Json{{"name", "7%"}, {"value", 0.07}}, Json{{"name", "10%"}, {"value", 0.1}},
                      Json{{"name", "20%"}, {"value", 0.2}}, Json{{"name", "22%"}, {"value", 0.22}}});
}

std::vector<DeviceChoice> AppStateSession::getDeviceTypes() {
  // The first text of each pair is the label for people, the second the technical value. Only the
  // label can be reworded without affecting code that compares values.
  return {{QStringLiteral("Принтер чеков"), QStringLiteral("POS_PRINTER")},
          {QStringLiteral("Фискальный регистратор АТОЛ"), QStringLiteral("ATOL")},
          {QStringLiteral("Фискальный регистратор ШТРИХ"), QStringLiteral("SHTRIKH")},
          {QStringLiteral("Банковский терминал"), QStringLiteral("BANK_TERMINAL")}};
}

std::vector<DeviceChoice> AppStateSession::getDeviceBankProtocols() {
  return {{QStringLiteral("InPas SmartSale"), QStringLiteral("inpas")},
          {QStringLiteral("ТТК (СБЕР)"), QStringLiteral("sber")},
          {QStringLiteral("PBF"), QStringLiteral("pbf")}};
}

}  // namespace zelmora
