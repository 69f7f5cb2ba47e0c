/*
 * Writes numbered JSON lines and picks the numbering up again when the file is reopened. The
 * constructor makes the folder, lets ReadTail recover the last number and the state of the final
 * line, then opens the file for appending. Append takes the next number and leaves `needNewline_`
 * set for the following call if its write fails. When opening fails, `file_` stays null and Append
 * does nothing.
 */
#include "platform/outside/JsonLinesFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

#include "platform/outside/AnalyticsEvents.h"

namespace hh {

namespace fs = std::filesystem;

JsonLinesFile::JsonLinesFile(fs::path path, Log& log) : path_(std::move(path)), log_(log) {
  std::error_code ec;
  if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);
  if (ec) {
    log_.Write("analytics: cannot create the folder " + path_.parent_path().string() + " (" + ec.message() +
               "); events will not be written");
    return;
  }
  // With no earlier file this leaves `seq_` at 0, so the first line gets 1.
  ReadTail();
  file_ = std::fopen(path_.c_str(), "ab");
  if (!file_) {
    log_.Write("analytics: cannot open " + path_.string() + " (" + std::generic_category().message(errno) +
               "); events will not be written");
  }
}

JsonLinesFile::~JsonLinesFile() {
  if (file_) std::fclose(file_);
}

void JsonLinesFile::ReadTail() {
  std::error_code ec;
  if (!fs::is_regular_file(path_, ec)) return;
  const auto size = fs::file_size(path_, ec);
  if (ec || size == 0) return;
  // Read with the C library: a C++ stream would bring the locale machinery into the browser build.
  std::FILE* in = std::fopen(path_.c_str(), "rb");
  if (!in) return;
  // Only the end matters; lines are short.
  const std::uintmax_t tail = std::min<std::uintmax_t>(size, 64 * 1024);
  std::string text(static_cast<size_t>(tail), '\0');
  // A file of 100000 bytes is read from offset 34464, which leaves the last 65536.
  if (std::fseek(in, static_cast<long>(size - tail), SEEK_SET) != 0) text.clear();
  else text.resize(std::fread(text.data(), 1, text.size(), in));
  std::fclose(in);
  if (text.empty()) return;
  needNewline_ = text.back() != '\n';

  size_t end = text.size();
  while (end > 0) {
    // Walks backwards line by line. After a final newline the first piece is empty, fails to parse
    // and is passed over, as is a cut-off line.
    const size_t start = text.rfind('\n', end - 1);
    const size_t from = start == std::string::npos ? 0 : start + 1;
    // The first piece of a tail that starts mid-file may be half a line.
    if (from == 0 && tail < size) break;
    // The last argument turns exceptions off: bad JSON gives a discarded value, which is not an
    // object.
    const auto j = nlohmann::json::parse(text.begin() + static_cast<std::ptrdiff_t>(from),
                                         text.begin() + static_cast<std::ptrdiff_t>(end), nullptr, false);
    if (j.is_object() && j.contains("seq") && j["seq"].is_number_integer()) {
      seq_ = j["seq"].get<long long>();
      return;
    }
    if (start == std::string::npos) break;
    end = start;
  }
}

void JsonLinesFile::Append(nlohmann::json object) {
  if (!file_) return;
  // The number is used up even when the write fails, so lost events leave a gap.
  object["seq"] = ++seq_;
  std::string line = (needNewline_ ? "\n" : "") + ToJsonLine(object) + "\n";
  const bool ok = std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::fflush(file_) == 0;
  // A failed write may have left part of a line, so the next one starts on a fresh line.
  needNewline_ = !ok;
  if (!ok) {
    // Saved first, since the calls below may change errno.
    const int err = errno;
    std::clearerr(file_);
    if (!writeFailureLogged_)
      log_.Write("analytics: cannot write to " + path_.string() + " (" + std::generic_category().message(err) +
                 "); events are being lost");
    writeFailureLogged_ = true;
  }
}

std::shared_ptr<JsonLinesFile> OpenAnalyticsFile(const fs::path& dataDir, Log& log) {
  return std::make_shared<JsonLinesFile>(dataDir / "analytics.jsonl", log);
}

}  // namespace hh
