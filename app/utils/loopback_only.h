#pragma once
// ZELMORA_LOCAL_IP: the address the host answers as the terminal's own in
// place of the adapter's. While it holds a loopback address (stand-ins,
// tests, demo runs) nothing may sweep or dial beyond loopback: the machines
// that build and test the terminal must never probe a real network.
// ZELMORA_LOOPBACK_ONLY=1 (set by the test main, run.sh and the benchmarks)
// keeps everything on loopback whatever ZELMORA_LOCAL_IP holds, so a test
// that changes the local address for a moment cannot open the real network.

#include <QString>

#include <optional>
#include <stdexcept>

namespace zelmora {

inline constexpr const char* localIpSettingName = "ZELMORA_LOCAL_IP";
inline constexpr const char* loopbackOnlySettingName = "ZELMORA_LOOPBACK_ONLY";

// The setting, trimmed; empty when absent.
QString localIpSetting();

// The setting holds an address of 127.0.0.0/8.
bool keepsToLoopback(const QString& setting);
// The local-address setting keeps to loopback, or ZELMORA_LOOPBACK_ONLY is "1".
bool keepsToLoopback();
// ZELMORA_LOOPBACK_ONLY is "1".
bool loopbackOnlySet();

// Why a connection to `host` (an address text) may not be made under `setting`, or nullopt when it
// may. Under a loopback setting only loopback address literals pass (names are never resolved).
std::optional<QString> loopbackRefusal(const QString& host, const QString& setting);
// Under the present settings: the local-address setting as above, else ZELMORA_LOOPBACK_ONLY.
std::optional<QString> loopbackRefusal(const QString& host);
// Why the /24 `subnet` (three dotted octets) may not be swept, or nullopt when it may: under the
// present settings only a prefix inside 127.0.0.0/8 passes.
std::optional<QString> sweepRefusal(const QString& subnet);

class LoopbackOnlyError : public std::runtime_error {
 public:
  explicit LoopbackOnlyError(const QString& message);
  QString message() const { return _message; }

 private:
  QString _message;
};

// Throws LoopbackOnlyError, after logging it, when `host` may not be dialled.
void requireLoopbackAllowed(const QString& host);
// Throws LoopbackOnlyError, after logging it, when `subnet` may not be swept.
void requireSweepAllowed(const QString& subnet);

}  // namespace zelmora
