zuv_bench(triggers SOURCES ${CMAKE_CURRENT_LIST_DIR}/call_detector_bench.cpp LIBS zuv_platform)
