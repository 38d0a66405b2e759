# Text catalog: app/l10n/data/*.json -> C++ tables, checked and generated at
# build time (a fault in the data fails the build).
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(L10N_DATA_DIR ${CMAKE_CURRENT_SOURCE_DIR}/l10n/data)
set(L10N_GENERATOR ${CMAKE_CURRENT_SOURCE_DIR}/l10n/generate_catalog.py)
set(L10N_GEN_ROOT ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(L10N_GEN_DIR ${L10N_GEN_ROOT}/l10n/generated)
file(GLOB_RECURSE L10N_DATA_FILES CONFIGURE_DEPENDS ${L10N_DATA_DIR}/*.json)

set(L10N_OUTPUTS
  ${L10N_GEN_DIR}/app_localizations_members.inc
  ${L10N_GEN_DIR}/app_localizations_keys.cpp)
foreach(lang ru ar de en en_US es fr kk tr)
  list(APPEND L10N_OUTPUTS ${L10N_GEN_DIR}/app_localizations_${lang}.cpp)
endforeach()

add_custom_command(
  OUTPUT ${L10N_OUTPUTS}
  COMMAND Python3::Interpreter ${L10N_GENERATOR} --data ${L10N_DATA_DIR} --out ${L10N_GEN_DIR}
  DEPENDS ${L10N_GENERATOR} ${L10N_DATA_FILES}
  COMMENT "Checking and generating the text catalog"
  VERBATIM)
# The tables are their own library, so the generator's command belongs to a
# target without moc: moc records the generated header among app's inputs, and a
# command attached to app itself would wait for app's moc (a cycle).
add_library(app_l10n_tables STATIC ${L10N_OUTPUTS})
# Each language's tables are one file with the same private names, so no unity batches.
set_target_properties(app_l10n_tables PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF UNITY_BUILD OFF)
target_include_directories(app_l10n_tables PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${L10N_GEN_ROOT})
target_link_libraries(app_l10n_tables PRIVATE Qt6::Core)
target_link_libraries(app PRIVATE app_l10n_tables)
target_include_directories(app PUBLIC ${L10N_GEN_ROOT})
set(ZELMORA_L10N_GENERATOR ${L10N_GENERATOR} CACHE INTERNAL "")
set(ZELMORA_PYTHON ${Python3_EXECUTABLE} CACHE INTERNAL "")
set(ZELMORA_L10N_DATA_DIR ${L10N_DATA_DIR} CACHE INTERNAL "")
