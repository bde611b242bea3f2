# Helpers shared by every module's CMakeLists.

# Warnings for our own code only; third-party sources are compiled with -w.
add_library(corvan_warnings INTERFACE)
target_compile_options(corvan_warnings INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
if(WIN32)
  # Wide-character Windows APIs everywhere; keep windows.h lean.
  target_compile_definitions(corvan_warnings INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                             _WIN32_WINNT=0x0A00 WINVER=0x0A00)
endif()

include(GoogleTest)

# corvan_add_test(NAME name SOURCES ... LIBS ... [LABELS ...] [ENVIRONMENT VAR=value])
# The label "display" marks tests that need an X display under Wine.
# Natively every test case is its own ctest entry; under Wine one process runs the
# whole executable, since each Wine start costs far more than a test case.
function(corvan_add_test)
  cmake_parse_arguments(T "" "NAME;ENVIRONMENT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} corvan_testmain corvan_warnings)
  set(props TIMEOUT 600)
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  if(T_ENVIRONMENT)
    list(APPEND props ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES ${props})
  else()
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
  endif()
endfunction()
