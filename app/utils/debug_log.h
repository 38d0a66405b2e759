#pragma once
// The debug log: diagnostic lines only, never shown to users. No token, PIN,
// API key or card data may be written here.

#include <QString>
#include <QStringList>

#include <functional>

namespace zelmora {

void debugLog(const QString& line);

// Loading-job lines: "start: " + name and "end: " + name + " (took " + N + "ms)".
void logJobStart(const QString& name);
void logJobEnd(const QString& name, qint64 elapsedMs);

// Collects every line written while it lives (tests read them back).
class DebugLogCapture {
 public:
  DebugLogCapture();
  ~DebugLogCapture();
  DebugLogCapture(const DebugLogCapture&) = delete;
  DebugLogCapture& operator=(const DebugLogCapture&) = delete;
  const QStringList& lines() const { return _lines; }
  bool contains(const QString& fragment) const;

 private:
  QStringList _lines;
  DebugLogCapture* _previous;
};

}  // namespace zelmora
