/*
 * Checks the object catalogue: ObjectsOfKind maps a kind number to its handset and local names, or
 * to nullptr when the kind has no entry, and BackupStores with BackupItemOrder give the stores a
 * backup uses and the order it takes them in. The last test checks that every stored name fits
 * kCatalogueNameMax.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "service/object_catalogue.h"

namespace tidewell::service {
namespace {

// Kinds 2 and 18 use the same handset object and local file; only the line that ends a record
// differs.
TEST(ObjectCatalogue, ToDoSharesTheCalendarObjectButEndsRecordsAtVTodo) {
  const KindObjects* calendar = ObjectsOfKind(2);
  const KindObjects* toDo = ObjectsOfKind(18);
  ASSERT_NE(calendar, nullptr);
  ASSERT_NE(toDo, nullptr);
  EXPECT_STREQ(toDo->handsetObject, "telecom/cal.vcs");
  EXPECT_STREQ(toDo->handsetObject, calendar->handsetObject);
  EXPECT_STREQ(toDo->localName, calendar->localName);
  EXPECT_STREQ(toDo->recordEnd, "END:VTODO");
  EXPECT_STREQ(calendar->recordEnd, "END:VEVENT");
}

TEST(ObjectCatalogue, MediaKindsNameFolderAndListObject) {
  const KindObjects* myVideo = ObjectsOfKind(24);
  ASSERT_NE(myVideo, nullptr);
  EXPECT_STREQ(myVideo->handsetFolder, "telecom/pn_vc/");
  EXPECT_STREQ(myVideo->listObject, "telecom/pn_vc_p.vnt");
  EXPECT_STREQ(myVideo->localName, "pn_vc.vnt");
  EXPECT_STREQ(ObjectsOfKind(17)->infoObject, "telecom/pn_mi/info.log");
  EXPECT_STREQ(ObjectsOfKind(1)->recordEnd, "END:VCARD");
}

TEST(ObjectCatalogue, KindsOutsideTheTablesAreAbsent) {
  // Gaps in the numbering, zero and a negative kind all give nullptr.
  for (int kind : {0, 12, 16, 19, 23, 26, -1}) EXPECT_EQ(ObjectsOfKind(kind), nullptr) << kind;
}

TEST(ObjectCatalogue, BackupItemsSkipThreeStoresAndSwapTwo) {
  const auto& order = BackupItemOrder();
  // As a set, the order keeps only distinct indices, so the size check passes only if no index
  // repeats.
  const std::set<size_t> used(order.begin(), order.end());
  EXPECT_EQ(used.size(), kBackupItemCount);
  // Stores 12, 24 and 27 are never visited.
  for (size_t skipped : {12u, 24u, 27u}) EXPECT_EQ(used.count(skipped), 0u) << skipped;
  // Positions 17 and 18 take stores 19 and 18, in that order.
  EXPECT_EQ(order[17], 19u);
  EXPECT_EQ(order[18], 18u);
  EXPECT_STREQ(BackupStores()[order[1]].localName, "pn_vid.vnt");
  EXPECT_EQ(BackupStores()[order[17]].kind, 29);
  // Each store the order visits has a nonzero kind.
  for (size_t index : order) EXPECT_NE(BackupStores()[index].kind, 0) << index;
}

TEST(ObjectCatalogue, CalendarBackupCountsDescriptionLines) {
  // The calendar backup store uses DESCRIPTION as its record end, not END:VEVENT.
  EXPECT_STREQ(BackupStores()[0].recordEnd, "DESCRIPTION");
  EXPECT_STREQ(BackupStores()[0].handsetObject, "telecom/cal.vcs");
  EXPECT_STREQ(BackupStores()[32].localName, "pn_misc.vnt");
  EXPECT_EQ(BackupStores()[32].kind, 17);
  for (const BackupStore& store : BackupStores()) {
    // No backup store names the phonebook object.
    EXPECT_STRNE(store.handsetObject, "telecom/pb.vcf");
  }
}

TEST(ObjectCatalogue, EveryNameFitsItsSlot) {
  // The limit bounds strlen, so any terminator comes on top of it.
  auto check = [](const char* name) { EXPECT_LE(std::strlen(name), kCatalogueNameMax) << name; };
  // Kinds 1 to 25; those without an entry are skipped.
  for (int kind = 1; kind <= 25; ++kind) {
    if (const KindObjects* objects = ObjectsOfKind(kind)) {
      for (const char* name : {objects->localName, objects->handsetObject, objects->infoObject,
                               objects->handsetFolder, objects->listObject, objects->recordEnd}) {
        check(name);
      }
    }
  }
  for (const BackupStore& store : BackupStores()) {
    for (const char* name : {store.localName, store.handsetObject, store.infoObject, store.recordEnd}) check(name);
  }
}

}  // namespace
}  // namespace tidewell::service
