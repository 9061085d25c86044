/*
 * Holds the fixed name tables of the handset object store: one row per object kind, found by
 * linear search, and the 39 backup stores together with the order in which 36 of them become
 * transfer items. Everything is constexpr data with static lifetime, so the returned pointers and
 * references, and the char pointers inside them, stay valid for the whole program.
 */
#include "service/object_catalogue.h"

#include "platform/transfer_codes.h"

namespace tidewell::service {
namespace {

// Pairs a kind code with its names for ObjectsOfKind.
struct KindRow {
  int kind;
  KindObjects objects;
};

// Media kinds fill all six fields. Record kinds leave the folder and list entries empty, and the
// mail stores also have no info object.
constexpr KindRow kKindRows[] = {
    {SERVICE_KIND_CONTACTS, {"pb.vcf", "telecom/pb.vcf", "telecom/pb/info.log", "", "", "END:VCARD"}},
    {SERVICE_KIND_CALENDAR, {"cal.vcs", "telecom/cal.vcs", "telecom/cal/info.log", "", "", "END:VEVENT"}},
    {SERVICE_KIND_NOTES, {"pn_mld.vnt", "telecom/pn_mld.vnt", "telecom/pn_mld/info.log", "", "", "END:VNOTE"}},
    {SERVICE_KIND_VIDEO,
     {"pn_vi.vnt", "telecom/pn_vi.vnt", "telecom/pn_vi/info.log", "telecom/pn_vi/", "telecom/pn_vi_p.vnt", "END:VNOTE"}},
    {SERVICE_KIND_AUDIO,
     {"pn_au.vnt", "telecom/pn_au.vnt", "telecom/pn_au/info.log", "telecom/pn_au/", "telecom/pn_au_p.vnt", "END:VNOTE"}},
    {SERVICE_KIND_IMAGE,
     {"pn_im.vnt", "telecom/pn_im.vnt", "telecom/pn_im/info.log", "telecom/pn_im/", "telecom/pn_im_p.vnt", "END:VNOTE"}},
    {SERVICE_KIND_VOICE,
     {"pn_vo.vnt", "telecom/pn_vo.vnt", "telecom/pn_vo/info.log", "telecom/pn_vo/", "telecom/pn_vo_p.vnt", "END:VNOTE"}},
    // The mail stores are in the catalogue only: no transfer call takes their kinds.
    {8, {"zev_ml_sys.vnt", "telecom/zev_ml_sys.vnt", "", "", "", "END:VNOTE"}},
    {9, {"zev_ml_in.vnt", "telecom/zev_ml_in.vnt", "", "", "", "END:VNOTE"}},
    {10, {"zev_ml_out.vnt", "telecom/zev_ml_out.vnt", "", "", "", "END:VNOTE"}},
    {11, {"zev_ml_dra.vnt", "telecom/zev_ml_dra.vnt", "", "", "", "END:VNOTE"}},
    {SERVICE_KIND_ANY_FILES,
     {"pn_mi.vnt", "telecom/pn_mi.vnt", "telecom/pn_mi/info.log", "telecom/pn_mi/", "telecom/pn_mi_p.vnt", "END:VNOTE"}},
    // To-dos live in the calendar object; only the record end differs.
    {SERVICE_KIND_TODO, {"cal.vcs", "telecom/cal.vcs", "telecom/cal/info.log", "", "", "END:VTODO"}},
    {SERVICE_KIND_MY_VIDEO,
     {"pn_vc.vnt", "telecom/pn_vc.vnt", "telecom/pn_vc/info.log", "telecom/pn_vc/", "telecom/pn_vc_p.vnt", "END:VNOTE"}},
    {SERVICE_KIND_MY_IMAGE,
     {"pn_ic.vnt", "telecom/pn_ic.vnt", "telecom/pn_ic/info.log", "telecom/pn_ic/", "telecom/pn_ic_p.vnt", "END:VNOTE"}},
};

// Builds a vNote backup row from a base name by literal concatenation: "pn_vid" gives
// "pn_vid.vnt", "telecom/pn_vid.vnt" and "telecom/pn_vid/info.log", with records ending at
// "END:VNOTE".
#define TIDEWELL_STORE(name, kind) \
  BackupStore { name ".vnt", "telecom/" name ".vnt", "telecom/" name "/info.log", "END:VNOTE", kind }

// Rows are indexed 0 to 38 in this order, which kBackupItemOrder refers to; the rows with kind 0
// sit at indexes 12, 24 and 27. The mail rows use kinds 8 to 11, as in kKindRows.
constexpr std::array<BackupStore, kBackupStoreCount> kBackupStores = {{
    // The handset's calendar backup is counted by its DESCRIPTION lines.
    {"cal.vcs", "telecom/cal.vcs", "telecom/cal/info.log", "DESCRIPTION", 2},
    TIDEWELL_STORE("pn_vid", 4),
    TIDEWELL_STORE("pn_aud", 5),
    TIDEWELL_STORE("pn_ima", 6),
    TIDEWELL_STORE("pn_voi", 7),
    TIDEWELL_STORE("zev_ml_sys", 8),
    TIDEWELL_STORE("zev_ml_in", 9),
    TIDEWELL_STORE("zev_ml_st", 19),
    TIDEWELL_STORE("zev_ml_out", 10),
    TIDEWELL_STORE("zev_ml_dra", 11),
    TIDEWELL_STORE("zev_ml_use", 20),
    TIDEWELL_STORE("zev_ml_rm1", 21),
    TIDEWELL_STORE("zev_ml_rm2", 0),
    TIDEWELL_STORE("pn_pvoi", 23),
    TIDEWELL_STORE("pn_cvid", 24),
    TIDEWELL_STORE("pn_cima", 25),
    TIDEWELL_STORE("pn_cmng", 26),
    TIDEWELL_STORE("pn_dld_vid", 27),
    TIDEWELL_STORE("pn_dld_aud", 28),
    TIDEWELL_STORE("pn_dld_ima", 29),
    TIDEWELL_STORE("pn_dld_mis", 30),
    TIDEWELL_STORE("pn_ja_inf", 31),
    TIDEWELL_STORE("pn_ja_adf", 32),
    TIDEWELL_STORE("pn_ja_jar", 33),
    TIDEWELL_STORE("pn_ja_stg", 0),
    TIDEWELL_STORE("pn_ja_sec", 35),
    TIDEWELL_STORE("pn_text", 36),
    TIDEWELL_STORE("pn_temp", 0),
    TIDEWELL_STORE("pn_pbhis", 38),
    TIDEWELL_STORE("pn_bro_dat", 39),
    TIDEWELL_STORE("pn_bro_cah", 40),
    TIDEWELL_STORE("pn_plylt", 41),
    TIDEWELL_STORE("pn_misc", 17),
    TIDEWELL_STORE("pn_dm_pbk", 42),
    TIDEWELL_STORE("pn_dm_sms", 43),
    TIDEWELL_STORE("pn_dm_log", 44),
    TIDEWELL_STORE("pn_dm_div", 45),
    TIDEWELL_STORE("pn_dm_prv", 46),
    TIDEWELL_STORE("pn_dm_usi", 47),
}};

#undef TIDEWELL_STORE

// Stores 12, 24 and 27 are never moved; 18 and 19 go in swapped order.
constexpr std::array<size_t, kBackupItemCount> kBackupItemOrder = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13, 14, 15, 16, 17, 19,
    18, 20, 21, 22, 23, 25, 26, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38};

}  // namespace

// Linear scan that returns the first row with this kind; the pointer is into static data.
const KindObjects* ObjectsOfKind(int kind) {
  for (const KindRow& row : kKindRows) {
    if (row.kind == kind) return &row.objects;
  }
  return nullptr;
}

// Returns the static table itself, so callers can index it with the numbers from BackupItemOrder.
const std::array<BackupStore, kBackupStoreCount>& BackupStores() { return kBackupStores; }

// Its 36 entries skip exactly the three kind-0 stores (12, 24 and 27), so each entry names a store
// with a nonzero kind.
const std::array<size_t, kBackupItemCount>& BackupItemOrder() { return kBackupItemOrder; }

}  // namespace tidewell::service
