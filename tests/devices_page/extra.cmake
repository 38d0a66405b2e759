# The devices page and its device cards against the LAN-device park, the relay-box and cloud
# stand-ins, in a window on this binary's own 127.0.N.x.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_${name} PRIVATE host_core standin_cloud_kit standin_relay_box_kit standin_lan_devices_kit Qt6::Test)
