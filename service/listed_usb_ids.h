// The user's list of handset USB ids, kept in the settings store as one
// string of "vvvv:pppp" entries separated by spaces. Empty by default; the
// user edits it by hand or through "tidewell-cli ports --remember PORT".
#pragma once

#include <vector>

#include "platform/settings_store.h"
#include "service/port_discovery.h"

namespace tidewell::service {

inline constexpr char kHandsetListKey[] = "Software\\ZEV\\ZEVOrrinXfer\\Handsets";
inline constexpr char kHandsetUsbIdsValue[] = "UsbIds";

// The ids in a store; a missing key or value gives none, an entry that is not
// "vvvv:pppp" is skipped.
std::vector<UsbId> ReadListedUsbIds(const SettingsStore& store);

// Adds id to the store's list unless it is there already.
SettingsResult AddListedUsbId(const SettingsStore& store, const UsbId& id);

}  // namespace tidewell::service
