zuv_bench(characters SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/characters_bench.cpp LIBS zuv_characters)
