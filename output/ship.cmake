# The application workbook template is built from its readable source and put beside the
# program; the program copies it into the application folder when that folder lacks one.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(MILTEA_TEMPLATE_SOURCE ${CMAKE_SOURCE_DIR}/tools/template/application.tmpl)
set(MILTEA_TEMPLATE_TOOL ${CMAKE_SOURCE_DIR}/tools/template/make_template.py)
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
