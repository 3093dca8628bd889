# Warnings are errors in our own code only; third-party headers come in as
# system includes through their imported targets.
function(zuv_warnings target)
  # A header that cannot be used precompiled is compiled as text instead.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-error=invalid-pch)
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
  set(gui_libs ${L_LIBS})
  list(REMOVE_ITEM gui_libs ${ZUV_CORE_ONLY_LIBS})
  if(gui_libs)
    target_precompile_headers(${name} PRIVATE ${ZUV_PCH_CORE} ${ZUV_PCH_GUI})
  else()
    target_precompile_headers(${name} PRIVATE ${ZUV_PCH_CORE})
  endif()
endfunction()

# A GoogleTest program run by CTest. Widget tests run on the offscreen
# platform; X11 tests use the virtual X server that `make test` starts.
function(zuv_test name)
  cmake_parse_arguments(T "X11" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} zuv_test_support)
  zuv_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(T_X11)
    set(platform xcb)
  else()
    set(platform offscreen)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=${platform};ZUV_BUILD_DIR=${CMAKE_BINARY_DIR};ZUV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# One test program per "<name>_test.cpp" in the current folder; files named
# "<name>_x11_test.cpp" run under the virtual X server instead of offscreen.
function(zuv_folder_tests)
  cmake_parse_arguments(F "" "" "LIBS;EXTRA_SOURCES" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(test IN LISTS tests)
    get_filename_component(stem ${test} NAME_WE)
    set(x11)
    if(stem MATCHES "_x11_test$")
      set(x11 X11)
    endif()
    zuv_test(${stem} ${x11} SOURCES ${test} ${F_EXTRA_SOURCES} LIBS ${F_LIBS})
  endforeach()
endfunction()
