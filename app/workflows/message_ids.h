// The string ids that message boxes all over the program share: the three
// captions and the internal-error text.
#pragma once

namespace tidewell::app {

inline constexpr int kInformationCaption = 701;
inline constexpr int kWarningCaption = 702;
inline constexpr int kErrorCaption = 703;
inline constexpr int kInternalErrorString = 834;

// A chosen receive or backup folder that cannot be taken.
inline constexpr int kFolderTooLongString = 838;
inline constexpr int kQuickBackupPresentString = 851;

// The line under "handset not found" and "communications error" that says why
// the handset's port was not found or would not open.
inline constexpr int kUnlistedPortsString = 951;
inline constexpr int kPortGroupDeniedString = 952;
inline constexpr int kPortPermissionsString = 953;
inline constexpr int kPortHeldByModemManagerString = 954;
inline constexpr int kPortHeldByProgramString = 955;
inline constexpr int kPortHeldString = 956;
inline constexpr int kPortGoneString = 957;
inline constexpr int kPortOpenFailedString = 958;

}  // namespace tidewell::app
