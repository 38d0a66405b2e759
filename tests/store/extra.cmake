# The crash test starts this writer as a child process and kills it.
include(${CMAKE_SOURCE_DIR}/tests/support/test_worker.cmake)
zelmora_test_worker(store store_crash_writer STORE_CRASH_WRITER ${CMAKE_CURRENT_LIST_DIR}/crash_writer/crash_writer.cc)
