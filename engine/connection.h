// Opening and closing the OBEX connection: CONNECT with digest
// authentication, ABORT and DISCONNECT.
#pragma once

#include <string_view>

#include "engine/obex_session.h"

namespace wirelet {

// Runs the CONNECT dialogue of the session's mode with the caller's password
// text; fills peerMaxPacket and, in modes 4 and 5, connectionId. Any deviation
// from the expected dialogue gives RS_ERR_AUTHORITY; refusals are mapped.
int Connect(Session& session, std::string_view password);

// RS_ERR_ABORT when the handset confirms, else the mapped refusal or the
// link's failure.
int SendAbort(Session& session);

// RS_NORMAL (or RS_ERR_ABORT when `previousResult` is RS_ERR_ABORT) when the
// handset confirms with a bare success; RS_ERR_COM when the success carries
// headers; else the mapped refusal or the link's failure.
int Disconnect(Session& session, int previousResult);

}  // namespace wirelet
