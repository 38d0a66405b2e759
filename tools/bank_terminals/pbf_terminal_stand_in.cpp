/*
 * Turns each transaction POST into an answer chosen by the script of the operation named in its
 * body. The route handler calls answer, which lets scriptedAnswer take the script and build the
 * reply, then adds the interim heads. Replies that never reach the JSON stage return early; the
 * others share one response object and one receipt. The counter _next supplies both approval
 * numbers, so they stay paired and unique within one object.
 */
#include "bank_terminals/pbf_terminal_stand_in.h"

#include <nlohmann/json.hpp>

namespace zelmora::standin {

using Json = nlohmann::ordered_json;

PbfTerminalStandIn::PbfTerminalStandIn(QObject* parent) : HttpStandIn(parent) {
  on("POST", QStringLiteral("/api/1/ecr/transaction"), [this](const HttpRequest& r) { return answer(r); });
}

void PbfTerminalStandIn::setScript(const QString& operation, Script script) { _scripts.set(operation, script); }
void PbfTerminalStandIn::queueScript(const QString& operation, Script script) {
  _scripts.queue(operation, script);
}
void PbfTerminalStandIn::setCardNumber(const QString& pan) { _cardNumber = pan; }

// The script comes back through the out parameter so that interim heads are attached in one place,
// whichever return scriptedAnswer leaves by.
HttpAnswer PbfTerminalStandIn::answer(const HttpRequest& request) {
  Script script;
  HttpAnswer a = scriptedAnswer(request, &script);
  a.interim = script.interim;
  return a;
}

HttpAnswer PbfTerminalStandIn::scriptedAnswer(const HttpRequest& request, Script* taken) {
  // With exceptions off, a malformed body parses to a discarded value that fails is_object. The
  // operation and amount then stay empty, and a script is still taken, under the empty name.
  const Json body = Json::parse(request.body.toStdString(), nullptr, false);
  QString operation;
  QString amount;
  if (body.is_object() && body.contains("request") && body["request"].is_object()) {
    const Json& r = body["request"];
    if (r.contains("operation") && r["operation"].is_string())
      operation = QString::fromStdString(r["operation"].get<std::string>());
    if (r.contains("amount") && r["amount"].is_string()) amount = QString::fromStdString(r["amount"].get<std::string>());
  }
  const Script script = _scripts.take(operation);
  *taken = script;
  HttpAnswer out;
  out.delayMs = script.delayMs;
  switch (script.reply) {
    case Reply::silent:
      out.neverAnswer = true;
      return out;
    case Reply::drop:
      out.dropConnection = true;
      return out;
    case Reply::status500:
      out.status = 500;
      out.body = "terminal busy";
      return out;
    case Reply::notJson: {
      // This is a fresh answer, not out, so the delay has to be copied again.
      HttpAnswer t = HttpAnswer::text("<html>ok</html>");
      t.delayMs = script.delayMs;
      return t;
    }
    default:
      break;
  }
  Json response = Json::object();
  if (script.reply == Reply::numericCode) {
    // The code is the number 0 here, while an ordinary approval sends the string "0"; no
    // responseText is added.
    response["responseCode"] = 0;
  } else if (script.reply == Reply::decline) {
    response["responseCode"] = script.declineCode.toStdString();
    response["responseText"] = "ОТКАЗ";
  } else if (script.reply != Reply::noResponse) {
    response["responseCode"] = "0";
    response["responseText"] = "ОДОБРЕНО";
  }
  if (script.reply == Reply::approve || script.reply == Reply::numericCode) {
    // Zero-padded to a fixed width: with _next at 1 the reference is 600000000001 and the
    // authorization code C00001. Declines do not use up a number.
    response["referenceNumber"] = QStringLiteral("6%1").arg(_next, 11, 10, QLatin1Char('0')).toStdString();
    response["authorizationCode"] = QStringLiteral("C%1").arg(_next, 5, 10, QLatin1Char('0')).toStdString();
    ++_next;
  }
  std::string receipt = operation == u"closebatch" ? "СВЕРКА ИТОГОВ\nИтоги совпали" : "ЧЕК\nСумма: " + amount.toStdString();
  if (!_cardNumber.isEmpty()) receipt += "\nКарта: " + _cardNumber.toStdString();
  response["receiptData"] = receipt;
  Json reply = Json::object();
  // The reply is still valid JSON, but it has no "response" key and the receipt built above is
  // discarded.
  if (script.reply == Reply::noResponse) reply["result"] = "done";
  else reply["response"] = response;
  HttpAnswer a = jsonAnswer(reply);
  a.delayMs = script.delayMs;
  return a;
}

}  // namespace zelmora::standin
