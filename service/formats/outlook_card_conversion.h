// Re-types the TEL properties of one received vCard so that its numbers fit
// the telephone fields of the PC's contact application (two home numbers, one
// mobile, and so on). Each run of consecutive TEL lines is matched against a
// fixed table of types, capacities and fallback candidates; only the first
// four lines of a run take part.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tidewell::formats {

// Room the conversion may add to a card, in bytes, over all its runs; the
// contacts flow sizes its output for this much growth.
inline constexpr size_t kOutlookCardGrowthLimit = 20;

enum class OutlookCardResult {
  Converted = 0,
  FormatError = 1,  // card left to the caller unconverted
};

// Converts `card` (its lines end with "\n"; text after the last "\n" is
// dropped) into `converted`. On FormatError `converted` is not to be used and
// `message` (when given) holds "Format Error!!:<reason>", the reason being
// "Missing BEGIN:VCARD property" or "Buffer is not enough". A TEL line with a
// type outside the table, or without ":", is left unchanged and does not fail
// the card.
OutlookCardResult ConvertCardForOutlook(std::string_view card, std::string& converted,
                                        std::string* message = nullptr);

}  // namespace tidewell::formats
