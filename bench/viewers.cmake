zuv_bench(viewers SOURCES ${CMAKE_CURRENT_LIST_DIR}/viewers_bench.cpp LIBS zuv_viewers zuv_test_support)
