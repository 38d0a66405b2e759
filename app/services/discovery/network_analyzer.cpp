#include "services/discovery/network_analyzer.h"

#include "engine_bridge.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/loopback_only.h"

#include <qcoro/qcorotask.h>

#include <QCoreApplication>

#include <algorithm>
#include <coroutine>
#include <map>

namespace zelmora::discovery {

DiscoveryError::DiscoveryError(const QString& message) : std::runtime_error(message.toStdString()), _message(message) {}

DiscoveryArgumentError::DiscoveryArgumentError(const QString& message) : std::invalid_argument(message.toStdString()) {}

struct NetworkAddressStream::State {
  struct Event {
    std::optional<NetworkAddress> address;
    QString error;
  };
  std::deque<Event> events;
  bool closed = false;
  std::coroutine_handle<> waiter;

  void push(Event event) {
    events.push_back(std::move(event));
    wake();
  }
  void close() {
    closed = true;
    wake();
  }
  void wake() {
    if (!waiter) return;
    // Resumed from the event loop, never inside the socket callback that produced the event.
    const std::coroutine_handle<> h = std::exchange(waiter, {});
    QMetaObject::invokeMethod(QCoreApplication::instance(), [h]() { h.resume(); }, Qt::QueuedConnection);
  }
};

namespace {

struct AddressStreamAwaiter {
  NetworkAddressStream::State* state;
  bool await_ready() const noexcept { return !state->events.empty() || state->closed; }
  void await_suspend(std::coroutine_handle<> h) { state->waiter = h; }
  void await_resume() const noexcept {}
};

void checkProbePort(int port) {
  if (port < 1024 || port > 65535) throw DiscoveryArgumentError(QStringLiteral("Incorrect port"));
}

QString probeErrorText(const ConnectOutcome& outcome) {
  QString text = outcome.text;
  if (outcome.code) text += QStringLiteral(" (OS error ") + QString::number(*outcome.code) + u')';
  return text;
}

// The record of an attempt that ended, or the error that stands in its place.
NetworkAddressStream::State::Event classifyProbeOutcome(const QString& host, quint16 port, const std::optional<ConnectOutcome>& outcome,
                                            bool lenientSocketErrors) {
  using Kind = ConnectOutcome::Kind;
  if (!outcome) return {NetworkAddress{host, false}, {}};  // timed out
  const QString where = host + u':' + QString::number(port) + QStringLiteral(" → ");
  switch (outcome->kind) {
    case Kind::connected:
      return {NetworkAddress{host, true}, {}};
    case Kind::socketError:
      if (lenientSocketErrors || !outcome->code || NetworkAnalyzer::isAbsentHostCode(*outcome->code))
        return {NetworkAddress{host, false}, {}};
      debugLog(QStringLiteral("Unhandled SocketException on ") + where + probeErrorText(*outcome));
      return {std::nullopt, QStringLiteral("SocketException: ") + probeErrorText(*outcome)};
    case Kind::osError:
      if (outcome->code && NetworkAnalyzer::isAbsentHostCode(*outcome->code)) return {NetworkAddress{host, false}, {}};
      debugLog(QStringLiteral("Unhandled OSError on ") + where + probeErrorText(*outcome));
      return {std::nullopt, QStringLiteral("OSError: ") + probeErrorText(*outcome)};
    case Kind::otherError:
      break;
  }
  debugLog(QStringLiteral("Unhandled error on ") + where + probeErrorText(*outcome));
  return {std::nullopt, probeErrorText(*outcome)};
}

// The probes of one call. Kept alive by the time-out of every attempt still running, so it runs
// to its end whether the stream is still read or not.
class ProbeRun final : public std::enable_shared_from_this<ProbeRun> {
 public:
  ProbeRun(QStringList hosts, quint16 port, qint64 timeoutMs, int window, bool lenient,
           std::shared_ptr<TcpConnector> connector, std::shared_ptr<NetworkAddressStream::State> out)
      : _hosts(std::move(hosts)),
        _port(port),
        _timeoutMs(timeoutMs),
        _window(window),
        _lenient(lenient),
        _connector(std::move(connector)),
        _out(std::move(out)) {}

  void pingNext() {
    while (_inFlight < _window && _started < _hosts.size()) {
      const qsizetype index = _started++;
      ++_inFlight;
      Running& running = _running[index];
      std::shared_ptr<ProbeRun> self = shared_from_this();
      running.timer = appClock().callAfter(_timeoutMs, [self, index]() { self->end(index, std::nullopt, false); });
      std::weak_ptr<ProbeRun> weak = self;
      std::unique_ptr<TcpConnector::Attempt> attempt =
          _connector->connect(_hosts[index], _port, [weak, index](ConnectOutcome outcome) {
            if (auto run = weak.lock()) run->end(index, std::move(outcome), true);
          });
      // A connector that answered inside connect() has already ended this attempt.
      if (const auto it = _running.find(index); it != _running.end()) it->second.attempt = std::move(attempt);
    }
    if (_started == _hosts.size() && _inFlight == 0 && !_out->closed) _out->close();
  }

 private:
  struct Running {
    std::unique_ptr<TcpConnector::Attempt> attempt;
    Clock::TimerId timer = 0;
  };

  void end(qsizetype index, std::optional<ConnectOutcome> outcome, bool fromConnector) {
    const auto it = _running.find(index);
    if (it == _running.end()) return;
    Running running = std::move(it->second);
    _running.erase(it);
    if (fromConnector) appClock().cancel(running.timer);
    if (fromConnector && running.attempt) {
      // The connector is still inside its callback: let the attempt go once it has returned.
      std::shared_ptr<TcpConnector::Attempt> later(std::move(running.attempt));
      QMetaObject::invokeMethod(QCoreApplication::instance(), [later]() {}, Qt::QueuedConnection);
    }
    running.attempt.reset();  // a timed-out attempt closes its socket here
    std::shared_ptr<ProbeRun> keep = shared_from_this();
    _out->push(classifyProbeOutcome(_hosts[index], _port, outcome, _lenient));
    --_inFlight;
    pingNext();
  }

  QStringList _hosts;
  quint16 _port;
  qint64 _timeoutMs;
  int _window;
  bool _lenient;
  std::shared_ptr<TcpConnector> _connector;
  std::shared_ptr<NetworkAddressStream::State> _out;
  qsizetype _started = 0;
  int _inFlight = 0;
  std::map<qsizetype, Running> _running;
};

NetworkAddressStream startProbeRun(QStringList hosts, int port, qint64 timeoutMs, int window, bool lenient,
                                std::shared_ptr<TcpConnector> connector) {
  auto state = std::make_shared<NetworkAddressStream::State>();
  auto run = std::make_shared<ProbeRun>(std::move(hosts), quint16(port), timeoutMs, window, lenient,
                                       connector ? std::move(connector) : defaultConnector(), state);
  run->pingNext();
  return NetworkAddressStream(state);
}

}  // namespace

NetworkAddressStream::NetworkAddressStream(std::shared_ptr<State> state) : _state(std::move(state)) {}
NetworkAddressStream::~NetworkAddressStream() = default;
NetworkAddressStream::NetworkAddressStream(NetworkAddressStream&&) noexcept = default;
NetworkAddressStream& NetworkAddressStream::operator=(NetworkAddressStream&&) noexcept = default;

QCoro::Task<std::optional<NetworkAddress>> NetworkAddressStream::next() {
  std::shared_ptr<State> state = _state;
  while (state->events.empty() && !state->closed) co_await AddressStreamAwaiter{state.get()};
  if (state->events.empty()) co_return std::nullopt;
  State::Event event = std::move(state->events.front());
  state->events.pop_front();
  if (!event.address) throw DiscoveryError(event.error);
  co_return event.address;
}

bool NetworkAnalyzer::isAbsentHostCode(int code) {
  return std::find(_errorCodes.begin(), _errorCodes.end(), code) != _errorCodes.end();
}

QCoro::Task<std::optional<QString>> NetworkAnalyzer::getLocalIp(engine::BinaryMessenger* messenger) {
  if (!messenger) {
    engine::AppContext* context = appEngine();
    if (!context) throw std::runtime_error("No host program to ask for the local address");
    messenger = context->messenger();
  }
  const engine::MethodChannel channel(messenger, QStringLiteral("online.zelmora.app/windows"));
  QCoro::Task<engine::MethodResponse> call = invokeMethod(channel, QStringLiteral("getLocalIp"));
  const engine::MethodResponse response = co_await call;
  if (!response.isSuccess()) {
    throw std::runtime_error(response.isError() ? "getLocalIp failed: " + response.errorCode
                                                : std::string("getLocalIp is not implemented by the host"));
  }
  if (response.value.isNull()) co_return std::nullopt;
  if (!response.value.isString()) throw std::runtime_error("getLocalIp answered something other than a text");
  co_return response.value.text();
}

NetworkAddressStream NetworkAnalyzer::discover(const QString& subnet, int port, std::shared_ptr<TcpConnector> connector) {
  checkProbePort(port);
  requireSweepAllowed(subnet);
  QStringList hosts;
  hosts.reserve(255);
  for (int n = 1; n <= 255; ++n) hosts.push_back(subnet + u'.' + QString::number(n));
  return startProbeRun(std::move(hosts), port, sweepTimeoutMs, sweepWindow, false, std::move(connector));
}

NetworkAddressStream NetworkAnalyzer::discoverOne(const QString& host, int port, std::shared_ptr<TcpConnector> connector) {
  checkProbePort(port);
  requireLoopbackAllowed(host);
  return startProbeRun(QStringList{host}, port, singleTimeoutMs, 1, true, std::move(connector));
}

}  // namespace zelmora::discovery
