/*
 * Exercises ReceiveQueue as a byte FIFO: order across interleaved appends and takes, refusal of
 * appends beyond kCapacity, and each outcome of WaitForData. Two tests append from a second thread
 * while the main thread waits.
 */
#include "engine/receive_queue.h"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

namespace wirelet {
namespace {

TEST(ReceiveQueueTest, TakesAcrossAppendsInOrderAndKeepsTheRest) {
  ReceiveQueue queue;
  std::vector<uint8_t> bytes(20'000);
  // The uint8_t counter wraps every 256 bytes, so a chunk taken out of order shows up as a
  // mismatch.
  std::iota(bytes.begin(), bytes.end(), uint8_t{0});
  std::vector<uint8_t> taken(bytes.size());
  size_t in = 0;
  size_t out = 0;
  // Appends of 1,000 bytes interleaved with takes of 700.
  while (out < bytes.size()) {
    if (in < bytes.size()) {
      ASSERT_TRUE(queue.Append(std::span(bytes).subspan(in, 1000)));
      in += 1000;
    }
    // Take returns how many bytes it copied. Each round adds 1,000 and takes 700, so data is
    // always waiting; after the twentieth append, takes drain the rest, ending with 400.
    out += queue.Take(taken.data() + out, std::min<size_t>(700, bytes.size() - out));
  }
  EXPECT_EQ(taken, bytes);
  uint8_t extra = 0;
  EXPECT_EQ(queue.Take(&extra, 1), 0u);
}

TEST(ReceiveQueueTest, RefusesAFloodBeyondItsCapacity) {
  ReceiveQueue queue;
  const std::vector<uint8_t> block(ReceiveQueue::kCapacity / 2, 0x55);
  EXPECT_TRUE(queue.Append(block));
  EXPECT_TRUE(queue.Append(block));
  // Two halves fill the queue exactly, so even one more byte is refused until taking 10 frees room
  // for 10.
  EXPECT_FALSE(queue.Append(std::vector<uint8_t>{1}));
  std::vector<uint8_t> out(10);
  EXPECT_EQ(queue.Take(out.data(), out.size()), 10u);
  EXPECT_TRUE(queue.Append(std::vector<uint8_t>(10, 1)));
}

TEST(ReceiveQueueTest, WaitEndsWithDataClosedOrStop) {
  ReceiveQueue queue;
  std::atomic<bool> stop{false};
  EXPECT_EQ(queue.WaitForData(1, stop), ReceiveQueue::WaitStatus::TimedOut);
  std::thread writer([&] { queue.Append(std::vector<uint8_t>{7}); });
  EXPECT_EQ(queue.WaitForData(10'000, stop), ReceiveQueue::WaitStatus::Data);
  writer.join();
  uint8_t byte = 0;
  ASSERT_EQ(queue.Take(&byte, 1), 1u);
  queue.MarkClosed();
  // Closed and empty returns Closed at once. With stop also set the result is Woken, so stop wins
  // over closed.
  EXPECT_EQ(queue.WaitForData(10'000, stop), ReceiveQueue::WaitStatus::Closed);
  stop = true;
  EXPECT_EQ(queue.WaitForData(10'000, stop), ReceiveQueue::WaitStatus::Woken);
}

TEST(ReceiveQueueTest, WaitForSeveralBytesSeesThemAllOrTimesOut) {
  ReceiveQueue queue;
  const std::atomic<bool> stop{false};
  ASSERT_TRUE(queue.Append(std::vector<uint8_t>(3, 1)));
  // The third argument is the byte count the wait needs: 3 queued bytes do not satisfy 5, but the
  // writer's 2 more do.
  EXPECT_EQ(queue.WaitForData(1, stop, 5), ReceiveQueue::WaitStatus::TimedOut);
  std::thread writer([&] { queue.Append(std::vector<uint8_t>(2, 2)); });
  EXPECT_EQ(queue.WaitForData(10'000, stop, 5), ReceiveQueue::WaitStatus::Data);
  writer.join();
}

}  // namespace
}  // namespace wirelet
