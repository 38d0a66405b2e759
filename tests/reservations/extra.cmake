# The reservation tests talk to the loopback cloud and relay-box stand-ins.
target_link_libraries(test_reservations PRIVATE standin_cloud_kit standin_relay_box_kit)
# The kill test starts a worker that changes reservations until it is killed.
include(${CMAKE_SOURCE_DIR}/tests/support/test_worker.cmake)
zelmora_test_worker(reservations reservation_kill_worker RESERVATION_KILL_WORKER ${CMAKE_CURRENT_LIST_DIR}/kill_worker/reservation_kill_worker.cc)
zelmora_test_worker(reservations prepayment_kill_worker PREPAYMENT_KILL_WORKER ${CMAKE_CURRENT_LIST_DIR}/kill_worker/prepayment_kill_worker.cc)
