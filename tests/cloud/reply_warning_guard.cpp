// Qt tells of a network reply it was made to fail twice (or any other misuse
// of a reply) only by a warning line. In this binary such a line fails the
// test that caused it.

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

QtMessageHandler previousHandler = nullptr;

bool isReplyWarning(QtMsgType type, const QString& message) {
  if (type != QtWarningMsg && type != QtCriticalMsg) return false;
  return message.contains(QStringLiteral("QNetworkReply")) || message.contains(QStringLiteral("Internal problem"));
}

void failOnReplyWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (isReplyWarning(type, message)) ADD_FAILURE() << "Qt warned about a network reply: " << message.toStdString();
  if (previousHandler) previousHandler(type, context, message);
}

class ReplyWarningGuard final : public ::testing::Environment {
 public:
  void SetUp() override { previousHandler = qInstallMessageHandler(&failOnReplyWarning); }
  void TearDown() override { qInstallMessageHandler(previousHandler); }
};

[[maybe_unused]] ::testing::Environment* const replyWarningGuard =
    ::testing::AddGlobalTestEnvironment(new ReplyWarningGuard);

}  // namespace
