// Plays the synchronisation program for the start-up tests: holds its lock
// file, shows a top-level window with its exact title, and answers a close
// request as told.
//
//   fake_sync_program close|refuse|late [window-class]
//
// close: ends at once; refuse: keeps running; late: ends 4 s after the
// request (after the first of the program's waits). Ends by itself after
// two minutes in any case, so a failed test leaves nothing behind.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The exact title the start-up code is expected to match.
constexpr char kTitle[] = "Intellisync for ZEV Orrin";
// Lock file name, made under XDG_RUNTIME_DIR.
constexpr char kLockName[] = "IS4SyncML";
// In late mode the process lives this long after a close request.
constexpr auto kLateEnd = std::chrono::milliseconds(4000);
constexpr auto kLifetime = std::chrono::minutes(2);
// Poll timeout in milliseconds, which bounds how late the lifetime and late-end checks can run.
constexpr int kPollSlice = 100;

using Clock = std::chrono::steady_clock;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  // Interns the atom, creating it when absent; the reply is allocated by xcb and released with
  // std::free.
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection,
                            xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
      &std::free);
  // When no reply comes back, XCB_ATOM_NONE is returned.
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

void SetText(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
             const std::string& text) {
  // Format 8 means byte items, so the length is the byte count of text, including any embedded
  // NULs.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                      static_cast<uint32_t>(text.size()), text.data());
}

int HoldLock() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // An unset or relative XDG_RUNTIME_DIR is treated as failure.
  if (runtime == nullptr || runtime[0] != '/') return -1;
  const std::string path = std::string(runtime) + "/" + kLockName;
  const int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // A non-blocking exclusive flock makes this fail at once when another process holds the lock,
  // instead of waiting.
  if (file < 0 || flock(file, LOCK_EX | LOCK_NB) != 0) return -1;
  // The descriptor stays open for the life of the process, since the lock lasts only while it is
  // open.
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "close";
  const std::string windowClass = argc > 2 ? argv[2] : "Intellisync";
  if (mode != "close" && mode != "refuse" && mode != "late") {
    std::fprintf(stderr, "usage: %s close|refuse|late [window-class]\n", argv[0]);
    return 2;
  }
  // The lock is taken before the window is made, so whenever the window shows, the lock is already
  // held.
  const int lock = HoldLock();
  if (lock < 0) {
    std::perror("lock");
    return 1;
  }
  int screenNumber = 0;
  // A null display name takes the display from the environment and sets screenNumber to its
  // default screen.
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection) != 0) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  // Steps the roots iterator forward to that screen.
  for (int index = 0; index < screenNumber && screens.rem > 0; ++index) xcb_screen_next(&screens);
  xcb_screen_t* screen = screens.data;

  const xcb_window_t window = xcb_generate_id(connection);
  // Client messages such as a close request are delivered whatever the mask, so only structure
  // events are selected.
  const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 40, 40, 240, 80, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
  SetText(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, kTitle);
  SetText(connection, window, Atom(connection, "_NET_WM_NAME"), Atom(connection, "UTF8_STRING"), kTitle);
  // WM_CLASS holds an instance name and a class name, each ended by NUL; the appended '\0'
  // characters keep those inside the string.
  SetText(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
          std::string("intellisync") + '\0' + windowClass + '\0');
  const uint32_t pid = static_cast<uint32_t>(getpid());
  // _NET_WM_PID ties the window to this process for anyone looking it up.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, Atom(connection, "_NET_WM_PID"),
                      XCB_ATOM_CARDINAL, 32, 1, &pid);
  const xcb_atom_t protocols = Atom(connection, "WM_PROTOCOLS");
  const xcb_atom_t deleteWindow = Atom(connection, "WM_DELETE_WINDOW");
  // Listing WM_DELETE_WINDOW in WM_PROTOCOLS makes a close request arrive as a client message
  // instead of ending the connection.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32, 1, &deleteWindow);
  xcb_map_window(connection, window);
  xcb_flush(connection);

  const Clock::time_point started = Clock::now();
  Clock::time_point endAt = started + kLifetime;
  pollfd watched{xcb_get_file_descriptor(connection), POLLIN, 0};
  while (Clock::now() < endAt) {
    // Sleeps until the connection has input or the slice runs out; the events themselves are taken
    // by the loop below.
    poll(&watched, 1, kPollSlice);
    // Drains every queued event at each wake, since several may arrive between polls.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      // Masking with 0x7F drops the bit set on events sent by another client, as close requests
      // are.
      const bool isClose = (event->response_type & 0x7F) == XCB_CLIENT_MESSAGE &&
                           reinterpret_cast<xcb_client_message_event_t*>(event)->type == protocols &&
                           reinterpret_cast<xcb_client_message_event_t*>(event)->data.data32[0] == deleteWindow;
      std::free(event);
      if (!isClose) continue;
      // The line on stdout, flushed at once, lets a test see that the request arrived, whatever
      // the mode.
      std::printf("close requested\n");
      std::fflush(stdout);
      // close ends at the next loop check, late ends kLateEnd after the latest request, and refuse
      // leaves endAt alone, so only the lifetime ends it.
      if (mode == "close") endAt = Clock::now();
      if (mode == "late") endAt = Clock::now() + kLateEnd;
    }
    // A broken connection, for example a display that went away, ends the loop early.
    if (xcb_connection_has_error(connection) != 0) break;
  }
  xcb_disconnect(connection);
  // Closing the descriptor releases the lock.
  close(lock);
  return 0;
}
