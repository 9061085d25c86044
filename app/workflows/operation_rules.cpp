/*
 * Turns each status notice from a transfer into a NoticeEffect, worked out only from the message
 * and the transfer's context: which progress dialog caption to set, which bar to move, and whether
 * to disable cancel or to set or clear the converting mark. The caller applies the effect, and
 * nothing is kept here between notices. Also derives the progress dialog kind, the Outlook flag
 * and the port name of a transfer.
 */
#include "app/workflows/operation_rules.h"

#include "app/workflows/operation_commands.h"
#include "app/workflows/window_kind.h"
#include "platform/status_messages.h"

namespace tidewell::app {

namespace {

constexpr int kAuthenticationString = 451;
constexpr int kRetrievingListString = 504;
constexpr int kTransferringString = 505;
constexpr int kConvertingString = 507;

// A send, or any PIM kind, uses the single dialog and bar.
bool SendOrPim(const NoticeContext& context) {
  return context.action == ACTION_SEND || IsPimKind(context.windowKind);
}

NoticeEffect AuthenticationEffect(const NoticeContext& context) {
  NoticeEffect effect;
  // A quick process or a send gets an empty effect: no caption changes.
  if (context.quickProcess || context.action == ACTION_SEND) return effect;
  // For example, receiving selected videos gives Single, while receiving all videos gives Double.
  const bool single = IsPimKind(context.windowKind) || context.action == ACTION_RECEIVE_SELECTED;
  effect.captionDialog = single ? ProgressDialogKind::Single : ProgressDialogKind::Double;
  effect.captionString = kAuthenticationString;
  return effect;
}

NoticeEffect DataStartEffect(const NoticeContext& context) {
  NoticeEffect effect;
  if (context.quickProcess) return effect;
  const bool pim = IsPimKind(context.windowKind);
  effect.captionDialog = pim ? ProgressDialogKind::Single : ProgressDialogKind::Double;
  effect.captionString = kTransferringString;
  effect.bar = pim ? BarKind::Single : BarKind::Transfer;
  effect.setPosition = true;
  return effect;
}

NoticeEffect DataProgressEffect(const NoticeContext& context) {
  NoticeEffect effect;
  effect.bar = SendOrPim(context) ? BarKind::Single : BarKind::Transfer;
  effect.setPosition = true;
  return effect;
}

NoticeEffect DataEndEffect(const NoticeContext& context) {
  // Builds on the progress effect; a send or a PIM kind also disables Cancel and clears
  // converting.
  NoticeEffect effect = DataProgressEffect(context);
  if (SendOrPim(context)) {
    effect.disableCancel = true;
    effect.clearConverting = true;
  }
  return effect;
}

NoticeEffect FileListProgressEffect() {
  NoticeEffect effect;
  effect.captionDialog = ProgressDialogKind::Single;
  effect.captionString = kRetrievingListString;
  effect.bar = BarKind::Single;
  effect.setPosition = true;
  return effect;
}

NoticeEffect DataChangeEffect(const NoticeContext& context) {
  NoticeEffect effect;
  // The context.converting test stops the "converting" caption from being set again on every later
  // change notice.
  if (context.windowKind == WK_CONTACTS && context.action != ACTION_SEND && context.singleExists &&
      !context.converting) {
    effect.captionDialog = ProgressDialogKind::Single;
    effect.captionString = kConvertingString;
    effect.setConverting = true;
  }
  // Only window kinds numbered above WK_CALENDAR move the conversion bar.
  if (context.windowKind > WK_CALENDAR) {
    effect.bar = BarKind::Conversion;
    effect.setPosition = true;
  }
  return effect;
}

}  // namespace

ProgressDialogKind ProgressDialogForTransfer(int action, int windowKind) {
  if (action == ACTION_SEND || IsPimKind(windowKind)) return ProgressDialogKind::Single;
  return ProgressDialogKind::Double;
}

int OutlookFlagFor(int action, int windowKind) {
  // For example, receiving all contacts without Outlook still gives 1, because the kind is
  // contacts.
  return action == ACTION_RECEIVE_ALL_OUTLOOK || windowKind == WK_CONTACTS ? 1 : 0;
}

// For example, 3 gives "COM3"; 0 gives an empty name, so the service finds the handset itself.
std::string PortNameFor(int comPort) { return comPort != 0 ? "COM" + std::to_string(comPort) : std::string(); }

NoticeEffect DecideStatusNotice(unsigned int message, const NoticeContext& context) {
  switch (message) {
    case WM_STATUSNOTICE_AUTHCHALLENGE:
      return AuthenticationEffect(context);
    case WM_STATUSNOTICE_DATASTART:
      return DataStartEffect(context);
    case WM_STATUSNOTICE_DATAOBJECT:
    case WM_STATUSNOTICE_DATATOTAL:
      return DataProgressEffect(context);
    case WM_STATUSNOTICE_DATAEND:
      return DataEndEffect(context);
    case WM_STATUSNOTICE_MAKEFILELIST:
      return FileListProgressEffect();
    case WM_STATUSNOTICE_DATACHANGE:
      return DataChangeEffect(context);
    case WM_STATUSNOTICE_RESPONSE:
      return {};  // only the time-out is re-armed
    default: {
      // The title-list hand-shake and unknown notices leave the timers killed.
      NoticeEffect effect;
      effect.armTimeout = false;
      return effect;
    }
  }
}

}  // namespace tidewell::app
