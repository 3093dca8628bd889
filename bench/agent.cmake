zuv_bench(agent SOURCES ${CMAKE_CURRENT_LIST_DIR}/agent_bench.cpp LIBS zuv_agent zuv_test_support)
