# The crash test starts this writer as a child process and kills it.
add_executable(store_crash_writer ${CMAKE_CURRENT_LIST_DIR}/crash_writer/crash_writer.cc)
target_include_directories(store_crash_writer PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(store_crash_writer PRIVATE app)
add_dependencies(test_store store_crash_writer)
target_compile_definitions(test_store PRIVATE STORE_CRASH_WRITER="$<TARGET_FILE:store_crash_writer>")
