// The engine library against OBEX servers nobody here wrote. Each test starts
// its peer in a private network namespace behind a socat pseudo-terminal and
// drives the real libWirelet.so through its exported interface.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dynamic_library.h"
#include "platform/notice_window.h"
#include "platform/result_codes.h"
#include "platform/transfer_item.h"

namespace tidewell {
namespace {

namespace fs = std::filesystem;

using TransferFunction = int (*)(NoticeWindow*, const char*, int, const char*, TransferItem*, int, int*);

struct RecordingWindow {
  NoticeWindow window{&Post, &Send};
  std::mutex lock;
  std::vector<unsigned int> messages;

  static void Post(NoticeWindow* self, unsigned int message, uintptr_t, intptr_t) {
    auto* me = reinterpret_cast<RecordingWindow*>(self);
    std::lock_guard<std::mutex> guard(me->lock);
    me->messages.push_back(message);
  }
  static intptr_t Send(NoticeWindow* self, unsigned int message, uintptr_t wParam, intptr_t lParam) {
    Post(self, message, wParam, lParam);
    return 0;
  }
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Text with a line structure, as the objects the tool sends are text.
std::string TextOfSize(size_t size, unsigned seed) {
  std::string text;
  text.reserve(size);
  unsigned state = seed;
  while (text.size() < size) {
    state = state * 1103515245u + 12345u;
    const char c = static_cast<char>('!' + (state >> 16) % 90);
    text.push_back(text.size() % 64 == 62 ? '\r' : text.size() % 64 == 63 ? '\n' : c);
  }
  return text;
}

class OutsidePeer {
 public:
  ~OutsidePeer() { Stop(); }

  // Starts the peer; returns an empty string or the reason it could not start.
  std::string Start(const std::string& peer, const fs::path& store, const fs::path& link) {
    link_ = link;
    const char* source = std::getenv("TIDEWELL_SOURCE_DIR");
    if (source == nullptr) return "TIDEWELL_SOURCE_DIR is not set";
    const std::string script = std::string(source) + "/tests/interop/obex_peer.sh";
    errorLog_ = link.string() + ".stderr";
    pid_ = fork();
    if (pid_ < 0) return "fork failed";
    if (pid_ == 0) {
      setsid();  // its own process group, so that Stop() ends every process of it
      const int err = open(errorLog_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) dup2(err, STDERR_FILENO);
      execl("/bin/sh", "sh", script.c_str(), peer.c_str(), store.c_str(), link.c_str(), nullptr);
      _exit(127);
    }
    // The peer is an outside process: poll for its pty with a bound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
      if (fs::exists(link)) return {};
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return "peer " + peer + " ended before its pty appeared: " + ReadFile(errorLog_);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "peer " + peer + " gave no pty within 15 s: " + ReadFile(errorLog_);
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    kill(-pid_, SIGKILL);  // anything of the group that ignored SIGTERM
    pid_ = -1;
  }

  std::string Log() const { return ReadFile(link_.string() + ".log") + ReadFile(errorLog_); }

 private:
  pid_t pid_ = -1;
  fs::path link_;
  std::string errorLog_;
};

class OutsidePeerTest : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_FAIL() << "these tests need root for a private network namespace (unshare -n)";
    root_ = fs::temp_directory_path() /
            ("tidewell-interop-" + std::to_string(getpid()) + "-" +
             testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "store");
    fs::create_directories(root_ / "local");
    ASSERT_TRUE(engine_.Load("libWirelet.so")) << engine_.ErrorText();
    put_ = engine_.FunctionNamed<TransferFunction>("PutObjectDataIF");
    get_ = engine_.FunctionNamed<TransferFunction>("GetObjectDataIF");
    ASSERT_NE(put_, nullptr);
    ASSERT_NE(get_, nullptr);
  }
  void TearDown() override {
    peer_.Stop();
    fs::remove_all(root_);
  }

  void StartPeer(const std::string& name) {
    const std::string why = peer_.Start(name, root_ / "store", root_ / "PTY");
    ASSERT_TRUE(why.empty()) << why;
  }
  std::string Port() const { return (root_ / "PTY").string(); }
  fs::path Local(const std::string& name) const { return root_ / "local" / name; }
  fs::path Stored(const std::string& name) const { return root_ / "store" / name; }

  fs::path root_;
  OutsidePeer peer_;
  DynamicLibrary engine_;
  TransferFunction put_ = nullptr;
  TransferFunction get_ = nullptr;
  RecordingWindow window_;
};

TEST_F(OutsidePeerTest, ObexTestServerStoresEveryFileOfAModeOnePutByteForByte) {
  StartPeer("obex_test");
  const std::vector<std::pair<std::string, std::string>> files = {
      {"note.txt", "BEGIN:VNOTE\r\nBODY:hello\r\nEND:VNOTE\r\n"},
      {"large.txt", TextOfSize(61 * 1024 + 17, 7)},  // many times the peer's 1,024-byte packets
      {"card.vcf", "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Doe;Ann\r\nEND:VCARD\r\n"},
  };
  std::vector<std::string> paths;
  for (const auto& [name, bytes] : files) {
    WriteFile(Local(name), bytes);
    paths.push_back(Local(name).string());
  }
  std::vector<TransferItem> items;
  for (size_t i = 0; i < files.size(); ++i) {
    items.push_back(TransferItem{paths[i].c_str(), 1, files[i].first.c_str(), "", "", 17, 0, 0});
  }
  int detail = -1;
  const int result = put_(&window_.window, Port().c_str(), 1, "", items.data(), static_cast<int>(items.size()), &detail);

  ASSERT_EQ(result, RS_NORMAL) << ResultCodeName(result) << "\n" << peer_.Log();
  EXPECT_EQ(detail, 1);  // files of the last item sent
  for (const auto& [name, bytes] : files) {
    EXPECT_EQ(ReadFile(Stored(name)), bytes) << name;
  }
}

TEST_F(OutsidePeerTest, ObexftpdAcceptsWithoutChallengeSoAReceiveIsRefusedAndLeavesNoFile) {
  WriteFile(root_ / "store" / "pb.vcf", "BEGIN:VCARD\r\nVERSION:2.1\r\nEND:VCARD\r\n");
  StartPeer("obexftpd");
  const std::string local = Local("pb.vcf").string();
  TransferItem item{local.c_str(), 1, "pb.vcf", "info.log", "END:VCARD", 1, 0, 0};
  int detail = -1;
  const int result = get_(&window_.window, Port().c_str(), 2, "5863", &item, 1, &detail);

  EXPECT_EQ(result, RS_ERR_AUTHORITY) << ResultCodeName(result) << "\n" << peer_.Log();
  EXPECT_FALSE(fs::exists(local));
}

TEST_F(OutsidePeerTest, ObexftpdStoresASmallModeOnePut) {
  StartPeer("obexftpd");
  const std::string bytes = TextOfSize(700, 3);
  WriteFile(Local("small.txt"), bytes);
  const std::string local = Local("small.txt").string();
  TransferItem item{local.c_str(), 1, "small.txt", "", "", 17, 0, 0};
  int detail = -1;
  const int result = put_(&window_.window, Port().c_str(), 1, "", &item, 1, &detail);

  ASSERT_EQ(result, RS_NORMAL) << ResultCodeName(result) << "\n" << peer_.Log();
  EXPECT_EQ(detail, 1);
  EXPECT_EQ(ReadFile(Stored("small.txt")), bytes);
}

}  // namespace
}  // namespace tidewell
