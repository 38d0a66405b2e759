#pragma once
// QCoro's task type, declared for headers that only name it in signatures.

namespace QCoro {
template <typename T>
class Task;
}  // namespace QCoro
