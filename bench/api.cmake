zuv_bench(api SOURCES ${CMAKE_CURRENT_LIST_DIR}/api_bench.cpp LIBS zuv_api)

# The server alone, for api_load.sh; not a benchmark program itself.
add_executable(api_host ${CMAKE_CURRENT_LIST_DIR}/api_host.cpp)
target_link_libraries(api_host PRIVATE zuv_api)
set_target_properties(api_host PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
zuv_warnings(api_host)

# Many clients at once against api_host, for api_flood.sh.
find_package(Threads REQUIRED)
add_executable(api_flood ${CMAKE_CURRENT_LIST_DIR}/api_flood.cpp)
target_link_libraries(api_flood PRIVATE Threads::Threads)
set_target_properties(api_flood PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
zuv_warnings(api_flood)
