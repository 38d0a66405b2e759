# Delivery tests talk to the relay-box and cloud stand-ins; the crash test
# starts a worker that adds and delivers operations until it is killed.
target_link_libraries(test_queue PRIVATE standin_relay_box_kit standin_cloud_kit)
add_executable(queue_crash_worker ${CMAKE_CURRENT_LIST_DIR}/crash_worker/queue_crash_worker.cc)
target_include_directories(queue_crash_worker PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(queue_crash_worker PRIVATE app)
add_dependencies(test_queue queue_crash_worker)
target_compile_definitions(test_queue PRIVATE QUEUE_CRASH_WORKER="$<TARGET_FILE:queue_crash_worker>")
