/*
 * Settles which cloud hosts the app talks to and keeps them, the cloud information record and the
 * list hashes in one box. initializeApiEndpoints works in layers: built-in defaults, cached
 * values, the broker's answer, then a probe that chooses between each primary host and its
 * fallback. A layer replaces an earlier value only where it brings one of its own, and a layer
 * that fails is logged while the earlier values stand. The cloud information record is decoded
 * once per stored payload where the box allows it, and its hashes are compared with the stored
 * ones to tell whether a list is current.
 */
#include "state/app_state_model_endpoints.h"

#include "state/app_state_model.h"
#include "records/cloud_information.h"
#include "services/cloud/cloud_info_repository.h"
#include "services/cloud/cloud_settings.h"
#include "services/store/box.h"
#include "services/store/store.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"
#include "utils/json.h"

#include <QUrl>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora {

namespace {

store::Box& informationBox() {
  return store::requireOpenedBox(store::boxes::cloudInformationBox);
}

// A missing key and a value that is not text both give nullopt, so the caller keeps what it
// already has. An empty text does come back; for hosts, usableHost turns it away.
std::optional<QString> storedText(const char* key) {
  store::Box& b = informationBox();
  const QString k = QString::fromLatin1(key);
  if (!b.containsKey(k)) return std::nullopt;
  const Json value = b.getJson(k);
  if (!value.is_string()) return std::nullopt;
  return qs(value.get<std::string>());
}

QCoro::Task<void> putText(const char* key, const QString& text) {
  // The text is copied into a Value before the coroutine first suspends, so changing the member
  // behind `text` during the write does not alter what is stored.
  co_await informationBox().safePut(QString::fromLatin1(key), store::Value::fromJson(Json(u8(text))));
}

// A host the broker or the cache gives, trimmed, when it is usable.
std::optional<QString> usableHost(const std::optional<QString>& host) {
  if (!AppStateEndpoints::_isValidApiUrl(host)) return std::nullopt;
  return host->trimmed();
}

// The broker's answer as read before anything is applied, so an answer of
// the wrong shape changes nothing.
struct BrokerAnswer {
  std::optional<QString> publicUrl;
  std::optional<QString> mobileApiUrl;
  std::optional<QString> apiType;
  std::optional<QString> mobileApiFallbackUrl;
  std::optional<QString> publicFallbackUrl;
};

BrokerAnswer readBrokerAnswer(const Json& answer) {
  // Ends up in the outer catch of initializeApiEndpoints, so the answer counts as a broker failure
  // and the cached hosts stay.
  if (!answer.is_object()) throw JsonReadError("broker answer is not an object");
  BrokerAnswer a;
  a.publicUrl = json::optString(answer, "publicUrl");
  a.mobileApiUrl = json::optString(answer, "mobileApiUrl");
  a.apiType = json::optString(answer, "apiType");
  a.mobileApiFallbackUrl = json::optString(answer, "mobileApiFallbackUrl");
  a.publicFallbackUrl = json::optString(answer, "publicFallbackUrl");
  return a;
}

const QString kMobileService = QStringLiteral("zelmora-mobile");
const QString kPublicService = QStringLiteral("zelmora-public-api");

}  // namespace

// The mobile host and its fallback start out equal, so that pair offers no real choice until the
// cache or the broker names another host. The public pair starts from two separate settings.
AppStateEndpoints::AppStateEndpoints()
    : _apiType(QStringLiteral("dedicated")),
      _publicApiHost(cloud::cloudSettings().defaultPublicApiHost),
      _mobileApiHost(cloud::cloudSettings().defaultMobileApiHost),
      _mobileApiFallbackHost(cloud::cloudSettings().defaultMobileApiHost),
      _publicApiFallbackHost(cloud::cloudSettings().publicSiteHost),
      _cloudInfoRepository(std::make_unique<cloud::CloudInfoRepository>()) {}

AppStateEndpoints::~AppStateEndpoints() = default;

// The cast holds only because this class is used as a base of AppStateModel. The constructor here
// must not reach other areas through self(): bases are built in the order they are listed, and the
// later ones do not exist yet.
AppStateModel& AppStateEndpoints::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateEndpoints::self() const { return static_cast<const AppStateModel&>(*this); }

// The hosts belong to the installation, not to the session: they stay.
void AppStateEndpoints::_clearEndpointsOnSignOut() {}

bool AppStateEndpoints::_isValidApiUrl(const std::optional<QString>& url) {
  if (!url) return false;
  QString text = url->trimmed();
  if (text.isEmpty()) return false;
  if (!text.contains(QStringLiteral("://"))) text.prepend(QStringLiteral("https://"));
  const QUrl parsed(text, QUrl::StrictMode);
  return parsed.isValid() && !parsed.host().isEmpty();
}

void AppStateEndpoints::_loadCachedApiEndpoints() {
  try {
    // Fallbacks are checked like the primaries: an unusable stored value
    // would otherwise be probed and chosen over nothing.
    if (auto host = usableHost(storedText(mobileApiFallbackUrlKey))) _mobileApiFallbackHost = *host;
    if (auto host = usableHost(storedText(publicApiFallbackUrlKey))) _publicApiFallbackHost = *host;
    if (auto host = usableHost(storedText(publicApiUrlKey))) _publicApiHost = *host;
    if (auto host = usableHost(storedText(cloudApiUrlKey))) _mobileApiHost = *host;
    // Any stored text is accepted as the type; only the hosts are checked for form. If one of
    // these reads throws, the values already taken over stay.
    if (auto type = storedText(apiTypeKey)) _apiType = *type;
  } catch (...) {
    debugLog(QStringLiteral("Failed to load cached API endpoints, using fallbacks: ") +
             errorText(std::current_exception()));
  }
}

// Five separate writes, one after the other: if the third fails, the first two keys hold new
// values and the last three keep their old ones.
QCoro::Task<void> AppStateEndpoints::_saveApiEndpoints() {
  co_await putText(publicApiUrlKey, _publicApiHost);
  co_await putText(cloudApiUrlKey, _mobileApiHost);
  co_await putText(apiTypeKey, _apiType);
  co_await putText(mobileApiFallbackUrlKey, _mobileApiFallbackHost);
  co_await putText(publicApiFallbackUrlKey, _publicApiFallbackHost);
}

QCoro::Task<void> AppStateEndpoints::initializeApiEndpoints() {
  const cloud::CloudSettings& settings = cloud::cloudSettings();
  // Only the primary hosts and the type go back to defaults. The fallback hosts keep what the
  // constructor or an earlier call gave them, unless the cache or the broker replaces them below.
  _publicApiHost = settings.defaultPublicApiHost;
  _mobileApiHost = settings.defaultMobileApiHost;
  _apiType = QStringLiteral("dedicated");

  _loadCachedApiEndpoints();

  QString brokerFailure;
  try {
    // Must come before getCloudPrefix, so that the broker is asked with the stored prefix.
    self().loadCloudPrefixFromStorage();
    const std::optional<QString> prefix = self().getCloudPrefix();
    const qint64 startMs = appClock().monotonicMs();
    const std::optional<Json> answer = co_await _cloudInfoRepository->loadApiUrls(prefix);
    debugLog(QStringLiteral("API broker (took ") + QString::number(appClock().monotonicMs() - startMs) +
             QStringLiteral("ms)"));
    if (!answer) throw std::runtime_error("API broker returned null");
    const BrokerAnswer broker = readBrokerAnswer(*answer);
    // Fallback hosts are validated like the primary ones before they are used.
    if (auto host = usableHost(broker.mobileApiFallbackUrl)) _mobileApiFallbackHost = *host;
    if (auto host = usableHost(broker.publicFallbackUrl)) _publicApiFallbackHost = *host;
    if (auto host = usableHost(broker.publicUrl)) _publicApiHost = *host;
    if (auto host = usableHost(broker.mobileApiUrl)) _mobileApiHost = *host;
    if (broker.apiType) _apiType = *broker.apiType;
    try {
      // Runs before the probes, so the cache keeps the primary hosts and not the route a probe
      // picked; the next start weighs both again. The inner try keeps a failed write from being
      // reported as a broker failure, as the new hosts are already in use.
      co_await _saveApiEndpoints();
    } catch (...) {
      debugLog(QStringLiteral("Failed to cache API endpoints: ") + errorText(std::current_exception()));
    }
  } catch (...) {
    brokerFailure = errorText(std::current_exception());
  }
  // A null string means no failure. An error text that is empty but not null would still be
  // logged.
  if (!brokerFailure.isNull()) {
    debugLog(QStringLiteral("API broker unavailable, using cached or fallback endpoints: ") + brokerFailure);
  }

  const qint64 probesStartMs = appClock().monotonicMs();
  try {
    // Both pairs at once (tasks start running when made).
    auto mobile = _cloudInfoRepository->selectApiUrl(_mobileApiHost, _mobileApiFallbackHost, kMobileService);
    auto publicApi = _cloudInfoRepository->selectApiUrl(_publicApiHost, _publicApiFallbackHost, kPublicService);
    const std::optional<QString> mobileChoice = co_await std::move(mobile);
    const std::optional<QString> publicChoice = co_await std::move(publicApi);
    // Both answers are awaited before either is applied, so a throw from one probe leaves both
    // hosts as they were. No choice leaves that host unchanged.
    if (mobileChoice) _mobileApiHost = *mobileChoice;
    if (publicChoice) _publicApiHost = *publicChoice;
  } catch (...) {
    debugLog(QStringLiteral("API route probes failed: ") + errorText(std::current_exception()));
  }
  debugLog(QStringLiteral("API route probes (took ") + QString::number(appClock().monotonicMs() - probesStartMs) +
           QStringLiteral("ms)"));
}

std::optional<CloudInformation> AppStateEndpoints::getCloudInformation() const {
  store::Box& b = informationBox();
  const QString key = QString::fromLatin1(cloudInformationKey);
  // A lazy box is not peeked. Without a peeked value the record is read as JSON and decoded on
  // each call, and the cached copy is not used.
  const store::Value* stored = b.isLazy() ? nullptr : b.peek(key);
  if (!stored) {
    if (!b.containsKey(key)) return std::nullopt;
    const Json json = b.getJson(key);
    if (!json.is_object()) throw JsonReadError("stored cloudInformation is not a map");
    return CloudInformation::fromJson(json);
  }
  // Read by every pass and screen, written when the cloud's record changes: decoded once per write.
  std::shared_ptr<const void> source = stored->sharedPayload();
  // Maps are immutable once built and setCloudInformation builds a new one for each write, so an
  // equal payload pointer means an unchanged record. Holding on to the old payload also matters:
  // its address cannot be reused by a newer map that would then pass for the old one.
  if (source && source == _readInformationSource && _readInformation) return *_readInformation;
  if (!stored->isMap()) throw JsonReadError("stored cloudInformation is not a map");
  auto read = std::make_shared<const CloudInformation>(CloudInformation::fromJson(stored->toJson()));
  // Set only after decoding has succeeded; if fromJson throws, the payload and the decoded record
  // from the last good read still belong together.
  _readInformationSource = std::move(source);
  _readInformation = read;
  return *read;
}

// A given record is only stored, and the badges are left alone. With nullopt the badge fields are
// reset first and the key deleted after, so they already read zero while the delete is pending. No
// notice is sent from here.
QCoro::Task<void> AppStateEndpoints::setCloudInformation(std::optional<CloudInformation> info) {
  const QString key = QString::fromLatin1(cloudInformationKey);
  if (info) {
    co_await informationBox().safePut(key, store::Value::fromJson(info->toJson()));
    co_return;
  }
  // No record, no badges. (Today's reservations join here once the floor
  // plan keeps them.)
  self().transfersNotificationCount = 0;
  self().realizationsNotificationCount = 0;
  self().reservationsBadgeCount = 0;
  self().reservationsBadgeUrgent = false;
  self().reservationsCountFromToday = false;
  self().reservationsUrgencyFromToday = false;
  co_await informationBox().safeDelete(key);
}

// Reads through getCloudInformation, so a stored record that is not a map raises here too, while a
// missing one gives nullopt.
std::optional<QString> AppStateEndpoints::latestListHash(std::string_view field) const {
  const std::optional<CloudInformation> info = getCloudInformation();
  if (!info) return std::nullopt;
  return info->latestHash(field);
}

std::optional<QString> AppStateEndpoints::storedListHash(const QString& key) const {
  store::Box& b = informationBox();
  if (!b.containsKey(key)) return std::nullopt;
  const Json value = b.getJson(key);
  if (!value.is_string()) return std::nullopt;
  return qs(value.get<std::string>());
}

QCoro::Task<void> AppStateEndpoints::saveListHash(const QString& key, std::optional<QString> hash) {
  if (hash) {
    co_await informationBox().safePut(key, store::Value::fromJson(Json(u8(*hash))));
  } else {
    // With the key gone, isListHashCurrent answers false for it until a new hash is saved.
    co_await informationBox().safeDelete(key);
  }
}

// An unknown hash on either side counts as not current. With "a1" as the latest, a stored "a1"
// gives true; a stored "b2", or nothing stored, gives false.
bool AppStateEndpoints::isListHashCurrent(const QString& storedKey, const std::optional<QString>& latestHash) const {
  if (!latestHash) return false;
  const std::optional<QString> stored = storedListHash(storedKey);
  return stored && *stored == *latestHash;
}

}  // namespace zelmora
