// The nine steps of a quick backup or restore once the folder is chosen:
// for each kind, the listing and checking of the files to send or the
// creation of the folder to receive into, the transfer request, one transfer
// through the host, and the end message. The host owns the windows: it runs
// one transfer with its progress dialog, shows messages and reports Cancel.
// Plain C++, so that any front end can drive it.
#pragma once

#include <string>

#include "app/workflows/quick_steps.h"
#include "app/workflows/transfer_thread.h"

namespace tidewell::app {

// How one transfer of a step ended.
struct QuickTransferOutcome {
  // True when the result was recorded silently (RS_NORMAL or
  // RS_ERR_NOSELECTDATA). False when the run must end: the host has shown an
  // error already, or the transfer could not start.
  bool recorded = false;
  int result = 0;
};

class IQuickHost {
 public:
  virtual ~IQuickHost() = default;
  // Whether Cancel was pressed since the last step; clears the request.
  virtual bool TakeCancelRequest() = 0;
  // Tells the user the run was interrupted (RS_ERR_ABORT's message).
  virtual void ReportAbort() = 0;
  // Runs one transfer with its progress dialog until its result is in.
  virtual QuickTransferOutcome RunTransfer(const CTransThread& request, const QuickStep& step, int action) = 0;
  virtual void ShowErrorId(int base) = 0;
  virtual void ShowInfoId(int base) = 0;
};

struct QuickRunSettings {
  int action = QUICK_BACKUP;
  std::string folder;  // the chosen base folder
  FerrantGetObjectFunction lpGetObjectIF = nullptr;
  FerrantPutObjectFunction lpPutObjectIF = nullptr;
  NoticeWindow* window = nullptr;
};

// How a quick run ended, for the caller's log and for tests.
enum class QuickRunEnd {
  Completed,        // after step 9 with its end message
  NothingToSend,    // restore without any of the nine folders: 852
  Cancelled,        // Cancel seen between steps: 822
  CheckerFailed,    // a listing, file check or folder creation failed
  TransferEnded,    // a transfer did not record its result
};

class CQuickSequence {
 public:
  CQuickSequence(QuickRunSettings settings, IQuickHost& host);

  // Steps 1 to 9; returns how the run ended.
  QuickRunEnd Run();

  int MissingCount() const { return m_nMissing; }
  int EmptyCount() const { return m_nEmpty; }

 private:
  enum class Prepared { Ready, Skip, Failed };
  Prepared PrepareRestore(const QuickStep& step, CTransThread& request);
  Prepared PrepareBackup(const QuickStep& step, CTransThread& request);
  void FillRequest(const QuickStep& step, CTransThread& request) const;
  bool IsLastStep(const QuickStep& step) const;
  void ShowEndOfSkippedRestore();
  void ShowEndMessage();

  QuickRunSettings m_settings;
  IQuickHost& m_host;
  int m_nMissing = kQuickCounterStart;
  int m_nEmpty = kQuickCounterStart;
};

}  // namespace tidewell::app
