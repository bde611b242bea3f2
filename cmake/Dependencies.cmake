# Third-party libraries. Natively they come from Debian's -dev packages; the Windows
# build compiles their sources (fetched by scripts/setup.sh with apt-get source).

if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
  pkg_check_modules(LIBLZ4 REQUIRED IMPORTED_TARGET liblz4)
  find_package(ICU 72 REQUIRED COMPONENTS uc i18n data)
  add_library(corvan_deflate INTERFACE)
  target_link_libraries(corvan_deflate INTERFACE PkgConfig::LIBDEFLATE)
  add_library(corvan_lz4 INTERFACE)
  target_link_libraries(corvan_lz4 INTERFACE PkgConfig::LIBLZ4)
  add_library(corvan_icu INTERFACE)
  target_link_libraries(corvan_icu INTERFACE ICU::uc ICU::i18n ICU::data)
  find_package(GTest REQUIRED)
  find_package(benchmark REQUIRED)
  return()
endif()

set(CORVAN_DEPS_SRC "" CACHE PATH "folder holding the unpacked sources of libdeflate, lz4 and icu")
if(NOT IS_DIRECTORY "${CORVAN_DEPS_SRC}")
  message(FATAL_ERROR "CORVAN_DEPS_SRC must name the dependency sources (scripts/setup.sh fetches them)")
endif()
function(corvan_find_source out name)
  file(GLOB dirs LIST_DIRECTORIES true "${CORVAN_DEPS_SRC}/${name}-[0-9]*")
  list(FILTER dirs EXCLUDE REGEX "\\.(tar|gz|xz|dsc|asc)$")
  list(LENGTH dirs n)
  if(NOT n EQUAL 1)
    message(FATAL_ERROR "expected one unpacked ${name} source in ${CORVAN_DEPS_SRC}, found: ${dirs}")
  endif()
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()
corvan_find_source(LIBDEFLATE_DIR libdeflate)
corvan_find_source(LZ4_DIR lz4)
corvan_find_source(ICU_DIR icu)

file(GLOB LIBDEFLATE_SOURCES ${LIBDEFLATE_DIR}/lib/*.c ${LIBDEFLATE_DIR}/lib/x86/*.c)
add_library(corvan_deflate STATIC ${LIBDEFLATE_SOURCES})
target_include_directories(corvan_deflate SYSTEM PUBLIC ${LIBDEFLATE_DIR})
target_compile_options(corvan_deflate PRIVATE -w)

add_library(corvan_lz4 STATIC ${LZ4_DIR}/lib/lz4.c)
target_include_directories(corvan_lz4 SYSTEM PUBLIC ${LZ4_DIR}/lib)
target_compile_options(corvan_lz4 PRIVATE -w)

# ICU: only the common library (normalisation, character properties, break iterators),
# with a subset of its data archive embedded as the symbol ICU looks for when static.
set(ICU_SRC ${ICU_DIR}/source)
file(GLOB ICU_FULL_DAT ${ICU_SRC}/data/in/icudt*l.dat)
find_program(ICUPKG icupkg PATHS /usr/sbin /usr/bin REQUIRED)
set(ICU_DATA_DIR ${CMAKE_BINARY_DIR}/icudata)
set(ICU_DAT ${ICU_DATA_DIR}/icudt72l.dat)
file(MAKE_DIRECTORY ${ICU_DATA_DIR})
add_custom_command(OUTPUT ${ICU_DAT}
  COMMAND ${CMAKE_COMMAND} -E rm -rf items
  COMMAND ${CMAKE_COMMAND} -E make_directory items
  COMMAND sh -c "${ICUPKG} -l ${ICU_FULL_DAT} | grep '^brkitr/' > items.txt && printf 'res_index.res\\npool.res\\nroot.res\\nnfkc.nrm\\nuemoji.icu\\nulayout.icu\\n' >> items.txt"
  COMMAND ${ICUPKG} -x items.txt -d items ${ICU_FULL_DAT}
  COMMAND ${ICUPKG} -a items.txt -s items new icudt72l.dat
  WORKING_DIRECTORY ${ICU_DATA_DIR} DEPENDS ${ICU_FULL_DAT} VERBATIM)
enable_language(ASM)
file(GLOB ICU_COMMON_SOURCES ${ICU_SRC}/common/*.cpp)
add_library(corvan_icu STATIC ${ICU_COMMON_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/icudata.S)
set_source_files_properties(${CMAKE_SOURCE_DIR}/cmake/icudata.S PROPERTIES
  COMPILE_DEFINITIONS "ICU_DAT_FILE=\"${ICU_DAT}\"" OBJECT_DEPENDS ${ICU_DAT})
target_include_directories(corvan_icu SYSTEM PUBLIC ${ICU_SRC}/common)
target_compile_definitions(corvan_icu PUBLIC U_STATIC_IMPLEMENTATION
  PRIVATE U_COMMON_IMPLEMENTATION U_ATTRIBUTE_DEPRECATED= U_HAVE_MMAP=0 HAVE_DLOPEN=0)
target_compile_options(corvan_icu PRIVATE -w)

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
