# Register commands run against relay-box stand-ins and the host's own printing channel.
target_link_libraries(test_${name} PRIVATE standin_relay_box_kit host_core)
