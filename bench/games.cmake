zuv_bench(games SOURCES ${CMAKE_CURRENT_LIST_DIR}/games_bench.cpp LIBS zuv_games)
