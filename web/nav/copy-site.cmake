# Copies the navigation module's files and the loader into the site's nav/ folder. The module's
# code starts with a small memory of its own instead of the fixed 64 MB it comes with, and grows it
# as it needs (web/nav/initial_memory.mjs).
# -DNPM=<web/node_modules/@recast-navigation> -DSRC=<web/nav> -DOUT=<site/nav> [-DNODE=<node>]
set(wasm_js ${NPM}/wasm/dist/recast-navigation.wasm.js)
set(wasm_bin ${NPM}/wasm/dist/recast-navigation.wasm.wasm)
foreach(f ${wasm_js} ${wasm_bin})
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "navigation module missing (${f}): run `(cd web && npm ci)` first")
  endif()
endforeach()
file(MAKE_DIRECTORY ${OUT})
# The package's JavaScript wrapper (@recast-navigation/core) is not used: the bridge calls the
# module's own classes. A site built before keeps no copy of it.
file(REMOVE ${OUT}/recast-navigation-core.mjs ${OUT}/LICENSE-core.txt)
file(COPY ${wasm_js} ${wasm_bin} ${SRC}/loader.js DESTINATION ${OUT})
if(NOT NODE)
  find_program(NODE NAMES node nodejs REQUIRED)
endif()
execute_process(COMMAND ${NODE} ${SRC}/initial_memory.mjs ${OUT}/recast-navigation.wasm.wasm 1
  RESULT_VARIABLE shrunk OUTPUT_QUIET)
if(NOT shrunk EQUAL 0)
  message(FATAL_ERROR "navigation module: its initial memory could not be set (${shrunk})")
endif()
foreach(lic wasm)
  if(EXISTS ${NPM}/${lic}/LICENSE)
    configure_file(${NPM}/${lic}/LICENSE ${OUT}/LICENSE-${lic}.txt COPYONLY)
  endif()
endforeach()
