#pragma once

#include <functional>

namespace ks {

// Runs a callback at the edge of the engine: an exception it throws becomes
// one error log line with its message and ends only this callback.
// Returns false when the callback failed.
bool guarded(const std::function<void()>& callback);

// The message of the exception being handled, for the error line.
const char* currentExceptionMessage();

} // namespace ks
