#pragma once
// The scripts a terminal stand-in answers by, per operation code: queued
// ones are used once each, then the standing one, else the default script.

#include <QString>

#include <deque>
#include <map>

namespace zelmora::standin {

template <typename Script>
class ScriptBook {
 public:
  void set(const QString& operation, Script script) { _standing[operation] = script; }
  void queue(const QString& operation, Script script) { _queued[operation].push_back(script); }

  Script take(const QString& operation) {
    auto q = _queued.find(operation);
    if (q != _queued.end() && !q->second.empty()) {
      Script s = q->second.front();
      q->second.pop_front();
      return s;
    }
    auto it = _standing.find(operation);
    return it != _standing.end() ? it->second : Script{};
  }

 private:
  std::map<QString, Script> _standing;
  std::map<QString, std::deque<Script>> _queued;
};

}  // namespace zelmora::standin
