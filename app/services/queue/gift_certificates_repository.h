#pragma once
// Gift-certificate payment requests to the cloud: POST /giftCheckPayment on
// the mobile API host. The payment screen confirms payments through it and
// the queue's cancellation run undoes them.

#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <memory>
#include <stdexcept>

namespace zelmora::cloud {
class HttpClient;
}

namespace zelmora::queue {

// The cloud refused a gift-certificate request; `message` is the Russian text for the user.
class GiftPaymentError : public std::runtime_error {
 public:
  GiftPaymentError(QString code, QString message);
  const QString& code() const { return _code; }
  const QString& message() const { return _message; }

 private:
  QString _code;
  QString _message;
};

class GiftCertificatesRepository final {
 public:
  static constexpr qint64 deadlineMs = 30000;

  GiftCertificatesRepository();
  explicit GiftCertificatesRepository(std::unique_ptr<cloud::HttpClient> client);
  ~GiftCertificatesRepository();
  GiftCertificatesRepository(const GiftCertificatesRepository&) = delete;
  GiftCertificatesRepository& operator=(const GiftCertificatesRepository&) = delete;

  // The decoded answer of a 200; any other status fails with GiftPaymentError,
  // no answer within 30 s with a time-out.
  QCoro::Task<Json> request(QString apiHost, Json body);

  // The user's text for an error code of the cloud.
  static QString messageFor(const QString& code);

 private:
  std::unique_ptr<cloud::HttpClient> _client;
};

}  // namespace zelmora::queue
