#pragma once
// Where the desktop game keeps the player's progress.
#include <filesystem>
#include <optional>
#include <string>

namespace hh::app {

// XDG_DATA_HOME set to an empty or relative path must be ignored (it would put the data folder at
// the root of the file system or below the working folder); this unsets it in that case.
void IgnoreUnusableXdgDataHome();

// The given folder, or SDL's per-user folder for the game; created if missing. nullopt with a
// message when there is none to be had.
std::optional<std::filesystem::path> ResolveDataFolder(const std::optional<std::filesystem::path>& given,
                                                       std::string& error);

}  // namespace hh::app
