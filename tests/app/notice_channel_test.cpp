// The notice channel between the transfer thread and the main window.
#include <QtTest>
#include <atomic>
#include <thread>
#include <vector>

#include "app/notice_event.h"
#include "app/qt_notice_window.h"

using namespace tidewell::app;

namespace {

// Stands in for the main window: records notices and answers sends.
class Receiver : public QObject {
 public:
  // The Message of every notice the channel accepted, in the order they were handled; a notice the
  // channel no longer accepts is left out.
  std::vector<unsigned int> handled;
  // Added to each notice's WParam to form the value handed to Complete; for example, answer 40
  // plus wParam 2 gives the 42 that the send test expects.
  intptr_t answer = 0;

 protected:
  // Events other than notices go to QObject::event unchanged. A notice is recorded only when its
  // channel accepts it, but Complete is called either way, and returning true marks the event as
  // handled.
  bool event(QEvent* event) override {
    if (event->type() != CNoticeEvent::EventType()) return QObject::event(event);
    auto* notice = static_cast<CNoticeEvent*>(event);
    if (notice->Channel()->Accepts(*notice)) handled.push_back(notice->Message());
    notice->Channel()->Complete(*notice, answer + static_cast<intptr_t>(notice->WParam()));
    return true;
  }
};

}  // namespace

class NoticeChannelTest : public QObject {
  Q_OBJECT

 private slots:
  // The sender thread posts 0x510, 0x520 and 0x530 and is joined before any event loop runs, so
  // all three wait in the queue. QTRY_COMPARE then processes events until three have arrived or 30
  // seconds pass, and the order is checked afterwards.
  void postsArriveInOrderOnTheReceiversThread() {
    Receiver receiver;
    auto channel = CNoticeChannel::Create(&receiver);
    NoticeWindow* window = channel->Handle();
    std::thread sender([window] {
      for (unsigned int message = 0x510; message <= 0x530; message += 0x10) window->post(window, message, 0, 0);
    });
    sender.join();
    QTRY_COMPARE_WITH_TIMEOUT(receiver.handled.size(), size_t{3}, 30000);
    QCOMPARE(receiver.handled, (std::vector<unsigned int>{0x510, 0x520, 0x530}));
  }

  // The after-send gate records whether handled already held the message when it ran, which shows
  // the gate runs only after the handler. The sender gets 40 + 2 = 42.
  void sendReturnsTheHandlersAnswerThenPassesTheGate() {
    Receiver receiver;
    receiver.answer = 40;
    auto channel = CNoticeChannel::Create(&receiver);
    std::atomic<bool> gatePassed{false};
    std::atomic<bool> handledBeforeGate{false};
    channel->SetAfterSend([&] {
      handledBeforeGate = !receiver.handled.empty();
      gatePassed = true;
    });
    std::atomic<intptr_t> result{-1};
    NoticeWindow* window = channel->Handle();
    std::thread sender([&] { result = window->send(window, 0x720, 2, 100); });
    // Events must be processed here before the join, because the sender stays blocked in send
    // until the notice is handled on this thread.
    QTRY_VERIFY_WITH_TIMEOUT(gatePassed.load(), 30000);
    sender.join();
    QCOMPARE(result.load(), intptr_t{42});
    QVERIFY(handledBeforeGate.load());
    QCOMPARE(receiver.handled, (std::vector<unsigned int>{0x720}));
  }

  // On the receiver's own thread, send returns answer 7 plus wParam 0 without any event loop being
  // turned.
  void aSendOnTheReceiversThreadIsHandledAtOnce() {
    Receiver receiver;
    receiver.answer = 7;
    auto channel = CNoticeChannel::Create(&receiver);
    NoticeWindow* window = channel->Handle();
    QCOMPARE(window->send(window, 0x410, 0, 0), intptr_t{7});
    QCOMPARE(receiver.handled.size(), size_t{1});
  }

  // A post and a blocked send are both left queued. Revoke must let the sender return 0 without
  // running the after-send gate, and no notice, queued before Revoke or posted after it, may reach
  // handled.
  void aRevokedChannelDropsQueuedNoticesAndReleasesItsSender() {
    Receiver receiver;
    auto channel = CNoticeChannel::Create(&receiver);
    NoticeWindow* window = channel->Handle();
    std::atomic<bool> gatePassed{false};
    channel->SetAfterSend([&] { gatePassed = true; });
    window->post(window, 0x510, 0, 0);
    std::atomic<intptr_t> result{-1};
    std::atomic<bool> returned{false};
    // No event loop runs here: the send stays queued until the channel is revoked.
    std::thread sender([&] {
      result = window->send(window, 0x720, 0, 100);
      returned = true;
    });
    channel->Revoke();
    sender.join();
    QVERIFY(returned.load());
    QCOMPARE(result.load(), intptr_t{0});
    QVERIFY(!gatePassed.load());
    // A notice posted after Revoke, followed by a flush of every pending and posted event, so any
    // notice the channel failed to drop would show up in handled.
    window->post(window, 0x1400, 0, 0);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(&receiver);
    QVERIFY(receiver.handled.empty());
  }
};

QTEST_MAIN(NoticeChannelTest)
#include "notice_channel_test.moc"
