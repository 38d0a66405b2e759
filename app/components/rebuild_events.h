#pragma once
// The root view's broadcast of rebuild events: screens that sign in, sign out
// or change the staff member send one of the four texts; the home listens.

#include <QObject>
#include <QString>

namespace zelmora::ui {

inline constexpr const char* kRebuildAuthenticatedFalse = "REBUILD_APP_AUTHENTICATED_FALSE";
inline constexpr const char* kRebuildAuthenticatedTrue = "REBUILD_APP_AUTHENTICATED_TRUE";
inline constexpr const char* kRebuildAuthenticatedWithPinTrue = "REBUILD_APP_AUTHENTICATED_WITH_PIN_TRUE";
inline constexpr const char* kRebuildAuthenticatedPhone = "REBUILD_APP_AUTHENTICATED_PHONE";

// True for the four event texts; any other text counts as no event.
bool isRebuildEvent(const QString& text);

class RebuildEvents final : public QObject {
  Q_OBJECT

 public:
  explicit RebuildEvents(QObject* parent = nullptr) : QObject(parent) {}
  // Sends `text` to every listener (closed controllers send nothing).
  void add(const QString& text);
  void close() { _closed = true; }
  bool isClosed() const { return _closed; }

 Q_SIGNALS:
  void event(const QString& text);

 private:
  bool _closed = false;
};

}  // namespace zelmora::ui
