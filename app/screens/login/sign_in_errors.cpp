#include "screens/login/sign_in_errors.h"

#include "components/theme.h"
#include "l10n/localization.h"

#include <QLabel>

namespace zelmora::ui {

namespace {
bool is(const QString& code, const char* name) { return code == QLatin1String(name); }
}  // namespace

bool isUnknownSignInError(const QString& code) {
  if (code.isEmpty()) return false;
  for (const char* named : {"CONNECTION_ERROR", "ERROR_TERMINAL_USED", "TOO_MANY_ATTEMPTS",
                            "ERROR_INVALID_VERIFICATION_CODE", "ERROR_USER_DISABLED",
                            "ERROR_INVALID_CREDENTIALS_CLOUD_LOGIN", "ERROR_UNREACHABLE_CLOUD_LOGIN",
                            "NON_EXISTENT_STAFF"})
    if (is(code, named)) return false;
  return true;
}

QString signInErrorLine(const QObject* context, const QString& code) {
  const auto& t = l10n::l10n(context);
  if (is(code, "CONNECTION_ERROR")) return t.terminale5a419ab7f();  // "Не удалось установить соединение. Проверьте подключение устройства к сети Интернет."
  if (is(code, "ERROR_TERMINAL_USED")) return t.terminal3daa8973b9();  // "Этот терминал уже используется на другом устройстве. Отвяжите предыдущее устройство от этого терминала, либо добавьте новый терминал в Консоли Управления."
  if (is(code, "TOO_MANY_ATTEMPTS")) return t.terminal85932cc743();  // "Слишком много попыток входа. Пожалуйста, попробуйте позднее."
  if (is(code, "ERROR_INVALID_VERIFICATION_CODE")) return t.terminal912f2f66fe();  // "Неверный код подтверждения. Пожалуйста, попробуйте еще раз."
  if (is(code, "ERROR_USER_DISABLED")) return t.terminala56aa8e68c();  // "Ваш аккаунт был отключен администратором. Обратитесь к руководству заведения."
  if (is(code, "ERROR_INVALID_CREDENTIALS_CLOUD_LOGIN")) return t.terminal470962d6e9();  // "Неверное облако либо пароль от него. Проверьте введённые данные и попробуйте снова."
  if (is(code, "ERROR_UNREACHABLE_CLOUD_LOGIN")) return t.terminal61c1dc5a0e();  // "Мы не смогли Вас авторизовать. Попробуйте снова через какое-то время."
  if (is(code, "NON_EXISTENT_STAFF")) return t.terminal4aec27c707();  // "Ваш номер не зарегистрирован в системе. Если Вы сотрудник заведения, сообщите об этом своему руководителю."
  return t.terminal5e9d047ee7();  // "Мы не смогли Вас авторизовать. Пожалуйста, попробуйте позднее."
}

bool isUnknownSmsCodeError(const QString& code) {
  if (code.isEmpty()) return false;
  for (const char* named : {"CONNECTION_ERROR", "ERROR_INVALID_VERIFICATION_CODE", "NON_EXISTENT_STAFF",
                            "ERROR_EXPIRED_CODE"})
    if (is(code, named)) return false;
  return true;
}

QString smsCodeErrorLine(const QObject* context, const QString& code) {
  const auto& t = l10n::l10n(context);
  if (is(code, "CONNECTION_ERROR")) return t.terminale5a419ab7f();  // "Не удалось установить соединение. Проверьте подключение устройства к сети Интернет."
  if (is(code, "ERROR_INVALID_VERIFICATION_CODE")) return t.terminale68c40daea();  // "Неверный код подтверждения."
  if (is(code, "NON_EXISTENT_STAFF")) return t.terminal0b38d2734b();  // "Сотрудника с таким номером телефона не существует. Пожалуйста, запросите доступ у Вашего администратора."
  if (is(code, "ERROR_EXPIRED_CODE")) return t.terminal2352d9af2c();  // "Срок действия кода истёк. Пожалуйста, запросите новый."
  return t.terminal5e9d047ee7();  // "Мы не смогли Вас авторизовать. Пожалуйста, попробуйте позднее."
}

QLabel* makeSignInErrorLabel(const char* objectName) {
  auto* label = new QLabel;
  label->setObjectName(QString::fromLatin1(objectName));
  label->setAlignment(Qt::AlignHCenter);
  label->setWordWrap(true);
  label->setFont(theme::font(15));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::red.name()));
  return label;
}

}  // namespace zelmora::ui
