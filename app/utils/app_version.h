#pragma once
// The installed terminal version and the check of the cloud's latest one.

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace zelmora {

// The version this build installs; shown in the settings and sent to bank terminals.
QString terminalVersion();

using TerminalVersion = std::array<std::int64_t, 3>;  // major, minor, patch

// A version text read as (major, minor, patch): blanks around it are trimmed;
// at most 32 characters remain, three groups of ASCII digits joined by single
// points, each group within the signed 64-bit range. Anything else is none.
std::optional<TerminalVersion> parseTerminalVersion(const std::optional<QString>& text);

// True only when `latest` is a valid version greater than `installed`.
bool hasNewTerminalVersion(const std::optional<QString>& latest, const QString& installed);
bool hasNewTerminalVersion(const std::optional<QString>& latest);

}  // namespace zelmora
