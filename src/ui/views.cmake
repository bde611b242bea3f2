# The preview, the whole-document dialog, the settings dialog, the extension
# dialog and the folder list: widget trees built apart from their windows, so that
# the tests drive them in the toolkit's test host.
set(ui_views_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(corvan_ui_views STATIC
  ${ui_views_dir}/document_dialog.cpp
  ${ui_views_dir}/extension_dialog.cpp
  ${ui_views_dir}/folder_list.cpp
  ${ui_views_dir}/preview_view.cpp
  ${ui_views_dir}/settings_dialog.cpp
)
target_link_libraries(corvan_ui_views
  PUBLIC corvan_widget corvan_app_core corvan_search corvan_extract
  PRIVATE corvan_warnings)
if(WIN32)
  target_sources(corvan_ui_views PRIVATE ${ui_views_dir}/win32/folder_picker.cpp)
  target_link_libraries(corvan_ui_views PRIVATE corvan_widget_win32 ole32 shell32 uuid)
else()
  target_sources(corvan_ui_views PRIVATE ${ui_views_dir}/posix/folder_picker.cpp)
endif()

corvan_add_test(NAME ui_views_tests
  SOURCES ${ui_views_dir}/preview_view_test.cpp ${ui_views_dir}/document_dialog_test.cpp
          ${ui_views_dir}/extension_dialog_test.cpp ${ui_views_dir}/settings_dialog_test.cpp
  LIBS corvan_ui_views corvan_widget_testing corvan_testing)

if(WIN32)
  # Sample content in every language and theme, for screenshots (views_screenshot.sh).
  add_executable(corvan_ui_views_demo ${ui_views_dir}/win32/views_demo.cpp)
  target_link_libraries(corvan_ui_views_demo PRIVATE corvan_ui_views corvan_widget_win32 corvan_kit corvan_warnings)
endif()

if(WIN32)
  # Wine draws the views as before: one shot per view in three language and theme
  # pairs, compared with references recorded by scripts/screenshot.sh --record.
  foreach(view preview document settings extensions extensions-error)
    foreach(pair en-light ko-dark ja-light)
      string(REPLACE "-" ";" parts ${pair})
      list(GET parts 0 lang)
      list(GET parts 1 theme)
      add_test(NAME ui_views_screenshot_${view}-${pair}
        COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/screenshot.sh ${ui_views_dir}/win32/references/${view}-${pair}.png
                $<TARGET_FILE:corvan_ui_views_demo> --position 220,40 --lang ${lang} --theme ${theme} --show ${view})
      set_tests_properties(ui_views_screenshot_${view}-${pair} PROPERTIES LABELS display TIMEOUT 120)
    endforeach()
  endforeach()
endif()
