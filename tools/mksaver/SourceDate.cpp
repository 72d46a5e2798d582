/*
 * Reads SOURCE_DATE_EPOCH afresh on each call and uses it as an upper limit for times.
 */
#include "tools/mksaver/SourceDate.h"

#include "tools/mksaver/Errors.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace mksaver {

std::optional<long long> sourceDateEpoch() {
    const char* value = std::getenv("SOURCE_DATE_EPOCH");
    if (!value || !*value) return std::nullopt;
    const std::string text = value;
    long long seconds = 0;
    for (char c : text) {
        // Tested before the multiplication, so seconds cannot overflow: 25340230079 may still take
        // a last digit, giving at most 253402300799.
        if (c < '0' || c > '9' || seconds > 253402300799LL / 10)
            throw UsageError("SOURCE_DATE_EPOCH must be seconds since 1970, not \"" + text + "\"");
        seconds = seconds * 10 + (c - '0');
    }
    return seconds;
}

long long clampToSourceDate(long long seconds) {
    const std::optional<long long> latest = sourceDateEpoch();
    return latest ? std::min(seconds, *latest) : seconds;
}

}  // namespace mksaver
