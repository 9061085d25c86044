// The Outlook conversion of an arbitrary card: a converted card never grows
// beyond the room the contacts flow gives it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "service/formats/outlook_card_conversion.h"

using namespace tidewell::formats;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string card = "BEGIN:VCARD\n" + std::string(reinterpret_cast<const char*>(data), size);
  std::string converted;
  std::string message;
  if (ConvertCardForOutlook(card, converted, &message) == OutlookCardResult::Converted) {
    if (converted.size() > card.size() + kOutlookCardGrowthLimit) std::abort();
  } else if (message.rfind("Format Error!!:", 0) != 0) {
    std::abort();
  }
  ConvertCardForOutlook(std::string(reinterpret_cast<const char*>(data), size), converted);
  return 0;
}
