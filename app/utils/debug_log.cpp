/*
 * Sends each diagnostic line to the captures that are alive and, unless an environment variable
 * silences it, to stderr. Captures form a stack linked through _previous, with g_capture at its
 * top.
 */
#include "utils/debug_log.h"

#include <cstdio>

namespace zelmora {

namespace {
DebugLogCapture* g_capture = nullptr;
void (*g_sink)(DebugLogCapture*, const QString&) = nullptr;
bool quiet() {
  static const bool q = qEnvironmentVariableIsSet("ZELMORA_QUIET_LOG") && qgetenv("ZELMORA_QUIET_LOG") != "0";
  return q;
}
}  // namespace

void debugLog(const QString& line) {
  if (g_capture && g_sink) g_sink(g_capture, line);
  if (!quiet()) {
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
  }
}

void logJobStart(const QString& name) { debugLog(u"start: " + name); }

void logJobEnd(const QString& name, qint64 elapsedMs) {
  debugLog(u"end: " + name + u" (took " + QString::number(elapsedMs) + u"ms)");
}

DebugLogCapture::DebugLogCapture() : _previous(g_capture) {
  g_capture = this;
  // Being written inside the constructor, the lambda may reach the private _lines. It walks
  // outward, so nested captures all receive the line.
  g_sink = [](DebugLogCapture* c, const QString& line) {
    for (DebugLogCapture* p = c; p; p = p->_previous) p->_lines.push_back(line);
  };
}

// Captures must end in reverse order of creation, or g_capture points at a dead one.
DebugLogCapture::~DebugLogCapture() { g_capture = _previous; }

bool DebugLogCapture::contains(const QString& fragment) const {
  for (const QString& l : _lines) {
    if (l.contains(fragment)) return true;
  }
  return false;
}

}  // namespace zelmora
