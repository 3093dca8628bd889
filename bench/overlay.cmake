zuv_bench(overlay SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/overlay_bench.cpp LIBS zuv_overlay)
