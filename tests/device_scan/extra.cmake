# The device search against the LAN-device park, the relay-box and cloud stand-ins and the host's
# channel side, all on this binary's own 127.0.N.x.
target_link_libraries(test_${name} PRIVATE host_core standin_cloud_kit standin_relay_box_kit standin_lan_devices_kit)
