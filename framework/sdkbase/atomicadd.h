#pragma once

#include <cstdint>

namespace Tarvik {

// Adds amount to the counter in one locked step; answers the new value.
inline std::int32_t atomicAdd(std::int32_t* counter, std::int32_t amount)
{
    return __atomic_add_fetch(counter, amount, __ATOMIC_SEQ_CST);
}

} // namespace Tarvik
