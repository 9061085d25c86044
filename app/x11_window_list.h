// The desktop's top-level windows as the window manager lists them
// (EWMH _NET_CLIENT_LIST, else the root window's children), their titles,
// classes and processes, and the polite request to close one
// (_NET_CLOSE_WINDOW through the window manager, else WM_DELETE_WINDOW).
// Without an X display every query finds nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace tidewell::app {

using X11Window = uint32_t;

class CX11WindowList {
 public:
  // Connects to $DISPLAY; IsConnected tells whether that worked.
  CX11WindowList();
  ~CX11WindowList();
  CX11WindowList(const CX11WindowList&) = delete;
  CX11WindowList& operator=(const CX11WindowList&) = delete;

  bool IsConnected() const { return m_pConnection != nullptr; }

  std::vector<X11Window> TopLevelWindows();
  // _NET_WM_NAME (UTF-8), else WM_NAME.
  std::optional<std::string> Title(X11Window window);
  // The class part of WM_CLASS; nothing when the window has none.
  std::optional<std::string> ClassName(X11Window window);
  // _NET_WM_PID; nothing when the window does not say.
  std::optional<int> ProcessId(X11Window window);
  // Asks the window to close; false when the request could not be sent.
  bool RequestClose(X11Window window);

 private:
  uint32_t Atom(const char* name);
  std::optional<std::string> TextProperty(X11Window window, uint32_t property, uint32_t type);
  bool ManagerSupports(uint32_t atom);

  xcb_connection_t* m_pConnection = nullptr;
  X11Window m_root = 0;
};

}  // namespace tidewell::app
