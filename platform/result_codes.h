// Transfer result codes shared by the engine, the service and the GUI. The
// numbers live in the public C header; C++ code inside the libraries uses them
// as tidewell::RS_* as well.
#pragma once

#include <cstdint>

#include "platform/transfer_codes.h"

namespace tidewell {

using enum ::TransferResult;
using enum ::ProgramResult;

// The code's name ("RS_ERR_COM"), for logs and test messages; "RS_UNKNOWN" for
// values outside the table.
const char* ResultCodeName(int32_t code);

}  // namespace tidewell
