#pragma once
// Where the game window opens: where the player last left it, if that still fits on a display;
// otherwise the largest portrait 9:16 window that fits the display's usable area (the part that
// panels and task bars leave free), frame included, centred there. Rectangles are the client area
// in the window system's screen coordinates.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hh::app {

struct WindowRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const WindowRect&) const = default;
};

// The window system's frame around the client area (title bar on top).
struct FrameBorders {
  int top = 0, left = 0, bottom = 0, right = 0;
};

inline constexpr int kMinWindowWidth = 180;
inline constexpr int kMinWindowHeight = 240;

// The largest 9:16 client area that fits `usable` with its frame, centred in it (never narrower
// than the smallest window).
WindowRect LargestPortrait(const WindowRect& usable, const FrameBorders& frame);

// True when the window with its frame lies wholly inside `usable`.
bool FitsIn(const WindowRect& window, const FrameBorders& frame, const WindowRect& usable);

// The place to open at: `saved` when it is of a usable size and fits one of the displays' usable
// areas; otherwise the largest portrait window on the display holding the saved window's centre,
// or on the first display.
WindowRect ChooseWindowPlace(const std::optional<WindowRect>& saved, const std::vector<WindowRect>& usableAreas,
                             const FrameBorders& frame);

// The largest window side and the farthest a window may lie from the origin that a saved place may
// give: beyond them it is damaged, not a place a window was left at.
inline constexpr int kMaxWindowSide = 1 << 15;
inline constexpr int kMaxWindowOffset = 1 << 20;

// The player's last place, kept as one line "x y width height" in a small file of the data folder.
// No file: nullopt. A file that does not hold a usable place (garbage, a size or offset beyond the
// bounds above): nullopt, and `problem` says why in one line; the place is written afresh when the
// window next moves or the game ends.
std::optional<WindowRect> LoadWindowPlace(const std::filesystem::path& file, std::string* problem = nullptr);
bool SaveWindowPlace(const std::filesystem::path& file, const WindowRect& place);

}  // namespace hh::app
