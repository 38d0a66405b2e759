# The sheet runs against the Sber stand-in and is tapped through QTest.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_bank_direct PRIVATE standin_bank_kit Qt6::Test)
# The kill test's worker: the app's sheet in a process of its own, stopped with SIGKILL.
add_executable(bank_direct_worker ${CMAKE_CURRENT_LIST_DIR}/bank_direct_worker.cc)
target_include_directories(bank_direct_worker PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(bank_direct_worker PRIVATE app Qt6::Widgets)
add_dependencies(test_bank_direct bank_direct_worker)
target_compile_definitions(test_bank_direct PRIVATE BANK_DIRECT_WORKER="$<TARGET_FILE:bank_direct_worker>")
