# Third-party libraries. Natively they come from Debian's -dev packages; the Windows
# build compiles their sources (fetched by scripts/setup.sh with apt-get source).

if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
  pkg_check_modules(LIBLZ4 REQUIRED IMPORTED_TARGET liblz4)
  pkg_check_modules(LIBQPDF REQUIRED IMPORTED_TARGET libqpdf)
  find_package(ICU 72 REQUIRED COMPONENTS uc i18n data)
  add_library(corvan_deflate INTERFACE)
  target_link_libraries(corvan_deflate INTERFACE PkgConfig::LIBDEFLATE)
  add_library(corvan_lz4 INTERFACE)
  target_link_libraries(corvan_lz4 INTERFACE PkgConfig::LIBLZ4)
  add_library(corvan_qpdf INTERFACE)
  target_link_libraries(corvan_qpdf INTERFACE PkgConfig::LIBQPDF)
  target_compile_definitions(corvan_qpdf INTERFACE POINTERHOLDER_TRANSITION=4)
  add_library(corvan_icu INTERFACE)
  target_link_libraries(corvan_icu INTERFACE ICU::uc ICU::i18n ICU::data)
  find_package(GTest REQUIRED)
  find_package(benchmark REQUIRED)
  return()
endif()

set(CORVAN_DEPS_SRC "" CACHE PATH "folder holding the unpacked sources of libdeflate, lz4, icu, qpdf, zlib and libjpeg-turbo")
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
corvan_find_source(QPDF_DIR qpdf)
corvan_find_source(ZLIB_DIR zlib)
corvan_find_source(JPEG_DIR libjpeg-turbo)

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

# qpdf (PDF structure, repair, filters, decryption) with its native crypto provider, so
# no TLS library is needed, and the two libraries it requires: zlib and libjpeg (the
# portable C code of libjpeg-turbo, without its SIMD assembly). Only the library part
# of qpdf is compiled: not its command-line job layer nor its C API.
file(GLOB ZLIB_SOURCES ${ZLIB_DIR}/*.c)
add_library(corvan_zlib STATIC ${ZLIB_SOURCES})
target_include_directories(corvan_zlib SYSTEM PUBLIC ${ZLIB_DIR})
target_compile_options(corvan_zlib PRIVATE -w)

set(JPEG_CONFIG_DIR ${CMAKE_BINARY_DIR}/jpegconfig)
set(JPEG_LIB_VERSION 62)
set(VERSION 2.1.5)
set(LIBJPEG_TURBO_VERSION_NUMBER 2001005)
set(MEM_SRCDST_SUPPORTED 1)
set(BITS_IN_JSAMPLE 8)
set(BUILD corvan)
set(INLINE "__inline__ __attribute__((always_inline))")
set(THREAD_LOCAL __thread)
set(CMAKE_PROJECT_NAME libjpeg-turbo)
set(SIZE_T 8)
configure_file(${JPEG_DIR}/jconfig.h.in ${JPEG_CONFIG_DIR}/jconfig.h)
configure_file(${JPEG_DIR}/jconfigint.h.in ${JPEG_CONFIG_DIR}/jconfigint.h)
set(COPYRIGHT_YEAR 1991-2023)
configure_file(${JPEG_DIR}/jversion.h.in ${JPEG_CONFIG_DIR}/jversion.h)
set(CMAKE_PROJECT_NAME CorvanSearch)
set(JPEG_SOURCES jcapimin.c jcapistd.c jccoefct.c jccolor.c jcdctmgr.c jchuff.c jcicc.c jcinit.c
  jcmainct.c jcmarker.c jcmaster.c jcomapi.c jcparam.c jcphuff.c jcprepct.c jcsample.c jctrans.c
  jdapimin.c jdapistd.c jdatadst.c jdatasrc.c jdcoefct.c jdcolor.c jddctmgr.c jdhuff.c jdicc.c
  jdinput.c jdmainct.c jdmarker.c jdmaster.c jdmerge.c jdphuff.c jdpostct.c jdsample.c jdtrans.c
  jerror.c jfdctflt.c jfdctfst.c jfdctint.c jidctflt.c jidctfst.c jidctint.c jidctred.c jquant1.c
  jquant2.c jutils.c jmemmgr.c jmemnobs.c jsimd_none.c)
list(TRANSFORM JPEG_SOURCES PREPEND ${JPEG_DIR}/)
add_library(corvan_jpeg STATIC ${JPEG_SOURCES})
target_include_directories(corvan_jpeg SYSTEM PUBLIC ${JPEG_DIR} ${JPEG_CONFIG_DIR})
target_compile_options(corvan_jpeg PRIVATE -w)

set(QPDF_CONFIG_DIR ${CMAKE_BINARY_DIR}/qpdfconfig)
file(WRITE ${QPDF_CONFIG_DIR}/qpdf/qpdf-config.h.new
  "#define DEFAULT_CRYPTO \"native\"\n#define USE_CRYPTO_NATIVE 1\n#define HAVE_INTTYPES_H 1\n"
  "#define HAVE_STDINT_H 1\n#define SIZEOF_SIZE_T 8\n")
file(COPY_FILE ${QPDF_CONFIG_DIR}/qpdf/qpdf-config.h.new ${QPDF_CONFIG_DIR}/qpdf/qpdf-config.h ONLY_IF_DIFFERENT)
file(GLOB QPDF_SOURCES ${QPDF_DIR}/libqpdf/*.cc ${QPDF_DIR}/libqpdf/sha2*.c)
list(FILTER QPDF_SOURCES EXCLUDE REGEX "/(QPDFJob[^/]*|qpdf-c|qpdfjob-c|qpdflogger-c|QPDFCrypto_(openssl|gnutls))\\.cc$")
add_library(corvan_qpdf STATIC ${QPDF_SOURCES})
target_include_directories(corvan_qpdf SYSTEM PUBLIC ${QPDF_DIR}/include)
target_include_directories(corvan_qpdf PRIVATE ${QPDF_DIR}/libqpdf ${QPDF_CONFIG_DIR})
target_compile_definitions(corvan_qpdf PUBLIC POINTERHOLDER_TRANSITION=4)
target_compile_definitions(corvan_qpdf PRIVATE QPDF_DISABLE_QTC=1)
target_compile_options(corvan_qpdf PRIVATE -w)
target_link_libraries(corvan_qpdf PUBLIC corvan_zlib corvan_jpeg advapi32)

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
