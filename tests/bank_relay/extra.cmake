# The relay-box card payments against the relay-box stand-in; the kill test
# starts a worker that drives a check payment until it is killed.
target_link_libraries(test_bank_relay PRIVATE standin_relay_box_kit)
add_executable(relay_kill_worker ${CMAKE_CURRENT_LIST_DIR}/kill_worker/relay_kill_worker.cc)
target_include_directories(relay_kill_worker PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(relay_kill_worker PRIVATE app)
add_dependencies(test_bank_relay relay_kill_worker)
target_compile_definitions(test_bank_relay PRIVATE RELAY_KILL_WORKER="$<TARGET_FILE:relay_kill_worker>")
