# The payment state against the relay-box stand-in (and the cloud's gift
# payments); the kill test starts a worker that pays checks until it is killed.
target_link_libraries(test_payment PRIVATE standin_relay_box_kit standin_cloud_kit)
include(${CMAKE_SOURCE_DIR}/tests/support/test_worker.cmake)
zelmora_test_worker(payment payment_kill_worker PAYMENT_KILL_WORKER ${CMAKE_CURRENT_LIST_DIR}/kill_worker/payment_kill_worker.cc)
