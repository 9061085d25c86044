// The kind buttons' tooltip timing: shown 100 ms after the mouse stops, hidden
// after 5 s. Qt asks a widget's style for the delay, so the buttons carry
// this style.
#pragma once

#include <QProxyStyle>

namespace tidewell::app {

inline constexpr int kTooltipDelayMilliseconds = 100;
inline constexpr int kTooltipDurationMilliseconds = 5000;

class CTooltipStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
};

}  // namespace tidewell::app
