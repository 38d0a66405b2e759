# The host's channel side answers getLocalIp; the stand-ins answer the registry and the ping.
target_link_libraries(test_${name} PRIVATE host_core standin_relay_box_kit standin_cloud_kit)
