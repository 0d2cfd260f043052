# Run as the test SlowLabels: fails when a "slow" mark in a test source
# (support/Slow.h) names a suite or a test that the GUI tests do not list,
# so that a renamed suite cannot lose its label without a failure.
if(NOT MARKS)
  message(FATAL_ERROR "no slow marks found in the test sources")
endif()
if(UNLABELLED)
  message(FATAL_ERROR "marked slow but no such test: ${UNLABELLED}")
endif()
list(LENGTH MARKS _count)
message(STATUS "every one of the ${_count} slow marks labels its tests")
