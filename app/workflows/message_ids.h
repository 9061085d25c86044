// The string ids that message boxes all over the program share: the three
// captions and the internal-error text.
#pragma once

namespace tidewell::app {

inline constexpr int kInformationCaption = 701;
inline constexpr int kWarningCaption = 702;
inline constexpr int kErrorCaption = 703;
inline constexpr int kInternalErrorString = 834;

}  // namespace tidewell::app
