# The payment state against the relay-box stand-in (and the cloud's gift
# payments); the kill test starts a worker that pays checks until it is killed.
target_link_libraries(test_payment PRIVATE standin_relay_box_kit standin_cloud_kit)
add_executable(payment_kill_worker ${CMAKE_CURRENT_LIST_DIR}/kill_worker/payment_kill_worker.cc)
target_include_directories(payment_kill_worker PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(payment_kill_worker PRIVATE app)
add_dependencies(test_payment payment_kill_worker)
target_compile_definitions(test_payment PRIVATE PAYMENT_KILL_WORKER="$<TARGET_FILE:payment_kill_worker>")
