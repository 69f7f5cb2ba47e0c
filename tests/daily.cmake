# The daily puzzle pack: every day's level passes the level checker, and its winning layout, played
# through the headless game, sails every boat. The whole pack, a month a test so that they run side
# by side; `bash scripts/make-daily-pack.sh` makes the pack again.
if(TARGET hexharbor-levels)
  file(GLOB HH_DAILY_PACK CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/DailyLevels/Daily_*.json)
  if(HH_DAILY_PACK)
    add_test(NAME daily_pack_check COMMAND $<TARGET_FILE:hexharbor-levels> check ${HH_DAILY_PACK})
    set_tests_properties(daily_pack_check PROPERTIES LABELS levels TIMEOUT 300)
    set(months "")
    foreach(f ${HH_DAILY_PACK})
      get_filename_component(name ${f} NAME)
      string(SUBSTRING "${name}" 6 7 month)  # Daily_YYYY-MM-DD.json
      list(APPEND months ${month})
    endforeach()
    list(REMOVE_DUPLICATES months)
    foreach(month ${months})
      file(GLOB files ${CMAKE_SOURCE_DIR}/resources/DailyLevels/Daily_${month}-*.json)
      add_test(NAME daily_pack_play_${month} COMMAND $<TARGET_FILE:hexharbor-levels> play ${files})
      set_tests_properties(daily_pack_play_${month} PROPERTIES LABELS levels TIMEOUT 300)
    endforeach()
  endif()
endif()
