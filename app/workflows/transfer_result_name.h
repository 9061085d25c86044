// The names of the transfer result codes, for log lines ("OUT: RS_ERR_COM").
#pragma once

namespace tidewell::app {

// "RS_NORMAL", "RS_ERR_COM", ..., "UI_ERR_PARAM"; nullptr for any other value.
const char* TransferResultName(int result);

}  // namespace tidewell::app
