# The relay-box card payments against the relay-box stand-in; the kill test
# starts a worker that drives a check payment until it is killed.
target_link_libraries(test_bank_relay PRIVATE standin_relay_box_kit)
include(${CMAKE_SOURCE_DIR}/tests/support/test_worker.cmake)
zelmora_test_worker(bank_relay relay_kill_worker RELAY_KILL_WORKER ${CMAKE_CURRENT_LIST_DIR}/kill_worker/relay_kill_worker.cc)
