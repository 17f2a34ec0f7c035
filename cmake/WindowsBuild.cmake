# The Windows build: the platform layer's Windows side, the engine, the
# console, the window module (bin/quillmark-ui.dll) and the program
# (bin/quillmark.exe), the portable zip, and the
# tests, run under Wine. The libraries come from scripts/build-windows.sh;
# the pictures painted at build time, and the Linux program the golden set
# is compared with, from the Linux build.
set(QM_LINUX_BUILD ${CMAKE_SOURCE_DIR}/build CACHE PATH "The Linux build tree")
# The modules, like the program, take the threads runtime in too.
string(APPEND CMAKE_MODULE_LINKER_FLAGS " -static")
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
  ${platform}/drawing.cpp ${platform}/command_line.cpp ${platform}/command_line_windows.cpp
  ${platform}/held_folder_windows.cpp ${platform}/folder_watch_windows.cpp ${platform}/window_handover_windows.cpp
  ${platform}/path_text.cpp ${platform}/path_separators_windows.cpp ${platform}/parallel.cpp ${platform}/thread_pool.cpp ${platform}/worker_thread.cpp)
target_include_directories(qm_platform PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
# Windows 10's calls, in their wide forms.
target_compile_definitions(qm_platform PUBLIC UNICODE _UNICODE _WIN32_WINNT=0x0A00 WINVER=0x0A00)
target_link_libraries(qm_platform PUBLIC ws2_32)

# The engine, the themes and the console as on Linux, against the
# cross-built libraries, all of them static.
set(ENV{PKG_CONFIG_LIBDIR} "${QM_WINDOWS_PREFIX}/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig")
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
add_subdirectory(src/engine)
target_compile_definitions(qm_engine PUBLIC FREEIMAGE_LIB)
# What FreeImage's own PNG and zlib code calls.
find_library(QM_PNG png16 REQUIRED)
find_library(QM_ZLIB z REQUIRED)
target_link_libraries(qm_engine PUBLIC ${QM_PNG} ${QM_ZLIB})

set(QM_PAINTED ${CMAKE_BINARY_DIR}/generated/builtin_pictures.cpp ${CMAKE_BINARY_DIR}/bin/gfx/handdrawn.zip
    ${CMAKE_BINARY_DIR}/bin/gfx/handdrawn-dark.zip)
add_custom_command(OUTPUT ${QM_PAINTED}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin/gfx
  COMMAND ${CMAKE_COMMAND} -E copy ${QM_LINUX_BUILD}/generated/builtin_pictures.cpp ${CMAKE_BINARY_DIR}/generated/
  COMMAND ${CMAKE_COMMAND} -E copy ${QM_LINUX_BUILD}/bin/gfx/handdrawn.zip ${QM_LINUX_BUILD}/bin/gfx/handdrawn-dark.zip
          ${CMAKE_BINARY_DIR}/bin/gfx/
  DEPENDS ${QM_LINUX_BUILD}/generated/builtin_pictures.cpp
  COMMENT "Taking the interface pictures the Linux build painted")
add_custom_target(qm_pictures DEPENDS ${QM_PAINTED})
list(GET QM_PAINTED 0 QM_BUILTIN_PICTURES)
add_subdirectory(src/resources)
target_compile_definitions(qm_resources PRIVATE LIBARCHIVE_STATIC)
add_subdirectory(src/cli)
add_subdirectory(src/ui)

# A program of the window subsystem: it opens or attaches its console when a
# console run asks for one, and no console flashes up behind a window.
# Its manifest asks for the themed controls and lays the windows out for
# each screen's dots per inch.
enable_language(RC)
add_executable(quillmark WIN32 src/app/main.cpp src/app/module_loader.cpp data/windows/quillmark.rc)
target_link_libraries(quillmark PRIVATE qm_cli)
add_dependencies(quillmark quillmark-ui)
configure_file(data/manual/quillmark.html ${CMAKE_BINARY_DIR}/bin/quillmark.html COPYONLY)

# The portable zip: one folder to unpack anywhere, the program stripped of
# its debug information.
set(QM_PORTABLE ${CMAKE_BINARY_DIR}/quillmark-2.9.0-windows-x86_64.zip)
set(QM_STAGE ${CMAKE_BINARY_DIR}/portable/Quillmark)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/portable)
add_custom_command(OUTPUT ${QM_PORTABLE}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${QM_STAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QM_STAGE}/gfx
  COMMAND ${CMAKE_STRIP} -o ${QM_STAGE}/quillmark.exe $<TARGET_FILE:quillmark>
  COMMAND ${CMAKE_STRIP} -o ${QM_STAGE}/quillmark-ui.dll $<TARGET_FILE:quillmark-ui>
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/bin/quillmark.html ${QM_STAGE}/
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/bin/gfx/handdrawn.zip ${CMAKE_BINARY_DIR}/bin/gfx/handdrawn-dark.zip
          ${QM_STAGE}/gfx/
  COMMAND ${CMAKE_COMMAND} -E tar cf ${QM_PORTABLE} --format=zip --mtime=2026-12-01 Quillmark
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/portable
  DEPENDS quillmark quillmark-ui ${QM_PAINTED} ${CMAKE_BINARY_DIR}/bin/quillmark.html
  COMMENT "Packing the portable zip")
add_custom_target(qm_portable ALL DEPENDS ${QM_PORTABLE})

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
  ${tests}/platform/drawing_windows_test.cpp ${tests}/platform/held_folder_windows_test.cpp
  ${tests}/platform/command_line_test.cpp ${tests}/support/temp_folder.cpp)
target_include_directories(platform_tests PRIVATE ${tests})
target_compile_definitions(platform_tests PRIVATE QUILLMARK_FIXTURES="${tests}/fixtures")
target_link_libraries(platform_tests PRIVATE qm_platform GTest::gtest_main)
# A module beside the tests, which they load.
add_library(quillmark-test-module MODULE ${tests}/platform/module_test_entry.cpp)
target_include_directories(quillmark-test-module PRIVATE ${CMAKE_SOURCE_DIR}/src)
set_target_properties(quillmark-test-module PROPERTIES PREFIX "")
add_dependencies(platform_tests quillmark-test-module)

enable_testing()
add_test(NAME platform_tests COMMAND platform_tests --gtest_filter=-StopRequestsOnWindows.*)
# Ctrl+C needs a console: on a terminal of its own (script's), Wine gives
# the program one.
add_test(NAME stop_requests COMMAND script -qec
  "${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:platform_tests> --gtest_filter=StopRequestsOnWindows.*" /dev/null)

# The console program under Wine: what differs on Windows, and the golden
# set, whose outputs must be the Linux build's bytes.
add_executable(hold_file ${tests}/windows/hold_file.cpp)
target_link_options(hold_file PRIVATE -municode)
add_test(NAME console COMMAND ${tests}/windows/console.sh $<TARGET_FILE:quillmark> $<TARGET_FILE:hold_file>
  ${QM_LINUX_BUILD}/bin/golden_pictures)
add_test(NAME golden_set COMMAND ${tests}/windows/golden.sh ${QM_LINUX_BUILD}/bin/quillmark $<TARGET_FILE:quillmark>
  ${QM_LINUX_BUILD}/bin/golden_pictures ${CMAKE_SOURCE_DIR}/samples)

# The engine's and the themes' tests that are the system's own on both
# systems, under Wine. Left to the Linux build: the tests of its links
# (Wine follows only links Linux makes: tests/windows/console.sh tries them),
# of access times and XDG folders, and of inotify's watch; and until the
# Windows build has its drawing module, the tests that draw a frame or a
# watermark.
add_library(qm_test_support STATIC ${tests}/support/temp_folder.cpp ${tests}/support/jobs.cpp
  ${tests}/support/bmp_builder.cpp ${tests}/support/pictures.cpp ${tests}/support/theme_archives.cpp)
target_link_libraries(qm_test_support PUBLIC qm_resources GTest::gtest)
target_compile_definitions(qm_test_support PUBLIC QUILLMARK_FIXTURES="${tests}/fixtures" PRIVATE LIBARCHIVE_STATIC)
target_include_directories(qm_test_support PUBLIC ${tests})
set(engine_tests formats/format_registry_test.cpp settings/ini_test.cpp settings/settings_test.cpp
  settings/setting_values_test.cpp settings/product_test.cpp settings/profile_test.cpp formats/bmp_reader_test.cpp
  formats/signatures_test.cpp formats/jpeg_encoder_test.cpp formats/colour_profile_test.cpp chain/edit_steps_test.cpp
  chain/blending_test.cpp chain/conversion_test.cpp chain/preview_test.cpp chain/chain_test.cpp
  chain/picture_plan_test.cpp job/job_preparation_test.cpp job/work_ahead_test.cpp job/input_files_test.cpp
  job/job_runner_test.cpp watch/arrivals_test.cpp watch/watch_rules_test.cpp
  settings/settings_file_windows_test.cpp)
list(TRANSFORM engine_tests PREPEND ${tests}/engine/)
add_executable(engine_tests ${engine_tests} ${tests}/platform/parallel_test.cpp)
target_link_libraries(engine_tests PRIVATE qm_test_support GTest::gtest_main)
add_executable(resources_tests ${tests}/resources/catalogue_test.cpp ${tests}/resources/themes_test.cpp)
target_link_libraries(resources_tests PRIVATE qm_resources qm_test_support GTest::gtest_main)
target_compile_definitions(resources_tests PRIVATE QUILLMARK_BIN="${CMAKE_BINARY_DIR}/bin")
set(drawn Blending.SurfacesBlendAsTheirBitmaps Chain.EveryStepGivesTheBytesOfTheWholePictureInBands
  Chain.TallAndWidePicturesGiveTheBytesOfTheWholePicture Chain.ThePictureOfOneThreadOnMany
  Preview.GivesTheBytesAndNameOfTheRealConversionAndWritesNothing JobPreparation.SetupOfTheConversion
  JobPreparation.DebugListingNamesEveryValueInOrder Conversion.EditsFrameAndWatermarkTogether
  Conversion.OneFileShowsOneBitDepth Conversion.ColourEditsOfPalettePicturesStayInColour)
set(linked Collection.FolderImportKeepsSubfoldersAndSurvivesLinkLoops
  Collection.FoldersReachedThroughTwoLinksAreReadUnderBoth)
list(JOIN drawn ":" drawn)
list(JOIN linked ":" linked)
add_test(NAME engine_tests COMMAND engine_tests --gtest_filter=-${drawn}:${linked})
add_test(NAME resources_tests COMMAND resources_tests)

# Wine's own state stays in the build tree, not in the user's ~/.wine.
set_tests_properties(platform_tests stop_requests console golden_set engine_tests resources_tests PROPERTIES
  LABELS windows ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wine;WINEDEBUG=-all")

# The window module under Wine on Xvfb, in Wine prefixes of its own (Wine
# draws the frames; 96 and 192 dots per inch). The screenshot command at
# both; the window tests that run on Windows so far, their pictures in
# screenshots/. Left to the Linux build: what the X window manager is told,
# the file list's import of folders (its links), the desktop's notification
# service, the dialogs' tests (their web server is POSIX); until the
# drawing module comes, the tests that draw or look up a font; the
# conversion's tests, whose paths are written with "/".
add_executable(window_tests ${tests}/ui/window_test_main.cpp ${tests}/ui/window_support.cpp
  ${tests}/ui/window_support_windows.cpp ${tests}/ui/main_window_test.cpp ${tests}/ui/message_boxes_test.cpp
  ${tests}/ui/conversion_test.cpp ${tests}/ui/preview_test.cpp ${tests}/ui/preferences_test.cpp)
target_link_libraries(window_tests PRIVATE qm_ui qm_test_support GTest::gtest)
target_link_options(window_tests PRIVATE -mwindows)
target_compile_definitions(window_tests PRIVATE QUILLMARK_BIN="${CMAKE_BINARY_DIR}/bin"
  QUILLMARK_SCREENSHOTS="${CMAKE_BINARY_DIR}/screenshots" QUILLMARK_SAMPLES="${CMAKE_SOURCE_DIR}/samples")
add_dependencies(window_tests quillmark)
set(on_windows_so_far PreferencesTest.*
  ConversionTest.ThePreviewAndThePreferencesStandBesideTheMainWindow ConversionTest.ThePreviewLeavesTheConvertButtonFree
  ConversionTest.ThePreviewOpensWhereItWasLeft)
set(drawing PreferencesTest.PickedColoursAndFontsJoinTheirListsEvenWhenCancelled)
list(JOIN on_windows_so_far ":" on_windows_so_far)
foreach(dpi 96 192)
  set(prefix ${CMAKE_BINARY_DIR}/wine-${dpi})
  add_test(NAME wine_prefix_${dpi} COMMAND ${tests}/windows/wine_prefix.sh ${prefix} ${dpi})
  add_test(NAME screenshot_${dpi} COMMAND ${tests}/windows/screenshot.sh $<TARGET_FILE:quillmark>
    ${CMAKE_BINARY_DIR}/screenshots-${dpi} ${dpi})
  set_tests_properties(wine_prefix_${dpi} PROPERTIES FIXTURES_SETUP wine_${dpi})
  set_tests_properties(screenshot_${dpi} PROPERTIES FIXTURES_REQUIRED wine_${dpi})
  set_tests_properties(wine_prefix_${dpi} screenshot_${dpi} PROPERTIES LABELS windows
    ENVIRONMENT "WINEPREFIX=${prefix};WINEDEBUG=-all")
endforeach()
add_test(NAME window_tests COMMAND xvfb-run -a -s "-screen 0 1280x1024x24"
  ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:window_tests> --gtest_filter=${on_windows_so_far}:-${drawing})
set_tests_properties(window_tests PROPERTIES FIXTURES_REQUIRED wine_96 LABELS windows
  ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wine-96;WINEDEBUG=-all")
