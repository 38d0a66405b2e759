# The sheet runs against the Sber stand-in and is tapped through QTest.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_bank_direct PRIVATE standin_bank_kit Qt6::Test)
# The kill test's worker: the app's sheet in a process of its own, stopped with SIGKILL.
include(${CMAKE_SOURCE_DIR}/tests/support/test_worker.cmake)
zelmora_test_worker(bank_direct bank_direct_worker BANK_DIRECT_WORKER ${CMAKE_CURRENT_LIST_DIR}/bank_direct_worker.cc Qt6::Widgets)
