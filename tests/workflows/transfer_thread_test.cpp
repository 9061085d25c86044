/*
 * Tests DownloadThread and UploadThread, which each carry out one transfer request. Each reads a
 * CTransThread request and calls its get or put entry point with the port, mode, password, kind,
 * and folder or file list. It then posts the result and the service's last error to the request's
 * window as a WM_STATUSNOTICE_UI_OBEXRESULT notice, logs the call and returns the result. The
 * fixture plugs FakeGet and FakePut into the request; they record their arguments in g_script and
 * return, throw or report a last error as g_script directs. Each test therefore sets g_script
 * before the call and reads it afterwards.
 */
#include "app/workflows/transfer_thread.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>

#include "platform/status_messages.h"
#include "platform/transfer_codes.h"
#include "tests/appservices/log_capture.h"
#include "tests/support/notice_recorder.h"
#include "tests/support/temp_folder.h"

namespace tidewell::app {
namespace {

// What the stand-in service saw and does.
struct ServiceScript {
  int result = RS_NORMAL;
  int error = 0;
  bool throwStd = false;
  bool throwOther = false;
  bool portWasNull = false;
  std::string port, password, text;
  int mode = 0, kind = 0, outlook = -1;
};
// This state is shared by the fixture and both entry points. The fixture resets it before each
// test, and a test that makes a second call resets it itself.
ServiceScript g_script;

int Answer(const char* port, int mode, const char* password, int kind, const char* text, int* lastError) {
  // A null port is recorded separately, because an empty std::string cannot tell null apart from
  // "".
  g_script.portWasNull = port == nullptr;
  g_script.port = port != nullptr ? port : "";
  g_script.mode = mode;
  g_script.password = password;
  g_script.kind = kind;
  g_script.text = text;
  if (g_script.throwStd) {
    // errno is set before each throw so the tests can check that it is posted as the notice's last
    // error.
    errno = EIO;
    throw std::runtime_error("service broke");
  }
  if (g_script.throwOther) {
    errno = ENOMEM;
    throw 42;
  }
  *lastError = g_script.error;
  return g_script.result;
}

int FakeGet(NoticeWindow*, const char* port, int mode, const char* password, int kind, const char* folder,
            int* lastError, int outlook) {
  // Only the get entry point receives the outlook flag; a value of -1 left in g_script shows that
  // it was not called.
  g_script.outlook = outlook;
  return Answer(port, mode, password, kind, folder, lastError);
}

int FakePut(NoticeWindow*, const char* port, int mode, const char* password, int kind, const char* files,
            int* lastError) {
  return Answer(port, mode, password, kind, files, lastError);
}

class TransferThread : public ::testing::Test {
 protected:
  // log_ writes its records under the temporary folder, so folder_ is declared first and is
  // constructed before log_.
  TransferThread() : log_(folder_.Path()) {
    g_script = {};
    // Notices are sent to the recorder's window so each test can read what was posted.
    request_.m_hWnd = window_.Window();
    request_.m_Password = "5863";
    request_.lpGetObjectIF = &FakeGet;
    request_.lpPutObjectIF = &FakePut;
  }

  // Records of the transfer thread, without the tag that carries the handle.
  std::vector<std::string> ThreadRecords() const {
    std::vector<std::string> lines;
    for (const std::string& record : log_.Records()) {
      // Thread records carry a field such as ",T:1a2b" before the class name. It is cut out up to
      // the next comma, so "Debug,T:1a2b,CTransThread,..." becomes "Debug,CTransThread,..." and
      // expected lines need not know the handle. Records without the field are skipped.
      const size_t tag = record.find(",T:");
      if (tag == std::string::npos) continue;
      lines.push_back(record.substr(0, tag) + record.substr(record.find(',', tag + 1)));
    }
    return lines;
  }

  bool HasRecord(const std::string& wanted) const {
    for (const std::string& line : ThreadRecords()) {
      if (line == wanted) return true;
    }
    return false;
  }

  test::TempFolder folder_;
  LogCapture log_;
  test::NoticeRecorder window_;
  CTransThread request_;
};

TEST_F(TransferThread, ReceiveWithoutPortPassesNullAndPostsTheResult) {
  request_.m_iMode = TRANSFER_MODE_RECEIVE_ALL;
  request_.m_iKind = SERVICE_KIND_CALENDAR;
  // No port is set, which the test expects to reach the entry point as null and to be logged as
  // automatic selection.
  request_.m_SaveFolder = "/home/user/cal";
  request_.m_bOutlook = 1;
  g_script.result = RS_ERR_FILEIO;
  g_script.error = 28;

  EXPECT_EQ(DownloadThread(&request_), static_cast<uint32_t>(RS_ERR_FILEIO));
  EXPECT_TRUE(g_script.portWasNull);
  // The request's enums arrive as plain ints: receive-all mode is 2 and the calendar kind is 2.
  EXPECT_EQ(g_script.mode, 2);
  EXPECT_EQ(g_script.kind, 2);
  EXPECT_EQ(g_script.text, "/home/user/cal");
  EXPECT_EQ(g_script.outlook, 1);
  EXPECT_EQ(g_script.password, "5863");
  const auto results = window_.Only(WM_STATUSNOTICE_UI_OBEXRESULT);
  ASSERT_EQ(results.size(), 1u);
  // wParam carries the result, which here is negative, so it is narrowed through intptr_t to keep
  // the sign. lParam carries the last error.
  EXPECT_EQ(static_cast<int>(static_cast<intptr_t>(results[0].wParam)), RS_ERR_FILEIO);
  EXPECT_EQ(results[0].lParam, 28);
  // The result is posted rather than sent, so the thread does not wait for the window.
  EXPECT_FALSE(results[0].sent);
  EXPECT_TRUE(HasRecord("Debug,CTransThread,DownloadThread,\"DownloadThread Start\""));
  EXPECT_TRUE(HasRecord("Debug,CTransThread,DownloadThread,\"Auto selection\""));
  // The log line gives the result and the last error in parentheses, and an error result is logged
  // at level Error.
  EXPECT_TRUE(HasRecord("Error,CTransThread,DownloadThread,\"RET : lpGetObjectIF (-11,28)\""));
  EXPECT_TRUE(HasRecord("Debug,CTransThread,DownloadThread,\"DownloadThread End\""));
}

TEST_F(TransferThread, SendWithPortLogsThePasswordLineAndPassesThePort) {
  request_.m_iMode = TRANSFER_MODE_SEND;
  request_.m_iKind = SERVICE_KIND_IMAGE;
  request_.m_Port = "COM3";
  request_.m_SendList = "/a.jpg\n/b.png";

  EXPECT_EQ(UploadThread(&request_), 0u);
  EXPECT_FALSE(g_script.portWasNull);
  EXPECT_EQ(g_script.port, "COM3");
  EXPECT_EQ(g_script.text, "/a.jpg\n/b.png");
  EXPECT_EQ(window_.Only(WM_STATUSNOTICE_UI_OBEXRESULT).size(), 1u);
  bool argumentLine = false;
  for (const std::string& line : ThreadRecords()) {
    // The argument line gives the window handle in hex, and the password with doubled quotes
    // inside the quoted message field.
    if (line.find("PutObjectIF() Start : argument[m_hWnd=0x") != std::string::npos &&
        line.find(" m_Port=COM3 m_iMode=1 m_Password=\"\"5863\"\" m_iKind=6]") != std::string::npos) {
      argumentLine = true;
    }
  }
  EXPECT_TRUE(argumentLine);
  EXPECT_TRUE(HasRecord("Information,CTransThread,UploadThread,\"RET : lpPutObjectIF (0,0)\""));
  // Auto selection is logged only when no port is given.
  EXPECT_FALSE(HasRecord("Debug,CTransThread,UploadThread,\"Auto selection\""));
}

TEST_F(TransferThread, NothingSelectedIsInformationAndAnInvalidHandleIsNotPosted) {
  g_script.result = RS_ERR_NOSELECTDATA;
  EXPECT_EQ(DownloadThread(&request_), static_cast<uint32_t>(RS_ERR_NOSELECTDATA));
  // A nothing-selected result is logged as Information rather than Error.
  EXPECT_TRUE(HasRecord("Information,CTransThread,DownloadThread,\"RET : lpGetObjectIF (-13,0)\""));
  EXPECT_EQ(window_.Only(WM_STATUSNOTICE_UI_OBEXRESULT).size(), 1u);

  g_script.result = RS_ERR_HANDLE;
  EXPECT_EQ(DownloadThread(&request_), static_cast<uint32_t>(RS_ERR_HANDLE));
  // An invalid-handle result is logged but not posted, so the count of notices stays at 1.
  EXPECT_EQ(window_.Only(WM_STATUSNOTICE_UI_OBEXRESULT).size(), 1u);
  EXPECT_TRUE(HasRecord("Error,CTransThread,DownloadThread,\"RET : lpGetObjectIF (-5,0)\""));
}

TEST_F(TransferThread, ExceptionsBecomeTheDirectionsOwnCodeWithTheSystemError) {
  g_script.throwStd = true;
  // A std::exception from the get entry point becomes UI_ERR_LPGETFUNC_OBEX, its message goes into
  // the log and errno becomes the notice's last error. A non-standard exception on the put side
  // becomes UI_ERR_LPPUTFUNC_OBEX and logs no message.
  EXPECT_EQ(DownloadThread(&request_), static_cast<uint32_t>(UI_ERR_LPGETFUNC_OBEX));
  // g_script is reset so that the put call does not also see throwStd.
  g_script = {};
  g_script.throwOther = true;
  EXPECT_EQ(UploadThread(&request_), static_cast<uint32_t>(UI_ERR_LPPUTFUNC_OBEX));

  const auto results = window_.Only(WM_STATUSNOTICE_UI_OBEXRESULT);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].wParam, static_cast<uintptr_t>(UI_ERR_LPGETFUNC_OBEX));
  EXPECT_EQ(results[0].lParam, EIO);
  EXPECT_EQ(results[1].wParam, static_cast<uintptr_t>(UI_ERR_LPPUTFUNC_OBEX));
  EXPECT_EQ(results[1].lParam, ENOMEM);
  EXPECT_TRUE(HasRecord("Error,CTransThread,DownloadThread,\"EXCEPTION : GetObjectIF iRet=335544321 Error=5 "
                        "Message=service broke\""));
  EXPECT_TRUE(HasRecord("Error,CTransThread,UploadThread,\"EXCEPTION(...) : PutObjectIF iRet=335544322 Error=C\""));
}

TEST_F(TransferThread, AMissingEntryPointOrParameterIsTheProgramsOwnFailure) {
  request_.lpGetObjectIF = nullptr;
  EXPECT_EQ(DownloadThread(&request_), static_cast<uint32_t>(UI_ERR_LPGETFUNC_OBEX));
  request_.lpPutObjectIF = nullptr;
  EXPECT_EQ(UploadThread(&request_), static_cast<uint32_t>(UI_ERR_LPPUTFUNC_OBEX));
  const auto results = window_.Only(WM_STATUSNOTICE_UI_OBEXRESULT);
  ASSERT_EQ(results.size(), 2u);
  // With no entry point there is no service call, so the last error posted is 0.
  EXPECT_EQ(results[0].lParam, 0);
  EXPECT_TRUE(HasRecord("Error,CTransThread,DownloadThread,\"OBEX I/F : lpGetObjectIF NULL(335544321)\""));
  EXPECT_TRUE(HasRecord("Error,CTransThread,UploadThread,\"OBEX I/F : lpPutObjectIF NULL(335544322)\""));

  // A null request is logged but nothing is posted, since there is no window to post to.
  EXPECT_EQ(DownloadThread(nullptr), static_cast<uint32_t>(UI_ERR_PARAM));
  EXPECT_EQ(window_.Only(WM_STATUSNOTICE_UI_OBEXRESULT).size(), 2u);
  // This record has a bare T field instead of a T: handle, so it is checked through log_ rather
  // than through ThreadRecords.
  EXPECT_TRUE(log_.Contains({"Error,T,CTransThread,DownloadThread,\"Function Parameter NULL(335544323)\""}));
}

}  // namespace
}  // namespace tidewell::app
