# Warnings are errors in our own code only; third-party headers come in as
# system includes through their imported targets.
function(zuv_warnings target)
  # A header that cannot be used precompiled is compiled as text instead.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-error=invalid-pch)
  # Several files share one translation unit in a unity build, so GCC takes
  # a coroutine frame holding a file-local type for a type seen in a header.
  if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# Headers nearly every file includes, compiled once per library: Qt's
# headers dominate the build time otherwise.
set(ZUV_PCH_CORE <QObject> <QString> <QByteArray> <QList> <QHash> <QTimer> <QPointer>
    <functional> <memory> <optional> <nlohmann/json.hpp>)
set(ZUV_PCH_GUI <QColor> <QImage> <QPainter>)
set(ZUV_CORE_ONLY_LIBS zuv_core Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)

# One static library per source folder: every .cpp in the folder, headers
# reached as "<folder path below src>/<file>.h".
function(zuv_library name)
  cmake_parse_arguments(L "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${L_LIBS})
  zuv_warnings(${name})
  # A unity build parses a folder's headers once anyway; a precompiled
  # header would cost more to build than it saves.
  if(CMAKE_UNITY_BUILD)
    return()
  endif()
  set(gui_libs ${L_LIBS})
  list(REMOVE_ITEM gui_libs ${ZUV_CORE_ONLY_LIBS})
  if(gui_libs)
    target_precompile_headers(${name} PRIVATE ${ZUV_PCH_CORE} ${ZUV_PCH_GUI})
  else()
    target_precompile_headers(${name} PRIVATE ${ZUV_PCH_CORE})
  endif()
endfunction()

# A GoogleTest file's filter: every suite it defines, plain or instantiated
# under a prefix ("Cases/Suite").
function(zuv_test_filter out file)
  file(READ ${file} text)
  string(REGEX MATCHALL "[^A-Za-z0-9_]TEST(_F|_P)?\\([ \t\r\n]*[A-Za-z0-9_]+" definitions "${text}")
  set(suites)
  foreach(definition IN LISTS definitions)
    string(REGEX REPLACE ".*\\([ \t\r\n]*" "" suite "${definition}")
    list(APPEND suites ${suite})
  endforeach()
  list(REMOVE_DUPLICATES suites)
  if(NOT suites)
    message(FATAL_ERROR "${file} defines no test")
  endif()
  list(TRANSFORM suites REPLACE "(.+)" "\\1.*:*/\\1.*")
  list(JOIN suites ":" filter)
  set(${out} ${filter} PARENT_SCOPE)
endfunction()

# One GoogleTest program per test folder, built from every "<name>_test.cpp"
# in it: one link and one moc pass instead of one per file. It has no
# precompiled headers: loading one costs a test file nearly what parsing its
# headers does, and building it costs more than a folder's files save. CTest
# still runs each file's tests as a test of their own, named after the file,
# in a process of their own. Files named
# "<name>_x11_test.cpp" run under the virtual X server that `make test`
# starts, the others on the offscreen platform. The program's target is left
# in ZUV_TEST_PROGRAM for the folder's own settings.
function(zuv_folder_tests)
  cmake_parse_arguments(F "" "" "LIBS;EXTRA_SOURCES" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT tests)
    return()
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" program "${folder}_tests")
  add_executable(${program} ${tests} ${F_EXTRA_SOURCES})
  target_link_libraries(${program} PRIVATE ${F_LIBS} zuv_test_support)
  zuv_warnings(${program})
  set(filters)
  foreach(test IN LISTS tests)
    get_filename_component(stem ${test} NAME_WE)
    zuv_test_filter(filter ${test})
    list(APPEND filters ${filter})
    add_test(NAME ${stem} COMMAND ${program} --gtest_filter=${filter})
    set_tests_properties(${stem} PROPERTIES TIMEOUT 300)
    if(stem MATCHES "_x11_test$")
      set(platform xcb)
      # Keys, focus and grabs belong to the one virtual X server: its tests
      # take turns, while the offscreen ones run beside them.
      set_tests_properties(${stem} PROPERTIES RESOURCE_LOCK virtual_x_server)
    else()
      set(platform offscreen)
    endif()
    set_tests_properties(${stem} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=${platform};ZUV_BUILD_DIR=${CMAKE_BINARY_DIR};ZUV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endforeach()
  # A test that no file's filter picks would never run: the build fails on it.
  list(JOIN filters ":" all)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${program}.filter "${all}")
  add_custom_command(TARGET ${program} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DFILTER=${CMAKE_CURRENT_BINARY_DIR}/${program}.filter
            -P ${PROJECT_SOURCE_DIR}/cmake/ZuvUnfilteredTests.cmake
    VERBATIM)
  set(ZUV_TEST_PROGRAM ${program} PARENT_SCOPE)
endfunction()
