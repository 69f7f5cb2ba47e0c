# Writes a C++ source that holds every daily puzzle of DIR (Daily_YYYY-MM-DD.json), keyed by its day,
# as a table of constant texts: nothing is copied or even read until a day's puzzle is asked for.
# The texts are JSON, which never holds the raw string's closing mark.
file(GLOB files ${DIR}/Daily_*.json)
list(SORT files)
set(body "// Generated from resources/DailyLevels; do not edit.\n#include \"daily/DailyPack.h\"\n\nnamespace hh {\nnamespace {\n")
set(table "")
set(count 0)
foreach(f ${files})
  get_filename_component(name ${f} NAME_WLE)
  string(REGEX REPLACE "^Daily_" "" day "${name}")
  file(READ ${f} text)
  string(FIND "${text}" ")daily\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${f} holds the text )daily\" and cannot be embedded")
  endif()
  # Each text its own array, so its length is known without counting it at compile time.
  string(APPEND body "constexpr char kDay${count}[] = R\"daily(${text})daily\";\n")
  string(APPEND table "    {\"${day}\", {kDay${count}, sizeof kDay${count} - 1}},\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  # A build without daily puzzles still links: an empty table.
  string(APPEND table "    {\"\", \"\"},\n")
endif()
string(APPEND body "constexpr EmbeddedDaily kDays[] = {\n${table}};\n}  // namespace\n\nstd::span<const EmbeddedDaily> EmbeddedDailyTexts() {\n  return std::span<const EmbeddedDaily>(kDays, ${count});\n}\n}  // namespace hh\n")
file(WRITE ${OUT}.tmp "${body}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
