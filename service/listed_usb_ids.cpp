/*
 * Reads and extends the handset USB id list kept as one settings string. ReadListedUsbIds parses
 * and deduplicates the list through a read-only view, and AddListedUsbId rebuilds the whole string
 * from that parsed list and writes it back.
 */
#include "service/listed_usb_ids.h"

#include <algorithm>
#include <sstream>
#include <string>

namespace tidewell::service {

std::vector<UsbId> ReadListedUsbIds(const SettingsStore& store) {
  std::vector<UsbId> ids;
  // Reading must not create the key in the user's file.
  const SettingsStore readOnly(store.Root(), store.File(), false);
  SettingsKey key;
  if (!key.OpenOrCreate(readOnly, kHandsetListKey).Ok()) return ids;
  std::string text;
  if (!key.ReadString(kHandsetUsbIdsValue, text).Ok()) return ids;
  std::istringstream entries(text);
  std::string entry;
  // Splits on any whitespace; a duplicate keeps its first position.
  while (entries >> entry) {
    UsbId id;
    if (ParseUsbId(entry, id) && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  return ids;
}

SettingsResult AddListedUsbId(const SettingsStore& store, const UsbId& id) {
  std::vector<UsbId> ids = ReadListedUsbIds(store);
  if (std::find(ids.begin(), ids.end(), id) != ids.end()) return SettingsResult::Success();
  ids.push_back(id);
  // Entries that failed to parse are not carried into the rewritten value.
  std::string text;
  for (const UsbId& listed : ids) {
    if (!text.empty()) text += ' ';
    text += FormatUsbId(listed);
  }
  SettingsKey key;
  // Unlike the read, this uses the caller's store, so the key may be created here.
  SettingsResult result = key.OpenOrCreate(store, kHandsetListKey);
  if (!result.Ok()) return result;
  return key.WriteString(kHandsetUsbIdsValue, text);
}

}  // namespace tidewell::service
