#pragma once
// ZELMORA_LOCAL_IP: the address the host answers as the terminal's own in
// place of the adapter's. While it holds a loopback address (stand-ins,
// tests, demo runs) nothing may sweep or dial beyond loopback: the machines
// that build and test the terminal must never probe a real network.

#include <QString>

#include <optional>
#include <stdexcept>

namespace zelmora {

inline constexpr const char* localIpSettingName = "ZELMORA_LOCAL_IP";

// The setting, trimmed; empty when absent.
QString localIpSetting();

// The setting holds an address of 127.0.0.0/8.
bool keepsToLoopback(const QString& setting);
bool keepsToLoopback();

// Why a connection to `host` (an address text) may not be made under `setting`, or nullopt when it
// may. Under a loopback setting only loopback address literals pass (names are never resolved).
std::optional<QString> loopbackRefusal(const QString& host, const QString& setting);
std::optional<QString> loopbackRefusal(const QString& host);

class LoopbackOnlyError : public std::runtime_error {
 public:
  explicit LoopbackOnlyError(const QString& message);
  QString message() const { return _message; }

 private:
  QString _message;
};

// Throws LoopbackOnlyError, after logging it, when `host` may not be dialled.
void requireLoopbackAllowed(const QString& host);

}  // namespace zelmora
