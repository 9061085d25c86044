/*
 * Overrides only the tooltip wake-up delay, setting it to 100 ms; every other hint comes from the
 * base proxy style.
 */
#include "app/tooltip_style.h"

namespace tidewell::app {

int CTooltipStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const {
  if (hint == SH_ToolTip_WakeUpDelay) return kTooltipDelayMilliseconds;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

}  // namespace tidewell::app
