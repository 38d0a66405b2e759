# The fiscal return and correction against the relay-box, Sber and cloud stand-ins.
target_link_libraries(test_fiscal_return PRIVATE standin_relay_box_kit standin_cloud_kit)
# The kill test starts a worker that runs a return until it is killed.
add_executable(fiscal_return_kill_worker ${CMAKE_CURRENT_LIST_DIR}/kill_worker/fiscal_return_kill_worker.cc)
target_include_directories(fiscal_return_kill_worker PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(fiscal_return_kill_worker PRIVATE app Qt6::Widgets)
add_dependencies(test_fiscal_return fiscal_return_kill_worker)
target_compile_definitions(test_fiscal_return PRIVATE FISCAL_RETURN_KILL_WORKER="$<TARGET_FILE:fiscal_return_kill_worker>")
