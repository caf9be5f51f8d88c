# Settings store and random numbers. The store's tests also build the settings fuzz entry,
# to replay its seed corpus with the normal compiler.
fd_test(store_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SettingsStoreTest.cpp
    ${PROJECT_SOURCE_DIR}/fuzz/settings_fuzz.cpp
  DEPS fd_core)
fd_test(random_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RandomTest.cpp
  DEPS fd_core)
