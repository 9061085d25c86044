// The engine library against OBEX servers nobody here wrote. Each test starts
// its peer in a private network namespace behind a socat pseudo-terminal and
// drives the real libWirelet.so through its exported interface. Root creates
// the namespace directly; anyone else inside a user namespace of their own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/dynamic_library.h"
#include "platform/notice_window.h"
#include "platform/result_codes.h"
#include "platform/transfer_item.h"
#include "tests/support/file_bytes.h"
#include "tests/support/notice_recorder.h"
#include "tests/support/temp_folder.h"

namespace tidewell {
namespace {

namespace fs = std::filesystem;

using TransferFunction = int (*)(NoticeWindow*, const char*, int, const char*, TransferItem*, int, int*);

using test::ReadBytes;
using test::WriteBytes;

// How obex_peer.sh calls unshare(1) for this user: root may create a network
// namespace directly; anyone else needs a user namespace around it.
std::vector<const char*> UnshareCommand() {
  if (geteuid() == 0) return {"unshare", "-n", "true"};
  return {"unshare", "-rn", "true"};
}

struct CommandOutcome {
  bool started = false;
  int exitCode = -1;
  std::string output;
};

// Runs a command without a shell and collects what it wrote to stdout and stderr.
CommandOutcome RunCommand(std::vector<const char*> argv) {
  CommandOutcome outcome;
  std::array<int, 2> pipeEnds{};
  if (pipe(pipeEnds.data()) != 0) {
    outcome.output = "pipe failed";
    return outcome;
  }
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    dup2(pipeEnds[1], STDERR_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    execvp(argv[0], const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  close(pipeEnds[1]);
  if (pid < 0) {
    close(pipeEnds[0]);
    outcome.output = "fork failed";
    return outcome;
  }
  std::array<char, 512> buffer{};
  for (;;) {
    const ssize_t got = read(pipeEnds[0], buffer.data(), buffer.size());
    if (got > 0) {
      outcome.output.append(buffer.data(), static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipeEnds[0]);
  while (!outcome.output.empty() && std::isspace(static_cast<unsigned char>(outcome.output.back()))) {
    outcome.output.pop_back();
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return outcome;
  outcome.exitCode = WEXITSTATUS(status);
  outcome.started = outcome.exitCode != 127;
  return outcome;
}

// Empty when this user can give a peer its own network namespace, else what is
// missing and how to allow it.
std::string NamespaceUnavailableReason() {
  const std::vector<const char*> command = UnshareCommand();
  const CommandOutcome outcome = RunCommand(command);
  if (outcome.exitCode == 0) return {};
  std::string reason = std::string("'unshare ") + command[1] + " true' failed (" + outcome.output + ")";
  if (geteuid() == 0) return reason + ": root may not create network namespaces here (a container without CAP_SYS_ADMIN?)";
  return reason +
         ": ordinary users may not create user namespaces here. Run the tests as root, or allow them: "
         "sysctl -w user.max_user_namespaces=15000 (and kernel.unprivileged_userns_clone=1 where the kernel has that "
         "setting, or kernel.apparmor_restrict_unprivileged_userns=0 where AppArmor restricts them)";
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
        return "peer " + peer + " ended before its pty appeared: " + ReadBytes(errorLog_);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "peer " + peer + " gave no pty within 15 s: " + ReadBytes(errorLog_);
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    kill(-pid_, SIGKILL);  // anything of the group that ignored SIGTERM
    pid_ = -1;
  }

  std::string Log() const { return ReadBytes(link_.string() + ".log") + ReadBytes(errorLog_); }

 private:
  pid_t pid_ = -1;
  fs::path link_;
  std::string errorLog_;
};

class OutsidePeerTest : public testing::Test {
 protected:
  void SetUp() override {
    const CommandOutcome probe = RunCommand({"unshare", "--help"});
    ASSERT_TRUE(probe.started) << "unshare is not installed (Debian package util-linux)";
    const std::string unavailable = NamespaceUnavailableReason();
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    fs::create_directories(Root() / "store");
    fs::create_directories(Root() / "local");
    ASSERT_TRUE(engine_.Load("libWirelet.so")) << engine_.ErrorText();
    put_ = engine_.FunctionNamed<TransferFunction>("PutObjectDataIF");
    get_ = engine_.FunctionNamed<TransferFunction>("GetObjectDataIF");
    ASSERT_NE(put_, nullptr);
    ASSERT_NE(get_, nullptr);
  }
  void TearDown() override { peer_.Stop(); }

  void StartPeer(const std::string& name) {
    const std::string why = peer_.Start(name, Root() / "store", Root() / "PTY");
    ASSERT_TRUE(why.empty()) << why;
  }
  const fs::path& Root() const { return root_.Path(); }
  std::string Port() const { return (Root() / "PTY").string(); }
  fs::path Local(const std::string& name) const { return Root() / "local" / name; }
  fs::path Stored(const std::string& name) const { return Root() / "store" / name; }

  test::TempFolder root_{"tidewell-interop"};
  OutsidePeer peer_;
  DynamicLibrary engine_;
  TransferFunction put_ = nullptr;
  TransferFunction get_ = nullptr;
  test::NoticeRecorder window_;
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
    WriteBytes(Local(name), bytes);
    paths.push_back(Local(name).string());
  }
  std::vector<TransferItem> items;
  for (size_t i = 0; i < files.size(); ++i) {
    items.push_back(TransferItem{paths[i].c_str(), 1, files[i].first.c_str(), "", "", 17, 0, 0});
  }
  int detail = -1;
  const int result = put_(window_.Window(), Port().c_str(), 1, "", items.data(), static_cast<int>(items.size()), &detail);

  ASSERT_EQ(result, RS_NORMAL) << ResultCodeName(result) << "\n" << peer_.Log();
  EXPECT_EQ(detail, 1);  // files of the last item sent
  for (const auto& [name, bytes] : files) {
    EXPECT_EQ(ReadBytes(Stored(name)), bytes) << name;
  }
}

TEST_F(OutsidePeerTest, ObexftpdAcceptsWithoutChallengeSoAReceiveIsRefusedAndLeavesNoFile) {
  WriteBytes(Stored("pb.vcf"), "BEGIN:VCARD\r\nVERSION:2.1\r\nEND:VCARD\r\n");
  StartPeer("obexftpd");
  const std::string local = Local("pb.vcf").string();
  TransferItem item{local.c_str(), 1, "pb.vcf", "info.log", "END:VCARD", 1, 0, 0};
  int detail = -1;
  const int result = get_(window_.Window(), Port().c_str(), 2, "5863", &item, 1, &detail);

  EXPECT_EQ(result, RS_ERR_AUTHORITY) << ResultCodeName(result) << "\n" << peer_.Log();
  EXPECT_FALSE(fs::exists(local));
}

TEST_F(OutsidePeerTest, ObexftpdStoresASmallModeOnePut) {
  StartPeer("obexftpd");
  const std::string bytes = TextOfSize(700, 3);
  WriteBytes(Local("small.txt"), bytes);
  const std::string local = Local("small.txt").string();
  TransferItem item{local.c_str(), 1, "small.txt", "", "", 17, 0, 0};
  int detail = -1;
  const int result = put_(window_.Window(), Port().c_str(), 1, "", &item, 1, &detail);

  ASSERT_EQ(result, RS_NORMAL) << ResultCodeName(result) << "\n" << peer_.Log();
  EXPECT_EQ(detail, 1);
  EXPECT_EQ(ReadBytes(Stored("small.txt")), bytes);
}

}  // namespace
}  // namespace tidewell
