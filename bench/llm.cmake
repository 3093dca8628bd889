zuv_bench(llm SOURCES ${CMAKE_CURRENT_LIST_DIR}/llm_bench.cpp LIBS zuv_llm)
