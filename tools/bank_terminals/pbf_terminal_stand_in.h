#pragma once
// A loopback stand-in of a PBF card terminal: POST /api/1/ecr/transaction
// with a JSON request, answered when the operation is over. Each operation
// ("sale", "refund", "closebatch") can be scripted: approve, decline with a
// code, answer 500, answer text that is not JSON, a numeric response code,
// stay silent or drop the link, with interim heads before the answer. Every
// request is recorded.

#include "bank_terminals/script_book.h"
#include "common/http_stand_in.h"

#include <QString>


namespace zelmora::standin {

class PbfTerminalStandIn final : public HttpStandIn {
 public:
  enum class Reply { approve, decline, status500, notJson, numericCode, noResponse, silent, drop };
  struct Script {
    Reply reply = Reply::approve;
    QString declineCode = QStringLiteral("05");
    int delayMs = 0;
    QList<int> interim;  // interim heads (100 Continue, 102 Processing) before the answer
  };

  explicit PbfTerminalStandIn(QObject* parent = nullptr);

  void setScript(const QString& operation, Script script);
  void queueScript(const QString& operation, Script script);
  void setCardNumber(const QString& pan);  // printed into receiptData

  QList<HttpRequest> transactions() const { return requestsTo(QStringLiteral("/api/1/ecr/transaction")); }

 private:
  HttpAnswer answer(const HttpRequest& request);
  HttpAnswer scriptedAnswer(const HttpRequest& request, Script* taken);

  ScriptBook<Script> _scripts;
  QString _cardNumber;
  int _next = 1;
};

}  // namespace zelmora::standin
