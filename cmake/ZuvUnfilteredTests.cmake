# Fails when PROGRAM holds a test that the filter in the file FILTER leaves
# out, as one defined through a macro of its own would be: CTest would never
# run it.
file(READ ${FILTER} filter)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
          ${PROGRAM} --gtest_list_tests --gtest_filter=-${filter}
  OUTPUT_VARIABLE listed
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed:\n${listed}${errors}")
endif()
if(NOT listed STREQUAL "")
  message(FATAL_ERROR "Tests in ${PROGRAM} that no test file's filter runs:\n${listed}")
endif()
