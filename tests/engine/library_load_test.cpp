// libWirelet.so as the service loads it: only the three entry points, and a
// fresh engine each time the library is loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "emulator/handset_emulator.h"
#include "engine/wirelet_api.h"
#include "platform/dynamic_library.h"
#include "platform/result_codes.h"
#include "tests/engine/exported_symbols.h"
#include "tests/support/file_bytes.h"
#include "tests/support/notice_recorder.h"
#include "tests/support/temp_folder.h"

namespace wirelet {
namespace {

namespace fs = std::filesystem;

// The library beside the test program. (By bare name the program's RUNPATH
// would find it too, except under AddressSanitizer, whose dlopen interceptor
// makes the runtime, not the program, the caller.)
std::string LibraryPath() { return (fs::read_symlink("/proc/self/exe").parent_path() / "libWirelet.so").string(); }

class LibraryLoadTest : public testing::Test {
 protected:
  LibraryLoadTest() { tidewell::test::WriteBytes(Root() / "store/telecom/pn_mi.vnt", "object"); }
  const fs::path& Root() const { return root_.Path(); }

  int Receive(const tidewell::DynamicLibrary& library, const std::string& port) {
    const auto get = library.FunctionNamed<GetObjectDataFunction>("GetObjectDataIF");
    if (get == nullptr) return 1;
    const std::string target = (Root() / "pn_mi.vnt").string();
    TransferItem item{target.c_str(), 1, "telecom/pn_mi.vnt", "telecom/pn_mi/info.log", "END:VNOTE", 17, 0, 0};
    int detail = 0;
    return get(notices_.Window(), port.c_str(), 2, "5863", &item, 1, &detail);
  }

  tidewell::test::TempFolder root_{"wirelet-load"};
  tidewell::test::NoticeRecorder notices_;
};

TEST_F(LibraryLoadTest, ExportsOnlyTheThreeEntryPoints) {
  tidewell::DynamicLibrary library;
  ASSERT_TRUE(library.Load(LibraryPath())) << library.ErrorText();
  EXPECT_NE(library.Symbol("GetObjectDataIF"), nullptr);
  EXPECT_NE(library.Symbol("PutObjectDataIF"), nullptr);
  EXPECT_NE(library.Symbol("AbortIF"), nullptr);
  std::string error;
  EXPECT_EQ(tidewell::test::ExportedSymbols(LibraryPath(), error),
            (std::set<std::string>{"AbortIF", "GetObjectDataIF", "PutObjectDataIF"}))
      << error;
}

TEST_F(LibraryLoadTest, AbortLastsForOneLoadOnly) {
  tidewell::emulator::EmulatorConfig config;
  config.store = Root() / "store";
  tidewell::emulator::HandsetEmulator emulator(config);
  ASSERT_TRUE(emulator.Start()) << emulator.LastError();

  tidewell::DynamicLibrary library;
  ASSERT_TRUE(library.Load(LibraryPath())) << library.ErrorText();
  const auto abort = library.FunctionNamed<AbortFunction>("AbortIF");
  ASSERT_NE(abort, nullptr);
  abort();
  EXPECT_EQ(Receive(library, emulator.PortPath()), tidewell::RS_ERR_ABORT);
  library.Unload();

  ASSERT_TRUE(library.Load(LibraryPath())) << library.ErrorText();
  EXPECT_EQ(Receive(library, emulator.PortPath()), tidewell::RS_NORMAL);
}

}  // namespace
}  // namespace wirelet
