#pragma once
// What the device tests and the discovery benchmark share: connectors that
// script how each host answers (or keep silent) and count the sockets open
// at once, a host program's side of the windows channel, and reading a
// probe stream to its end.

#include "engine/engine_api.h"
#include "engine_bridge.h"
#include "services/discovery/network_analyzer.h"
#include "services/discovery/tcp_connector.h"
#include "utils/clock.h"
#include "utils/loopback_only.h"

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::testing {

// Replaces ZELMORA_LOCAL_IP while it lives; the value before comes back afterwards.
class LocalIpOverride {
 public:
  explicit LocalIpOverride(const std::optional<QByteArray>& value) {
    if (qEnvironmentVariableIsSet(localIpSettingName)) _before = qgetenv(localIpSettingName);
    if (value) {
      qputenv(localIpSettingName, *value);
    } else {
      qunsetenv(localIpSettingName);
    }
  }
  ~LocalIpOverride() {
    if (_before) {
      qputenv(localIpSettingName, *_before);
    } else {
      qunsetenv(localIpSettingName);
    }
  }
  LocalIpOverride(const LocalIpOverride&) = delete;
  LocalIpOverride& operator=(const LocalIpOverride&) = delete;

 private:
  std::optional<QByteArray> _before;
};

// Counts attempts from their start until they end (the real connector has closed the socket by
// then) or are abandoned; keeps the most open at once. Hosts with a script get it; the others go
// to `inner` (real sockets by default) or, without an inner connector, stay silent.
class ScriptedConnector final : public discovery::TcpConnector {
 public:
  using Outcome = discovery::ConnectOutcome;

  explicit ScriptedConnector(std::shared_ptr<discovery::TcpConnector> inner = nullptr) : _inner(std::move(inner)) {}

  // `outcome` nullopt: the host never answers.
  void script(const QString& host, std::optional<Outcome> outcome) { _scripts.insert(host, std::move(outcome)); }

  std::unique_ptr<Attempt> connect(const QString& host, quint16 port, Done done) override {
    hosts.push_back(host);
    startedAtMs.push_back(appClock().monotonicMs());
    auto counted = std::make_shared<Counted>(this);
    Done finish = [counted, done = std::move(done)](Outcome outcome) {
      counted->release();
      done(std::move(outcome));
    };
    const auto it = _scripts.constFind(host);
    std::unique_ptr<Attempt> inner;
    if (it != _scripts.constEnd()) {
      if (*it) {
        std::weak_ptr<Counted> weak = counted;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, finish, outcome = **it]() {
              if (auto alive = weak.lock(); alive && alive->open) finish(outcome);
            },
            Qt::QueuedConnection);
      }
    } else if (_inner) {
      inner = _inner->connect(host, port, finish);
    }
    return std::make_unique<CountedAttempt>(std::move(counted), std::move(inner));
  }

  int openNow = 0;
  int mostOpen = 0;
  QStringList hosts;                 // in the order started
  std::vector<qint64> startedAtMs;   // on the app clock

 private:
  struct Counted {
    explicit Counted(ScriptedConnector* owner) : owner(owner) {
      ++owner->openNow;
      owner->mostOpen = std::max(owner->mostOpen, owner->openNow);
    }
    void release() {
      if (!open) return;
      open = false;
      --owner->openNow;
    }
    ScriptedConnector* owner;
    bool open = true;
  };
  class CountedAttempt final : public Attempt {
   public:
    CountedAttempt(std::shared_ptr<Counted> counted, std::unique_ptr<Attempt> inner)
        : _counted(std::move(counted)), _inner(std::move(inner)) {}
    ~CountedAttempt() override {
      _inner.reset();
      _counted->release();
    }

   private:
    std::shared_ptr<Counted> _counted;
    std::unique_ptr<Attempt> _inner;
  };

  std::shared_ptr<discovery::TcpConnector> _inner;
  QHash<QString, std::optional<Outcome>> _scripts;
};

struct ProbeResult {
  std::vector<discovery::NetworkAddress> records;
  QStringList errors;
  std::vector<discovery::NetworkAddress> found() const {
    std::vector<discovery::NetworkAddress> out;
    std::copy_if(records.begin(), records.end(), std::back_inserter(out), [](const auto& r) { return r.exists; });
    return out;
  }
};

inline QCoro::Task<ProbeResult> readAll(discovery::NetworkAddressStream stream) {
  ProbeResult result;
  for (;;) {
    try {
      QCoro::Task<std::optional<discovery::NetworkAddress>> next = stream.next();
      const std::optional<discovery::NetworkAddress> address = co_await next;
      if (!address) break;
      result.records.push_back(*address);
    } catch (const discovery::DiscoveryError& e) {
      result.errors.push_back(e.message());
    }
  }
  co_return result;
}

// The engine as the app sees it, with only a messenger: the host program's side is the test's.
class MessengerOnlyEngine final : public engine::AppContext {
 public:
  MessengerOnlyEngine() {
    engine::BinaryMessenger::connectSides(hostSide, appSide);
    setAppEngine(this);
  }
  ~MessengerOnlyEngine() override { setAppEngine(nullptr); }

  engine::BinaryMessenger* messenger() override { return &appSide; }
  void setRootView(QWidget*) override {}
  QWidget* rootView() const override { return nullptr; }
  QWidget* view() const override { return nullptr; }
  QStringList arguments() const override { return {}; }
  QString version() const override { return {}; }
  QString productName() const override { return {}; }
  engine::Plugin* plugin(const QString&) const override { return nullptr; }
  void reportStartupFailure(const QString&) override {}

  engine::BinaryMessenger hostSide;
  engine::BinaryMessenger appSide;
};

}  // namespace zelmora::testing
