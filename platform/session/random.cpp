// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/session/random.h"

#include <chrono>

namespace platform {

void SeededRandom::seedFromClock()
{
    const auto t = std::chrono::system_clock::now().time_since_epoch();
    // The cast keeps only the low 32 bits, the fast-changing ones; they wrap round about every 4.3
    // seconds.
    gen_.seed(uint32_t(std::chrono::duration_cast<std::chrono::nanoseconds>(t).count()));
}

} // namespace platform
