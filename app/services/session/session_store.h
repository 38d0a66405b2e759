#pragma once
// The session keys, terminal flags and device preferences in the local store's
// `cloudInformationBox`. The box is looked up on each use, so building this
// reads nothing; a box that is not open reads as empty.

#include "services/store/value.h"
#include "utils/task_fwd.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace zelmora::store {
class Box;
}

namespace zelmora::session {

// A stored flag whose value is not a flag.
class SessionValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SessionStore final {
 public:
  SessionStore() = default;

  // The open box, or nullptr.
  store::Box* box() const;

  // The stored value, or none when absent (a stored null counts as absent).
  std::optional<store::Value> get(const QString& key) const;
  // The stored text; none when absent or not a text.
  std::optional<QString> text(const QString& key) const;
  // True only for a stored true; false when absent; a stored value of another
  // kind throws SessionValueError.
  bool flag(const QString& key) const;
  // The stored real (an integer converts); none when absent or not a number.
  std::optional<double> real(const QString& key) const;
  // The stored list of texts; none when absent or not a list.
  std::optional<QStringList> textList(const QString& key) const;

  // Through the box's per-key write lock; complete when on disk. A closed box throws.
  QCoro::Task<void> put(QString key, store::Value value);
  QCoro::Task<void> remove(QString key);
  // None removes the key.
  QCoro::Task<void> putText(QString key, std::optional<QString> value);
  QCoro::Task<void> putFlag(QString key, std::optional<bool> value);
  QCoro::Task<void> flush();

 private:
  store::Box& openBox() const;
};

}  // namespace zelmora::session
