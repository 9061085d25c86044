// Identifiers of the notices the libraries and the GUI exchange through a
// NoticeWindow (wParam is the object kind, lParam a percentage, unless noted).
#pragma once

namespace tidewell {

inline constexpr unsigned int WM_STATUSNOTICE_AUTHCHALLENGE = 0x410;
inline constexpr unsigned int WM_STATUSNOTICE_RESPONSE = 0x420;
inline constexpr unsigned int WM_STATUSNOTICE_DATASTART = 0x510;
inline constexpr unsigned int WM_STATUSNOTICE_DATAOBJECT = 0x520;
inline constexpr unsigned int WM_STATUSNOTICE_DATATOTAL = 0x530;
inline constexpr unsigned int WM_STATUSNOTICE_DATAEND = 0x550;
inline constexpr unsigned int WM_STATUSNOTICE_MAKEFILELIST = 0x710;
inline constexpr unsigned int WM_STATUSNOTICE_FILELIST = 0x720;
inline constexpr unsigned int WM_STATUSNOTICE_DATACHANGE = 0x910;

inline constexpr unsigned int WM_STATUSNOTICE_UI_OBEXRESULT = 0x1400;
inline constexpr unsigned int WM_STATUSNOTICE_UI_LOGERROR = 0x1500;
inline constexpr unsigned int WM_STATUSNOTICE_UI_SELDLG_CANCEL = 0x1700;
inline constexpr unsigned int WM_STATUSNOTICE_UI_ENDPROGRESS = 0x1701;
inline constexpr unsigned int WM_STATUSNOTICE_UI_BUTTONHOVER = 0x1703;

// The notice's name ("WM_STATUSNOTICE_DATASTART"), or nullptr when unknown.
const char* StatusMessageName(unsigned int message);

}  // namespace tidewell
