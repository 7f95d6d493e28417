/*
 * Runs windows, messages and message boxes on SDL. Windows live in a map from handle to SDL
 * window, and the methods that take a handle look it up there first. Input and posted messages
 * share SDL's queue: PeekMessage and WaitMessage take events off it, Translate turns them into
 * messages, and DispatchMessage passes a message to the procedure. What started in the constructor
 * (videoReady_, eventsReady_, headless_) decides later whether a call reaches SDL, gives up early
 * or takes the headless way.
 */
#include "frame/sdl_window_system.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "files/shift_jis.h"
#include "frame/helper_program.h"

namespace tv {
namespace {

bool IsAltHeld(const SDL_KeyboardEvent& k) { return (k.keysym.mod & KMOD_ALT) != 0; }

// Goes by scancode, so the key's place counts and not the layout; the keypad's Enter works too.
bool IsAltEnter(const SDL_KeyboardEvent& k) {
  return IsAltHeld(k) && (k.keysym.scancode == SDL_SCANCODE_RETURN || k.keysym.scancode == SDL_SCANCODE_KP_ENTER);
}

// A window close waiting in SDL's queue; the filter takes it out.
int TakeClose(void* found, SDL_Event* e) {
  if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_CLOSE) {
    *static_cast<bool*>(found) = true;
    // 0 drops the event from the queue, the 1 below keeps it.
    return 0;
  }
  return 1;
}

// Whether the window lies wholly on its display: a box centred on it is
// then on the screen too; else the box goes to the middle of the screen.
bool WhollyOnScreen(SDL_Window* w) {
  int index = SDL_GetWindowDisplayIndex(w);
  SDL_Rect screen, frame;
  if (index < 0 || SDL_GetDisplayUsableBounds(index, &screen) != 0) return false;
  int top = 0, left = 0, bottom = 0, right = 0;
  SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right);
  SDL_GetWindowPosition(w, &frame.x, &frame.y);
  SDL_GetWindowSize(w, &frame.w, &frame.h);
  // SDL gives position and size without the frame, so the borders are added: a client area at y =
  // 20 under a 30-pixel title bar starts at -10 and fails the test on a screen starting at 0.
  frame.x -= left;
  frame.y -= top;
  frame.w += left + right;
  frame.h += top + bottom;
  return frame.x >= screen.x && frame.y >= screen.y && frame.x + frame.w <= screen.x + screen.w &&
         frame.y + frame.h <= screen.y + screen.h;
}

// The program's icon: a light "T" on a dark blue tile.
void SetIcon(SDL_Window* window) {
  constexpr int kSize = 32;
  // Static because SDL_CreateRGBSurfaceWithFormatFrom uses the buffer in place and does not copy
  // it; SDL_FreeSurface leaves it alone as well.
  static uint32_t pixels[kSize * kSize];
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      bool edge = x < 2 || y < 2 || x >= kSize - 2 || y >= kSize - 2;
      bool bar = y >= 6 && y < 11 && x >= 6 && x < 26;
      bool stem = x >= 13 && x < 19 && y >= 6 && y < 27;
      pixels[y * kSize + x] = edge ? 0xFF5A78C8u : (bar || stem) ? 0xFFF0DCA5u : 0xFF182850u;
    }
  }
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, kSize, kSize, 32, kSize * 4, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace

SdlWindowSystem::SdlWindowSystem() {
  // The window's close box asks the game. Termination signals are the
  // program's own (they must reach a script that never returns), so SDL
  // keeps its hands off them.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The subsystems are started apart and their outcomes kept, so the destructor shuts down just
  // what is still running.
  eventsReady_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
  videoReady_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (videoReady_) {
    const char* driver = SDL_GetCurrentVideoDriver();
    headless_ = driver == nullptr || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
    // With no display SDL falls back to drawing into memory, where a game
    // would run unseen for ever: only a driver the user asked for counts.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (headless_ && (asked == nullptr || *asked == '\0')) {
      // With videoReady_ false from here on, CreateWindow returns 0 and message boxes take the
      // headless way.
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      videoReady_ = false;
    }
  }
  // An event type of the program's own, which carries posted messages through SDL's queue.
  if (eventsReady_) postedEvent_ = SDL_RegisterEvents(1);
}

SdlWindowSystem::~SdlWindowSystem() {
  // Windows go before the video subsystem they depend on. The procedure gets no kDestroy here,
  // unlike in DestroyWindow.
  for (auto& [handle, window] : windows_) SDL_DestroyWindow(window);
  windows_.clear();
  if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (eventsReady_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

SDL_Window* SdlWindowSystem::SdlWindow(WindowHandle window) const {
  // Unknown and destroyed handles both give null, which callers test before they touch the window.
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : it->second;
}

// With the dummy driver asked for by the user windows can still be made, yet this is false and no
// box is drawn.
bool SdlWindowSystem::HasDisplay() const { return videoReady_ && !headless_; }

WindowHandle SdlWindowSystem::CreateWindow(const WindowSpec& spec) {
  if (!videoReady_) return 0;
  // Hidden until Show, so changes of style and size before that are not seen.
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (spec.style & window_style::kPopup) flags |= SDL_WINDOW_BORDERLESS;
  // Any window's edges can be dragged: the picture scales to fit.
  if (!(spec.style & window_style::kPopup)) flags |= SDL_WINDOW_RESIZABLE;
  int x = spec.x == kDefaultPosition ? int(SDL_WINDOWPOS_UNDEFINED) : spec.x;
  int y = spec.y == kDefaultPosition ? int(SDL_WINDOWPOS_UNDEFINED) : spec.y;
  std::string title = Utf8FromSjis(spec.title);
  SDL_Window* w = SDL_CreateWindow(title.c_str(), x, y, spec.width, spec.height, flags);
  if (w == nullptr) return 0;
  SetIcon(w);
  // The handle is SDL's own window ID, so the windowID in an event serves as a handle without any
  // conversion.
  WindowHandle handle = SDL_GetWindowID(w);
  windows_[handle] = w;
  return handle;
}

void SdlWindowSystem::DestroyWindow(WindowHandle window) {
  SDL_Window* w = SdlWindow(window);
  if (w == nullptr) return;
  // Sent while the handle is still in windows_, so the procedure can still reach the window by it.
  if (procedure_) procedure_({window, wm::kDestroy, 0, 0});
  windows_.erase(window);
  SDL_DestroyWindow(w);
}

bool SdlWindowSystem::SetTitle(WindowHandle window, std::string_view title) {
  SDL_Window* w = SdlWindow(window);
  if (w == nullptr) return false;
  SDL_SetWindowTitle(w, Utf8FromSjis(title).c_str());
  return true;
}

void SdlWindowSystem::Show(WindowHandle window, bool visible) {
  if (SDL_Window* w = SdlWindow(window)) visible ? SDL_ShowWindow(w) : SDL_HideWindow(w);
}

void SdlWindowSystem::Raise(WindowHandle window) {
  if (SDL_Window* w = SdlWindow(window)) SDL_RaiseWindow(w);
}

void SdlWindowSystem::SetStyle(WindowHandle window, uint32_t style) {
  SDL_Window* w = SdlWindow(window);
  if (w == nullptr) return;
  // A popup has neither border nor draggable edges, the same rule CreateWindow applies.
  SDL_SetWindowBordered(w, (style & window_style::kPopup) ? SDL_FALSE : SDL_TRUE);
  SDL_SetWindowResizable(w, (style & window_style::kPopup) ? SDL_FALSE : SDL_TRUE);
}

void SdlWindowSystem::SetClientSize(WindowHandle window, int width, int height) {
  if (SDL_Window* w = SdlWindow(window)) SDL_SetWindowSize(w, width, height);
}

void SdlWindowSystem::Move(WindowHandle window, int x, int y) {
  if (SDL_Window* w = SdlWindow(window)) SDL_SetWindowPosition(w, x, y);
}

bool SdlWindowSystem::ClientOrigin(WindowHandle window, int* x, int* y) const {
  SDL_Window* w = SdlWindow(window);
  if (w == nullptr) return false;
  SDL_GetWindowPosition(w, x, y);
  return true;
}

// Reports the first display; without video, or when SDL cannot tell, callers still get a usable
// 640 x 480.
void SdlWindowSystem::DesktopSize(int* width, int* height) const {
  SDL_DisplayMode mode;
  if (videoReady_ && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    *width = mode.w;
    *height = mode.h;
  } else {
    *width = 640;
    *height = 480;
  }
}

// Turns one SDL event into one message. False means the event has no message; out may then be
// partly filled, so callers must go by the result and not by its contents.
bool SdlWindowSystem::Translate(const SDL_Event& e, WindowMessage* out) const {
  *out = {};
  if (postedEvent_ != 0 && e.type == postedEvent_) {
    // Undoes the packing in PostMessage. Both parameters come back as they were: an lParam of -1
    // travels as a pointer of all one bits and is cut down to -1 again.
    out->window = e.user.windowID;
    out->message = static_cast<uint32_t>(e.user.code);
    out->wParam = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(e.user.data1));
    out->lParam = static_cast<int32_t>(reinterpret_cast<intptr_t>(e.user.data2));
    return true;
  }
  switch (e.type) {
    case SDL_QUIT:
      // A termination signal: close like a script end, without a question.
      if (windows_.empty()) {
        // With no window there is nothing to ask to close, so the quit message itself goes out.
        out->message = wm::kQuit;
      } else {
        out->window = windows_.begin()->first;
        out->message = wm::kClose;
        // Tells this close from the close box, whose message leaves wParam at 0.
        out->wParam = 1;
      }
      return true;
    case SDL_WINDOWEVENT:
      out->window = e.window.windowID;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: out->message = wm::kClose; return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out->message = wm::kActivateApp; out->wParam = 1; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: out->message = wm::kActivateApp; out->wParam = 0; return true;
        case SDL_WINDOWEVENT_EXPOSED: out->message = wm::kPaint; return true;
        case SDL_WINDOWEVENT_MAXIMIZED: out->message = wm::kSize; out->wParam = wm::kSizeMaximized; return true;
        case SDL_WINDOWEVENT_MINIMIZED: out->message = wm::kSize; out->wParam = wm::kSizeMinimized; return true;
        case SDL_WINDOWEVENT_RESTORED: out->message = wm::kSize; out->wParam = wm::kSizeRestored; return true;
        case SDL_WINDOWEVENT_ENTER: out->message = wm::kSetCursor; return true;
        default: return false;
      }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      bool down = e.type == SDL_KEYDOWN;
      // Tested before the system keys, since Alt+Enter would otherwise go out as kSysKeyDown. A
      // repeat gives no message, so holding the keys switches once.
      if (down && IsAltEnter(e.key)) {
        out->window = e.key.windowID;
        out->message = wm::kTogglePresentation;
        return e.key.repeat == 0;
      }
      // F10 counts as a system key even without Alt. The release of Enter after Alt+Enter also
      // comes through here, as kSysKeyUp while Alt is still down.
      bool alt = IsAltHeld(e.key) || e.key.keysym.scancode == SDL_SCANCODE_F10;
      out->window = e.key.windowID;
      out->message = alt ? (down ? wm::kSysKeyDown : wm::kSysKeyUp) : (down ? wm::kKeyDown : wm::kKeyUp);
      // Receivers get the key's position on the keyboard, not a character.
      out->wParam = static_cast<uint32_t>(e.key.keysym.scancode);
      return true;
    }
    case SDL_MOUSEMOTION:
      out->window = e.motion.windowID;
      out->message = wm::kMouseMove;
      out->wParam = ((e.motion.state & SDL_BUTTON_LMASK) ? wm::kLButtonHeld : 0) |
                    ((e.motion.state & SDL_BUTTON_RMASK) ? wm::kRButtonHeld : 0);
      out->lParam = PackPoint(e.motion.x, e.motion.y);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      // The second click of a pair is the double-click; a third starts anew.
      bool twice = down && e.button.clicks >= 2 && e.button.clicks % 2 == 0;
      out->window = e.button.windowID;
      out->lParam = PackPoint(e.button.x, e.button.y);
      // A release is never twice, so it reaches the Up message. Clicks counted 1, 2, 3, 4 give
      // Down, DblClk, Down, DblClk; the test for at least 2 keeps out a count of 0, which is even
      // too.
      if (e.button.button == SDL_BUTTON_LEFT) {
        out->message = twice ? wm::kLButtonDblClk : down ? wm::kLButtonDown : wm::kLButtonUp;
      } else if (e.button.button == SDL_BUTTON_RIGHT) {
        out->message = twice ? wm::kRButtonDblClk : down ? wm::kRButtonDown : wm::kRButtonUp;
      } else {
        // Other buttons, such as the middle one, give no message.
        return false;
      }
      return true;
    }
    default:
      return false;
  }
}

// Does not wait. Events without a message are thrown away on the way to one that has it, so false
// means the queue has run dry, not that the next event was of no use.
bool SdlWindowSystem::PeekMessage(WindowMessage* out) {
  if (!eventsReady_) return false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (Translate(e, out)) return true;
  }
  return false;
}

void SdlWindowSystem::WaitMessage(WindowMessage* out) {
  SDL_Event e;
  for (;;) {
    if (!eventsReady_ || SDL_WaitEvent(&e) == 0) {
      // No event queue at all: nothing can ever arrive, so end.
      *out = {0, wm::kQuit, 0, 0};
      return;
    }
    // An event without a message does not end the wait.
    if (Translate(e, out)) return;
  }
}

// Packs the message into a user event, which Translate unpacks. It queues behind input already
// waiting, and the push wakes a thread sleeping in WaitMessage.
void SdlWindowSystem::PostMessage(const WindowMessage& message) {
  if (postedEvent_ == 0) return;
  SDL_Event e;
  SDL_zero(e);
  e.type = postedEvent_;
  e.user.windowID = message.window;
  e.user.code = static_cast<Sint32>(message.message);
  e.user.data1 = reinterpret_cast<void*>(static_cast<uintptr_t>(message.wParam));
  e.user.data2 = reinterpret_cast<void*>(static_cast<intptr_t>(message.lParam));
  SDL_PushEvent(&e);
}

int32_t SdlWindowSystem::DispatchMessage(const WindowMessage& message) {
  // A message for window 0, such as the kQuit from WaitMessage, or for a window destroyed since it
  // was queued stops here with 0.
  if (!procedure_ || SdlWindow(message.window) == nullptr) return 0;
  return procedure_(message);
}

int SdlWindowSystem::MessageBox(WindowHandle owner, std::string_view caption, std::string_view text, MessageBoxKind kind) {
  // The headless way gets caption and text as they came in; SDL and the helper get them in UTF-8.
  if (!HasDisplay()) return HeadlessMessageBox(caption, text, kind);
  std::string title = Utf8FromSjis(caption);
  std::string message = Utf8FromSjis(text);
  // The button ids double as the answers: 1 for OK and yes, 0 for no. Escape picks no in a
  // question.
  const SDL_MessageBoxButtonData ok[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"}};
  const SDL_MessageBoxButtonData yesNo[] = {
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "いいえ"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "はい"}};
  SDL_MessageBoxData data;
  SDL_zero(data);
  data.flags = kind == MessageBoxKind::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  SDL_Window* parent = SdlWindow(owner);
  // Without a parent SDL centres the box on the screen, so a window partly off it cannot pull the
  // box along.
  data.window = parent != nullptr && WhollyOnScreen(parent) ? parent : nullptr;
  data.title = title.c_str();
  data.message = message.c_str();
  bool ask = kind == MessageBoxKind::YesNo;
  data.numbuttons = ask ? 2 : 1;
  data.buttons = ask ? yesNo : ok;
  int button = -1;
  // button is -1 when the box is closed without a choice: a question then counts as no, while an
  // OK box gives 1 regardless.
  if (SDL_ShowMessageBox(&data, &button) == 0) return ask ? (button == 1 ? 1 : 0) : 1;
  // SDL cannot draw a box on every X server (no core fonts): the desktop's
  // helper can, and standard error is the last resort.
  int answer = HelperMessageBox(title, message, kind);
  // A negative answer means the helper gave none.
  return answer >= 0 ? answer : HeadlessMessageBox(caption, text, kind);
}

// Tries the helper before SDL, the reverse of MessageBox, and falls back on that one, without an
// owner, when the helper gives no answer.
int SdlWindowSystem::DetachedMessageBox(std::string_view caption, std::string_view text, MessageBoxKind kind) {
  if (!HasDisplay()) return HeadlessMessageBox(caption, text, kind);
  // A helper process touches none of SDL's state, which the busy thread owns.
  int answer = HelperMessageBox(Utf8FromSjis(caption), Utf8FromSjis(text), kind);
  return answer >= 0 ? answer : MessageBox(0, caption, text, kind);
}

bool SdlWindowSystem::TakeCloseRequest() {
  if (!eventsReady_ || !HasDisplay()) return false;
  // Brings in what the system has waiting, as the filter sees just what is already queued. It
  // takes out the close events and leaves the others in order for PeekMessage; several closes
  // count as one request.
  SDL_PumpEvents();
  bool found = false;
  SDL_FilterEvents(TakeClose, &found);
  return found;
}

void SdlWindowSystem::ShowCursor(bool visible) {
  if (videoReady_) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool SdlWindowSystem::CursorPosition(int* x, int* y) const {
  if (!videoReady_) return false;
  // Desktop coordinates, not those of a window; SetCursorPosition takes the same.
  SDL_GetGlobalMouseState(x, y);
  return true;
}

void SdlWindowSystem::SetCursorPosition(int x, int y) {
  if (videoReady_) SDL_WarpMouseGlobal(x, y);
}

}  // namespace tv
