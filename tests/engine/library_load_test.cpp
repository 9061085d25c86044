// libWirelet.so as the service loads it: only the three entry points, and a
// fresh engine each time the library is loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "emulator/handset_emulator.h"
#include "engine/wirelet_api.h"
#include "platform/dynamic_library.h"
#include "platform/result_codes.h"
#include "tests/engine/notice_recorder.h"

namespace wirelet {
namespace {

namespace fs = std::filesystem;

// The library beside the test program. (By bare name the program's RUNPATH
// would find it too, except under AddressSanitizer, whose dlopen interceptor
// makes the runtime, not the program, the caller.)
std::string LibraryPath() { return (fs::read_symlink("/proc/self/exe").parent_path() / "libWirelet.so").string(); }

class LibraryLoadTest : public testing::Test {
 protected:
  LibraryLoadTest() {
    root_ = fs::temp_directory_path() / ("wirelet-load-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "store/telecom");
    std::ofstream(root_ / "store/telecom/pn_mi.vnt", std::ios::binary) << "object";
  }
  ~LibraryLoadTest() override { fs::remove_all(root_); }

  int Receive(const tidewell::DynamicLibrary& library, const std::string& port) {
    const auto get = library.FunctionNamed<GetObjectDataFunction>("GetObjectDataIF");
    if (get == nullptr) return 1;
    const std::string target = (root_ / "pn_mi.vnt").string();
    TransferItem item{target.c_str(), 1, "telecom/pn_mi.vnt", "telecom/pn_mi/info.log", "END:VNOTE", 17, 0, 0};
    int detail = 0;
    return get(notices_.Window(), port.c_str(), 2, "5863", &item, 1, &detail);
  }

  fs::path root_;
  test::NoticeRecorder notices_;
};

TEST_F(LibraryLoadTest, ExportsOnlyTheThreeEntryPoints) {
  tidewell::DynamicLibrary library;
  ASSERT_TRUE(library.Load(LibraryPath())) << library.ErrorText();
  EXPECT_NE(library.Symbol("GetObjectDataIF"), nullptr);
  EXPECT_NE(library.Symbol("PutObjectDataIF"), nullptr);
  EXPECT_NE(library.Symbol("AbortIF"), nullptr);
  EXPECT_EQ(library.Symbol("_ZN7wirelet6Engine5AbortEv"), nullptr);
}

TEST_F(LibraryLoadTest, AbortLastsForOneLoadOnly) {
  tidewell::emulator::EmulatorConfig config;
  config.store = root_ / "store";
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
