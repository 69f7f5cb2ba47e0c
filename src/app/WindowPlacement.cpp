/*
 * Works out the window's rectangle in whole pixels and keeps it as text on disk. LoadWindowPlace
 * bounds what it reads, ChooseWindowPlace keeps that rectangle if FitsIn accepts it on some
 * display, and LargestPortrait makes a new one otherwise. Positions are those of the client area,
 * so the borders are added wherever the outer window matters.
 */
#include "app/WindowPlacement.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace hh::app {

// For a usable area of 1920x1040 at 0,0 and a top border of 30, the room is 1920x1010, giving
// min(213, 63) = 63 units: a 567x1008 window at x 676, y 31.
WindowRect LargestPortrait(const WindowRect& usable, const FrameBorders& frame) {
  const int roomW = usable.width - frame.left - frame.right;
  const int roomH = usable.height - frame.top - frame.bottom;
  // Whole pixels, 9:16 exactly: the height is a multiple of 16, and the width never below the least.
  constexpr int kLeastUnits = (kMinWindowWidth + 8) / 9;
  // The least is 20 units, or 180x320. On a smaller area the window is larger than its room, and
  // the centring below lets it stick out on both sides.
  const int units = std::max(kLeastUnits, std::min(roomW / 9, roomH / 16));
  WindowRect r;
  r.width = units * 9;
  r.height = units * 16;
  const int outerW = r.width + frame.left + frame.right;
  const int outerH = r.height + frame.top + frame.bottom;
  r.x = usable.x + (usable.width - outerW) / 2 + frame.left;
  r.y = usable.y + (usable.height - outerH) / 2 + frame.top;
  return r;
}

bool FitsIn(const WindowRect& window, const FrameBorders& frame, const WindowRect& usable) {
  // In 64 bits: no sum of two ints can wrap round.
  using L = long long;
  // Touching an edge counts as fitting. A window at y 0 with a top border of 30 fails on an area
  // starting at y 0, because its frame begins at -30.
  return L{window.x} - frame.left >= usable.x && L{window.y} - frame.top >= usable.y &&
         L{window.x} + window.width + frame.right <= L{usable.x} + usable.width &&
         L{window.y} + window.height + frame.bottom <= L{usable.y} + usable.height;
}

WindowRect ChooseWindowPlace(const std::optional<WindowRect>& saved, const std::vector<WindowRect>& usableAreas,
                             const FrameBorders& frame) {
  // With no display to measure against, the saved place is returned unchecked.
  if (usableAreas.empty()) return saved.value_or(WindowRect{0, 0, 540, 960});
  const WindowRect* home = &usableAreas.front();
  if (saved) {
    const bool usableSize = saved->width >= kMinWindowWidth && saved->height >= kMinWindowHeight;
    for (const WindowRect& area : usableAreas)
      if (usableSize && FitsIn(*saved, frame, area)) return *saved;
    const long long cx = saved->x + saved->width / 2LL, cy = saved->y + saved->height / 2LL;
    // Right and bottom edges are excluded, so a centre at x 1920 belongs to the display starting
    // there, not to the one ending there. If no area holds the centre, home stays the first
    // display.
    for (const WindowRect& area : usableAreas)
      if (cx >= area.x && cx < area.x + static_cast<long long>(area.width) && cy >= area.y &&
          cy < area.y + static_cast<long long>(area.height))
        home = &area;
  }
  return LargestPortrait(*home, frame);
}

std::optional<WindowRect> LoadWindowPlace(const std::filesystem::path& file, std::string* problem) {
  std::error_code ec;
  // The link itself is examined, not its target, so a dangling link counts as present and is
  // reported as unreadable.
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return std::nullopt;
  const auto unusable = [&](const std::string& why) -> std::optional<WindowRect> {
    if (problem) *problem = "ignoring the saved window place in " + file.string() + " (" + why + ")";
    return std::nullopt;
  };
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return unusable("it cannot be read");
  std::istringstream words(line);
  // Wider than int, so that 3000000000 is still read as a number and turned down by the range
  // checks, which must come before the casts to int.
  long long v[4] = {};
  std::string rest;
  // A fifth word is refused too, and so is "360.5" as the height, since ".5" is left over for
  // rest.
  if (!(words >> v[0] >> v[1] >> v[2] >> v[3]) || (words >> rest))
    return unusable("\"" + line.substr(0, 60) + "\" is not x y width height");
  for (int i = 0; i < 2; ++i)
    if (v[i] < -kMaxWindowOffset || v[i] > kMaxWindowOffset)
      return unusable("offset " + std::to_string(v[i]) + " is beyond " + std::to_string(kMaxWindowOffset));
  for (int i = 2; i < 4; ++i)
    if (v[i] < 1 || v[i] > kMaxWindowSide)
      return unusable("size " + std::to_string(v[i]) + " is outside 1 to " + std::to_string(kMaxWindowSide));
  return WindowRect{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3])};
}

bool SaveWindowPlace(const std::filesystem::path& file, const WindowRect& place) {
  // Written aside and renamed over the old one, so a crash never leaves half a line.
  std::filesystem::path part = file;
  part += ".part";
  {
    std::ofstream out(part, std::ios::trunc);
    out << place.x << ' ' << place.y << ' ' << place.width << ' ' << place.height << '\n';
    // A failed write returns before the rename, leaving the old file as it was. The closing brace
    // then closes the stream before the file is moved.
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(part, file, ec);
  return !ec;
}

}  // namespace hh::app
