# The search window and its result list, built as widget trees apart from the
# platform window that will hold them, so that they run in the toolkit's test
# host. The Windows half (shell commands, known folders, the demo) sits in win32/.
add_library(corvan_ui STATIC
  result_list.cpp
  result_rows.cpp
  row_commands.cpp
  search_filters.cpp
  search_window.cpp
)
target_link_libraries(corvan_ui PUBLIC corvan_widget corvan_search corvan_index corvan_indexer corvan_app_core corvan_ui_views
  PRIVATE corvan_warnings)
if(WIN32)
  target_sources(corvan_ui PRIVATE win32/desktop_shell.cpp win32/known_folders.cpp)
  target_link_libraries(corvan_ui PRIVATE corvan_kit shell32 ole32 uuid)
endif()

if(WIN32)
  # The search window in a real window over a small sample index, for people and screenshots.
  add_executable(corvan_search_window_demo win32/search_window_demo.cpp)
  target_link_libraries(corvan_search_window_demo PRIVATE corvan_ui corvan_widget_win32 corvan_warnings shell32 ole32)
endif()

set(ui_tests result_rows_test.cpp result_list_test.cpp search_filters_test.cpp search_window_test.cpp)
if(WIN32)
  list(APPEND ui_tests win32/desktop_shell_test.cpp)
endif()
corvan_add_test(NAME ui_tests SOURCES ${ui_tests} LIBS corvan_ui corvan_widget_testing corvan_testing)

# One screenshot per reference of the demo window, compared with a tolerance, in
# both themes and the three languages (scripts/ui-references.sh records them).
if(WIN32)
  foreach(case en-light en-dark ko-light ko-dark ja-light ja-dark)
    string(REPLACE "-" ";" parts ${case})
    list(GET parts 0 lang)
    list(GET parts 1 theme)
    add_test(NAME ui_search_window_screenshot_${case}
      COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/screenshot.sh ${CMAKE_CURRENT_SOURCE_DIR}/win32/references/search-window-${case}.png
              $<TARGET_FILE:corvan_search_window_demo> --position 16,16 --size 960x600 --lang ${lang} --theme ${theme})
    set_tests_properties(ui_search_window_screenshot_${case} PROPERTIES LABELS display TIMEOUT 120)
  endforeach()
endif()
