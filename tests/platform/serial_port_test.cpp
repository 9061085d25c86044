/*
 * Exercises SerialPort against a pseudo-terminal whose master side plays the handset: path naming,
 * byte-exact transfer in both directions, ending a wait from another thread, and error reporting
 * from a failed open. Each test builds its own PtyPair, opens the port on the slave's path, and
 * then drives the master with plain read and write calls.
 */
#include "platform/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace tidewell {
namespace {

// A pseudo-terminal pair whose master stands in for the handset.
struct PtyPair {
  PtyPair() {
    termios raw{};
    // Raw settings keep the slave from translating or swallowing any byte before the port sees it.
    cfmakeraw(&raw);
    char name[256] = {};
    // When openpty fails, path stays empty, which the byte test checks before going on.
    if (openpty(&master, &slave, name, &raw, nullptr) == 0) path = name;
  }
  // Both descriptors start at -1, so a failed openpty closes nothing here.
  ~PtyPair() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  int master = -1;
  int slave = -1;
  std::string path;
};

TEST(SerialPortTest, DevicePathOfBareNamesIsUnderDev) {
  EXPECT_EQ(SerialPort::DevicePath("ttyACM0"), "/dev/ttyACM0");
  // A name that already starts with a slash is kept as given, as the pty paths the other tests
  // pass are.
  EXPECT_EQ(SerialPort::DevicePath("/dev/pts/7"), "/dev/pts/7");
}

TEST(SerialPortTest, MovesBytesUnalteredBothWays) {
  PtyPair pty;
  ASSERT_FALSE(pty.path.empty());
  SerialPort port;
  ASSERT_TRUE(port.Open(pty.path)) << port.Error();

  // Every byte value, including those a cooked line discipline would eat.
  std::vector<unsigned char> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
  ASSERT_EQ(write(pty.master, all.data(), all.size()), 256);

  std::vector<unsigned char> got;
  // The 256 bytes may arrive over several reads, so collect until all are in; each round must be
  // ready within 2000 ms.
  while (got.size() < all.size()) {
    ASSERT_EQ(port.WaitReadable(2000), WaitResult::Ready);
    ASSERT_GT(port.BytesWaiting(), 0);
    unsigned char buffer[512];
    const ssize_t n = port.Read(buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    got.insert(got.end(), buffer, buffer + n);
  }
  EXPECT_EQ(got, all);

  ASSERT_EQ(port.Write(all.data(), all.size()), 256);
  std::vector<unsigned char> back(256);
  size_t have = 0;
  // The master may also return the port's output in pieces; have is the offset where the next
  // piece goes.
  while (have < back.size()) {
    const ssize_t n = read(pty.master, back.data() + have, back.size() - have);
    ASSERT_GT(n, 0);
    have += static_cast<size_t>(n);
  }
  EXPECT_EQ(back, all);
}

TEST(SerialPortTest, InterruptEndsAWaitFromAnotherThread) {
  PtyPair pty;
  SerialPort port;
  ASSERT_TRUE(port.Open(pty.path));
  // Interrupt may run before or after WaitReadable starts, and the 10 s wait is still expected to
  // end as Interrupted.
  std::thread interrupter([&] { port.Interrupt(); });
  EXPECT_EQ(port.WaitReadable(10000), WaitResult::Interrupted);
  interrupter.join();
  // Once consumed, the interruption does not carry over: the next short wait simply times out.
  EXPECT_EQ(port.WaitReadable(10), WaitResult::TimedOut);
}

TEST(SerialPortTest, OpenFailsWithSystemError) {
  SerialPort port;
  EXPECT_FALSE(port.Open("/dev/tidewell-no-such-port"));
  // Error reports the errno from the failed open.
  EXPECT_EQ(port.Error(), ENOENT);
}

}  // namespace
}  // namespace tidewell
