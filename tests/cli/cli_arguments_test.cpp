/*
 * Checks the command-line front end: ParseCliArguments turning an argument list into a request,
 * and ExitCodeForResult mapping a transfer result plus the last errno to a process exit code.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/transfer_codes.h"
#include "tools/cli_arguments.h"
#include "tools/cli_exit_codes.h"

namespace tidewell::cli {
namespace {

TEST(CliArguments, OptionsStandAnywhereAndDoubleDashEndsThem) {
  // Options may come before, between or after positionals, with values either separate or as
  // --name=value, and --select=3,1 keeps the given order.
  auto parsed = ParseCliArguments({"--quiet", "receive", "--port", "ttyACM1", "image", "--outlook", "dir",
                                   "--select=3,1"});
  ASSERT_TRUE(parsed.request) << parsed.error;
  EXPECT_EQ(parsed.request->command, CliCommand::Receive);
  EXPECT_STREQ(parsed.request->kind->name, "image");
  EXPECT_EQ(parsed.request->folder, "dir");
  EXPECT_EQ(parsed.request->port, "ttyACM1");
  EXPECT_TRUE(parsed.request->quiet);
  EXPECT_TRUE(parsed.request->outlook);
  EXPECT_EQ(parsed.request->select, (std::vector<int>{3, 1}));

  // After --, even dash-led words and a lone - are file names.
  parsed = ParseCliArguments({"send", "image", "--", "--odd-name.png", "-"});
  ASSERT_TRUE(parsed.request) << parsed.error;
  EXPECT_EQ(parsed.request->files, (std::vector<std::string>{"--odd-name.png", "-"}));
}

TEST(CliExitCodes, EveryResultHasItsClass) {
  struct Case {
    int result;
    int lastError;
    int exitCode;
  };
  // RS_ERR_COM is split by errno: ENOENT means no handset, EBUSY a busy port, EACCES no permission
  // and 0 a link error. Both authority results share one code.
  const Case cases[] = {
      {RS_NORMAL, 0, kExitSuccess},           {RS_ERR_PORT, 0, kExitNoHandset},
      {RS_ERR_COM, ENOENT, kExitNoHandset},   {RS_ERR_COM, EBUSY, kExitPortBusy},
      {RS_ERR_COM, EACCES, kExitNoPermission}, {RS_ERR_COM, 0, kExitLinkError},
      {RS_ERR_AUTHORITY, 0, kExitAuthentication}, {RS_ERR_UNAUTHORIZED, 0, kExitAuthentication},
      {RS_ERR_TIMEOUT, 0, kExitTimeout},      {RS_ERR_DBFULL, 0, kExitHandsetFull},
      {RS_ERR_FILEIO, ENOSPC, kExitFileError}, {RS_ERR_NOSELECTDATA, 0, kExitNothingToTransfer},
      {RS_ERR_ABORT, 0, kExitCancelled},      {RS_ERR_MEMORY, 0, kExitInternalError},
      {UI_ERR_LPGETFUNC_OBEX, 0, kExitInternalError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExitCodeForResult(c.result, c.lastError), c.exitCode) << c.result << "/" << c.lastError;
  }
}

}  // namespace
}  // namespace tidewell::cli
