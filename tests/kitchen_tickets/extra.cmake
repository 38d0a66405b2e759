# Kitchen tickets go over TCP to the receipt-printer stand-in, whose reading
# helper turns the bytes back into styled texts.
target_link_libraries(test_kitchen_tickets PRIVATE standin_printers_kit)
# The demo venue's kitchen printer and the cooking places of its menu.
target_link_libraries(test_kitchen_tickets PRIVATE standin_cloud_kit)
target_compile_definitions(test_kitchen_tickets PRIVATE
  ZELMORA_DEMO_MENU_FILE="${CMAKE_SOURCE_DIR}/tools/cloud/data/catalog_menu.json")
