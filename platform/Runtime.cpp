/*
 * Supplies the system clock in whole seconds and one shared default runtime.
 */
#include "Runtime.h"

#include <ctime>

std::int64_t CRuntime::SystemTime()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

const CRuntime& CRuntime::Plain()
{
    static const CRuntime plain;
    return plain;
}
