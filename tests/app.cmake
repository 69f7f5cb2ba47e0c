# The desktop front end's tests (src/app and the shared front-end code it runs on).
if(NOT TARGET hexharbor_app)
  return()
endif()

# Tests of the front end's own logic (no window needed).
add_executable(hexharbor_app_tests ${CMAKE_SOURCE_DIR}/tests/app/app_unit_test.cpp)
target_link_libraries(hexharbor_app_tests PRIVATE hexharbor_app GTest::gtest GTest::gtest_main)
# The font test reads the texts the game's sources write.
target_compile_definitions(hexharbor_app_tests PRIVATE HH_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_compile_options(hexharbor_app_tests PRIVATE ${HH_WARNINGS})
gtest_discover_tests(hexharbor_app_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 180)

# Screen tests: the game renders offscreen under a virtual X server with software OpenGL, and the
# pictures are checked for what must be on them.
add_executable(hexharbor_screen_test ${CMAKE_SOURCE_DIR}/tests/app/app_screen_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/app/app_desktop_test.cpp)
target_link_libraries(hexharbor_screen_test PRIVATE hexharbor_app GTest::gtest)
target_compile_options(hexharbor_screen_test PRIVATE ${HH_WARNINGS})
target_compile_definitions(hexharbor_screen_test PRIVATE HH_GAME_PATH="$<TARGET_FILE:hexharbor>")
add_dependencies(hexharbor_screen_test hexharbor)
find_program(HH_XVFB_RUN xvfb-run)
if(HH_XVFB_RUN)
  add_test(NAME app_screens
    COMMAND ${HH_XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:hexharbor_screen_test>
            --out-dir ${CMAKE_BINARY_DIR}/tests/app/screens)
  # The software OpenGL driver keeps allocations for the life of the process and unloads its code
  # before the leak check runs, so they cannot even be told apart by library; leaks are checked in
  # hexharbor_app_tests, which has no GL context.
  # No session bus: without one the window system's bus library starts one by forking, and a child
  # forked while the picture and font workers allocate can hang on the sanitizer's allocator lock.
  set_tests_properties(app_screens PROPERTIES TIMEOUT 1200
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent")
  # The desktop tests again under a window manager, which frames the window and places it by its
  # frame, on a laptop-sized screen.
  find_program(HH_OPENBOX openbox)
  if(HH_OPENBOX)
    add_test(NAME app_desktop_window_manager
      COMMAND ${HH_XVFB_RUN} -a -s "-screen 0 1366x768x24"
              bash ${CMAKE_SOURCE_DIR}/scripts/with-window-manager.sh $<TARGET_FILE:hexharbor_screen_test>
              --gtest_filter=Desktop* --out-dir ${CMAKE_BINARY_DIR}/tests/app/screens-managed)
    set_tests_properties(app_desktop_window_manager PROPERTIES TIMEOUT 600
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent;HH_TEST_WINDOW_MANAGER=1")
  else()
    message(WARNING "openbox not found: the desktop tests do not run under a window manager (install openbox)")
  endif()
else()
  message(WARNING "xvfb-run not found: the screen tests are not registered (install xvfb and xauth)")
endif()
