# The host's window, channels and platform layer are driven in-process; the
# built program is started as a child process.
target_link_libraries(test_${name} PRIVATE host_core)
add_dependencies(test_${name} zelmora_terminal)
