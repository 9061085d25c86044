/*
 * Holds one xcb connection, which the constructor keeps only when DISPLAY names a reachable
 * display whose screen exists; the destructor closes it, and every public query returns nothing
 * without it. Each query sends a request and blocks on its reply, which xcb allocates and Reply
 * frees. Atom interns its name again on every call. TopLevelWindows, Title, ClassName and
 * ProcessId read window properties, while RequestClose checks the window manager's _NET_SUPPORTED
 * list to choose between the EWMH close message and WM_DELETE_WINDOW.
 */
#include "app/x11_window_list.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace tidewell::app {
namespace {

// Longest property read, in 32-bit units: titles and class names are short,
// a client list of 64 Ki windows is more than any desktop holds.
constexpr uint32_t kPropertyLengthLimit = 65536;
// The EWMH source indication for a pager or other direct user action, sent in the second data word
// of _NET_CLOSE_WINDOW.
constexpr uint32_t kSourceIndicationPager = 2;

// xcb replies and errors are heap blocks that the caller must release with free(), so Reply
// releases them on every return path.
struct FreeDeleter {
  void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

}  // namespace

CX11WindowList::CX11WindowList() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == '\0') return;
  int screenNumber = 0;
  // xcb_connect returns a connection object even when it fails, which is why that object is
  // disconnected before returning. screenNumber receives the screen part of the display name.
  xcb_connection_t* connection = xcb_connect(display, &screenNumber);
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);
    return;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  // Steps the root iterator forward to the requested screen. A display naming screen 1 on a server
  // with a single screen runs out (rem 0), and the connection is dropped.
  for (int index = 0; index < screenNumber && screens.rem > 0; ++index) xcb_screen_next(&screens);
  if (screens.rem == 0) {
    xcb_disconnect(connection);
    return;
  }
  m_root = screens.data->root;
  m_pConnection = connection;
}

CX11WindowList::~CX11WindowList() {
  if (m_pConnection != nullptr) xcb_disconnect(m_pConnection);
}

uint32_t CX11WindowList::Atom(const char* name) {
  if (m_pConnection == nullptr) return XCB_ATOM_NONE;
  const auto length = static_cast<uint16_t>(std::strlen(name));
  Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(m_pConnection, xcb_intern_atom(m_pConnection, 0, length, name), nullptr));
  return reply ? reply->atom : static_cast<uint32_t>(XCB_ATOM_NONE);
}

std::vector<X11Window> CX11WindowList::TopLevelWindows() {
  std::vector<X11Window> windows;
  if (m_pConnection == nullptr) return windows;
  const xcb_get_property_cookie_t cookie = xcb_get_property(m_pConnection, 0, m_root, Atom("_NET_CLIENT_LIST"),
                                                            XCB_ATOM_WINDOW, 0, kPropertyLengthLimit);
  Reply<xcb_get_property_reply_t> list(xcb_get_property_reply(m_pConnection, cookie, nullptr));
  // A client list that exists but is empty still has type WINDOW, so it returns an empty vector
  // without falling back to the tree.
  if (list && list->type == XCB_ATOM_WINDOW && list->format == 32) {
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
    // The request's length counts 32-bit units, but the reply's value length counts bytes; hence
    // the division by 4.
    const int count = xcb_get_property_value_length(list.get()) / 4;
    windows.assign(ids, ids + count);
    return windows;
  }
  // No window manager keeps a list: the root window's children are the top level.
  Reply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(m_pConnection, xcb_query_tree(m_pConnection, m_root), nullptr));
  if (!tree) return windows;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  windows.assign(children, children + xcb_query_tree_children_length(tree.get()));
  return windows;
}

std::optional<std::string> CX11WindowList::TextProperty(X11Window window, uint32_t property, uint32_t type) {
  if (m_pConnection == nullptr || property == XCB_ATOM_NONE) return std::nullopt;
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(m_pConnection, 0, window, property, type, 0, kPropertyLengthLimit);
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_pConnection, cookie, nullptr));
  // A property of another type comes back with its real type and no value, so the type check
  // rejects it. Format 8 limits this to byte strings.
  if (!reply || reply->type != type || reply->format != 8) return std::nullopt;
  const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
  const int length = xcb_get_property_value_length(reply.get());
  if (length < 0) return std::nullopt;
  // The bytes are copied as they stand, embedded zeros included, which ClassName relies on.
  return std::string(bytes, static_cast<size_t>(length));
}

std::optional<std::string> CX11WindowList::Title(X11Window window) {
  if (auto title = TextProperty(window, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"))) return title;
  // Falls back when _NET_WM_NAME is absent or is not UTF8_STRING; WM_NAME is accepted only as
  // STRING.
  return TextProperty(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
}

std::optional<std::string> CX11WindowList::ClassName(X11Window window) {
  // WM_CLASS holds the instance name and the class name, each ended by a zero.
  const std::optional<std::string> both = TextProperty(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
  if (!both) return std::nullopt;
  const size_t end = both->find('\0');
  if (end == std::string::npos) return std::nullopt;
  // For the value inst\0Cls\0, the first zero is at 4, so name becomes Cls\0 and is then cut to
  // Cls. A value with one name and no zero gives nothing.
  std::string name = both->substr(end + 1);
  if (const size_t zero = name.find('\0'); zero != std::string::npos) name.resize(zero);
  return name;
}

std::optional<int> CX11WindowList::ProcessId(X11Window window) {
  if (m_pConnection == nullptr) return std::nullopt;
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(m_pConnection, 0, window, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1);
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_pConnection, cookie, nullptr));
  if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
      xcb_get_property_value_length(reply.get()) != 4) {
    return std::nullopt;
  }
  uint32_t pid = 0;
  std::memcpy(&pid, xcb_get_property_value(reply.get()), sizeof pid);
  // 0, and any value above INT32_MAX, cannot come back as a positive int, so they count as
  // unknown.
  if (pid == 0 || pid > static_cast<uint32_t>(INT32_MAX)) return std::nullopt;
  return static_cast<int>(pid);
}

bool CX11WindowList::ManagerSupports(uint32_t atom) {
  // Called only from RequestClose, after its connection check.
  const xcb_get_property_cookie_t cookie = xcb_get_property(m_pConnection, 0, m_root, Atom("_NET_SUPPORTED"),
                                                            XCB_ATOM_ATOM, 0, kPropertyLengthLimit);
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_pConnection, cookie, nullptr));
  if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  for (int index = 0; index < count; ++index) {
    if (atoms[index] == atom) return true;
  }
  return false;
}

bool CX11WindowList::RequestClose(X11Window window) {
  if (m_pConnection == nullptr) return false;
  const uint32_t closeWindow = Atom("_NET_CLOSE_WINDOW");
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  xcb_void_cookie_t cookie{};
  // The EWMH close request goes to the root with the substructure masks so that the window
  // manager, which redirects those events, receives it.
  if (closeWindow != XCB_ATOM_NONE && ManagerSupports(closeWindow)) {
    message.type = closeWindow;
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = kSourceIndicationPager;
    cookie = xcb_send_event_checked(
        m_pConnection, 0, m_root,
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&message));
  } else {
    // No window manager to ask: the window's own close protocol.
    message.type = Atom("WM_PROTOCOLS");
    message.data.data32[0] = Atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With no event mask, a client message goes to the client that created the window.
    cookie = xcb_send_event_checked(m_pConnection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                    reinterpret_cast<const char*>(&message));
  }
  // The checked send lets request_check wait for a server error, such as a window that no longer
  // exists. True means only that the server accepted the event, not that the window closed.
  Reply<xcb_generic_error_t> error(xcb_request_check(m_pConnection, cookie));
  return !error;
}

}  // namespace tidewell::app
