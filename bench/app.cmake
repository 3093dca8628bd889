# Timings of the real app and companion processes; the bench/app_*.sh scripts
# run it.
add_executable(app_probe ${CMAKE_CURRENT_LIST_DIR}/app_probe.cpp)
set_target_properties(app_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_dependencies(app_probe zuv-notch-ui zuv)
zuv_warnings(app_probe)

add_executable(crafted_gif ${CMAKE_CURRENT_LIST_DIR}/crafted_gif.cpp)
target_link_libraries(crafted_gif PRIVATE zuv_test_support)
set_target_properties(crafted_gif PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
zuv_warnings(crafted_gif)
