# Message-translation tables, derived from the text catalog at build time.
set(L10N_MSG_DATA_DIR ${CMAKE_CURRENT_SOURCE_DIR}/l10n/data)
set(L10N_MSG_GENERATOR ${CMAKE_CURRENT_SOURCE_DIR}/l10n/generate_message_tables.py)
set(L10N_MSG_OUT ${CMAKE_CURRENT_BINARY_DIR}/generated/l10n/generated/message_tables.cpp)
file(GLOB_RECURSE L10N_MSG_DATA_FILES CONFIGURE_DEPENDS ${L10N_MSG_DATA_DIR}/*.json)
add_custom_command(
  OUTPUT ${L10N_MSG_OUT}
  COMMAND Python3::Interpreter ${L10N_MSG_GENERATOR} --data ${L10N_MSG_DATA_DIR}
          --out ${CMAKE_CURRENT_BINARY_DIR}/generated/l10n/generated
  DEPENDS ${L10N_MSG_GENERATOR} ${CMAKE_CURRENT_SOURCE_DIR}/l10n/generate_catalog.py ${L10N_MSG_DATA_FILES}
  COMMENT "Deriving the message-translation tables"
  VERBATIM)
# Beside the catalog tables, for the same reason (no moc on a generated source).
target_sources(app_l10n_tables PRIVATE ${L10N_MSG_OUT})
