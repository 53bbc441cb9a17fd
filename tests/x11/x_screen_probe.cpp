// Reads a few facts off the X screen for the display tests, with Xlib alone:
//
//   x_screen_probe wm           exits 0 once a window manager has announced
//                               itself on the root window, 1 before
//   x_screen_probe size         prints the screen's WIDTH HEIGHT
//   x_screen_probe window NAME  prints WIDTH HEIGHT X Y of the first window
//                               titled NAME, X Y on the screen whatever frame
//                               holds it; exits 1 while there is none
//   x_screen_probe edges        prints EDGE BLACK PIXELS for the screen's
//                               top, bottom, left and right edge: how many of
//                               its pixels are black (r + g + b < 24)
//
// It exits 2 when it cannot reach the display or is called wrongly.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstdio>
#include <optional>
#include <string>

namespace {

// Windows come and go while the tree is walked (the window manager frames
// them, the game maps its own): a call on one already gone fails and that
// window is skipped, where Xlib's own handler would end the program.
int ignore_error(Display*, XErrorEvent*) { return 0; }

bool wm_announced(Display* dpy, Window root) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* value = nullptr;
  Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
  bool ok = XGetWindowProperty(dpy, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &left, &value) ==
                Success &&
            type == XA_WINDOW && count == 1;
  if (value) XFree(value);
  return ok;
}

// The title as a window manager shows it: _NET_WM_NAME (UTF-8), else WM_NAME.
std::optional<std::string> title(Display* dpy, Window w) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* value = nullptr;
  Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False), 0, 1024, False, utf8, &type, &format,
                         &count, &left, &value) == Success &&
      value) {
    std::optional<std::string> name;
    if (type == utf8 && format == 8) name.emplace(reinterpret_cast<char*>(value), count);
    XFree(value);
    if (name) return name;
  }
  char* old = nullptr;
  if (!XFetchName(dpy, w, &old) || !old) return std::nullopt;
  std::string name = old;
  XFree(old);
  return name;
}

// Depth first from the root, parents before their children: a window manager's
// frame has no title, so the match is the game's own window inside it.
std::optional<Window> find_titled(Display* dpy, Window w, const std::string& name) {
  Window root = None, parent = None, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(dpy, w, &root, &parent, &children, &count)) return std::nullopt;
  std::optional<Window> found;
  for (unsigned i = 0; i < count && !found; ++i) {
    if (title(dpy, children[i]) == name) found = children[i];
    else found = find_titled(dpy, children[i], name);
  }
  if (children) XFree(children);
  return found;
}

bool print_window(Display* dpy, Window root, const std::string& name) {
  std::optional<Window> w = find_titled(dpy, root, name);
  Window parent = None, child = None;
  int x = 0, y = 0, screen_x = 0, screen_y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (!w || !XGetGeometry(dpy, *w, &parent, &x, &y, &width, &height, &border, &depth) ||
      !XTranslateCoordinates(dpy, *w, root, 0, 0, &screen_x, &screen_y, &child))
    return false;
  std::printf("%u %u %d %d\n", width, height, screen_x, screen_y);
  return true;
}

// One channel of a pixel scaled to 0..255, whatever the visual's masks.
unsigned channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  int shift = std::countr_zero(mask);
  unsigned long top = mask >> shift;
  return static_cast<unsigned>(((pixel & mask) >> shift) * 255 / top);
}

// How many pixels of the strip at (x, y) of the root are black.
std::optional<unsigned> black_in(Display* dpy, Window root, int x, int y, unsigned width, unsigned height) {
  XImage* image = XGetImage(dpy, root, x, y, width, height, AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  unsigned black = 0;
  for (unsigned row = 0; row < height; ++row)
    for (unsigned col = 0; col < width; ++col) {
      unsigned long p = XGetPixel(image, static_cast<int>(col), static_cast<int>(row));
      if (channel(p, image->red_mask) + channel(p, image->green_mask) + channel(p, image->blue_mask) < 24) ++black;
    }
  XDestroyImage(image);
  return black;
}

bool print_edges(Display* dpy, Window root, unsigned width, unsigned height) {
  struct Edge {
    const char* name;
    int x, y;
    unsigned width, height;
  };
  const int right = static_cast<int>(width) - 1, bottom = static_cast<int>(height) - 1;
  const Edge edges[] = {{"top", 0, 0, width, 1},
                        {"bottom", 0, bottom, width, 1},
                        {"left", 0, 0, 1, height},
                        {"right", right, 0, 1, height}};
  for (const Edge& e : edges) {
    std::optional<unsigned> black = black_in(dpy, root, e.x, e.y, e.width, e.height);
    if (!black) {
      std::fprintf(stderr, "x_screen_probe: could not read the %s edge of the screen\n", e.name);
      return false;
    }
    std::printf("%s %u %u\n", e.name, *black, e.width * e.height);
  }
  return true;
}

int usage() {
  std::fprintf(stderr, "usage: x_screen_probe wm | size | window NAME | edges\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string what = argv[1];
  if (what == "window" ? argc != 3 : argc != 2) return usage();
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "x_screen_probe: cannot open the display \"%s\"\n", XDisplayName(nullptr));
    return 2;
  }
  XSetErrorHandler(ignore_error);
  const int screen = DefaultScreen(dpy);
  const Window root = RootWindow(dpy, screen);
  const unsigned width = static_cast<unsigned>(DisplayWidth(dpy, screen));
  const unsigned height = static_cast<unsigned>(DisplayHeight(dpy, screen));
  int status = 0;
  if (what == "wm") status = wm_announced(dpy, root) ? 0 : 1;
  else if (what == "size") std::printf("%u %u\n", width, height);
  else if (what == "window") status = print_window(dpy, root, argv[2]) ? 0 : 1;
  else if (what == "edges") status = print_edges(dpy, root, width, height) ? 0 : 2;
  else status = usage();
  XCloseDisplay(dpy);
  return status;
}
