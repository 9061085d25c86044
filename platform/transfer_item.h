/* The job record the service hands to the engine, one per object. Field order
 * and natural C alignment are part of the engine's exported interface. */
#ifndef TIDEWELL_PLATFORM_TRANSFER_ITEM_H
#define TIDEWELL_PLATFORM_TRANSFER_ITEM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TransferItem {
  const char* paths;      /* local path(s), "\n"-separated */
  int32_t pathCount;      /* lines in paths; read in mode 1 only */
  const char* objectName; /* handset object name (or mode 3 folder prefix) */
  const char* infoName;   /* "Total-Records:" object (mode 2) or list object (mode 3) */
  const char* recordEnd;  /* text that ends one record, counted for progress */
  int32_t kind;           /* object kind, sent as wParam of data notices */
  int32_t reserved;       /* always 0 */
  int32_t tag;            /* passed through, unused; always 0 */
} TransferItem;

#ifdef __cplusplus
}
static_assert(sizeof(void*) != 8 || sizeof(TransferItem) == 56, "TransferItem ABI is 56 bytes on 64-bit");
#endif

#endif
