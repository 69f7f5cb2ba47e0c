# The shipped levels: every file passes the level checker, and a winning layout of each, played
# through the headless game with pointer input and real walking, sails every boat and brings the win
# screen. One play test per level so that they run side by side.
if(TARGET hexharbor-levels)
  set(HH_SHIPPED_LEVELS ${CMAKE_SOURCE_DIR}/resources/LevelDatas)
  add_test(NAME levels_check COMMAND $<TARGET_FILE:hexharbor-levels> check ${HH_SHIPPED_LEVELS})
  set_tests_properties(levels_check PROPERTIES LABELS levels TIMEOUT 60)
  foreach(n RANGE 1 25)
    add_test(NAME levels_play_${n} COMMAND $<TARGET_FILE:hexharbor-levels> play ${HH_SHIPPED_LEVELS}/LevelData_${n}.json)
    set_tests_properties(levels_play_${n} PROPERTIES LABELS levels TIMEOUT 60)
  endforeach()
endif()
