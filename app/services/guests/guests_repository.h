#pragma once
// The cloud's loyalty guests: suggestions while a phone or name is typed, one
// guest by card code or phone, creating a guest, the hard-guest and blacklist
// flags and the wallet QR codes. One instance per screen that needs it; it
// owns its cloud client and caches nothing.
//
// No call raises for a failed request or a status other than 200: the reply
// calls answer null then, the flag calls false. Only a 200 reply whose body
// is not JSON raises (JsonReadError).

#include "records/sales_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace zelmora::cloud {
class InterceptorHttpClient;
}

namespace zelmora::guests {

class GuestsRepository final {
 public:
  GuestsRepository();
  explicit GuestsRepository(std::unique_ptr<cloud::InterceptorHttpClient> client);
  ~GuestsRepository();
  GuestsRepository(const GuestsRepository&) = delete;
  GuestsRepository& operator=(const GuestsRepository&) = delete;

  // POST /guestFindSuggestions {"searchText"}: the reply's `suggestions` is a
  // list of maps with `phone` and an optional `name`.
  QCoro::Task<Json> fetchGuestSuggestions(QString host, QString searchText);
  // POST /guestFind {"barcode", "phone"}: both keys always sent, the unused one
  // null. The reply's `foundGuest` is null or missing when nobody matches.
  QCoro::Task<Json> findGuestByBarcodeOrPhoneNumber(QString host, std::optional<QString> barcode,
                                                    std::optional<QString> phone);
  // PUT /guest {"guest": all fourteen keys}: the reply's `foundGuest` is the created guest.
  QCoro::Task<Json> createGuest(QString host, sales::Guest guest);
  // POST /guest {"clientId", "hardGuest"}: true on 200.
  QCoro::Task<bool> markAsHardGuest(QString host, QString clientId, bool flag);
  // POST /guest {"clientId", "blacklist"}: true on 200.
  QCoro::Task<bool> addToBlacklist(QString host, bool flag, QString clientId);
  // POST /guestGenerateQrCodes {"realId"}: the reply's `qrCodes` holds `apple` and `google`.
  QCoro::Task<Json> generateLoyaltyQrCodes(QString host, QString realId);

  // Ends the client's calls; the owner's screen is going.
  void close();
  cloud::InterceptorHttpClient& client() { return *_client; }

 private:
  QCoro::Task<Json> _postForReply(QByteArray method, QString host, QString path, Json body);
  QCoro::Task<bool> _postFlag(QString host, Json body);

  std::unique_ptr<cloud::InterceptorHttpClient> _client;
};

}  // namespace zelmora::guests
