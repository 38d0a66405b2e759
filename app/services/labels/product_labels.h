#pragma once
// Kitchen product labels on TSPL label printers: one copy printed over its own
// connection with the printer's status asked before and after, the label
// picture drawn from the lines of a label job, and the label jobs themselves,
// kept in `dataBox` so that an interrupted print resumes without printing a
// copy twice.

#include "records/sales_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora {
class AsyncLock;
}

namespace zelmora::catalog {
class CatalogReader;
}

namespace zelmora::labels {

class LabelPrinterSocket;

// What a label job reads of the terminal's state.
class LabelJobsState {
 public:
  virtual std::optional<QString> cloudPrefix() const = 0;
  virtual std::optional<QString> terminalOrganization() const = 0;
  virtual const catalog::CatalogReader& catalog() const = 0;
  virtual std::vector<std::shared_ptr<sales::PrinterDevice>> devices() const = 0;
  // The business unit's name, none when it is not loaded.
  virtual std::optional<QString> businessUnitName(const QString& id) const = 0;
  // The organization's address, none when it is not loaded or has none.
  virtual std::optional<QString> organizationAddress(const QString& id) const = 0;

 protected:
  ~LabelJobsState() = default;
};

class ProductLabels final {
 public:
  using SubmittedCallback = std::function<QCoro::Task<void>()>;

  static constexpr quint16 kDefaultPort = 9100;
  static constexpr qint64 kConnectTimeoutMs = 5000;
  static constexpr qint64 kAnswerTimeoutMs = 3000;
  static constexpr qint64 kQueryPauseMs = 500;
  static constexpr int kMaxQueries = 20;
  static constexpr qint64 kSettleMs = 1000;

  // Prints one copy of `bitmap` (11,040 bytes) and completes once the printer
  // reports idle again; `onSubmitted` runs (and is awaited) right after the
  // label was sent. With `statusOnly` nothing is printed: the call only waits
  // until the printer is idle. Fails with a LabelPrinterFailure.
  static QCoro::Task<void> printCopy(const sales::PrinterDevice& device, QByteArray bitmap,
                                     SubmittedCallback onSubmitted, bool statusOnly = false);
  // Asks for the status until the printer is idle, on an open, listening
  // connection.
  static QCoro::Task<void> waitReady(std::shared_ptr<LabelPrinterSocket> socket);

  // The label bitmap of a job's lines (at least one), shrunk until it fits;
  // LabelPrinterException "Текст маркировки не помещается на этикетке" when
  // it does not fit at the smallest scale.
  static QByteArray render(const QStringList& lines);

  // ---- Label jobs ----
  static constexpr auto kKeyPrefix = "productLabels:";
  using ProgressCallback = std::function<void(const QString&)>;

  // "productLabels:" and the version-5 UUID of the line's ten values.
  static QString key(const LabelJobsState& state, const sales::Check& check,
                     const sales::ProductDateTimesObject& line);
  // The compact JSON array the key is made of.
  static QByteArray keyName(const LabelJobsState& state, const sales::Check& check,
                            const sales::ProductDateTimesObject& line);
  // A copy of the stored job record, none when `dataBox` holds no map there.
  static std::optional<Json> read(const QString& key);
  // A stored job with a target below its copies.
  static bool pending(const QString& key);
  // 0 when nothing remains, 1 for a product sold by weight, else the
  // remaining quantity rounded up.
  static int copies(const sales::Product& catalogProduct, double remainingQuantity);
  // Makes and stores the job of a finished kitchen line; answers its key when
  // there is something to print (an existing pending job included). Run it
  // inside _jobs().
  static QCoro::Task<std::optional<QString>> prepare(const LabelJobsState& state, std::shared_ptr<sales::Check> check,
                                                     std::shared_ptr<sales::ProductDateTimesObject> line);
  // Prints the copies still owed on every target; a printer's failure is
  // kept in its target. Fails only when the label cannot be drawn.
  static QCoro::Task<void> printPending(QString key, ProgressCallback onProgress);

  // The lock every prepare runs in.
  static AsyncLock& _jobs();
  // Whether printPending runs for the key.
  static bool isRunning(const QString& key);

  // The outcome of one status byte: 0 ready, 1 ask again, or the failure message.
  struct StatusVerdict {
    enum class Kind { Ready, Busy, Failure } kind;
    const char* message = nullptr;
  };
  static StatusVerdict judgeStatus(quint8 status);
};

}  // namespace zelmora::labels
