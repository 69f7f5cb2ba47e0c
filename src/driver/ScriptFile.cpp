/*
 * Reads a whole script from a file or standard input and turns each kind of failure into one
 * message. A path is checked and opened first; the stream reader then does the reading and
 * enforces the size cap for both sources.
 */
#include "driver/ScriptFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

namespace hh {

namespace fs = std::filesystem;

bool ReadScriptStream(std::istream& in, const std::string& name, std::string& text, std::string& error) {
  text.clear();
  char buffer[16384];
  // One byte past the cap tells a script that is too large from one that fills it exactly.
  while (text.size() <= kMaxScriptBytes && in) {
    // A script of exactly 4194304 bytes fills 256 reads of 16384; the 257th gets nothing and ends
    // the loop. A short last read still counts its bytes in gcount.
    in.read(buffer, sizeof buffer);
    text.append(buffer, static_cast<size_t>(in.gcount()));
  }
  // Only bad means a read error; the fail state is normal at the end of input.
  if (in.bad()) {
    error = "cannot read the script " + name;
    return false;
  }
  if (text.size() > kMaxScriptBytes) {
    text.clear();
    error = "the script " + name + " is larger than " + std::to_string(kMaxScriptBytes) +
            " bytes (4 MB); scripts are read whole, so it is not run";
    return false;
  }
  return true;
}

bool ReadScriptFile(const std::string& path, std::string& text, std::string& error) {
  if (path == "-") return ReadScriptStream(std::cin, "from standard input", text, error);
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) {
    error = "cannot read the script " + path + ": " + (ec ? ec.message() : std::string("no such file"));
    return false;
  }
  if (fs::is_directory(status)) {
    error = "cannot read the script " + path + ": it is a folder";
    return false;
  }
  // Cleared so that an old error is not named as the reason below.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the script " + path + (errno ? std::string(": ") + std::strerror(errno) : std::string());
    return false;
  }
  return ReadScriptStream(in, path, text, error);
}

}  // namespace hh
