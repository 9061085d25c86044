// The handset-emulator program: first line, registration, clean ends.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/emulator/obex_test_client.h"
#include "tests/support/temp_folder.h"

// Runs the built handset-emulator as a child process, with pipes on its stdin and stdout and a
// runtime directory inside the test's folder. The program's first output line is the device path.
// The test expects a symlink to that path, named after the child's pid, under a handsets folder,
// and exchanges a CONNECT on it. It then ends the program by SIGTERM or by closing stdin, and
// checks for exit status 0 and the link's removal. A second test checks the exit codes for
// unusable arguments and for a missing store.
extern char** environ;

namespace emulator_test {
namespace {

namespace fs = std::filesystem;

// Each poll in ReadOutput waits this long, so reading stops after 5 s of silence.
constexpr int kWaitMs = 5000;

struct Child {
  pid_t pid = -1;
  int input = -1;   // the program's stdin, written by us
  int output = -1;  // the program's stdout, read by us
};

Child Spawn(const std::vector<std::string>& arguments, const fs::path& runtimeDir) {
  int in[2];
  int out[2];
  // Close-on-exec keeps the parent's pipe ends out of the child, and the dup2 copies onto stdin
  // and stdout do not carry the flag; if a pipe fails, a Child with pid -1 comes back.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  // XDG_RUNTIME_DIR comes first and any inherited one is dropped, so registration lands under the
  // test's folder.
  std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + runtimeDir.string()};
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0) environment.emplace_back(*e);
  }
  std::vector<char*> argv;
  std::string program = "./handset-emulator";
  argv.push_back(program.data());
  // argv needs non-const pointers that outlive posix_spawn, hence the copies.
  std::vector<std::string> copies = arguments;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  Child child;
  // posix_spawn does not search PATH, so the binary must be in the working directory.
  if (::posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  child.input = in[1];
  child.output = out[0];
  return child;
}

// Reads until end of file or the deadline.
std::string ReadOutput(int fd, bool firstLineOnly) {
  std::string text;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kWaitMs) <= 0) break;
    char c;
    // One byte per read, so a first-line read stops right after the newline and consumes nothing
    // beyond it.
    if (::read(fd, &c, 1) != 1) break;
    text.push_back(c);
    if (firstLineOnly && c == '\n') break;
  }
  return text;
}

int ExitCode(Child& child) {
  ReadOutput(child.output, false);  // end of file once the program has exited
  int status = 0;
  if (::waitpid(child.pid, &status, 0) != child.pid) return -1;
  ::close(child.output);
  if (child.input >= 0) ::close(child.input);
  // A death by signal maps to 128 plus the signal number, as shells report it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class ProgramTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { fs::create_directories(root_ / "store"); }
  tidewell::test::TempFolder folder_{"emulator-program"};
  // Declared after folder_, so it is initialised from a folder that already exists.
  const fs::path root_ = folder_.Path();
};

TEST_P(ProgramTest, ServesRegistersAndEndsCleanly) {
  const bool endBySignal = GetParam();
  Child child = Spawn({"--store", (root_ / "store").string(), "--register", "--max-packet", "512"}, root_);
  ASSERT_GT(child.pid, 0);
  std::string path = ReadOutput(child.output, true);
  ASSERT_FALSE(path.empty());
  ASSERT_EQ(path.back(), '\n');
  path.pop_back();

  const fs::path link = root_ / "tidewell/handsets" / ("emulator-" + std::to_string(child.pid));
  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), path);
  {
    // The scope closes the device before the program is ended.
    Client client(path);
    ASSERT_TRUE(client.IsOpen());
    auto answer = client.Exchange(Request::Connect().Finish(), true);
    ASSERT_TRUE(answer);
    // The CONNECT answer must carry --max-packet 512 back as 02 00.
    EXPECT_EQ(Bytes(answer->raw.begin(), answer->raw.end()), (Bytes{0xA0, 0x00, 0x07, 0x10, 0x00, 0x02, 0x00}));
  }

  if (endBySignal) {
    ASSERT_EQ(::kill(child.pid, SIGTERM), 0);
  } else {
    ::close(child.input);
    child.input = -1;
  }
  EXPECT_EQ(ExitCode(child), 0);
  // symlink_status also sees a dangling link, so the link itself must be gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

INSTANTIATE_TEST_SUITE_P(Ends, ProgramTest, ::testing::Values(false, true),
                         [](const auto& row) { return std::string(row.param ? "sigterm" : "stdin_eof"); });

TEST(ProgramArgumentsTest, UnusableArgumentsExitWithUsage) {
  const fs::path runtime = fs::temp_directory_path();
  // Each of these, from no arguments to a rate with no value, must exit 2.
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {}, {"--store"}, {"--store", "/", "--max-packet", "0"}, {"--store", "/", "--bogus"},
           {"--store", "/", "--rate", "0"}, {"--store", "/", "--rate", "1e6"}, {"--store", "/", "--rate"}}) {
    Child child = Spawn(arguments, runtime);
    ASSERT_GT(child.pid, 0);
    EXPECT_EQ(ExitCode(child), 2) << (arguments.empty() ? "(none)" : arguments.back());
  }
  // Arguments that parse but name a missing store exit 1 instead.
  Child missing = Spawn({"--store", "/nonexistent/store"}, runtime);
  EXPECT_EQ(ExitCode(missing), 1);
}

}  // namespace
}  // namespace emulator_test
