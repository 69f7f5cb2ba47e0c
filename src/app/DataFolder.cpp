/*
 * Settles where the game keeps its data: a folder named by the caller is used as given, otherwise
 * SDL picks one, and either must end up as a real directory.
 */
#include "app/DataFolder.h"

#include <SDL.h>

#include <cstdlib>
#include <system_error>

namespace hh::app {

void IgnoreUnusableXdgDataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && (xdg[0] == '\0' || xdg[0] != '/')) unsetenv("XDG_DATA_HOME");
}

std::optional<std::filesystem::path> ResolveDataFolder(const std::optional<std::filesystem::path>& given,
                                                       std::string& error) {
  std::filesystem::path folder;
  if (given) {
    folder = *given;
  } else {
    // SDL_GetPrefPath reads the variable, so this comes first.
    IgnoreUnusableXdgDataHome();
    char* pref = SDL_GetPrefPath("", "hexharbor");
    if (!pref) {
      error = std::string("no folder for the game's data (") + SDL_GetError() + "); use --data-dir DIR";
      return std::nullopt;
    }
    folder = pref;
    SDL_free(pref);
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // This resets ec, so the outcome rests on what is there now, not on what create_directories
  // reported.
  if (!std::filesystem::is_directory(folder, ec)) {
    error = "cannot use " + folder.string() + " as the data folder" + (ec ? ": " + ec.message() : std::string());
    return std::nullopt;
  }
  return folder;
}

}  // namespace hh::app
