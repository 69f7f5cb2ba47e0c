/*
 * Picks the rectangle to open the window at and keeps it between runs as a line of text.
 * ChooseWindowPlace takes a loaded place, tests it with FitsIn against the usable areas and falls
 * back to LargestPortrait. A missing or malformed file loads as no place, like a first run.
 */
#include "app/WindowPlacement.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>

namespace hh::app {

WindowRect LargestPortrait(const WindowRect& usable, const FrameBorders& frame) {
  const int roomW = usable.width - frame.left - frame.right;
  const int roomH = usable.height - frame.top - frame.bottom;
  // Whole pixels, 9:16 exactly: the height is a multiple of 16, and the width never below the least.
  constexpr int kLeastUnits = (kMinWindowWidth + 8) / 9;
  // A 1920x1040 area with a 30-pixel title bar gives min(213, 63) = 63 units, so 567x1008. The
  // floor of 20 units (180x320) wins even where the area is smaller, and the window then overhangs
  // it.
  const int units = std::max(kLeastUnits, std::min(roomW / 9, roomH / 16));
  WindowRect r;
  r.width = units * 9;
  r.height = units * 16;
  const int outerW = r.width + frame.left + frame.right;
  const int outerH = r.height + frame.top + frame.bottom;
  // The outer frame is centred, then the left and top borders are added, since x and y locate the
  // client area.
  r.x = usable.x + (usable.width - outerW) / 2 + frame.left;
  r.y = usable.y + (usable.height - outerH) / 2 + frame.top;
  return r;
}

bool FitsIn(const WindowRect& window, const FrameBorders& frame, const WindowRect& usable) {
  return window.x - frame.left >= usable.x && window.y - frame.top >= usable.y &&
         window.x + window.width + frame.right <= usable.x + usable.width &&
         window.y + window.height + frame.bottom <= usable.y + usable.height;
}

WindowRect ChooseWindowPlace(const std::optional<WindowRect>& saved, const std::vector<WindowRect>& usableAreas,
                             const FrameBorders& frame) {
  if (usableAreas.empty()) return saved.value_or(WindowRect{0, 0, 540, 960});
  const WindowRect* home = &usableAreas.front();
  if (saved) {
    const bool usableSize = saved->width >= kMinWindowWidth && saved->height >= kMinWindowHeight;
    for (const WindowRect& area : usableAreas)
      if (usableSize && FitsIn(*saved, frame, area)) return *saved;
    // The saved centre picks the display; the half-open tests give a point on a shared edge to one
    // area.
    const int cx = saved->x + saved->width / 2, cy = saved->y + saved->height / 2;
    for (const WindowRect& area : usableAreas)
      if (cx >= area.x && cx < area.x + area.width && cy >= area.y && cy < area.y + area.height) home = &area;
  }
  return LargestPortrait(*home, frame);
}

std::optional<WindowRect> LoadWindowPlace(const std::filesystem::path& file) {
  std::ifstream in(file);
  WindowRect r;
  if (!(in >> r.x >> r.y >> r.width >> r.height)) return std::nullopt;
  return r;
}

bool SaveWindowPlace(const std::filesystem::path& file, const WindowRect& place) {
  // Written aside and renamed over the old one, so a crash never leaves half a line.
  std::filesystem::path part = file;
  part += ".part";
  {
    // The block closes the stream before the rename; a failed flush returns with the old file
    // untouched.
    std::ofstream out(part, std::ios::trunc);
    out << place.x << ' ' << place.y << ' ' << place.width << ' ' << place.height << '\n';
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(part, file, ec);
  return !ec;
}

}  // namespace hh::app
