#pragma once
// The message of a caught exception, for "Could not …" diagnostic lines.

#include <QString>

#include <exception>

namespace zelmora {

QString errorText(const std::exception_ptr& error);

}  // namespace zelmora
