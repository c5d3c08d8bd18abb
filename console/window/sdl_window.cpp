// SPDX-License-Identifier: MIT
#include "console/window/sdl_window.h"

#include <SDL.h>

#include <algorithm>

#include "console/mouse.h"
#include "console/pc/pc_keys.h"

namespace kib::window {
namespace {

// The keys of the main block have their unshifted ASCII character as SDL's key code.
KeyPress key_press_of(const SDL_Keysym& keysym) {
  // The modifiers are filled in before the switch, because the helpers below return a copy of
  // `press` as it stands at that moment.
  KeyPress press;
  const Uint16 mod = keysym.mod;
  if (mod & KMOD_SHIFT) press.modifiers |= pc::modifier::kShift;
  // The right Alt is AltGr on many layouts: it types characters, so it is not the PC's Alt.
  if (mod & KMOD_LALT) press.modifiers |= pc::modifier::kAlt;
  // Either Ctrl counts, as either Shift does; only Alt is told apart by side.
  if (mod & KMOD_CTRL) press.modifiers |= pc::modifier::kCtrl;
  press.num_lock = (mod & KMOD_NUM) != 0;
  const SDL_Keycode key = keysym.sym;
  const auto named = [&press](KeyName name) {
    press.name = name;
    return press;
  };
  // `keypad` keeps the keypad's 8 apart from the grey Up key, though both give kUp.
  const auto pad = [&press](pc::PadKey pad_key, bool keypad = false) {
    press.name = KeyName::kPad;
    press.pad = pad_key;
    press.keypad = keypad;
    return press;
  };
  switch (key) {
    case SDLK_UP:
      return pad(pc::PadKey::kUp);
    case SDLK_DOWN:
      return pad(pc::PadKey::kDown);
    case SDLK_LEFT:
      return pad(pc::PadKey::kLeft);
    case SDLK_RIGHT:
      return pad(pc::PadKey::kRight);
    case SDLK_HOME:
      return pad(pc::PadKey::kHome);
    case SDLK_END:
      return pad(pc::PadKey::kEnd);
    case SDLK_PAGEUP:
      return pad(pc::PadKey::kPgUp);
    case SDLK_PAGEDOWN:
      return pad(pc::PadKey::kPgDn);
    case SDLK_INSERT:
      return pad(pc::PadKey::kInsert);
    case SDLK_DELETE:
      return pad(pc::PadKey::kDelete);
    // SDL gives the keypad keys these codes whether Num Lock is on or off, so the digit or
    // movement meaning is left to whoever reads num_lock.
    case SDLK_KP_8:
      return pad(pc::PadKey::kUp, true);
    case SDLK_KP_2:
      return pad(pc::PadKey::kDown, true);
    case SDLK_KP_4:
      return pad(pc::PadKey::kLeft, true);
    case SDLK_KP_6:
      return pad(pc::PadKey::kRight, true);
    case SDLK_KP_7:
      return pad(pc::PadKey::kHome, true);
    case SDLK_KP_1:
      return pad(pc::PadKey::kEnd, true);
    case SDLK_KP_9:
      return pad(pc::PadKey::kPgUp, true);
    case SDLK_KP_3:
      return pad(pc::PadKey::kPgDn, true);
    case SDLK_KP_0:
      return pad(pc::PadKey::kInsert, true);
    case SDLK_KP_PERIOD:
      return pad(pc::PadKey::kDelete, true);
    case SDLK_KP_5:
      return pad(pc::PadKey::kCentre, true);
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return named(KeyName::kEnter);
    case SDLK_ESCAPE:
      return named(KeyName::kEscape);
    case SDLK_BACKSPACE:
      return named(KeyName::kBackspace);
    case SDLK_TAB:
      return named(KeyName::kTab);
    default:
      break;
  }
  // SDL numbers F1 to F12 consecutively, so F5 gives 4 + 1 = 5.
  if (key >= SDLK_F1 && key <= SDLK_F12) {
    press.name = KeyName::kFunction;
    press.function = static_cast<int>(key - SDLK_F1) + 1;
  } else if (key > ' ' && key < 0x7F) {
    // Shift does not alter the character: Shift+A gives 'a' with kShift among the modifiers. Space
    // and keys beyond ASCII are left without a name here.
    press.name = KeyName::kCharacter;
    press.character = static_cast<char>(key);
  }
  return press;
}

// Returns 0 for a button the PC mouse has no bit for, which translate() then reports as a plain
// move.
std::uint16_t button_of(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return mouse_button::kLeft;
    case SDL_BUTTON_RIGHT:
      return mouse_button::kRight;
    case SDL_BUTTON_MIDDLE:
      return mouse_button::kMiddle;
    default:
      return 0;
  }
}

// The first character of UTF-8 `text`, and how many bytes it took; 0 bytes when it is not
// one.
std::pair<char32_t, int> first_character(const char* text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  // The lead byte tells the length; 80h-BFh can only continue a character, so it gives 0.
  const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0) return {0, 0};
  // The mask drops the length bits: for C3h A9h, C3h & 1Fh is 3, and 3 << 6 | 29h makes E9h.
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    // The terminating zero fails this test too, so a character cut short never leads the loop past
    // the end of the text.
    if ((next & 0xC0) != 0x80) return {0, 0};
    c = c << 6 | (next & 0x3F);
  }
  return {c, length};
}

// Owns the SDL window, renderer and texture, and SDL itself. Callers deal in physical pixels while
// SDL places windows and pointers in window coordinates, so pixels_per_point() stands between the
// two. Events go from SDL's queue through translate(), which drops those the program has no use
// for.
class SdlWindow final : public WindowDevice {
 public:
  SdlWindow(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}
  ~SdlWindow() override {
    // The texture belongs to the renderer and the renderer to the window, so they go in that
    // order, with SDL_Quit last.
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  PixelSize screen_size() override {
    SDL_Rect usable{};
    // The display index is negative when SDL cannot tell it; the first display is then asked.
    if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &usable) != 0)
      return {640, 400};
    const auto [px, py] = pixels_per_point();
    return {static_cast<int>(usable.w * px), static_cast<int>(usable.h * py)};
  }

  PixelSize drawable_size() override {
    int w = 0, h = 0;
    // Should the call fail, the size stays 0 by 0, which pixels_per_point() checks for.
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {w, h};
  }

  void set_drawable_size(PixelSize size) override {
    // At two pixels a point, a size of 1440 by 800 asks SDL for a 720 by 400 window. Neither side
    // goes below 1.
    const auto [px, py] = pixels_per_point();
    SDL_SetWindowSize(window_, std::max(1, static_cast<int>(size.width / px)),
                      std::max(1, static_cast<int>(size.height / py)));
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    // The window is created hidden, so it first appears here, already sized and centred.
    SDL_ShowWindow(window_);
  }

  void toggle_full_screen() override {
    // The state is read from SDL and not kept here; the desktop full-screen flag includes the bit
    // tested.
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }

  void set_canvas_size(PixelSize size) override {
    // The new texture's contents are undefined, so the whole canvas has to be sent by
    // update_canvas() after this.
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 size.width, size.height);
  }

  void update_canvas(PixelRect rect, const std::uint32_t* pixels, int pitch) override {
    if (!texture_) return;
    const SDL_Rect area{rect.x, rect.y, rect.width, rect.height};
    // `pitch` counts pixels, but SDL wants bytes. With a pitch of 720, a rectangle at 24, 32
    // starts at word 32 * 720 + 24 = 23064, and SDL is told 2880 bytes a row.
    SDL_UpdateTexture(texture_, &area, pixels + static_cast<std::size_t>(rect.y) * pitch + rect.x,
                      pitch * static_cast<int>(sizeof *pixels));
  }

  void show(PixelRect target) override {
    // The whole output is cleared for each frame, since what it holds after a present is
    // undefined; the part outside `target` stays black.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect area{target.x, target.y, target.width, target.height};
    if (texture_) SDL_RenderCopy(renderer_, texture_, nullptr, &area);
    SDL_RenderPresent(renderer_);
  }

  pc::Nanoseconds frame_interval() override {
    SDL_DisplayMode mode{};
    // 0 means the refresh rate is unknown; 60 Hz gives 16,666,666 ns.
    if (SDL_GetWindowDisplayMode(window_, &mode) != 0 || mode.refresh_rate <= 0) return 0;
    return 1'000'000'000LL / mode.refresh_rate;
  }

  // The window system is asked once for what it has; the events it gave are then taken one by
  // one without asking again.
  bool next_event(WindowEvent& event) override {
    if (!pumped_) SDL_PumpEvents();
    pumped_ = true;
    SDL_Event sdl{};
    // Events that translate() turns down are taken off the queue and passed over, so false means
    // the queue ran empty.
    while (SDL_PeepEvents(&sdl, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
      if (translate(sdl, event)) return true;
    }
    // Cleared only once the queue is empty, so a caller looping until false gets an end even while
    // new events keep coming, and the next round pumps again.
    pumped_ = false;
    return false;
  }

  bool wait_event(WindowEvent& event, int milliseconds) override {
    pumped_ = false;
    SDL_Event sdl{};
    // SDL pumps events itself while waiting, and returns 0 when the time runs out.
    if (SDL_WaitEventTimeout(&sdl, milliseconds) == 0) return false;
    // If the event that ended the wait means nothing here, the queue is searched for another;
    // false can thus come back before the time is up.
    return translate(sdl, event) || next_event(event);
  }

  std::string state() override {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const PixelSize drawable = drawable_size();
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    // Gives, for example, "window=720x400 drawable=1440x800 full_screen=0".
    return "window=" + std::to_string(w) + "x" + std::to_string(h) +
           " drawable=" + std::to_string(drawable.width) + "x" + std::to_string(drawable.height) +
           " full_screen=" + (full ? "1" : "0");
  }

 private:
  // Physical pixels a window coordinate spans, across and down (2 on many HiDPI screens).
  std::pair<double, double> pixels_per_point() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const PixelSize drawable = drawable_size();
    // Without usable sizes one pixel a point is assumed, which also keeps callers from dividing by
    // zero.
    if (w <= 0 || h <= 0 || drawable.width <= 0 || drawable.height <= 0) return {1.0, 1.0};
    return {static_cast<double>(drawable.width) / w, static_cast<double>(drawable.height) / h};
  }

  void pointer_at(int x, int y, WindowEvent& event) {
    // SDL reports the pointer in window coordinates: at two pixels a point, x 100 becomes 200.
    const auto [px, py] = pixels_per_point();
    event.kind = WindowEvent::Kind::kPointer;
    event.x = static_cast<int>(x * px);
    event.y = static_cast<int>(y * py);
  }

  // A character typed arrives as one event each: the rest of a text waits for the next call.
  bool translate(const SDL_Event& sdl, WindowEvent& event) {
    // Only the fields that belong to the event's kind are written; the others keep what the
    // caller's object held.
    switch (sdl.type) {
      case SDL_QUIT:
        event.kind = WindowEvent::Kind::kClosed;
        return true;
      case SDL_WINDOWEVENT:
        return translate_window(sdl.window, event);
      case SDL_KEYDOWN:
        // Key repeats come through here as well, and a key that types also brings a separate text
        // event.
        event.kind = WindowEvent::Kind::kKey;
        event.key = key_press_of(sdl.key.keysym);
        return true;
      case SDL_TEXTINPUT:
        return translate_text(sdl.text.text, event);
      case SDL_MOUSEMOTION:
        pointer_at(sdl.motion.x, sdl.motion.y, event);
        event.pointer = pc::PointerEvent::Kind::kMove;
        // A move names no buttons; which ones are down has to be followed through the presses and
        // releases.
        event.buttons = 0;
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        pointer_at(sdl.button.x, sdl.button.y, event);
        event.buttons = button_of(sdl.button.button);
        event.pointer = sdl.type == SDL_MOUSEBUTTONDOWN ? pc::PointerEvent::Kind::kPress
                                                        : pc::PointerEvent::Kind::kRelease;
        if (event.buttons == 0) event.pointer = pc::PointerEvent::Kind::kMove;
        return true;
      default:
        return false;
    }
  }

  static bool translate_window(const SDL_WindowEvent& window, WindowEvent& event) {
    switch (window.event) {
      // SDL sends this for changes made by the program as well as by the user, so
      // set_drawable_size() can bring a kResized too.
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        event.kind = WindowEvent::Kind::kResized;
        return true;
      case SDL_WINDOWEVENT_EXPOSED:
        event.kind = WindowEvent::Kind::kExposed;
        return true;
      // SDL also sends SDL_QUIT when the last window is closed, so kClosed may arrive twice.
      case SDL_WINDOWEVENT_CLOSE:
        event.kind = WindowEvent::Kind::kClosed;
        return true;
      default:
        return false;
    }
  }

  // Each character of a text is an event of its own: the first now, the rest pushed back.
  static bool translate_text(const char* text, WindowEvent& event) {
    const auto [character, length] = first_character(text);
    if (length == 0) return false;
    // For "ab", 'a' is returned now and "b" queued as a new text event. Each round is at least one
    // byte shorter, so the splitting ends.
    if (text[length] != '\0') {
      SDL_Event rest{};
      rest.type = SDL_TEXTINPUT;
      SDL_strlcpy(rest.text.text, text + length, sizeof rest.text.text);
      SDL_PeepEvents(&rest, 1, SDL_ADDEVENT, 0, 0);
    }
    event.kind = WindowEvent::Kind::kText;
    event.character = character;
    return true;
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  // Null until set_canvas_size() succeeds; drawing then shows black only.
  SDL_Texture* texture_ = nullptr;
  bool pumped_ = false;  // the events the window system had are in SDL's queue
};

}  // namespace

// On failure returns null with SDL's message in `why`, after undoing the steps that had succeeded.
std::unique_ptr<WindowDevice> open_sdl_window(const std::string& title, std::string& why) {
  // Whole scales only, each canvas pixel a square of the same colour.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    why = SDL_GetError();
    return nullptr;
  }
  SDL_Window* window =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 400,
                       SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  // -1 lets SDL choose the first rendering driver that fits.
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  if (!renderer) {
    // The message is taken before the clean-up, whose own SDL calls could replace it.
    why = SDL_GetError();
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return nullptr;
  }
  // SDL_TEXTINPUT events, the source of kText, come only while text input is on.
  SDL_StartTextInput();
  return std::make_unique<SdlWindow>(window, renderer);
}

}  // namespace kib::window
