// The fixed names of the handset's object store: per object kind, and the 39
// stores of which a backup or restore moves 36. All texts are static and
// NUL-terminated, so transfer items may point into them.
#pragma once

#include <array>
#include <cstddef>

namespace tidewell::service {

struct KindObjects {
  const char* localName;      // working file name on the PC
  const char* handsetObject;  // the whole object on the handset
  const char* infoObject;     // carries "Total-Records:"; "" when none
  const char* handsetFolder;  // media folder prefix; "" when none
  const char* listObject;     // media title list; "" when none
  const char* recordEnd;      // text that ends one record
};

struct BackupStore {
  const char* localName;
  const char* handsetObject;
  const char* infoObject;
  const char* recordEnd;
  int kind;  // kind code written into the store's transfer item; 0 when not moved
};

inline constexpr size_t kBackupStoreCount = 39;
inline constexpr size_t kBackupItemCount = 36;
// Longest name a catalogue slot holds.
inline constexpr size_t kCatalogueNameMax = 31;

// The entry of `kind`, or nullptr for kinds the catalogue does not name.
const KindObjects* ObjectsOfKind(int kind);

const std::array<BackupStore, kBackupStoreCount>& BackupStores();

// Backup indexes in transfer-item order.
const std::array<size_t, kBackupItemCount>& BackupItemOrder();

}  // namespace tidewell::service
