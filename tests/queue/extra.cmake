# Delivery tests talk to the relay-box and cloud stand-ins; the crash test
# starts a worker that adds and delivers operations until it is killed.
target_link_libraries(test_queue PRIVATE standin_relay_box_kit standin_cloud_kit)
include(${CMAKE_SOURCE_DIR}/tests/support/test_worker.cmake)
zelmora_test_worker(queue queue_crash_worker QUEUE_CRASH_WORKER ${CMAKE_CURRENT_LIST_DIR}/crash_worker/queue_crash_worker.cc)
