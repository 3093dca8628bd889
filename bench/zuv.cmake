# Process start-up of the companion against curl; bench/zuv.sh runs it.
find_package(Threads REQUIRED)
add_executable(zuv_versus_curl ${CMAKE_CURRENT_LIST_DIR}/zuv_versus_curl.cpp)
target_link_libraries(zuv_versus_curl PRIVATE Threads::Threads)
set_target_properties(zuv_versus_curl PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_dependencies(zuv_versus_curl zuv)
zuv_warnings(zuv_versus_curl)
