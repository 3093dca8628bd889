zuv_bench(cards SOURCES ${CMAKE_CURRENT_LIST_DIR}/cards/cards_bench.cpp LIBS zuv_cards Qt6::Test)
