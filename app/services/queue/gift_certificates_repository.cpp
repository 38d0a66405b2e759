#include "services/queue/gift_certificates_repository.h"

#include "services/cloud/interceptor_http_client.h"

#include <nlohmann/json.hpp>

#include <qcoro/qcorotask.h>

namespace zelmora::queue {

GiftPaymentError::GiftPaymentError(QString code, QString message)
    : std::runtime_error(message.toStdString()), _code(std::move(code)), _message(std::move(message)) {}

GiftCertificatesRepository::GiftCertificatesRepository()
    : GiftCertificatesRepository(std::make_unique<cloud::InterceptorHttpClient>(
          cloud::InterceptorHttpClient::Options{.passClientErrors = true})) {}

GiftCertificatesRepository::GiftCertificatesRepository(std::unique_ptr<cloud::HttpClient> client)
    : _client(std::move(client)) {}

GiftCertificatesRepository::~GiftCertificatesRepository() = default;

QString GiftCertificatesRepository::messageFor(const QString& code) {
  if (code == QLatin1String("INSUFFICIENT_GIFT_BALANCE")) {
    return QStringLiteral("Недостаточно средств на подарочных сертификатах. Обновите баланс.");
  }
  if (code == QLatin1String("GIFT_CANNOT_PAY_FOR_GIFT")) {
    return QStringLiteral("Подарочный сертификат нельзя оплатить другим сертификатом.");
  }
  if (code == QLatin1String("GIFT_PAYMENT_CANCELLED")) {
    return QStringLiteral("Предыдущая оплата сертификатом отменена. Повторите оплату.");
  }
  if (code == QLatin1String("GIFT_PAYMENT_OTHER_TERMINAL")) {
    return QStringLiteral("Оплата сертификатом уже начата на другом терминале.");
  }
  if (code == QLatin1String("GIFT_PAYMENT_IN_PROGRESS")) {
    return QStringLiteral("Сначала необходимо проверить результат банковской оплаты.");
  }
  return QStringLiteral("Не удалось подтвердить оплату сертификатом. Проверьте подключение и повторите. ") + code;
}

QCoro::Task<Json> GiftCertificatesRepository::request(QString apiHost, Json body) {
  const QUrl url(QStringLiteral("https://") + apiHost + QStringLiteral("/giftCheckPayment"));
  cloud::HttpResponse response = co_await _client->post(url, jsonBytes(body), {}, deadlineMs);
  auto decoded = tryParseJson(std::string_view(response.body.constData(), size_t(response.body.size())));
  if (response.statusCode == 200) {
    if (!decoded) throw GiftPaymentError(QString(), messageFor(QString()));
    co_return std::move(*decoded);
  }
  QString code;
  if (decoded && decoded->is_object()) {
    const auto error = decoded->find("error");
    if (error != decoded->end() && error->is_string()) code = qs(error->get<std::string>());
  }
  throw GiftPaymentError(code, messageFor(code));
}

}  // namespace zelmora::queue
