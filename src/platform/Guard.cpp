/*
 * Turns exceptions thrown by a callback into a logged error and a false result.
 */
#include "platform/Guard.h"

#include "platform/Log.h"

#include <exception>
#include <stdexcept>

namespace ks {

const char* currentExceptionMessage() {
    try {
        // Rethrows the exception being handled; with none in flight this ends the program.
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown error";
    }
}

bool guarded(const std::function<void()>& callback) {
    try {
        callback();
        return true;
    } catch (...) {
        Log::error(currentExceptionMessage());
        return false;
    }
}

} // namespace ks
