// SOURCE_DATE_EPOCH: the latest time a reproducible packaging may write.
#pragma once

#include <optional>

namespace mksaver {

// The variable's value in seconds since 1970, if set; throws UsageError when it
// is set but not a plain non-negative number.
std::optional<long long> sourceDateEpoch();

// `seconds` clamped to SOURCE_DATE_EPOCH when that is set.
long long clampToSourceDate(long long seconds);

}  // namespace mksaver
