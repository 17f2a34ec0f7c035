# The Windows build, as far as it goes: the files of the platform layer
# that have their Windows part, and their tests, run under Wine. The
# libraries come from scripts/build-windows.sh.
set(platform ${CMAKE_SOURCE_DIR}/src/platform)
add_library(qm_platform STATIC
  ${platform}/text.cpp ${platform}/case_mapping_windows.cpp
  ${platform}/clock.cpp ${platform}/clock_windows.cpp
  ${platform}/file_status.cpp ${platform}/file_status_windows.cpp ${platform}/windows_path.cpp
  ${platform}/folder_listing.cpp ${platform}/folder_listing_windows.cpp
  ${platform}/paths.cpp ${platform}/paths_windows.cpp ${platform}/console_windows.cpp
  ${platform}/module_windows.cpp ${platform}/resource_limits.cpp ${platform}/resource_limits_windows.cpp
  ${platform}/memory.cpp ${platform}/memory_windows.cpp
  ${platform}/scratch_file.cpp ${platform}/scratch_file_windows.cpp
  ${platform}/instance_lock.cpp ${platform}/instance_lock_windows.cpp
  ${platform}/signals.cpp ${platform}/signals_windows.cpp
  ${platform}/file_batch.cpp ${platform}/file_batch_windows.cpp
  ${platform}/version_fetch.cpp ${platform}/version_fetch_windows.cpp
  ${platform}/drawing.cpp
  ${platform}/path_text.cpp ${platform}/path_separators_windows.cpp ${platform}/parallel.cpp ${platform}/thread_pool.cpp ${platform}/worker_thread.cpp)
target_include_directories(qm_platform PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
# Windows 10's calls, in their wide forms.
target_compile_definitions(qm_platform PUBLIC UNICODE _UNICODE _WIN32_WINNT=0x0A00 WINVER=0x0A00)
target_link_libraries(qm_platform PUBLIC ws2_32)

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(tests ${CMAKE_SOURCE_DIR}/tests)
add_executable(platform_tests ${tests}/platform/text_test.cpp ${tests}/platform/file_status_test.cpp
  ${tests}/platform/parallel_test.cpp ${tests}/platform/folder_listing_test.cpp ${tests}/platform/paths_test.cpp
  ${tests}/platform/console_windows_test.cpp ${tests}/platform/module_windows_test.cpp
  ${tests}/platform/resource_limits_windows_test.cpp ${tests}/platform/memory_test.cpp ${tests}/platform/scratch_file_test.cpp
  ${tests}/platform/instance_lock_windows_test.cpp
  ${tests}/platform/signals_windows_test.cpp
  ${tests}/platform/file_batch_windows_test.cpp
  ${tests}/platform/version_fetch_windows_test.cpp
  ${tests}/platform/drawing_windows_test.cpp ${tests}/support/temp_folder.cpp)
target_include_directories(platform_tests PRIVATE ${tests})
target_compile_definitions(platform_tests PRIVATE QUILLMARK_FIXTURES="${tests}/fixtures")
target_link_libraries(platform_tests PRIVATE qm_platform GTest::gtest_main)
# A module beside the tests, which they load.
add_library(quillmark-test-module MODULE ${tests}/platform/module_test_entry.cpp)
set_target_properties(quillmark-test-module PROPERTIES PREFIX "")
add_dependencies(platform_tests quillmark-test-module)

enable_testing()
# Wine's own state stays in the build tree, not in the user's ~/.wine.
add_test(NAME platform_tests COMMAND platform_tests --gtest_filter=-StopRequestsOnWindows.*)
# Ctrl+C needs a console: on a terminal of its own (script's), Wine gives
# the program one.
add_test(NAME stop_requests COMMAND script -qec
  "${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:platform_tests> --gtest_filter=StopRequestsOnWindows.*" /dev/null)
set_tests_properties(platform_tests stop_requests PROPERTIES LABELS windows
  ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wine;WINEDEBUG=-all")
