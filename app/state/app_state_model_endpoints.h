#pragma once
// API endpoints and the cloud information: the two API hosts with their
// fallbacks, apiType, their discovery through the endpoint broker and the
// health probes, and the stored cloud information record with the latest
// hash of every reference list. One area of AppStateModel's members;
// AppStateModel derives from this class and members reach the rest of the
// state object through self().

#include "utils/task_fwd.h"

#include <QString>

#include <memory>
#include <optional>
#include <string_view>

namespace zelmora::cloud {
class CloudInfoRepository;
}

namespace zelmora {

class AppStateModel;
class CloudInformation;

class AppStateEndpoints {
 public:
  // Store keys of the cached endpoints in cloudInformationBox.
  static constexpr auto publicApiUrlKey = "publicApiUrl";
  static constexpr auto cloudApiUrlKey = "cloudApiUrl";
  static constexpr auto apiTypeKey = "apiType";
  static constexpr auto mobileApiFallbackUrlKey = "mobileApiFallbackUrl";
  static constexpr auto publicApiFallbackUrlKey = "publicApiFallbackUrl";
  static constexpr auto cloudInformationKey = "cloudInformation";

  // Host names as a rule without scheme; URLs are "https://" + host.
  const QString& apiType() const { return _apiType; }
  const QString& publicApiHost() const { return _publicApiHost; }
  const QString& mobileApiHost() const { return _mobileApiHost; }
  const QString& mobileApiFallbackHost() const { return _mobileApiFallbackHost; }
  const QString& publicApiFallbackHost() const { return _publicApiFallbackHost; }
  // The mobile API host every cloud repository addresses (no scheme).
  const QString& getCloudApiUrl() const { return _mobileApiHost; }

  // Resolves the two hosts: cached endpoints, the broker, then the health
  // probes of each pair. Never fails.
  QCoro::Task<void> initializeApiEndpoints();
  // Reads the five cached endpoint keys over the current values.
  void _loadCachedApiEndpoints();
  // Writes the five endpoint keys.
  QCoro::Task<void> _saveApiEndpoints();
  // Blank text, or text that does not parse as a URL with a host
  // ("https://" assumed without a scheme), is not a usable host.
  static bool _isValidApiUrl(const std::optional<QString>& url);

  // The stored cloud information record, decoded afresh (absent when none is
  // stored). Fails with JsonReadError when the stored value is not a record.
  std::optional<CloudInformation> getCloudInformation() const;
  // Stores the record, or without one resets the badge counts and removes it.
  // Waits for the write; store errors reach the caller. Notifies nobody.
  QCoro::Task<void> setCloudInformation(std::optional<CloudInformation> info);

  // The latest hash of a reference list in the stored record, by its field
  // name ("latestStaffHash"); absent without a record or a hash.
  std::optional<QString> latestListHash(std::string_view field) const;
  // The hash stored with a list under its own key ("staffHash") in
  // cloudInformationBox; absent when none (or not a text).
  std::optional<QString> storedListHash(const QString& key) const;
  // Writes a list's hash; none removes the key. Write it only after the list
  // itself is on disk, so a crash never leaves a current hash over a stale list.
  QCoro::Task<void> saveListHash(const QString& key, std::optional<QString> hash);
  // The plain hash gate: true when the stored hash of the list equals the
  // latest one (both present).
  bool isListHashCurrent(const QString& storedKey, const std::optional<QString>& latestHash) const;

  cloud::CloudInfoRepository& cloudInfoRepository() { return *_cloudInfoRepository; }

  // Empties this area's lists and session state in place at sign-out.
  void _clearEndpointsOnSignOut();

 protected:
  AppStateEndpoints();
  ~AppStateEndpoints();
  AppStateEndpoints(const AppStateEndpoints&) = delete;
  AppStateEndpoints& operator=(const AppStateEndpoints&) = delete;

  AppStateModel& self();
  const AppStateModel& self() const;

 private:
  QString _apiType;
  QString _publicApiHost;
  QString _mobileApiHost;
  QString _mobileApiFallbackHost;
  QString _publicApiFallbackHost;
  std::unique_ptr<cloud::CloudInfoRepository> _cloudInfoRepository;
  // The stored record as last read, with the stored payload it was read from:
  // read again only after the record was written.
  mutable std::shared_ptr<const void> _readInformationSource;
  mutable std::shared_ptr<const CloudInformation> _readInformation;
};

}  // namespace zelmora
