// Sending local files to the handset: whole files (mode 1) and the records of
// a backup's store files one by one (mode 4).
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "engine/obex_session.h"
#include "platform/transfer_item.h"

namespace wirelet {

int SendFiles(Session& session, std::span<const TransferItem> items);
int SendRecords(Session& session, std::span<const TransferItem> items);

// The temporary file that carries one record of `sourcePath` in `workFolder`:
// base name + port tag + extension, with "~" put in front of the base name
// while a file of that name exists. Empty when no free name was found.
std::filesystem::path TemporaryRecordPath(const std::filesystem::path& workFolder, std::string_view sourcePath,
                                          std::string_view portTag);

}  // namespace wirelet
