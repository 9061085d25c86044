// Fetching objects from the handset into local files: the receive flows of
// modes 2 (whole objects), 3 (files the user picked from the title list) and
// 5 (backup of the handset's stores).
#pragma once

#include <span>

#include "engine/obex_session.h"
#include "platform/transfer_item.h"

namespace wirelet {

int ReceiveObjects(Session& session, std::span<const TransferItem> items);
int ReceiveListedFiles(Session& session, std::span<const TransferItem> items);
int ReceiveBackup(Session& session, std::span<const TransferItem> items);

}  // namespace wirelet
