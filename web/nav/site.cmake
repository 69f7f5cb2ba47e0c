# Navigation in the browser build. Included by the web build after it defines the game module's
# target hexharbor_web and the site folder HH_SITE_DIR: links the bridge to the page's navigation
# module into the game module and copies that module (installed by `npm ci` in web/) and its loader
# into ${HH_SITE_DIR}/nav/.
set(HH_NAV_DIR ${PROJECT_SOURCE_DIR}/web/nav)
set(HH_NAV_NPM ${PROJECT_SOURCE_DIR}/web/node_modules/@recast-navigation)

target_link_options(hexharbor_web PRIVATE "SHELL:--js-library ${HH_NAV_DIR}/navbridge.js")
set_property(TARGET hexharbor_web APPEND PROPERTY LINK_DEPENDS ${HH_NAV_DIR}/navbridge.js)

set(HH_NAV_SITE_FILES
  ${HH_SITE_DIR}/nav/loader.js
  ${HH_SITE_DIR}/nav/recast-navigation.wasm.js
  ${HH_SITE_DIR}/nav/recast-navigation.wasm.wasm)
add_custom_command(
  OUTPUT ${HH_NAV_SITE_FILES}
  COMMAND ${CMAKE_COMMAND} -DNPM=${HH_NAV_NPM} -DSRC=${HH_NAV_DIR} -DOUT=${HH_SITE_DIR}/nav -DNODE=${HH_NODE}
          -P ${HH_NAV_DIR}/copy-site.cmake
  DEPENDS ${HH_NAV_DIR}/loader.js ${HH_NAV_DIR}/copy-site.cmake ${HH_NAV_DIR}/initial_memory.mjs
          ${PROJECT_SOURCE_DIR}/web/package-lock.json
  COMMENT "Copying the navigation module into the site")
add_custom_target(hexharbor_web_nav ALL DEPENDS ${HH_NAV_SITE_FILES})
add_dependencies(hexharbor_web hexharbor_web_nav)
