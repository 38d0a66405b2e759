#pragma once
// Sending a new stock document (transfer, realization, production, write-off,
// shipment) exactly once. The cloud's create calls carry no identity of
// their own, so a repeat could store a second document: a form sends with one
// attempt of the cloud client, keeps the document in the local store (awaited)
// before the request and forgets it once the outcome is known. An answer that
// does not come (time-out, dropped link, 5xx, the client's 599) is an unknown
// outcome: the document is looked for in the cloud's list of its day before
// anything is sent again. A kept document belongs to its cloud only. Each
// submission keeps its document under a key of its own, so a copy stays kept
// until its own outcome is known, whatever else is sent meanwhile.
//
//   StockDocumentSubmission submission(u"transfer"_s, {.send = ..., .loadDay = ..., .same = ...});
//   const CreateOutcome outcome = co_await submission.submit(host, cloudPrefix, document);

#include "utils/clock.h"
#include "utils/date_time.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QByteArray>
#include <nlohmann/json.hpp>

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::stock {

// What is known of a kept copy's send: the form filled with it says so.
enum class KeptOrigin {
  NotSentBeforeRestart,      // kept by an earlier run that got no answer before it stopped
  UnconfirmedBeforeRestart,  // sent by an earlier run, answered without a confirmation
  UnconfirmedThisRun,        // sent by this run, answered without a confirmation
};

// One kept copy: its key in `cloudInformationBox`, the document and its origin.
struct KeptDocument {
  QString key;
  Json document;
  KeptOrigin origin = KeptOrigin::NotSentBeforeRestart;
};

// What a form fills itself with from a kept document: its creation time in
// local time (none without a readable one) and the rows under `key`.
std::optional<DateTime> keptCreatedDateTime(const Json& kept);
std::vector<Json> keptRows(const Json& kept, const char* key);

enum class CreateOutcome {
  Saved,    // HTTP 200 with a `statusCode` of 200
  Refused,  // HTTP 200 with another `statusCode`, or a 4xx: nothing was stored
  Unknown,  // no readable answer: the document may or may not be stored
};

CreateOutcome classifyCreateAnswer(int httpStatus, const QByteArray& body);

// Holds a kept copy's key while it lives (see StockDocumentSubmission::isHeld).
class KeptKeyHold final {
 public:
  explicit KeptKeyHold(QString key);
  ~KeptKeyHold();
  KeptKeyHold(const KeptKeyHold&) = delete;
  KeptKeyHold& operator=(const KeptKeyHold&) = delete;
  const QString& key() const { return _key; }

 private:
  QString _key;
};

class StockDocumentSubmission {
 public:
  enum class LookUp { Found, NotFound, Unknown };
  struct Calls {
    // The create POST of the document.
    std::function<QCoro::Task<CreateOutcome>(QString host, Json document)> send;
    // The cloud's documents of a period, none when the list could not be read.
    std::function<QCoro::Task<std::optional<Json>>(QString host, DateTime start, DateTime end)> loadPeriod;
    // Whether a listed document is the one sent.
    std::function<bool(const Json& listed, const Json& sent)> same;
  };

  // `kind` names the kept document ("transfer", "realization", ...).
  StockDocumentSubmission(QString kind, Calls calls);
  ~StockDocumentSubmission();

  // Takes over a copy kept earlier (a form filled with it): it stays under its
  // own key, and the next submit looks for it before anything is sent.
  void adopt(const KeptDocument& kept);
  // After an unknown outcome, first looks for the document sent then: found
  // answers Saved without sending, a failed look-up answers Unknown. Then
  // keeps `document` (Refused when it cannot be kept: nothing is sent), sends
  // it once and forgets it unless the outcome is unknown.
  QCoro::Task<CreateOutcome> submit(QString host, QString cloudPrefix, Json document);
  // Whether the last send's outcome is unknown (the form says so).
  bool outcomeUnknown() const;
  // After an unknown outcome, looks for the document sent then without
  // sending anything: found forgets it (it was saved); otherwise it stays kept
  // and unknown for the next submit. Nothing unknown: NotFound.
  QCoro::Task<LookUp> resolve(QString host);
  // Whether a resolve() runs (its form shows it on the send button).
  bool lookingUp() const;
  // Looks for `document` among the cloud's documents of its creation day.
  QCoro::Task<LookUp> lookUp(QString host, Json document);
  // The key this submission keeps its document under.
  QString keptKey() const;
  // The form is closed: an adopted copy it never sent again is let go (not
  // while the program closes: it stays for the next start). One whose send
  // has no known outcome stays kept for the list page to resolve.
  void formClosed();

  // The copies of `kind` kept for `cloudPrefix`, oldest first.
  static std::vector<KeptDocument> keptDocuments(const QString& kind, const QString& cloudPrefix);
  // The oldest of them, or none.
  static std::optional<Json> keptDocument(const QString& kind, const QString& cloudPrefix);
  // Whether a live submission (its form, or its request or look-up still
  // running) holds the copy under `key`: its outcome is that submission's.
  static bool isHeld(const QString& key);
  // A key of `kind` no copy has.
  static QString newKeptKey(const QString& kind);
  // Keeps a copy under `key`, on disk when this finishes; false when the store could not take it.
  // The copy names this run; `unconfirmed`: it was sent and the answer did not confirm it.
  static QCoro::Task<bool> keepCopy(QString key, QString cloudPrefix, Json document, bool unconfirmed = false);
  static QCoro::Task<void> forgetCopy(QString key);
  // The key of the one copy of `kind` earlier versions kept; every other copy
  // of the kind has this key, a dot and a part of its own.
  static QString storeKey(const QString& kind);

 private:
  struct State;
  std::shared_ptr<State> _state;
};

// When a form looks again for its document of unknown outcome while the
// cloud's list cannot be read (see resolve): after 5 s, each further wait
// doubled up to a minute; a new send starts over.
class StockLookUpRetry final {
 public:
  static constexpr qint64 firstWaitMs = 5000;
  static constexpr qint64 lastWaitMs = 60000;
  StockLookUpRetry() = default;
  StockLookUpRetry(const StockLookUpRetry&) = delete;
  StockLookUpRetry& operator=(const StockLookUpRetry&) = delete;
  ~StockLookUpRetry() { reset(); }

  // Cancels the planned look-up; the next wait is the first.
  void reset();
  // Calls `again` after the current wait unless `context` goes first; the next wait doubles.
  void schedule(std::function<void()> again, QObject* context);
  // The same for the look-up coroutine `lookUp` of `form`, run again while the form lives.
  template <typename Form>
  void schedule(Form* form, QCoro::Task<void> (Form::*lookUp)()) {
    QPointer<Form> self(form);
    schedule([self, lookUp] {
      if (!self) return;
      auto again = (self.data()->*lookUp)();  // runs on its own
      Q_UNUSED(again);
    }, form);
  }

 private:
  Clock::TimerId _timer = 0;
  qint64 _waitMs = firstWaitMs;
};

}  // namespace zelmora::stock
