zuv_bench(partial_json SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/partial_json_bench.cpp LIBS zuv_agent)
