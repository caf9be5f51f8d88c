# Shared compile settings for every Five Days target.
add_library(fd_options INTERFACE)
target_compile_options(fd_options INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
  $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
# GCC 12 reports false -Wrestrict overlaps inside std::string at -O2 and above.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(fd_options INTERFACE -Wno-restrict)
endif()
if(FIVEDAYS_WERROR)
  target_compile_options(fd_options INTERFACE -Werror)
endif()
target_include_directories(fd_options INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
include(GNUInstallDirs)
# An installed game finds its assets in the prefix's data folder, relative to its binary.
file(RELATIVE_PATH FIVEDAYS_BIN_TO_DATA ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/fivedays)
target_compile_definitions(fd_options INTERFACE FIVEDAYS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  FIVEDAYS_VERSION="${PROJECT_VERSION}" FIVEDAYS_BIN_TO_DATA="${FIVEDAYS_BIN_TO_DATA}"
  FIVEDAYS_BAKED_DIR="${PROJECT_BINARY_DIR}/baked")

if(FIVEDAYS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# Debug sections are compressed: every test executable links the whole engine, and with plain
# -g the test build alone fills several gigabytes of disk.
option(FIVEDAYS_COMPRESS_DEBUG "Compress debug sections (-gz)" ON)
if(FIVEDAYS_COMPRESS_DEBUG)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS -gz)
  set(CMAKE_REQUIRED_LINK_OPTIONS -gz)
  check_cxx_source_compiles("int main() { return 0; }" FIVEDAYS_HAS_GZ)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(FIVEDAYS_HAS_GZ)
    add_compile_options(-gz)
    add_link_options(-gz)
  endif()
endif()

# Release builds are hardened.
if(CMAKE_BUILD_TYPE STREQUAL "Release" OR CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
  if(NOT FIVEDAYS_SANITIZE)
    add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
  endif()
  add_compile_options(-fstack-protector-strong)
  add_link_options(-pie -Wl,-z,relro,-z,now)
endif()

# Sanitizer builds link the folders as shared libraries: their instrumentation makes every
# statically linked test executable a quarter of a gigabyte.
option(FIVEDAYS_SHARED_LIBS "Build each source folder as a shared library" ${FIVEDAYS_SANITIZE})

# fd_library(name SOURCES ... DEPS ...): one library per source folder, static unless
# FIVEDAYS_SHARED_LIBS is on.
function(fd_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(FIVEDAYS_SHARED_LIBS)
    add_library(${name} SHARED ${A_SOURCES})
  else()
    add_library(${name} STATIC ${A_SOURCES})
  endif()
  target_link_libraries(${name} PUBLIC fd_options ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# fd_test(name SOURCES ... DEPS ...): a GoogleTest executable registered with CTest.
function(fd_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE fd_options fd_test_defaults ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # The drivers and the home folder come from fd_test_defaults, in the process itself: a list
  # given here as ENVIRONMENT is spread over the property pairs by the discovery and reached no test.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
endfunction()
