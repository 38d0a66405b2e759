find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_online_automation PRIVATE Qt6::Test)
# The automation runs against the cloud, relay-box and receipt-printer stand-ins.
target_link_libraries(test_online_automation PRIVATE standin_cloud_kit standin_order_sources_kit standin_relay_box_kit
                                                     standin_printers_kit)
# Golden files hold the bytes of the automatic kitchen tickets.
target_compile_definitions(test_online_automation PRIVATE ZELMORA_AUTOMATION_GOLDEN_DIR="${CMAKE_CURRENT_LIST_DIR}/golden")
