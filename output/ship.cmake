# The workbook templates (the application workbook and the sick-house check workbook) are
# built from their readable sources and put beside the program; the program copies each
# into the application folder when that folder lacks it.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(MILTEA_TEMPLATE_TOOL ${CMAKE_SOURCE_DIR}/tools/template/make_template.py)
set(MILTEA_TEMPLATE_SOURCE ${CMAKE_SOURCE_DIR}/tools/template/application.tmpl)
set(MILTEA_TEMPLATE_INPUTS ${CMAKE_SOURCE_DIR}/tools/template/stylelists.txt
    ${CMAKE_SOURCE_DIR}/data/lookups/optiondata.FontOption.tsv)
set(MILTEA_TEMPLATE_OUTPUT "${MILTEA_BIN_DIR}/確認申請.xlsx")
add_custom_command(
  OUTPUT ${MILTEA_TEMPLATE_OUTPUT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MILTEA_BIN_DIR}
  COMMAND Python3::Interpreter ${MILTEA_TEMPLATE_TOOL} ${MILTEA_TEMPLATE_SOURCE} ${MILTEA_TEMPLATE_OUTPUT}
  DEPENDS ${MILTEA_TEMPLATE_SOURCE} ${MILTEA_TEMPLATE_TOOL} ${MILTEA_TEMPLATE_INPUTS}
  COMMENT "Building the application workbook template"
  VERBATIM)
add_custom_target(application_template ALL DEPENDS ${MILTEA_TEMPLATE_OUTPUT})
add_dependencies(shipped application_template)
# The cell lists the template was styled from, for the template formatting.
miltea_ship(${CMAKE_SOURCE_DIR}/tools/template/stylelists.txt stylelists.txt)

set(MILTEA_SICKHOUSE_SOURCE ${CMAKE_SOURCE_DIR}/tools/template/sickhouse.tmpl)
set(MILTEA_SICKHOUSE_OUTPUT "${MILTEA_BIN_DIR}/シックハウス基準.xlsx")
add_custom_command(
  OUTPUT ${MILTEA_SICKHOUSE_OUTPUT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MILTEA_BIN_DIR}
  COMMAND Python3::Interpreter ${MILTEA_TEMPLATE_TOOL} ${MILTEA_SICKHOUSE_SOURCE} ${MILTEA_SICKHOUSE_OUTPUT}
  DEPENDS ${MILTEA_SICKHOUSE_SOURCE} ${MILTEA_TEMPLATE_TOOL}
  COMMENT "Building the sick-house check workbook template"
  VERBATIM)
add_custom_target(sickhouse_template ALL DEPENDS ${MILTEA_SICKHOUSE_OUTPUT})
add_dependencies(shipped sickhouse_template)
