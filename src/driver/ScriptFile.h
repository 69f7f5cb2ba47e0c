#pragma once
// Reading a scenario script into memory for the scenario driver and the desktop game. Scripts are a
// few kilobytes; a wrong path (a device, a video, a runaway pipe) must give a message, not take all
// memory, so no more than the cap is ever read.
#include <cstddef>
#include <iosfwd>
#include <string>

namespace hh {

constexpr size_t kMaxScriptBytes = 4u << 20;

// Reads the script at `path` ("-": standard input) into `text`. False with `error` set to one clear
// message ("cannot read the script PATH: ...", "the script PATH is larger than ...") when it cannot.
bool ReadScriptFile(const std::string& path, std::string& text, std::string& error);
// The same from an open stream, named `name` in the message.
bool ReadScriptStream(std::istream& in, const std::string& name, std::string& text, std::string& error);

}  // namespace hh
