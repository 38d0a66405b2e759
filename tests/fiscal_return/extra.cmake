# The fiscal return and correction against the relay-box, Sber and cloud stand-ins.
target_link_libraries(test_fiscal_return PRIVATE standin_relay_box_kit standin_cloud_kit)
# The kill test starts a worker that runs a return until it is killed.
include(${CMAKE_SOURCE_DIR}/tests/support/test_worker.cmake)
zelmora_test_worker(fiscal_return fiscal_return_kill_worker FISCAL_RETURN_KILL_WORKER ${CMAKE_CURRENT_LIST_DIR}/kill_worker/fiscal_return_kill_worker.cc Qt6::Widgets)
