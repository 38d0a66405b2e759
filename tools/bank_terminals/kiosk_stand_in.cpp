/*
 * Answers three HTTP routes from scripted state instead of real hardware. The start route chooses
 * its reply from _start, the totals route from _totals, and the status route consumes _steps one
 * poll at a time, falling back to _last once the queue is empty. The setters only change this
 * state, so a new script takes effect on the next matching request. The status queue belongs to
 * the whole object and is not tied to a session: polls for different session ids draw from the
 * same steps.
 */
#include "bank_terminals/kiosk_stand_in.h"

#include <nlohmann/json.hpp>

namespace zelmora::standin {

using Json = nlohmann::ordered_json;

// _sessions advances only in the branches that send an id, so a refused or id-less start leaves no
// gap: the next accepted start after kiosk-session-1 is kiosk-session-2.
HttpAnswer KioskStandIn::startAnswer() {
  switch (_start) {
    case Start::refuse:
      return jsonAnswer(Json{{"status", "fail"}, {"message", "Терминал занят"}}, 500);
    case Start::capitalProcessing:
      return jsonAnswer(Json{{"status", "PROCESSING"}, {"sessionId", "kiosk-session-" + std::to_string(++_sessions)}});
    case Start::noSessionId:
      return jsonAnswer(Json{{"status", "processing"}});
    default:
      return jsonAnswer(Json{{"status", "processing"}, {"sessionId", "kiosk-session-" + std::to_string(++_sessions)}});
  }
}

KioskStandIn::KioskStandIn(QObject* parent) : HttpStandIn(parent) {
  setStatuses({QStringLiteral("processing"), QStringLiteral("success")});
  on("POST", QStringLiteral("/startPaymentReturn"), [this](const HttpRequest&) { return startAnswer(); });
  on("GET", QStringLiteral("/paymentStatus"), [this](const HttpRequest& r) {
    // The step that empties the queue is saved in _last and repeats. With processing, success
    // queued, the first poll gets processing and the second and later ones get success.
    StatusStep step = _last;
    if (!_steps.empty()) {
      step = _steps.front();
      _steps.pop_front();
      if (_steps.empty()) _last = step;
    }
    HttpAnswer a;
    switch (step.kind) {
      case StatusStep::Kind::status500:
        a.status = 500;
        return a;
      case StatusStep::Kind::notJson:
        return HttpAnswer::text("busy");
      case StatusStep::Kind::silent:
        a.neverAnswer = true;
        return a;
      default:
        // The session id is echoed from the query without being compared with the ids startAnswer
        // issued.
        return jsonAnswer(Json{{"status", step.status.toStdString()},
                               {"sessionId", r.query.queryItemValue(QStringLiteral("sessionId")).toStdString()}});
    }
  });
  on("GET", QStringLiteral("/sberTotals"), [this](const HttpRequest&) {
    std::string slip = "СВЕРКА ИТОГОВ\nИтоги совпали";
    if (!_cardNumber.isEmpty()) slip += "\nКарта: " + _cardNumber.toStdString();
    switch (_totals) {
      case Totals::fail:
        return jsonAnswer(Json{{"status", "fail"}, {"message", "Нет связи с банком"}});
      case Totals::failWithoutMessage:
        return jsonAnswer(Json{{"status", "fail"}});
      case Totals::silent: {
        HttpAnswer a;
        a.neverAnswer = true;
        return a;
      }
      case Totals::status500: {
        HttpAnswer a;
        a.status = 500;
        return a;
      }
      case Totals::notObject:
        // Valid JSON whose top level is an array, which exercises a client's shape check rather
        // than its parser.
        return jsonAnswer(Json::array({"success"}));
      default:
        return jsonAnswer(Json{{"status", "success"}, {"slip", slip}});
    }
  });
}

void KioskStandIn::setStatusSequence(QList<StatusStep> steps) {
  // Replaces whatever steps were still unplayed. An empty list just clears the queue, and polls
  // keep getting the earlier _last.
  _steps.assign(steps.begin(), steps.end());
  if (!steps.isEmpty() && steps.size() == 1) _last = steps.front();
}

void KioskStandIn::setStatuses(const QStringList& statuses) {
  QList<StatusStep> steps;
  for (const QString& s : statuses) steps.push_back({StatusStep::Kind::status, s});
  setStatusSequence(steps);
}

}  // namespace zelmora::standin
