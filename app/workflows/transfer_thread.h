// The parameter object of one transfer and the two thread bodies that make
// the one service call of that transfer: DownloadThread calls GetObjectIF,
// UploadThread PutObjectIF. Each turns whatever escapes the call into a code,
// posts the result to the window as WM_STATUSNOTICE_UI_OBEXRESULT (except
// RS_ERR_HANDLE) and returns it as the thread's exit code.
#pragma once

#include <cstdint>
#include <string>

#include "service/ferrant_api.h"

namespace tidewell::app {

class CTransThread {
 public:
  CTransThread() = default;
  virtual ~CTransThread() = default;

  FerrantGetObjectFunction lpGetObjectIF = nullptr;
  FerrantPutObjectFunction lpPutObjectIF = nullptr;
  NoticeWindow* m_hWnd = nullptr;
  std::string m_Port;        // empty: the service finds the handset
  int m_iMode = 0;
  std::string m_Password;
  int m_iKind = 0;
  std::string m_SaveFolder;  // receive: the folder, or the work file of a receive-selected run
  std::string m_SendList;    // send: full paths joined with "\n"
  int m_bOutlook = 0;
};

uint32_t DownloadThread(CTransThread* parameter);
uint32_t UploadThread(CTransThread* parameter);

}  // namespace tidewell::app
